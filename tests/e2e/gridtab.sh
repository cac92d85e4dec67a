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

e2e_show_rows t
# The limit, filter and Load rows over the grid: from the row limit's check
# box to the filter's field, down to the grid.
e2e_where LimitRowsCheck
left=$E2E_AT_X top=$E2E_AT_Y
e2e_where FilterValueField
right=$((E2E_AT_X + E2E_AT_W))
e2e_where TableDataList
ABOVE_GRID="$left $top $((right - left)) $((E2E_AT_Y - top))"
e2e_click_on TableDataList "cell 0 0"
# The cursor walks to the name, then the focus leaves the grid.
e2e_key Tab
e2e_sync
before="$(e2e_look $ABOVE_GRID)"
e2e_key Tab
e2e_wait_for "the focus to show on a control over the grid" e2e_look_differs "$before" $ABOVE_GRID
e2e_key shift+Tab
e2e_wait_for "the focus to come back into the grid" bash -c "[ \"\$(\"$E2E_LOOK\" $E2E_WIN $ABOVE_GRID)\" = \"$before\" ]"
e2e_done
