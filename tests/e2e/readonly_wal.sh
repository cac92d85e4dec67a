#!/bin/bash
# A WAL database where nothing can be written, as on a read-only disk: its
# folder has no write permission, and it comes with its -wal file but no
# -shm (SQLite alone says only "unable to open database file"). The program
# says why and offers to open it read-only; Return takes the offer, and the
# window shows the table's rows.
#
# Permission bits do not stop root: run as root, the case runs a copy of
# the program (e2e_copy_program) as the unprivileged user nobody (setpriv),
# with the case's folders handed to that user; run as anyone else, the
# program runs as that user.
. "$(dirname "$0")/e2e.sh"
e2e_setup
trap 'chmod -R u+w "$E2E_TMP/ro" 2>/dev/null; e2e_cleanup' EXIT

# The file is made elsewhere and copied with its -wal while the program
# that wrote it still has it open, so that the -wal holds a row and no -shm
# goes with it.
mkdir "$E2E_TMP/made" "$E2E_TMP/ro"
e2e_make_db "$E2E_TMP/made/shop.db" "
CREATE TABLE customers(id INTEGER PRIMARY KEY, country TEXT);
INSERT INTO customers VALUES (1, 'DE'), (2, 'FR');"
coproc WRITER { sqlite3 -batch "$E2E_TMP/made/shop.db"; }
printf '%s\n' "PRAGMA journal_mode = WAL;" "PRAGMA wal_autocheckpoint = 0;" \
    "INSERT INTO customers VALUES (3, 'IT');" "SELECT 'written';" >&"${WRITER[1]}"
line=""
while [ "$line" != "written" ]; do
    read -r -t "$E2E_WAIT" line <&"${WRITER[0]}" || e2e_fail "the writer did not write the -wal"
done
cp "$E2E_TMP/made/shop.db" "$E2E_TMP/made/shop.db-wal" "$E2E_TMP/ro/"
printf '.quit\n' >&"${WRITER[1]}"
wait "$WRITER_PID" 2>/dev/null
[ -s "$E2E_TMP/ro/shop.db-wal" ] || e2e_fail "no -wal file was copied"
chmod 444 "$E2E_TMP/ro/"*
chmod 555 "$E2E_TMP/ro"

run_as=()
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$E2E_TMP"
    chown -R 65534:65534 "$E2E_TMP/home" "$E2E_TMP/data" "$E2E_TMP/config" "$E2E_TMP/runtime" \
        "$E2E_TMP/locate"
    # That user runs a copy of the program: the checkout and the build may
    # lie in a folder only their owner can read.
    e2e_copy_program "$E2E_TMP/bin"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${run_as[@]}" "$ORVANE_BIN" "$E2E_TMP/ro/shop.db" >"$E2E_TMP/program.log" 2>&1 &
E2E_PID=$!

# The question comes before the main window shows; its default button is
# Open Read-Only.
e2e_wait_dialog "the question about the read-only file" .
box="$E2E_DIALOG"
e2e_key Return
e2e_wait_until "$E2E_WAIT" e2e_dialog_gone "$box" || e2e_fail "the question stayed open"
e2e_wait_window "shop.db" "$E2E_WAIT"
e2e_wait_for "the source list to show the file's tables" e2e_list_shown
e2e_show_rows customers 1
e2e_require_alive "after opening the file read-only"
e2e_done
