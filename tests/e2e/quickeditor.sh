#!/bin/bash
# Typing at once after Ctrl+Shift+E (New SQL Editor), with no pause: every
# key reaches the new editor, in order, at full speed and at a typist's
# pace; an Alt chord that no menu takes (Alt+K) types nothing there; a
# completion by Tab typed at full speed is an undo step of its own.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/shop.db" "
CREATE TABLE Invoice(InvoiceId INTEGER PRIMARY KEY, Total NUMERIC);
INSERT INTO Invoice(Total) VALUES (1.98), (3.96);
CREATE TABLE Customer(CustomerId INTEGER PRIMARY KEY, Company TEXT);"
e2e_start "$E2E_TMP/shop.db"

RUNS="${E2E_RUNS:-8}"
[ "${E2E_SANITIZED:-0}" != "1" ] || RUNS="${E2E_RUNS:-3}"
query='SELECT InvoiceId, Total FROM Invoice ORDER BY Total DESC;'
wrong=0
for run in $(seq 1 "$RUNS"); do
    # Every other run at 30 ms a key, the rest as fast as the server takes them.
    delay=$(((run % 2) * 30))
    e2e_key ctrl+shift+e
    e2e_type "$query" "$delay"
    e2e_save_sql "$E2E_TMP/quick$run.sql"
    e2e_expect_file "$E2E_TMP/quick$run.sql" "$query" || {
        e2e_log "run $run (${delay} ms a key) differs"
        wrong=$((wrong + 1))
    }
    e2e_require_alive "after run $run"
    e2e_key ctrl+w
done
e2e_log "$RUNS runs, $wrong wrong"
[ "$wrong" -eq 0 ] || e2e_fail "$wrong of $RUNS scripts typed right after New SQL Editor differ"

e2e_key ctrl+shift+e
e2e_type "SELECT 1"
e2e_key alt+k
# No menu (nor any other window) opens for the chord: looked for once the
# File menu, opened after it, has shown and gone.
e2e_sync
[ -z "$(e2e_find_other_window)" ] || e2e_fail "Alt+K opened a window"
e2e_type ";"
e2e_save_sql "$E2E_TMP/alt.sql"
e2e_expect_file "$E2E_TMP/alt.sql" "SELECT 1;" || e2e_fail "Alt+K reached the editor as text"
e2e_key ctrl+w

e2e_new_sql_editor
e2e_type "SELECT Compa"
xdotool key --clearmodifiers --delay 0 Tab
e2e_save_sql "$E2E_TMP/completed.sql"
e2e_expect_file "$E2E_TMP/completed.sql" "SELECT Company" || e2e_fail "Tab did not complete"
e2e_key ctrl+z
e2e_save_sql "$E2E_TMP/uncompleted.sql"
e2e_expect_file "$E2E_TMP/uncompleted.sql" "SELECT Compa" ||
    e2e_fail "Undo did not take the completion back alone"
e2e_done
