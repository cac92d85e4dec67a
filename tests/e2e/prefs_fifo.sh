#!/bin/bash
# A named pipe in the place of the preferences file: the program starts
# anyway (nothing waits for a writer on the pipe), and at quit the pipe is
# moved aside and a real preferences file written in its place.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
# The program's folder is named after its executable, up to the first ".".
program="$(basename "$ORVANE_BIN")"
folder="$XDG_DATA_HOME/${program%%.*}"
mkdir -p "$folder"
chmod 700 "$folder"
mkfifo "$folder/Orvane.pref"
e2e_start "$E2E_TMP/t.db"
e2e_require_alive "after the start"

# SIGTERM quits as File > Exit does, saving the preferences.
kill -TERM "$E2E_PID"
e2e_wait_until 20 bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
    e2e_fail "the program did not quit on SIGTERM"
[ -f "$folder/Orvane.pref" ] && [ ! -p "$folder/Orvane.pref" ] ||
    e2e_fail "no preferences file was written in the pipe's place"
grep -q "<xmldict" "$folder/Orvane.pref" || e2e_fail "the preferences file is not one"
aside=$(find "$folder" -maxdepth 1 -name 'Orvane.pref.unreadable-*' -type p | wc -l)
[ "$aside" -eq 1 ] || e2e_fail "the pipe was not moved aside ($aside found)"
E2E_PID=""
e2e_done
