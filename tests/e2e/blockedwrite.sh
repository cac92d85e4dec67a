#!/bin/bash
# A cell write that another program's lock blocks (AutoCommit on; the
# sqlite3 shell holds BEGIN IMMEDIATE, then BEGIN EXCLUSIVE, fed through a
# fifo) keeps the typed value: the window's title shows the pending mark,
# the file keeps its old value while the lock holds, and once the shell
# lets the lock go the program writes and commits the value by itself,
# read back from the file with sqlite3.
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "
CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO item VALUES (1, 'pen');"
e2e_start "$DB"

stored() { sqlite3 -cmd ".timeout 5000" "$DB" "SELECT name FROM item" 2>/dev/null; }
stored_is() { [ "$(stored)" = "$1" ]; }
title_is() { [ "$(xdotool getwindowname "$E2E_WIN" 2>/dev/null)" = "$1" ]; }
# Whether another connection finds the file's write lock taken.
locked() { ! sqlite3 "$DB" "BEGIN IMMEDIATE; ROLLBACK;" >/dev/null 2>&1; }

# The other program: the sqlite3 shell reading its statements from a fifo,
# which this script keeps open until the shell is to end.
LOCKER=""
lock() {
    mkfifo "$E2E_TMP/locker"
    sqlite3 "$DB" <"$E2E_TMP/locker" >"$E2E_TMP/locker.log" 2>&1 &
    LOCKER=$!
    exec 7>"$E2E_TMP/locker"
    echo "$1;" >&7
    e2e_wait_for "the shell to hold the lock ($1)" locked
}
unlock() {
    echo "ROLLBACK;" >&7
    exec 7>&-
    wait "$LOCKER" || e2e_fail "the shell failed: $(cat "$E2E_TMP/locker.log")"
    rm -f "$E2E_TMP/locker"
}

e2e_show_rows item
title_is "shop.db" || e2e_fail "the title shows a pending mark before any change"

lock "BEGIN IMMEDIATE"
e2e_click_on TableDataList "cell 0 1"
e2e_key ctrl+e
e2e_key ctrl+a
e2e_type "quill"
e2e_key Return
# After the busy wait the value stays pending: the title says so.
e2e_wait_until $((E2E_WAIT + 5)) title_is "shop.db *" ||
    e2e_fail "no pending mark after the blocked write: '$(xdotool getwindowname "$E2E_WIN")'"
stored_is "pen" || e2e_fail "the file changed while the lock held: '$(stored)'"
[ -z "$(e2e_find_other_window .)" ] || e2e_fail "the blocked write asked something"
e2e_require_alive "after the blocked write"
# The lock goes: the program writes and commits the value by itself.
unlock
e2e_wait_for "the pending value in the file" stored_is "quill"
e2e_wait_for "the pending mark to go" title_is "shop.db"

# The same under an exclusive lock, which keeps readers out too.
lock "BEGIN EXCLUSIVE"
e2e_click_on TableDataList "cell 0 1"
e2e_key ctrl+e
e2e_key ctrl+a
e2e_type "ink"
e2e_key Return
e2e_wait_until $((E2E_WAIT + 5)) title_is "shop.db *" ||
    e2e_fail "no pending mark under the exclusive lock: '$(xdotool getwindowname "$E2E_WIN")'"
unlock
e2e_wait_for "the second pending value in the file" stored_is "ink"
e2e_wait_for "the pending mark to go again" title_is "shop.db"
e2e_require_alive "after the locks"
e2e_done
