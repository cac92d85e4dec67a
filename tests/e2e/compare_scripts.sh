#!/bin/bash
# The comparison's scripts with real keys and clicks. Script from Other
# changes the other file: run in this window's SQL editor (Ctrl+Return) it
# is refused and neither file changes. With the index's schema row
# unticked, Script to Other run the same way makes this file hold the
# other's rows but keeps its own index (read back with sqlite3).
. "$(dirname "$0")/e2e.sh"
e2e_setup
HERE="$E2E_TMP/here.db"
THERE="$E2E_TMP/there.db"
e2e_make_db "$HERE" "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX iv ON t(v);
INSERT INTO t VALUES (1, 'one'), (2, 'two');"
e2e_make_db "$THERE" "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX iv ON t(v DESC);
INSERT INTO t VALUES (1, 'uno'), (2, 'two');"

# Tools > Compare with Database... (the menu's last item), the other file
# typed into the open dialog.
compare_with() {
    e2e_open_menu "the Tools menu" alt+t
    e2e_key Up
    e2e_key Return
    e2e_wait_dialog "the open dialog" .
    local dialog="$E2E_DIALOG"
    e2e_key ctrl+a
    e2e_type "$1"
    e2e_key Return
    e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"
    e2e_focus "$E2E_WIN" "the main window"
}
# The difference list's row drawn (its name's cell).
row_listed() {
    e2e_shows DifferenceList "cell $1 1" &&
        e2e_look_drawn $((E2E_AT_X + 2)) $((E2E_AT_Y + 2)) $((E2E_AT_W - 4)) $((E2E_AT_H - 4))
}
rows() { sqlite3 -cmd ".timeout 200" "$1" "SELECT group_concat(id || '=' || v, ',') FROM (SELECT * FROM t ORDER BY id)" 2>/dev/null; }
index_sql() { sqlite3 -cmd ".timeout 200" "$HERE" "SELECT sql FROM sqlite_schema WHERE name = 'iv'" 2>/dev/null; }
here_sum="$(md5sum <"$HERE")"
there_sum="$(md5sum <"$THERE")"

e2e_start "$HERE"
e2e_wait_window "Orvane|here"
compare_with "$THERE"
# The index's schema row, then the table's rows.
e2e_wait_for "the comparison to list the index and the table" row_listed 1
compare_tab="Compare: there.db"

# Script from Other opens in a SQL editor of this window: Ctrl+Return is
# refused there, which the status bar tells. (Run, it would change this
# file: its statements run here without a failure.)
e2e_click_on ScriptFromOtherButton
e2e_wait_for "the script's editor" e2e_shows SQLField
e2e_click_on SQLField
e2e_rect_of MainStatus
status_rect="$E2E_RECT"
status_before="$(e2e_look $status_rect)"
e2e_key ctrl+Return
e2e_wait_for "the status bar to say why the script did not run" \
    e2e_look_differs "$status_before" $status_rect
[ "$(md5sum <"$HERE")" = "$here_sum" ] || e2e_fail "the script for the other file ran here"
[ "$(md5sum <"$THERE")" = "$there_sum" ] || e2e_fail "the other file was written"
e2e_log "the other file's script was refused"

# Back in the comparison, the index's row unticked: Script to Other runs
# here, and leaves the index as it was.
e2e_click_on Tabs "tab $compare_tab"
e2e_where DifferenceList "cell 0 0"
e2e_click_on DifferenceList "cell 0 0"
e2e_click_on ScriptToOtherButton
e2e_wait_for "the second script's editor" e2e_shows SQLField
e2e_click_on SQLField
e2e_key ctrl+Return
rows_match() { [ "$(rows "$HERE")" = "1=uno,2=two" ]; }
e2e_wait_for "the rows of the other file in this one" rows_match
[ "$(index_sql)" = "CREATE INDEX iv ON t(v)" ] || e2e_fail "the unticked index changed: $(index_sql)"
[ "$(md5sum <"$THERE")" = "$there_sum" ] || e2e_fail "the other file was written"
e2e_log "the ticked rows went in, the unticked index did not"
e2e_require_alive "after the scripts"
e2e_done
