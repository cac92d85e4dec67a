#!/bin/bash
# Closing a table tab (Ctrl+W) while its 4,000,000 rows load: no crash, and
# the window goes on answering (a SQL editor still takes and saves a query).
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/big.db" "
CREATE TABLE big(a INTEGER, b TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000)
INSERT INTO big SELECT i, 'row ' || i FROM n;"
e2e_start "$E2E_TMP/big.db"

for round in 1 2; do
    e2e_click_on DBSourceList "item big"
    e2e_click_on WinToolbar "button ShowTableButton"
    e2e_where Tabs "tab big"
    e2e_click_on DetailsTab "tab Data"
    # The check box starts on in a new page: off, so the whole table loads.
    e2e_click_on LimitRowsCheck
    e2e_click_on LoadDataButton
    # The tab is closed a moment into the load, at another point of it in
    # each round: these sleeps place the close, they wait for nothing.
    sleep "0.$((3 + round * 3))"
    e2e_require_alive "during the load (round $round)"
    e2e_key ctrl+w
    e2e_sync
    e2e_require_alive "after Ctrl+W during the load (round $round)"
done

e2e_new_sql_editor
e2e_type "SELECT count(*) FROM big;"
e2e_save_sql "$E2E_TMP/after.sql"
e2e_expect_file "$E2E_TMP/after.sql" "SELECT count(*) FROM big;" ||
    e2e_fail "the window did not take the typing after the closed loads"
e2e_require_alive "at the end"
e2e_done
