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

# Where the controls stand in the main window at its first size.
TABLE_ITEM="51 114"      # "big" in the source list
SHOW_TABLE="191 52"      # the Show Table toolbar button
DATA_TAB="319 128"       # the table page's Data panel
LIMIT_CHECK="243 165"    # "Limit to"
LOAD_BUTTON="275 226"    # "Load"

for round in 1 2; do
    e2e_click $TABLE_ITEM
    e2e_pause 0.3
    e2e_click $SHOW_TABLE
    e2e_pause 0.5
    e2e_click $DATA_TAB
    e2e_pause 0.3
    # The check box starts on in a new page: off, so the whole table loads.
    e2e_click $LIMIT_CHECK
    e2e_pause 0.2
    e2e_click $LOAD_BUTTON
    sleep "0.$((3 + round * 3))"
    e2e_require_alive "during the load (round $round)"
    e2e_key ctrl+w
    e2e_pause 0.5
    e2e_require_alive "after Ctrl+W during the load (round $round)"
done

e2e_new_sql_editor
e2e_type "SELECT count(*) FROM big;"
e2e_save_sql "$E2E_TMP/after.sql"
e2e_expect_file "$E2E_TMP/after.sql" "SELECT count(*) FROM big;" ||
    e2e_fail "the window did not take the typing after the closed loads"
e2e_require_alive "at the end"
e2e_done
