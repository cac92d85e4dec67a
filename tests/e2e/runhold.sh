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

# The run writes: its rollback journal shows.
writing() { [ -e "$E2E_TMP/blobs.db-journal" ]; }
# The count in the file, or nothing while the program's write holds a lock.
rows_in_file() { sqlite3 -cmd ".timeout 200" "$E2E_TMP/blobs.db" "SELECT count(*) FROM blobs;" 2>/dev/null; }
rows_are() { [ "$(rows_in_file)" = "$1" ]; }

e2e_new_sql_editor
e2e_type "$LONG"
e2e_key ctrl+Return
e2e_wait_for "the run to write (its journal)" writing
e2e_open_menu "the Database menu" alt+d
e2e_key f
e2e_wait_until 60 rows_are "$ROWS" || e2e_fail "after Refresh during the run the file has $(rows_in_file) rows, not $ROWS"
e2e_log "refresh during the run: all $ROWS rows reached the file"

# The second run is longer, so that it still runs when Commit comes, also
# on a slow or loaded machine and under the sanitizers (which slow the
# program several times).
MORE=3
[ "${E2E_SANITIZED:-0}" != "1" ] || MORE=10
e2e_clear_editor
e2e_type "${LONG/$ROWS/$((MORE * ROWS))}"
e2e_key ctrl+Return
e2e_wait_for "the second run to write (its journal)" writing
e2e_open_menu "the Database menu" alt+d
e2e_key c
message_up() { [ -n "$(e2e_find_other_window)" ]; }
e2e_wait_until $((E2E_WAIT + 5)) message_up ||
    e2e_fail "Commit during the run said nothing"
e2e_wait_dialog "the message about Commit" .
box="$E2E_DIALOG"
e2e_log "Commit during the run: a message ($(xdotool getwindowname "$box" 2>/dev/null))"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$box" || e2e_fail "the message stayed"
e2e_focus "$E2E_WIN" "the main window"
e2e_wait_until 300 rows_are $(((MORE + 1) * ROWS)) ||
    e2e_fail "after Commit during the run the file has $(rows_in_file) rows, not $(((MORE + 1) * ROWS))"
e2e_require_alive "after the runs"
e2e_clear_editor
e2e_done
