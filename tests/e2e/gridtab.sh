#!/bin/bash
# Tab under real keys: from the data grid's last cell of a row it goes on to
# the controls above the grid (the row limit, the filter, Load), which the
# focus then shows; Shift+Tab comes back into the grid.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/tab.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO t(name) VALUES ('one'), ('two'), ('three');"
e2e_start "$E2E_TMP/tab.db"

# Where the controls stand in the main window at its first size.
T_ITEM="51 114"              # "t" in the source list
ID_CELL="266 270"            # row 1 of the grid: id, name
FIRST_ROW="219 264 40 13"    # inside row 1's first cell
ABOVE_GRID="226 150 330 85"  # the limit, filter and Load rows over the grid

e2e_show_rows $T_ITEM $FIRST_ROW
e2e_click $ID_CELL
# The cursor walks to the name, then the focus leaves the grid.
e2e_key Tab
e2e_sync
before="$(e2e_look $ABOVE_GRID)"
e2e_key Tab
e2e_wait_for "the focus to show on a control over the grid" e2e_look_differs "$before" $ABOVE_GRID
e2e_key shift+Tab
e2e_wait_for "the focus to come back into the grid" bash -c "[ \"\$(\"$E2E_LOOK\" $E2E_WIN $ABOVE_GRID)\" = \"$before\" ]"
e2e_done
