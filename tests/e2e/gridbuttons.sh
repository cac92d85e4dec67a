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
e2e_show_rows t
e2e_click_on TableDataList "cell 0 1"

for try in 1 2 3; do
    before="$(e2e_popup_count)"
    e2e_click_on DataActionBar action
    e2e_wait_for "the gear's menu to open (try $try)" e2e_popups_over "$before"
    e2e_key Escape
    e2e_wait_for "the gear's menu to close (try $try)" e2e_popups_are "$before"

    e2e_click_on DataActionBar remove
    e2e_wait_dialog "the question of the minus (try $try)"
    e2e_key Escape
    e2e_wait_gone "$E2E_DIALOG" "the question of the minus (try $try)"
done

# Every question was answered No: the rows are all there.
got="$(sqlite3 "$E2E_TMP/buttons.db" "SELECT count(*) FROM t")"
[ "$got" = 3 ] || e2e_fail "rows were deleted: $got left"
e2e_done
