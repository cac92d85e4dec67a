#!/bin/bash
# The buttons under the data grid answer every click with real X input: the
# gear opens its menu and the minus asks its question each time, in turn,
# also right after the other's menu or question closed.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/buttons.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO t(name) VALUES ('one'), ('two'), ('three');"
e2e_start "$E2E_TMP/buttons.db"
# The buttons under the grid keep their distance to the window's bottom edge.
WINDOW_HEIGHT="$(xwininfo -id "$E2E_WIN" | sed -n 's/^ *Height: *//p')"

# Where the controls stand in the main window at its first size.
T_ITEM="51 114"            # "t" in the source list
NAME_CELL="366 270"        # row 1 of the grid: id, name
REMOVE_BUTTON="261 $((WINDOW_HEIGHT - 31))"    # the minus under the grid
ACTION_BUTTON="291 $((WINDOW_HEIGHT - 31))"    # the gear
FIRST_ROW="219 264 40 13"  # inside row 1's first cell

e2e_show_rows $T_ITEM $FIRST_ROW
e2e_click $NAME_CELL

for try in 1 2 3; do
    before="$(e2e_popup_count)"
    e2e_click $ACTION_BUTTON
    e2e_wait_for "the gear's menu to open (try $try)" e2e_popups_over "$before"
    e2e_key Escape
    e2e_wait_for "the gear's menu to close (try $try)" e2e_popups_are "$before"

    e2e_click $REMOVE_BUTTON
    e2e_wait_dialog "the question of the minus (try $try)"
    e2e_key Escape
    e2e_wait_gone "$E2E_DIALOG" "the question of the minus (try $try)"
done

# Every question was answered No: the rows are all there.
got="$(sqlite3 "$E2E_TMP/buttons.db" "SELECT count(*) FROM t")"
[ "$got" = 3 ] || e2e_fail "rows were deleted: $got left"
e2e_done
