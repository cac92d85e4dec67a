#!/bin/bash
# The window of a file made larger, the program quit (by SIGTERM, and by
# File > Exit under a window manager) and started again on the same file:
# the window comes back at that size with its controls laid out to it, the
# pages reaching its right edge and the status line along its bottom, and
# they follow a resize from there. (They stayed at the design size in the
# top left, the status line across the middle.) On a 1400x900 screen,
# without a window manager and then under one (openbox).
. "$(dirname "$0")/e2e.sh"

# The window's size ("width height") as the X server has it.
window_size() {
    xwininfo -id "$E2E_WIN" 2>/dev/null |
        sed -n 's/^ *Width: *//p; s/^ *Height: *//p' | paste -sd ' '
}

window_size_is() { [ "$(window_size)" = "$1 $2" ]; }

# Whether the window shows its controls laid out to its size: the grid of
# the Database tab, with its scroll bar, in the window's bottom right
# corner, and the status line's three grey lines (a plain area where the
# controls stayed at their design size) along the window's bottom.
laid_out_to_size() {
    local width height
    read -r width height <<<"$(window_size)"
    e2e_look_drawn $((width - 40)) $((height - 140)) 38 100 &&
        e2e_look_drawn $((width - 120)) $((height - 20)) 100 3
}

# Asks the window for a size through the X server, as dragging its edge
# does, and waits until it has it. (It is moved near the screen's top left
# first, so that all of it is on the screen, where its pixels can be read;
# a window at the screen's very edge does not save its position.)
resize_to() {
    xdotool windowmove "$E2E_WIN" 2 2 2>/dev/null
    xdotool windowsize "$E2E_WIN" "$1" "$2" 2>/dev/null
    e2e_wait_for "the window to be $1x$2" window_size_is "$1" "$2"
}

# Waits until the program has ended, cleanly.
wait_for_end() {
    e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
        e2e_fail "the program did not quit ($1)"
    local status=0
    wait "$E2E_PID" || status=$?
    [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status ($1)"
    E2E_PID=""
}

# One round: start, resize, quit as asked, start again, look.
round() {
    local quit="$1" width height
    e2e_start "$E2E_TMP/t.db"
    resize_to 1398 870
    e2e_wait_for "the controls to follow the resize" laid_out_to_size
    if [ "$quit" = "signal" ]; then
        e2e_sync
        kill -s TERM "$E2E_PID"
    else
        e2e_open_menu "the File menu" alt+f
        e2e_key x
    fi
    wait_for_end "$quit"

    e2e_start "$E2E_TMP/t.db"
    read -r width height <<<"$(window_size)"
    e2e_log "restored at ${width}x$height"
    [ "$width" -ge 1390 ] && [ "$height" -ge 840 ] ||
        e2e_fail "the window came back at ${width}x$height, not at about 1398x870"
    e2e_wait_for "the restored window's controls to fill it" laid_out_to_size
    resize_to 1100 700
    e2e_wait_for "the controls to follow a resize of the restored window" laid_out_to_size
    e2e_sync
    kill -s TERM "$E2E_PID"
    wait_for_end "after the round"
}

e2e_setup 1400x900
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
round signal
e2e_start_wm
round menu
e2e_done
