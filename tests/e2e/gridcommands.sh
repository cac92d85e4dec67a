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

# Where the controls stand in the main window at its first size.
T_ITEM="51 114"            # "t" in the source list
NAME_CELL1="366 270"       # the name cells of rows 1 to 3
NAME_CELL2="366 290"
NAME_CELL3="366 310"
FIRST_ROW="219 264 40 13"  # inside row 1's first cell

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/commands.db" "$1" 2>/dev/null; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }

e2e_show_rows $T_ITEM $FIRST_ROW

e2e_click $NAME_CELL1
e2e_key ctrl+c
e2e_click $NAME_CELL2
e2e_key ctrl+v
e2e_wait_for "the pasted name in the file" stored_is "SELECT name FROM t WHERE id = 2" one

before="$(e2e_popup_count)"
xdotool mousemove --window "$E2E_WIN" --sync $NAME_CELL3 click 3
e2e_wait_for "the cell's menu to open" e2e_popups_over "$before"
# Edit, then Set to NULL.
e2e_key Down Down Return
e2e_wait_for "the NULL in the file" stored_is "SELECT quote(name) FROM t WHERE id = 3" NULL

# Rows 1 and 2 (a Shift+click), deleted as one unit and committed.
e2e_click $NAME_CELL1
xdotool keydown shift mousemove --window "$E2E_WIN" --sync $NAME_CELL2 click 1 keyup shift
e2e_key Delete
e2e_wait_dialog "the question of Delete"
e2e_key Return
e2e_wait_for "the rows to go from the file" stored_is "SELECT group_concat(id) FROM t" "3"
e2e_done
