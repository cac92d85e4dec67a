#!/bin/bash
# Two files named on the command line open two windows a cascade step
# apart (down and right), each with its whole frame on the 1400x900
# screen, not one on the other: without a window manager and under one
# (openbox).
. "$(dirname "$0")/e2e.sh"

# A window's frame's top-left corner, "left top".
corner_of() {
    local left top rest
    read -r left top rest <<<"$(e2e_frame_of "$1")"
    echo "$left $top"
}

# Waits until both files' windows show.
both_shown() {
    [ -n "$(e2e_find_window '^a\.db$')" ] && [ -n "$(e2e_find_window '^b\.db$')" ]
}

round() {
    # Started without taking the keyboard focus for a window: the second
    # window may take it from the first as it opens, and only the places
    # count here.
    "$ORVANE_BIN" "$E2E_TMP/a.db" "$E2E_TMP/b.db" >"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    e2e_wait_for "both files' windows" both_shown
    local a b
    a="$(e2e_find_window '^a\.db$')"
    b="$(e2e_find_window '^b\.db$')"
    E2E_WIN="$a"
    e2e_expect_settled_on_screen "$a" "the window of a.db"
    e2e_expect_settled_on_screen "$b" "the window of b.db"
    local al at bl bt
    read -r al at <<<"$(corner_of "$a")"
    read -r bl bt <<<"$(corner_of "$b")"
    e2e_log "a.db at $al,$at; b.db at $bl,$bt"
    [ $((bl - al)) -eq 30 ] && [ $((bt - at)) -eq 30 ] ||
        e2e_fail "the second window is not a cascade step (30,30) off the first: $al,$at and $bl,$bt"
    kill -s TERM "$E2E_PID"
    e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
        e2e_fail "the program did not quit"
    wait "$E2E_PID" 2>/dev/null
    E2E_PID=""
}

e2e_setup 1400x900
e2e_make_db "$E2E_TMP/a.db" "CREATE TABLE t(x);"
e2e_make_db "$E2E_TMP/b.db" "CREATE TABLE u(y);"
round
# Under a window manager, in a fresh per-user folder (no place stored).
rm -rf "$XDG_DATA_HOME/orvane"
e2e_start_wm
round
e2e_done
