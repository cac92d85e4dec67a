#!/bin/bash
# A home and data folder that cannot be written (as on a read-only disk):
# the program says once that the settings of the session will not be kept,
# opens the database named on the command line and shows its rows, writes
# nothing in the home, and quits without another word, leaving no file of
# the run behind.
#
# Permission bits do not stop root: run as root, the case runs the program
# as the unprivileged user nobody (setpriv), with the case's folders handed
# to that user; run as anyone else, the program runs as that user.
. "$(dirname "$0")/e2e.sh"
e2e_setup
trap 'chmod -R u+w "$E2E_TMP/home" "$E2E_TMP/data" 2>/dev/null; e2e_cleanup' EXIT

mkdir "$E2E_TMP/files" "$E2E_TMP/tmp"
e2e_make_db "$E2E_TMP/files/shop.db" "
CREATE TABLE customers(id INTEGER PRIMARY KEY, country TEXT);
INSERT INTO customers VALUES (1, 'DE'), (2, 'FR');"

run_as=()
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$E2E_TMP"
    chown -R 65534:65534 "$E2E_TMP/home" "$E2E_TMP/data" "$E2E_TMP/config" "$E2E_TMP/runtime" \
        "$E2E_TMP/locate" "$E2E_TMP/files" "$E2E_TMP/tmp"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 555 "$E2E_TMP/home" "$E2E_TMP/data"
TMPDIR="$E2E_TMP/tmp" "${run_as[@]}" "$ORVANE_BIN" "$E2E_TMP/files/shop.db" \
    >"$E2E_TMP/program.log" 2>&1 &
E2E_PID=$!

# The one message comes before the main window shows.
e2e_wait_dialog "the message that the settings will not be kept" .
box="$E2E_DIALOG"
e2e_key Return
e2e_wait_until "$E2E_WAIT" e2e_dialog_gone "$box" || e2e_fail "the message stayed open"
e2e_wait_window "shop.db" "$E2E_WAIT"
e2e_wait_for "the source list to show the file's tables" e2e_list_shown
e2e_show_rows customers 1
e2e_sync
e2e_popups_are 0 || e2e_fail "another message showed after the first"
ls "$E2E_TMP/tmp" | grep -q '^orvane-settings-' ||
    e2e_fail "no settings file of the run in the temporary folder"

# SIGTERM quits as File > Exit does: a message it had to show would be
# written to the log instead.
kill -TERM "$E2E_PID"
e2e_wait_until "$E2E_WAIT" bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
    e2e_fail "the program did not quit on SIGTERM"
status=0
wait "$E2E_PID" || status=$?
E2E_PID=""
[ "$status" -eq 0 ] || e2e_fail "the program ended with status $status"
if grep -q "could not be saved\|Unable to create" "$E2E_TMP/program.log"; then
    e2e_fail "a second message at the quit: $(cat "$E2E_TMP/program.log")"
fi
[ -z "$(find "$E2E_TMP/home" "$E2E_TMP/data" -mindepth 1 | head -n 1)" ] ||
    e2e_fail "something was written in the read-only home"
[ -z "$(ls "$E2E_TMP/tmp")" ] || e2e_fail "the run's settings were left behind: $(ls "$E2E_TMP/tmp")"
e2e_done
