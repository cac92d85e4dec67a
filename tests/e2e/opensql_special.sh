#!/bin/bash
# File > Open SQL on a named pipe and on a link to /dev/zero: neither is
# read (the window would wait on the pipe for good, or read zeros without
# end); a message says why, and the window goes on answering.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
mkfifo "$E2E_TMP/pipe.sql"
ln -s /dev/zero "$E2E_TMP/zero.sql"
e2e_start "$E2E_TMP/t.db"
e2e_new_sql_editor

# Chooses a file in the Open SQL dialog (Ctrl+Shift+O) by typing its path.
open_sql() {
    local file="$1" dialog
    e2e_key ctrl+shift+o
    e2e_wait_dialog "the open dialog" .
    dialog="$E2E_DIALOG"
    e2e_key ctrl+a
    e2e_type "$file"
    e2e_key Return
    e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" ||
        e2e_fail "the open dialog stayed open for $file"
}

# Waits for the message that says why the file was not opened, and closes it.
dismiss_message() {
    local message
    e2e_wait_dialog "the message that says why $1 was not opened" .
    message="$E2E_DIALOG"
    e2e_key Return
    e2e_wait_until $E2E_WAIT e2e_dialog_gone "$message" ||
        e2e_fail "the message about $1 stayed open"
    e2e_focus "$E2E_WIN" "the main window"
}

for file in "$E2E_TMP/pipe.sql" "$E2E_TMP/zero.sql"; do
    open_sql "$file"
    dismiss_message "$file"
    ms=$(e2e_best_answer_ms 3)
    [ "$ms" -ge 0 ] || e2e_fail "the window stopped answering after opening $file"
done

# The editor still takes typing and saves it.
e2e_type "SELECT 2;"
e2e_save_sql "$E2E_TMP/after.sql"
e2e_expect_file "$E2E_TMP/after.sql" "SELECT 2;" ||
    e2e_fail "the editor did not take the typing after the refused files"
e2e_require_alive "at the end"
e2e_done
