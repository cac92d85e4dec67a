#!/bin/bash
# A click on a column's heading sorts the table page's rows by it: the row
# that then comes first (opened from the keyboard with Return and typed
# over) is the one of the smallest value.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/sort.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, v INTEGER, name TEXT);
INSERT INTO t VALUES (1, 50, 'a'), (2, 30, 'b'), (3, 90, 'c'), (4, 10, 'd'), (5, 70, 'e');"
e2e_start "$E2E_TMP/sort.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/sort.db" "$1"; }

e2e_show_rows t 1
e2e_rect_of TableDataList "cell 0 1" 2
V_CELL_TEXT="$E2E_RECT" # inside row 1's v
# The sorted rows show: the first row's value changes.
e2e_click_on_then_change "the sorted rows to show" TableDataList "heading v" $V_CELL_TEXT
e2e_require_alive "after the heading click"
e2e_click_on TableDataList "cell 0 1"
e2e_key Return
e2e_type "-7"
e2e_key Return
first_is_smallest() { [ "$(stored "SELECT id FROM t WHERE v = -7" 2>/dev/null)" = 4 ]; }
e2e_wait_until $E2E_WAIT first_is_smallest ||
    e2e_fail "the first row after the sort was not the smallest: $(stored "SELECT group_concat(id || '=' || v, ' ') FROM t")"
e2e_done
