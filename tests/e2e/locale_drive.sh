#!/bin/sh
# Drives the built program under Xvfb (run inside xvfb-run) with real key
# events: started on a database with LANG set to a locale, it must show its
# window (named for the database file), take a statement typed into a new
# SQL editor, run it and commit it to the file.
# Usage: locale_drive.sh PROGRAM DATABASE LOCALE HOME
set -u
program=$1
database=$2
locale=$3
home=$4
mkdir -p "$home"

# The locale reaches the program only through LANG, as a user's would; it
# runs on the X server, with none of the test suites' settings.
env -u LC_ALL -u LC_NUMERIC -u LC_CTYPE -u LC_COLLATE -u LANGUAGE -u QT_QPA_PLATFORM \
    -u ORVANE_TEST_FONT_DIR LANG="$locale" HOME="$home" XDG_DATA_HOME="$home" \
    "$program" "$database" &
pid=$!

windows() {
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "  window: $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

# Each step waits for what shows that the program is done with the one
# before, polled every 50 ms for at most a minute (the sanitizer build is
# several times slower).
wait_for() {
    what=$1
    shift
    tries=0
    while ! "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for $what"
        [ $tries -lt 1200 ] || fail "waited 60s for $what"
        tries=$((tries + 1))
        sleep 0.05
    done
}

# The program's visible windows, pop-up menus (which have no title) too.
program_windows() {
    xdotool search --all --onlyvisible --pid "$pid" --classname . 2>/dev/null
}
window_count() { program_windows | wc -l; }
window_count_is() { [ "$(window_count)" -eq "$1" ]; }
window_count_over() { [ "$(window_count)" -gt "$1" ]; }

# The program shows that it has handled every key sent before: the File
# menu, opened after them, shows and closes again.
sync_keys() {
    before=$(window_count)
    xdotool key --clearmodifiers alt+f
    wait_for "the File menu to open" window_count_over "$before"
    xdotool key --clearmodifiers Escape
    wait_for "the File menu to close" window_count_is "$before"
    # Out of the menu bar's keyboard navigation.
    xdotool key --clearmodifiers Escape
}

# The settings database, in the program's folder (named after it) in the
# data folder.
query() { sqlite3 -cmd ".timeout 1000" "$1" "$2" 2>/dev/null; }
settings() { query "$(ls "$home"/*/"Orvane Lite.sqlite" 2>/dev/null | head -n 1)" "$1"; }
# The window has opened the file once it records it in its settings.
opened() { [ "$(settings "SELECT count(*) FROM DatabaseInfo")" = 1 ]; }
# A run has ended once the SQL history records it.
run_ended() { [ "$(settings "SELECT count(*) FROM SqlHistory")" = 1 ]; }
committed() { [ "$(query "$database" "SELECT count(*) FROM t WHERE rowid > 3")" = 1 ]; }

fail() {
    echo "under $locale: $1"
    windows
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}

command -v sqlite3 >/dev/null || fail "sqlite3 is missing: run scripts/install-deps"
name=$(basename "$database")
window=""
i=0
while [ $i -lt 100 ]; do
    window=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.2
    i=$((i + 1))
done
[ -n "$window" ] || fail "no window named $name"

# The information page is on show once the file is open; a fault in it
# brings up the program's internal-error box (a window of its own) and the
# program quits. They are looked for once the program has handled a key
# after the opening.
xdotool windowfocus --sync "$window"
wait_for "the file to open" opened
sync_keys
kill -0 "$pid" 2>/dev/null || fail "the program ended after its window showed"
others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window")
for w in $others; do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in
    "" | "Qt Selection Owner"*) ;;
    *) fail "a second window is on show" ;;
    esac
done

# SQL > New SQL Editor (its editor takes the next keys at once); the
# statement typed, then run with Ctrl+Return.
xdotool key --clearmodifiers ctrl+shift+e
# Typed at a steady pace: this run is about the locale, not about keys
# that arrive faster than the window handles them.
xdotool type --delay 40 "insert into t values (1.5); select * from t"
xdotool key --clearmodifiers ctrl+Return
wait_for "the run to end" run_ended
# Database > Commit.
xdotool key --clearmodifiers ctrl+plus
wait_for "the commit to reach the file" committed
kill -0 "$pid" 2>/dev/null || fail "the program ended while driven"
# The editor emptied, so that quitting asks nothing about unsaved SQL; then
# SIGTERM, which quits as File > Exit does.
xdotool key --clearmodifiers ctrl+a Delete
sync_keys
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
