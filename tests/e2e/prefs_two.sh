#!/bin/bash
# Two starts of the program on one home, each on a file named shop.db in a
# folder of its own. In A the user ticks "Tab types spaces" in the
# Preferences, in B sets the rows a table page shows; each window is moved,
# and both quit. The preferences file then holds both choices and both
# windows' places, each under its file's path, and A's window comes back at
# its own place. (B's save wrote the whole file from its old copy: A's
# choice and place were gone.)
. "$(dirname "$0")/e2e.sh"
e2e_setup 1400x900
mkdir "$E2E_TMP/a" "$E2E_TMP/b"
for f in a b; do
    e2e_make_db "$E2E_TMP/$f/shop.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
done
program="$(basename "$ORVANE_BIN")"
prefs="$XDG_DATA_HOME/${program%%.*}/Orvane.pref"

# Each program answers where its controls are through a pipe of its own.
A_PIPE="$ORVANE_LOCATE_PIPE" A_FD="$E2E_LOCATE_FD"
B_PIPE="$E2E_TMP/locate/pipe-b"
mkfifo "$B_PIPE"
exec {B_FD}<>"$B_PIPE"
B_PID=""
trap '[ -z "$B_PID" ] || kill -9 "$B_PID" 2>/dev/null; e2e_cleanup' EXIT

# Makes the harness speak to program A or B.
use() {
    if [ "$1" = a ]; then
        E2E_PID="$A_PID" E2E_WIN="$A_WIN" ORVANE_LOCATE_PIPE="$A_PIPE" E2E_LOCATE_FD="$A_FD"
    else
        E2E_PID="$B_PID" E2E_WIN="$B_WIN" ORVANE_LOCATE_PIPE="$B_PIPE" E2E_LOCATE_FD="$B_FD"
    fi
    export ORVANE_LOCATE_PIPE
    e2e_focus "$E2E_WIN" "the main window of $1"
}

upper_left() {
    xwininfo -id "$E2E_WIN" 2>/dev/null |
        sed -n 's/^ *Absolute upper-left X: *//p; s/^ *Absolute upper-left Y: *//p' | paste -sd ' '
}
at() { [ "$(upper_left)" = "$1 $2" ]; }
move_to() {
    xdotool windowmove "$E2E_WIN" "$1" "$2" 2>/dev/null
    e2e_wait_for "the window to be at $1,$2" at "$1" "$2"
}

# Opens Edit > Preferences... (Ctrl+,), lets the step change it, and
# closes it with OK, which saves the preferences at once.
in_preferences() {
    e2e_key ctrl+comma
    e2e_wait_dialog "the Preferences" "Preferences"
    local box="$E2E_DIALOG"
    "$@"
    e2e_click_on OKButton
    e2e_wait_gone "$box" "the Preferences"
}
# A click on the box itself, at the check box's left end (the row is wider
# than its caption).
tick_spaces() {
    e2e_where SpacesForTabCheck
    xdotool mousemove --window "$E2E_AT_WIN" --sync $((E2E_AT_X + 8)) \
        $((E2E_AT_Y + E2E_AT_H / 2)) click 1
}
row_limit() {
    e2e_click_on RowLimitField
    e2e_key ctrl+a
    e2e_type "$1"
}

quit() {
    kill -TERM "$E2E_PID"
    e2e_wait_until "$E2E_WAIT" bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
        e2e_fail "the program did not quit on SIGTERM"
    wait "$E2E_PID" 2>/dev/null
}

# The value after a key in the preferences file (its next line).
pref() { tr -d '\r\t' <"$prefs" | grep -A1 -xF "$1" | tail -n 1; }

e2e_start "$E2E_TMP/a/shop.db"
A_PID="$E2E_PID" A_WIN="$E2E_WIN"
ORVANE_LOCATE_PIPE="$B_PIPE" E2E_LOCATE_FD="$B_FD"
export ORVANE_LOCATE_PIPE
e2e_start "$E2E_TMP/b/shop.db"
B_PID="$E2E_PID" B_WIN="$E2E_WIN"

use a
in_preferences tick_spaces
[ "$(pref '<key>EditorSpacesForTab</key>')" = "<true/>" ] ||
    e2e_fail "A's OK did not save its choice: $(cat "$prefs")"
move_to 120 90
use b
in_preferences row_limit 321
move_to 400 300
[ "$(pref '<key>EditorSpacesForTab</key>')" = "<true/>" ] ||
    e2e_fail "B's save undid A's choice: $(cat "$prefs")"
use a
quit
use b
quit
B_PID=""
E2E_PID=""

[ "$(pref '<key>EditorSpacesForTab</key>')" = "<true/>" ] || e2e_fail "A's choice was lost"
[ "$(pref '<key>DefaultRowLimit</key>')" = "<integer>321</integer>" ] ||
    e2e_fail "B's choice was lost"
for f in a b; do
    grep -qF "<key>$E2E_TMP/$f/shop.db</key>" "$prefs" ||
        e2e_fail "no place of $f/shop.db: $(cat "$prefs")"
done

# Started again, A's window is at its own place, not B's.
E2E_LOCATE_FD="$A_FD" ORVANE_LOCATE_PIPE="$A_PIPE"
export ORVANE_LOCATE_PIPE
e2e_start "$E2E_TMP/a/shop.db"
e2e_wait_for "A's window at its own place" at 120 90
e2e_done
