#!/bin/bash
# SIGTERM with unsaved SQL in an editor (a session's log-out): the program
# asks nothing and ends at once; started again, the SQL is back in its tab.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES (1);"
e2e_start "$E2E_TMP/t.db"

e2e_new_sql_editor
SQL="SELECT x, 'kept' FROM t WHERE x > 0;"
e2e_type "$SQL"
# The signal is not in line with the keys: the program first shows that it
# has handled them.
e2e_sync
e2e_require_alive "after the typing"

kill -s TERM "$E2E_PID"
e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
    e2e_fail "the program did not end on SIGTERM with unsaved SQL (a question is up?)"
status=0
wait "$E2E_PID" || status=$?
[ "$status" -eq 0 ] || e2e_fail "the program ended with status $status on SIGTERM"
E2E_PID=""

# Started again on the same file: the editor tab is back, shown, with the SQL.
e2e_start "$E2E_TMP/t.db"
e2e_save_sql "$E2E_TMP/back.sql"
e2e_expect_file "$E2E_TMP/back.sql" "$SQL" || e2e_fail "the SQL did not come back in its tab"
e2e_done
