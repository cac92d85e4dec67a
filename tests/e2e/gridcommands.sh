#!/bin/bash
# The data grid's commands under real keys and clicks, read back from the
# file: Ctrl+C then Ctrl+V copies a cell into another; a right click offers
# the cell commands (Set to NULL chosen with the keys); Delete deletes the
# selected rows after their question.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/commands.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO t(name) VALUES ('one'), ('two'), ('three');"
e2e_start "$E2E_TMP/commands.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/commands.db" "$1" 2>/dev/null; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }

e2e_show_rows t
name_cell() { e2e_click_on TableDataList "cell $1 1" 0 "${2:-1}"; }

name_cell 0
e2e_key ctrl+c
name_cell 1
e2e_key ctrl+v
e2e_wait_for "the pasted name in the file" stored_is "SELECT name FROM t WHERE id = 2" one

before="$(e2e_popup_count)"
name_cell 2 3
e2e_wait_for "the cell's menu to open" e2e_popups_over "$before"
# Edit, then Set to NULL.
e2e_key Down Down Return
e2e_wait_for "the NULL in the file" stored_is "SELECT quote(name) FROM t WHERE id = 3" NULL

# Rows 1 and 2 (a Shift+click), deleted as one unit and committed.
name_cell 0
xdotool keydown shift
name_cell 1
xdotool keyup shift
e2e_key Delete
e2e_wait_dialog "the question of Delete"
e2e_key Return
e2e_wait_for "the rows to go from the file" stored_is "SELECT group_concat(id) FROM t" "3"
e2e_done
