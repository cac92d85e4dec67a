#!/bin/bash
# A comparison of two files holding an FTS5 table, with real keys and
# clicks: the list names the three tables and none of the FTS5 table's
# shadow tables; Apply, after its question, fails (the other file's row
# breaks a foreign key) and says so in a message that stays until it is
# answered. The file is unchanged, read back with sqlite3.
. "$(dirname "$0")/e2e.sh"
e2e_setup
HERE="$E2E_TMP/here.db"
THERE="$E2E_TMP/there.db"
e2e_make_db "$HERE" "CREATE VIRTUAL TABLE ft USING fts5(x); INSERT INTO ft VALUES ('one');
CREATE TABLE parent(id INTEGER PRIMARY KEY);
CREATE TABLE child(id INTEGER PRIMARY KEY, p REFERENCES parent(id));"
e2e_make_db "$THERE" "CREATE VIRTUAL TABLE ft USING fts5(x); INSERT INTO ft VALUES ('two');
CREATE TABLE parent(id INTEGER PRIMARY KEY);
CREATE TABLE child(id INTEGER PRIMARY KEY, p REFERENCES parent(id));
INSERT INTO child VALUES (1, 99);"
here_sum="$(md5sum <"$HERE")"

e2e_start "$HERE"
e2e_wait_window "Orvane|here"
e2e_open_menu "the Tools menu" alt+t
e2e_key Up
e2e_key Return
e2e_wait_dialog "the open dialog" .
dialog="$E2E_DIALOG"
e2e_key ctrl+a
e2e_type "$THERE"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"
e2e_focus "$E2E_WIN" "the main window"
row_listed() {
    e2e_shows DifferenceList "cell $1 1" &&
        e2e_look_drawn $((E2E_AT_X + 2)) $((E2E_AT_Y + 2)) $((E2E_AT_W - 4)) $((E2E_AT_H - 4))
}
e2e_wait_for "the comparison to list the three tables" row_listed 2
e2e_hidden DifferenceList "cell 3 1" || e2e_fail "the list holds more than the three tables"

e2e_click_on ApplyButton
e2e_wait_dialog "the question" .
question="$E2E_DIALOG"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$question" || e2e_fail "the question stayed open"
e2e_wait_dialog "the message that the Apply failed" .
failure="$E2E_DIALOG"
[ "$(md5sum <"$HERE")" = "$here_sum" ] || e2e_fail "the failed Apply changed the file"
e2e_key Return
e2e_wait_gone "$failure" "the message"
[ "$(md5sum <"$HERE")" = "$here_sum" ] || e2e_fail "the file changed after the message"
e2e_require_alive "after the failed Apply"
e2e_done
