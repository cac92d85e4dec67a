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

fail() {
    echo "under $locale: $1"
    windows
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}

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

# The information page is on show; a fault in it brings up the program's
# internal-error box (a window of its own) and the program quits.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended after its window showed"
others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window")
for w in $others; do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in
    "" | "Qt Selection Owner"*) ;;
    *) fail "a second window is on show" ;;
    esac
done

xdotool windowfocus --sync "$window"
# SQL > New SQL Editor; the statement typed, then run with Ctrl+Return.
xdotool key --clearmodifiers ctrl+shift+e
# The new editor takes the focus shortly after its tab opens.
sleep 2
# Typed at a steady pace: this run is about the locale, not about keys
# that arrive faster than the window handles them.
xdotool type --delay 40 "insert into t values (1.5); select * from t"
xdotool key --clearmodifiers ctrl+Return
sleep 1
# Database > Commit.
xdotool key --clearmodifiers ctrl+plus
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended while driven"
# The editor emptied, so that quitting asks nothing about unsaved SQL; then
# SIGTERM, which quits as File > Exit does.
xdotool key --clearmodifiers ctrl+a Delete
sleep 0.5
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
