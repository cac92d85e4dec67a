#!/bin/bash
# The record view under real keys: Shift+Return opens the row's record,
# Ctrl+Delete in a field sets it to NULL, and Escape asks whether to save
# the change; Return saves it and the window closes. Read back by sqlite3
# by storage class: the field is NULL, the others as they were.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/record.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, s TEXT, n INTEGER);
INSERT INTO t VALUES (1, 'text', 5);"
e2e_start "$E2E_TMP/record.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/record.db" "$1" 2>/dev/null; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }

e2e_show_rows t
e2e_click_on TableDataList "cell 0 1"
e2e_key shift+Return
e2e_wait_dialog "the record view" "Record of t"
record="$E2E_DIALOG"
# The field of s (the second field).
e2e_click_on RecordValue1
e2e_key ctrl+Delete
e2e_key Escape
e2e_wait_dialog "the question before closing" "^Orvane"
e2e_key Return
e2e_wait_for "the NULL in the file" stored_is "SELECT typeof(s) || ',' || typeof(n) || n FROM t" \
    "null,integer5"
e2e_wait_until "$E2E_WAIT" e2e_dialog_gone "$record" || e2e_fail "the record view did not close"
e2e_require_alive "after the record view"
e2e_done
