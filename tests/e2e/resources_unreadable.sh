#!/bin/bash
# A file the program needs (the settings schema script) that the user
# running it cannot read, as when another user runs it from a checkout of
# mode 700: the program says which file and why, in a message and on the
# standard error output, and ends with status 1 when the message is closed
# — not as an internal error, and with no window of its own left behind.
#
# Permission bits do not stop root: run as root, the program runs as the
# unprivileged user nobody (setpriv), with the case's folders handed to
# that user.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_copy_program "$E2E_TMP/bin"
script="$E2E_TMP/bin/Resources/Tarnwick.sql"
chmod 000 "$script"
run_as=()
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$E2E_TMP"
    chown -R 65534:65534 "$E2E_TMP/home" "$E2E_TMP/data" "$E2E_TMP/config" "$E2E_TMP/runtime" \
        "$E2E_TMP/locate"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
e2e_make_db "$E2E_TMP/shop.db" "CREATE TABLE t(x);"
chmod 644 "$E2E_TMP/shop.db"
"${run_as[@]}" "$ORVANE_BIN" "$E2E_TMP/shop.db" >"$E2E_TMP/program.log" 2>&1 &
E2E_PID=$!

e2e_wait_dialog "the message naming the file" .
e2e_key Return
e2e_wait_until "$E2E_WAIT" bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
    e2e_fail "the program did not end after the message"
status=0
wait "$E2E_PID" || status=$?
E2E_PID=""
[ "$status" -eq 1 ] || e2e_fail "the program ended with status $status"
expected="orvane: The file \"$script\", which the program needs, cannot be read: Permission denied."
grep -qxF -- "$expected" "$E2E_TMP/program.log" ||
    e2e_fail "the standard error output does not name the file: $(cat "$E2E_TMP/program.log")"
! grep -q "unhandled\|internal error" "$E2E_TMP/program.log" ||
    e2e_fail "the program reported an internal error: $(cat "$E2E_TMP/program.log")"
e2e_done
