#!/bin/bash
# Two INSERTs in a SQL editor, the caret in the first, Ctrl+Shift+Return
# (SQL > Run Current Statement): only the first statement runs, so only its
# row reaches the file (AutoCommit on); Ctrl+Return afterwards runs both.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/two.db" "CREATE TABLE t(v TEXT);"
e2e_start "$E2E_TMP/two.db"

stored() { sqlite3 -cmd ".timeout 200" "$E2E_TMP/two.db" "SELECT group_concat(v, ',') FROM t;" 2>/dev/null; }
stored_is() { [ "$(stored)" = "$1" ]; }

e2e_new_sql_editor
e2e_type "INSERT INTO t VALUES ('first; one');
INSERT INTO t VALUES ('second');"
# Up to the first line, then into its string.
e2e_key ctrl+Home Right Right Right Right Right Right
e2e_key ctrl+shift+Return
e2e_wait_until $((E2E_WAIT + 5)) stored_is "first; one" ||
    e2e_fail "the file holds \"$(stored)\" after Run Current Statement"
# The run has ended once the SQL history records it.
e2e_wait_for "the run to end (its entry in the SQL history)" e2e_runs_recorded_are 1
stored_is "first; one" || e2e_fail "the second statement ran too: \"$(stored)\""
e2e_log "Ctrl+Shift+Return ran the first statement only"

e2e_key ctrl+Return
e2e_wait_until $((E2E_WAIT + 5)) stored_is "first; one,first; one,second" ||
    e2e_fail "Ctrl+Return left \"$(stored)\" in the file"
e2e_require_alive "after the runs"
e2e_clear_editor
e2e_done
