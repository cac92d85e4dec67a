#!/bin/bash
# A SQL editor whose text was saved to a file, the program quit (File >
# Exit, then a SIGTERM): started again on the same database, the editor is
# back with its file's text, and nothing is asked at the quit.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES (1);"
e2e_start "$E2E_TMP/t.db"

e2e_new_sql_editor
SQL="SELECT x, 'saved' FROM t WHERE x > 0;"
e2e_type "$SQL"
e2e_save_sql "$E2E_TMP/kept.sql"
e2e_expect_file "$E2E_TMP/kept.sql" "$SQL" || e2e_fail "the SQL was not saved"

# File > Exit: the saved editor asks nothing.
e2e_open_menu "the File menu" alt+f
e2e_key x
e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
    e2e_fail "the program did not end on File > Exit with a saved editor (a question is up?)"
wait "$E2E_PID" 2>/dev/null
E2E_PID=""

# Started again: the editor tab is back, shown, with the file's text.
e2e_start "$E2E_TMP/t.db"
e2e_save_sql "$E2E_TMP/back.sql"
e2e_expect_file "$E2E_TMP/back.sql" "$SQL" || e2e_fail "the saved SQL did not come back in its tab"

# The same after a SIGTERM (a session's log-out), the file changed by
# another program meanwhile: the editor shows the file as it is now.
printf '%s\n' "SELECT 'changed';" >"$E2E_TMP/back.sql"
kill -s TERM "$E2E_PID"
e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
    e2e_fail "the program did not end on SIGTERM"
wait "$E2E_PID" 2>/dev/null
E2E_PID=""
e2e_start "$E2E_TMP/t.db"
e2e_save_sql "$E2E_TMP/again.sql"
e2e_expect_file "$E2E_TMP/again.sql" "SELECT 'changed';" ||
    e2e_fail "the editor did not come back with its file's text after SIGTERM"
e2e_done
