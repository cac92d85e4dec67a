#!/bin/bash
# While one long statement runs in a SQL editor (AutoCommit on), the user
# refreshes the lists (Database > Refresh) and asks for Commit (Database >
# Commit): the refresh waits for the run and the commit says that a run is
# in progress; neither rolls the running statement back, so every row it
# inserts reaches the file.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/blobs.db" "CREATE TABLE blobs(x); CREATE TABLE keep(y);"
e2e_start "$E2E_TMP/blobs.db"

ROWS=1500000
[ "${E2E_SANITIZED:-0}" != "1" ] || ROWS=300000
LONG="WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < $ROWS) INSERT INTO blobs SELECT randomblob(20) FROM s;"

# The count in the file, or nothing while the program's write holds a lock.
rows_in_file() { sqlite3 -cmd ".timeout 200" "$E2E_TMP/blobs.db" "SELECT count(*) FROM blobs;" 2>/dev/null; }
rows_are() { [ "$(rows_in_file)" = "$1" ]; }

e2e_new_sql_editor
e2e_type "$LONG"
e2e_key ctrl+Return
e2e_pause 0.7
e2e_key alt+d
e2e_pause 0.3
e2e_key f
e2e_wait_until 60 rows_are "$ROWS" || e2e_fail "after Refresh during the run the file has $(rows_in_file) rows, not $ROWS"
e2e_log "refresh during the run: all $ROWS rows reached the file"

# The second run is longer, so that it still runs when Commit comes, also
# on a slow or loaded machine and under the sanitizers (whose pauses are
# four times as long).
MORE=3
[ "${E2E_SANITIZED:-0}" != "1" ] || MORE=10
e2e_clear_editor
e2e_type "${LONG/$ROWS/$((MORE * ROWS))}"
e2e_key ctrl+Return
e2e_pause 0.7
e2e_key alt+d
e2e_pause 0.3
e2e_key c
message_up() { [ -n "$(e2e_find_other_window)" ]; }
e2e_wait_until 20 message_up ||
    e2e_fail "Commit during the run said nothing"
box="$(e2e_find_other_window)"
e2e_log "Commit during the run: a message ($(xdotool getwindowname "$box" 2>/dev/null))"
xdotool windowfocus --sync "$box" 2>/dev/null || true
e2e_key Return
e2e_wait_until 10 e2e_dialog_gone "$box" || e2e_fail "the message stayed"
xdotool windowfocus --sync "$E2E_WIN" 2>/dev/null || true
e2e_wait_until 300 rows_are $(((MORE + 1) * ROWS)) ||
    e2e_fail "after Commit during the run the file has $(rows_in_file) rows, not $(((MORE + 1) * ROWS))"
e2e_require_alive "after the runs"
e2e_clear_editor
e2e_done
