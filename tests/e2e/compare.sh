#!/bin/bash
# Tools > Compare with Database... with real keys and a click: the other
# file is chosen in the open dialog, the comparison tab shows, and Apply
# after its one question makes the file hold the other one's rows (read
# back with sqlite3); the other file's bytes stay as they were.
. "$(dirname "$0")/e2e.sh"
e2e_setup
HERE="$E2E_TMP/here.db"
THERE="$E2E_TMP/there.db"
e2e_make_db "$HERE" "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);
INSERT INTO t VALUES (1, 'one'), (2, 'two');"
e2e_make_db "$THERE" "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);
INSERT INTO t VALUES (1, 'uno'), (3, 'tres');"
other_sum="$(md5sum <"$THERE")"

e2e_start "$HERE"
# The Tools menu's last item.
e2e_open_menu "the Tools menu" alt+t
e2e_key Up
e2e_key Return
e2e_wait_dialog "the open dialog" .
dialog="$E2E_DIALOG"
e2e_key ctrl+a
e2e_type "$THERE"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"
e2e_wait_window "Orvane|here"
# The difference list's first row: the table's name drawn in it.
table_listed() {
    e2e_shows DifferenceList "cell 0 1" &&
        e2e_look_drawn $((E2E_AT_X + 2)) $((E2E_AT_Y + 2)) $((E2E_AT_W - 4)) $((E2E_AT_H - 4))
}
e2e_wait_for "the comparison to list the table" table_listed

e2e_click_on ApplyButton
e2e_wait_dialog "the question" .
e2e_key Return
rows() { sqlite3 "$HERE" "SELECT group_concat(id || '=' || v, ',') FROM (SELECT * FROM t ORDER BY id)" 2>/dev/null; }
rows_match() { [ "$(rows)" = "1=uno,3=tres" ]; }
e2e_wait_for "the rows of the other file in this one" rows_match
[ "$(md5sum <"$THERE")" = "$other_sum" ] || e2e_fail "the other file was written"
e2e_require_alive "after Apply"
e2e_done
