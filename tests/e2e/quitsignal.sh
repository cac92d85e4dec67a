#!/bin/bash
# A quit signal while the start-up message about a file that cannot be
# opened is up: the message ends, the program quits as File > Exit does, at
# once and cleanly (no crash while its windows go), for each of SIGTERM,
# SIGINT and SIGHUP; and the same for a database another process locks.
. "$(dirname "$0")/e2e.sh"
e2e_setup

e2e_make_db "$E2E_TMP/good.db" "CREATE TABLE t(x); INSERT INTO t VALUES (1);"
cp "$E2E_TMP/good.db" "$E2E_TMP/junk.db"
printf X | dd of="$E2E_TMP/junk.db" conv=notrunc status=none

# Starts the program on a file, waits for its message, sends the signal and
# checks that it ended promptly with status 0 and wrote no sanitizer report.
quit_during_message() {
    local file="$1" sig="$2"
    # The first window is the message: the main window shows only for a
    # file that opens.
    e2e_launch "$file"
    e2e_require_alive "before $sig"
    kill -s "$sig" "$E2E_PID"
    e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
        e2e_fail "the program did not quit on $sig while its message was up"
    local status=0
    wait "$E2E_PID" || status=$?
    E2E_PID=""
    if [ "$status" -ne 0 ] || grep -q "Sanitizer\|runtime error" "$E2E_TMP/program.log"; then
        tail -n 40 "$E2E_TMP/program.log" >&2
        e2e_fail "the program ended with status $status on $sig during the message"
    fi
    e2e_log "$sig during the message of $(basename "$file"): quit cleanly"
}

for sig in TERM INT HUP; do
    quit_during_message "$E2E_TMP/junk.db" "$sig"
done

# A database that another process holds an exclusive lock on.
mkfifo "$E2E_TMP/hold"
(
    exec 3<"$E2E_TMP/hold"
    { echo "BEGIN EXCLUSIVE;"; echo "SELECT 'locked';"; cat <&3; } | sqlite3 "$E2E_TMP/good.db"
) >"$E2E_TMP/locker.log" 2>&1 &
LOCKER=$!
exec 4>"$E2E_TMP/hold"
e2e_wait_until 10 grep -q locked "$E2E_TMP/locker.log" || e2e_fail "the other process took no lock"
quit_during_message "$E2E_TMP/good.db" TERM
exec 4>&-
wait "$LOCKER" 2>/dev/null
e2e_log "passed"
exit 0
