#!/bin/bash
# Files that are no regular file — a named pipe, a link to /dev/zero, a
# folder, a socket — where the program expects a database, a script or a
# CSV file, and in the place of an open database when Tools > Recover into
# a New File... copies it. None is waited on or read without end: each time
# a message says why (or the import window shows), the window goes on
# answering, SIGTERM ends the program, and next to nothing is written (the
# program's temporary folder and the case's folder stay under a cap).
. "$(dirname "$0")/e2e.sh"
e2e_setup
mkdir "$E2E_TMP/files" "$E2E_TMP/tmp"
F="$E2E_TMP/files"
CAP=$((1024 * 1024))

written() { du -sb "$E2E_TMP/tmp" "$F" | awk '{ n += $1 } END { print n }'; }
under_cap() {
    local n
    n="$(written)"
    [ "$n" -le "$CAP" ] || e2e_fail "$n bytes were written $1"
}

# Puts a file of the kind at the path, in place of whatever is there.
make_special() {
    rm -rf "$2"
    case "$1" in
    pipe) mkfifo "$2" ;;
    zero) ln -s /dev/zero "$2" ;;
    folder) mkdir "$2" ;;
    socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$2" ;;
    esac
}

# Starts the program with its temporary folder in the case's folder.
# (The window of an earlier run is forgotten: the X server may give the
# new run's first window the same identifier.)
launch() {
    E2E_WIN=""
    TMPDIR="$E2E_TMP/tmp" "$ORVANE_BIN" "$@" >"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
}

# Waits for a window other than the main window (a message, the import
# window), closes it with the key given and waits until it has gone.
dismiss() {
    local what="$1" key="$2" box
    e2e_wait_dialog "$what" .
    box="$E2E_DIALOG"
    e2e_key "$key"
    e2e_wait_until "$E2E_WAIT" e2e_dialog_gone "$box" || e2e_fail "$what stayed open"
}

# SIGTERM ends the program, within the usual wait.
quit() {
    kill -TERM "$E2E_PID"
    e2e_wait_until "$E2E_WAIT" bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
        e2e_fail "the program did not end on SIGTERM $1"
    wait "$E2E_PID" 2>/dev/null
    E2E_PID=""
}

for kind in pipe zero folder socket; do
    e2e_log "a file that is a $kind"
    # Opened as a database: a message before any main window.
    make_special "$kind" "$F/$kind.db"
    launch "$F/$kind.db"
    dismiss "the message about the $kind as a database" Return
    e2e_require_alive "after refusing the $kind as a database"
    quit "after refusing the $kind as a database"
    under_cap "opening the $kind as a database"

    # A script and a CSV file named with a database that opens (each
    # database a file of its own: the next start would open the script's
    # editor tab again).
    e2e_make_db "$F/script-$kind.db" "CREATE TABLE t(x); INSERT INTO t VALUES (1);"
    e2e_make_db "$F/shop-$kind.db" "CREATE TABLE t(x); INSERT INTO t VALUES (1);"
    make_special "$kind" "$F/$kind.sql"
    make_special "$kind" "$F/$kind.csv"
    launch --sql "$F/$kind.sql" "$F/script-$kind.db"
    e2e_wait_window "script-$kind" $((E2E_WAIT + 5))
    dismiss "the message about the $kind as a script" Return
    e2e_focus "$E2E_WIN" "the main window"
    ms=$(e2e_best_answer_ms 3)
    [ "$ms" -ge 0 ] || e2e_fail "the window stopped answering after the $kind as a script"
    quit "after the $kind as a script"
    launch --import-csv "$F/$kind.csv" "$F/shop-$kind.db"
    e2e_wait_window "shop-$kind" $((E2E_WAIT + 5))
    dismiss "the message or the import window for the $kind as a CSV file" Escape
    e2e_focus "$E2E_WIN" "the main window"
    ms=$(e2e_best_answer_ms 3)
    [ "$ms" -ge 0 ] || e2e_fail "the window stopped answering after the $kind as a CSV file"
    under_cap "reading the $kind as a script and as a CSV file"

    # The open database's file becomes the special file; Tools > Recover
    # into a New File... refuses to copy it.
    make_special "$kind" "$F/shop-$kind.db"
    e2e_open_menu "the Tools menu" alt+t
    e2e_key r
    # A copy that goes on past the cap fails the case while it waits.
    message_or_cap() {
        under_cap "while recovering the $kind"
        e2e_dialog_found "^Orvane$"
    }
    e2e_wait_for "the message that the $kind cannot be recovered" message_or_cap
    box="$E2E_DIALOG"
    e2e_focus "$box" "the message"
    e2e_key Return
    e2e_wait_until "$E2E_WAIT" e2e_dialog_gone "$box" || e2e_fail "the message stayed open"
    [ -z "$(ls "$F" | grep -- -recovered)" ] || e2e_fail "a recovered file was made of the $kind"
    e2e_require_alive "after refusing to recover the $kind"
    quit "after refusing to recover the $kind"
    under_cap "recovering the $kind"
done
e2e_done
