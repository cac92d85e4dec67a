#!/bin/bash
# The window answers while a SQL editor runs: a key that opens the File menu
# is answered during a 1,000,000-row SELECT and during a single
# 50,000,000-row statement (a frozen window never answers). The times are
# logged next to the idle one; the goal for them (a gap under 50 ms between
# event-loop turns) is the SQL page benchmark's, not this case's: a shared
# machine's load moves them by hundreds of milliseconds. Closing the tab of
# the long statement interrupts it and undoes what it wrote, and so does
# quitting while it runs.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/big.db" "
CREATE TABLE big(a INTEGER, b TEXT, c REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO big SELECT i, 'row ' || i, i * 0.5 FROM n;
CREATE TABLE blobs(x);"
e2e_start "$E2E_TMP/big.db"

# Over the idle answer time, at most this much (ms): far below a frozen
# window's never, far above a loaded machine's noise.
SLACK="${E2E_SLACK_MS:-1500}"

idle=$(e2e_best_answer_ms 3)
e2e_log "idle: answered in $idle ms"
[ "$idle" -ge 0 ] || e2e_fail "the File menu never showed"

check_answers() {
    local what="$1" t
    t=$(e2e_best_answer_ms 5)
    e2e_log "$what: answered in $t ms (idle $idle ms)"
    [ "$t" -ge 0 ] || e2e_fail "no answer during $what"
    [ "$t" -le $((idle + SLACK)) ] || e2e_fail "during $what the answer took $t ms, idle $idle ms"
}

e2e_new_sql_editor
e2e_type "SELECT * FROM big;"
# The File menu is asked for after Ctrl+Return: the run has started then.
e2e_key ctrl+Return
check_answers "the 1,000,000-row SELECT"
e2e_require_alive "after the SELECT"
e2e_clear_editor
e2e_key ctrl+w

e2e_new_sql_editor
e2e_type "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 50000000) INSERT INTO blobs SELECT randomblob(200) FROM s;"
e2e_key ctrl+Return
# The statement writes: its rollback journal shows.
journal_there() { [ -e "$E2E_TMP/big.db-journal" ]; }
journal_gone() { [ ! -e "$E2E_TMP/big.db-journal" ]; }
e2e_wait_for "the long statement to write (its journal)" journal_there
check_answers "the 50,000,000-row statement"
e2e_clear_editor
e2e_key ctrl+w
e2e_wait_for "the closed tab's statement to be undone (its journal gone)" journal_gone
e2e_require_alive "after closing the long statement's tab"
# The same statement again, and the program quits (File > Exit) while it
# runs: it ends at once and cleanly, and nothing of either statement stays
# in the file (no journal is left for the next opening to roll back).
e2e_new_sql_editor
e2e_type "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 50000000) INSERT INTO blobs SELECT randomblob(200) FROM s;"
e2e_key ctrl+Return
e2e_wait_for "the long statement to write again (its journal)" journal_there
e2e_clear_editor
e2e_open_menu "the File menu" alt+f
e2e_key x
e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" || e2e_fail "the program did not quit"
wait "$E2E_PID"
status=$?
[ "$status" -eq 0 ] || e2e_fail "the program ended with status $status on quitting"
[ ! -e "$E2E_TMP/big.db-journal" ] || e2e_fail "a journal was left behind"
rows=$(sqlite3 "$E2E_TMP/big.db" "SELECT count(*) FROM blobs;")
[ "$rows" = "0" ] || e2e_fail "the interrupted statements left $rows rows"
e2e_log "passed"
exit 0
