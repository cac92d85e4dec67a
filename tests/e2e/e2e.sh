# End-to-end harness: the built program under its own X server, driven by
# real window-system events (XTest, through xdotool). A case is a bash
# script that sources this file:
#
#   . "$(dirname "$0")/e2e.sh"
#   e2e_setup                      # own X server and a private home
#   e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
#   e2e_start "$E2E_TMP/t.db"      # starts the program, waits until it opened the file
#   e2e_key ctrl+shift+e           # a new SQL editor (it takes the next keys)
#   e2e_type "SELECT 1;"           # typed with no delay between keys
#   e2e_save_sql "$E2E_TMP/out.sql"
#   e2e_expect_file "$E2E_TMP/out.sql" "SELECT 1;"
#   e2e_done                       # quits the program, passes the case
#
# Environment: ORVANE_BIN is the program (the build sets it); E2E_KEEP=1
# keeps the case's folder. Each case gets its own X server (Xvfb picks a
# free display), so cases run in parallel; e2e_setup takes the screen's
# size (default 1280x1024), and e2e_start_wm starts a window manager that
# frames the windows (openbox). Everything ends when the script exits: the
# program, then the window manager, then the X server, then the folder.
#
# Windows are found by the program's process and their title (e2e_windows);
# its pop-up menus, which have no title, as any other window of the program
# that shows (e2e_popups).
#
# Controls are found by their name in the window's layout (the name the
# program gives the control where it makes it: "TableDataList",
# "DataActionBar"), and a part of one by what the part is ("cell 0 2",
# "heading name", "tab Data", "item t", "add"): the program, started with
# ORVANE_LOCATE_PIPE naming a pipe of the case's folder, answers where it
# shows now (e2e_where), and the case clicks there (e2e_click_on) or looks
# at it (e2e_rect_of). So a control that moves in the layout breaks no case.
#
# A step never waits a fixed time: it waits for what shows that the program
# is done with the step before (e2e_wait_for): a window that shows and takes
# the keyboard focus, a menu's window, a value in the database file, a
# rollback journal that a statement's writing makes, pixels of the window
# that change (e2e_look). Keys and clicks reach the program in the order
# they were sent, so keys need no wait of their own; a check that something
# did not happen first makes the program prove it handled the keys before
# (e2e_sync).
set -u

E2E_PID=""
E2E_XVFB_PID=""
E2E_WM_PID=""
# How long a wait for a condition lasts before it fails the case (seconds):
# four times as long under the sanitizers, which slow the program several
# times.
E2E_WAIT=15
[ "${E2E_SANITIZED:-0}" != "1" ] || E2E_WAIT=60
# The program that reads a window's pixels (window_look.cpp), built beside
# the tests.
E2E_LOOK="${E2E_LOOK:-}"
E2E_WIN=""
E2E_DIALOG=""
# The pipe the program reads where-questions from, the asker's end of it, and
# how many questions were asked (each has the next number).
E2E_LOCATE_FD=""
E2E_ASKED=0
E2E_NAME="$(basename "${0%.sh}")"

e2e_log() { echo "[$E2E_NAME $(date +%H:%M:%S.%N | cut -c1-12)] $*" >&2; }

# The screen at a failure, into the log as base64 between two marker lines
# (to see it: sed -n '/^-----BEGIN SCREENSHOT/,/^-----END SCREENSHOT/p' LOG |
# sed '1d;$d' | base64 -d > screen.png); the picture also stays in the
# case's folder, which E2E_KEEP=1 keeps.
e2e_screenshot_to_log() {
    [ -n "${E2E_XVFB_PID:-}" ] && [ -n "$E2E_LOOK" ] && [ -n "${E2E_TMP:-}" ] || return 0
    local shot="$E2E_TMP/failure-screen.png"
    if "$E2E_LOOK" --png "$shot" 2>/dev/null; then
        echo "-----BEGIN SCREENSHOT $E2E_NAME ($(wc -c <"$shot") bytes, PNG)-----" >&2
        base64 -w 100 "$shot" >&2
        echo "-----END SCREENSHOT $E2E_NAME-----" >&2
    else
        e2e_log "no screenshot: the screen could not be read"
    fi
}

e2e_fail() {
    e2e_log "FAIL: $*"
    e2e_screenshot_to_log
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        local w
        for w in $(e2e_windows); do
            e2e_log "window $w: $(xdotool getwindowname "$w" 2>/dev/null)"
        done
    fi
    if [ -n "$E2E_PID" ] && [ -f "$E2E_TMP/program.log" ]; then
        e2e_log "program output ($(wc -l <"$E2E_TMP/program.log") lines, the last 400):"
        tail -n 400 "$E2E_TMP/program.log" >&2
    fi
    # Whether the case's X server still runs and answers, for failures
    # where the program could not reach it.
    if [ -n "$E2E_XVFB_PID" ]; then
        local state="gone"
        ! kill -0 "$E2E_XVFB_PID" 2>/dev/null || state="running"
        xdotool getdisplaygeometry >/dev/null 2>&1 && state="$state, answering" ||
            state="$state, not answering"
        e2e_log "X server ${DISPLAY:-}: $state"
        [ ! -s "$E2E_TMP/xvfb.log" ] || tail -n 10 "$E2E_TMP/xvfb.log" >&2
    fi
    exit 1
}

e2e_cleanup() {
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null
        sleep 0.2
        kill -9 "$E2E_PID" 2>/dev/null
    fi
    if [ -n "$E2E_WM_PID" ]; then
        kill "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        # A server stops under the lock that servers start under: one that
        # started while another was still going away could take its display
        # number and be answered for by the old one until it had gone.
        exec 9>"${TMPDIR:-/tmp}/orvane-e2e-xvfb.lock"
        flock -w 60 9
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        flock -u 9
        exec 9>&-
    fi
    if [ "${E2E_KEEP:-0}" != "1" ] && [ -n "${E2E_TMP:-}" ]; then
        rm -rf "$E2E_TMP"
    fi
}

# Polls a command until it succeeds or the time (whole seconds) is up.
e2e_wait_until() {
    local timeout="$1"
    shift
    local end=$(($(date +%s%N) + ${timeout%.*} * 1000000000))
    while ! "$@"; do
        [ "$(date +%s%N)" -lt "$end" ] || return 1
        sleep 0.02
    done
}

# Waits until a command succeeds (polled every 20 ms, for E2E_WAIT seconds);
# when it does not, fails the case saying what it waited for.
e2e_wait_for() {
    local what="$1"
    shift
    e2e_wait_until "$E2E_WAIT" "$@" || e2e_fail "waited ${E2E_WAIT}s for $what"
}

# A private folder, home and data folder; an X server of the case's own,
# with a screen of the given size (default 1280x1024).
e2e_setup() {
    local size="${1:-1280x1024}"
    command -v xdotool >/dev/null || e2e_fail "xdotool is missing: run scripts/install-deps"
    command -v Xvfb >/dev/null || e2e_fail "Xvfb is missing: run scripts/install-deps"
    command -v sqlite3 >/dev/null || e2e_fail "sqlite3 is missing: run scripts/install-deps"
    command -v xprop >/dev/null || e2e_fail "xprop is missing: run scripts/install-deps"
    [ -x "${ORVANE_BIN:-}" ] || e2e_fail "ORVANE_BIN does not name the program"
    E2E_LOOK="${E2E_LOOK:-$(dirname "$ORVANE_BIN")/tests/e2e_window_look}"
    [ -x "$E2E_LOOK" ] || e2e_fail "E2E_LOOK does not name the window_look tool (built with the tests)"
    E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/orvane-e2e.XXXXXX")"
    trap e2e_cleanup EXIT
    mkdir -p "$E2E_TMP/home" "$E2E_TMP/data" "$E2E_TMP/config" "$E2E_TMP/runtime"
    chmod 700 "$E2E_TMP/runtime"
    export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    # The program answers where its controls show through this pipe, in a
    # file beside it (a folder of their own, which a case that runs the
    # program as another user hands to that user); the case holds the pipe
    # open for reading and writing, so a question never waits for the
    # program to open it.
    mkdir "$E2E_TMP/locate"
    export ORVANE_LOCATE_PIPE="$E2E_TMP/locate/pipe"
    mkfifo "$ORVANE_LOCATE_PIPE"
    exec {E2E_LOCATE_FD}<>"$ORVANE_LOCATE_PIPE"
    # Xvfb writes the display number it took to the descriptor it is given.
    # Cases run in parallel, and two X servers that start at the same moment
    # can both report the same free number; the lock lets one server start
    # at a time, and a server that is gone once it answered is started anew.
    # An X server resets itself when its last client leaves, and drops a
    # client that connects during the reset: every xdotool call is a client
    # that leaves, so without -noreset the program, started right after one,
    # could find the display refusing it.
    local fifo="$E2E_TMP/displayfd" number="" try
    mkfifo "$fifo"
    exec 9>"${TMPDIR:-/tmp}/orvane-e2e-xvfb.lock"
    flock -w 60 9 || e2e_fail "another case kept the X server lock"
    for try in 1 2 3; do
        Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
            3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
        E2E_XVFB_PID=$!
        number=""
        read -r -t 20 number <"$fifo" || number=""
        if [ -n "$number" ] && DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
            break
        fi
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        number=""
    done
    flock -u 9
    exec 9>&-
    [ -n "$number" ] || e2e_fail "the X server did not start"
    export DISPLAY=":$number"
    e2e_log "X server on $DISPLAY, folder $E2E_TMP"
}

# Starts a window manager (openbox, from scripts/install-deps) on the case's
# X server and waits until it manages the screen. From then on the windows
# have frames (a title bar and borders) that the window manager draws.
e2e_start_wm() {
    command -v openbox >/dev/null || e2e_fail "openbox is missing: run scripts/install-deps"
    local try
    for try in 1 2 3; do
        openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
        E2E_WM_PID=$!
        e2e_wait_until 20 e2e_wm_up
        kill -0 "$E2E_WM_PID" 2>/dev/null && e2e_wm_running && break
        e2e_log "the window manager did not start (try $try): $(tail -n 3 "$E2E_TMP/wm.log")"
        kill "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
        E2E_WM_PID=""
    done
    [ -n "$E2E_WM_PID" ] || e2e_fail "the window manager did not start"
    e2e_log "window manager (openbox) running"
}

# Whether the window manager manages the screen, or is gone.
e2e_wm_up() {
    kill -0 "$E2E_WM_PID" 2>/dev/null || return 0
    e2e_wm_running
}

# Whether a window manager says it runs (its check window on the root).
e2e_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# A window's frame on the screen, "left top width height": its area and
# the borders and title bar that the window manager gives it. (xwininfo:
# xdotool's getwindowgeometry counts a framed window's offset in its frame
# twice.)
e2e_frame_of() {
    local w="$1" info x y width height extents l=0 r=0 t=0 b=0
    info="$(xwininfo -id "$w" 2>/dev/null)"
    x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
    y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
    width="$(sed -n 's/^ *Width: *//p' <<<"$info")"
    height="$(sed -n 's/^ *Height: *//p' <<<"$info")"
    extents="$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')"
    if [ -n "$extents" ]; then
        IFS=', ' read -r l r t b <<<"$extents"
    fi
    echo "$((${x:-0} - l)) $((${y:-0} - t)) $((${width:-0} + l + r)) $((${height:-0} + t + b))"
}

# Fails unless a window's frame lies wholly on the screen.
e2e_expect_on_screen() {
    local w="$1" what="$2" left top width height sw sh
    read -r left top width height <<<"$(e2e_frame_of "$w")"
    read -r sw sh <<<"$(xdotool getdisplaygeometry)"
    e2e_log "$what: frame at $left,$top size ${width}x$height on ${sw}x$sh"
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le "$sw" ] &&
        [ $((top + height)) -le "$sh" ] ||
        e2e_fail "$what reaches off the screen: frame $left,$top to $((left + width)),$((top + height)) on ${sw}x$sh"
}

# Waits for a window of the program other than the main window whose
# title matches (default: any), gives it the keyboard focus and waits until
# it has it; the window is then E2E_DIALOG.
e2e_wait_dialog() {
    local what="$1" pattern="${2:-}"
    E2E_DIALOG=""
    e2e_wait_for "$what to show" e2e_dialog_found "$pattern"
    e2e_focus "$E2E_DIALOG" "$what"
}

e2e_dialog_found() {
    e2e_require_alive "while waiting for a window"
    E2E_DIALOG="$(e2e_find_other_window "${1:-}")"
    [ -n "$E2E_DIALOG" ]
}

# Gives a window the keyboard focus and waits until it has it (without a
# window manager nothing else gives it). The focus comes to the program
# before any key sent after it.
e2e_focus() {
    local w="$1" what="${2:-the window}"
    e2e_focused "$w" && return
    e2e_wait_for "$what to take the keyboard focus" e2e_focus_asked "$w"
}

e2e_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Asks for the focus again each time it is not there yet: a request made
# before the window can be given the focus (not viewable yet, on a loaded
# machine) is refused by the server and not remembered.
e2e_focus_asked() {
    e2e_focused "$1" && return
    xdotool windowfocus "$1" 2>/dev/null
    e2e_focused "$1"
}

# Waits until a dialog has gone, then gives the main window the focus back.
e2e_wait_gone() {
    local w="$1" what="$2"
    e2e_wait_for "$what to close" e2e_dialog_gone "$w"
    e2e_focus "$E2E_WIN" "the main window"
}

# The window manager settles a new window's frame shortly after it shows:
# the frame is checked once it has kept its place for a moment.
e2e_expect_settled_on_screen() {
    local w="$1" what="$2" before="" now
    local end=$(($(date +%s) + E2E_WAIT / 3))
    while :; do
        now="$(e2e_frame_of "$w")"
        [ "$now" != "$before" ] || break
        [ "$(date +%s)" -le "$end" ] || break
        before="$now"
        sleep 0.5
    done
    e2e_expect_on_screen "$w" "$what"
}

# Copies the program and the resource files it loads (pictures, scripts,
# syntax definitions) into a folder of the case's (its "Resources" folder
# beside the program, which the program takes first), and points
# ORVANE_BIN at the copy: for a case that runs the program as another user,
# who may not be able to read the checkout (a clone in a folder of mode
# 700) or the build folder.
e2e_copy_program() {
    local dir="$1"
    mkdir -p "$dir"
    cp "$ORVANE_BIN" "$dir/" || e2e_fail "the program could not be copied to $dir"
    cp -R "$(dirname "${BASH_SOURCE[0]}")/../../resources" "$dir/Resources" ||
        e2e_fail "the resources could not be copied to $dir"
    chmod -R a+rX "$dir"
    ORVANE_BIN="$dir/$(basename "$ORVANE_BIN")"
}

# Makes a database file from SQL, with the sqlite3 shell.
e2e_make_db() {
    local file="$1" sql="$2"
    rm -f "$file"
    printf '%s\n' "$sql" | sqlite3 -batch -bail "$file" || e2e_fail "could not make $file"
}

# The program's visible windows (pop-up menus included) whose title
# matches a pattern (an extended regular expression, any case, as xdotool
# takes it; default: any title, also none), one a line. They are found
# by the program's process and their class, then compared by the title they
# show: xdotool joins its conditions by "or" unless given --all, and its
# --name reads only WM_NAME, which the engine leaves empty for a window
# without a title of its own (a message box, a menu).
e2e_windows() {
    local pattern="${1:-}" w
    for w in $(xdotool search --all --onlyvisible --pid "$E2E_PID" --classname . 2>/dev/null); do
        [ -z "$pattern" ] || xdotool getwindowname "$w" 2>/dev/null | grep -qiE -- "$pattern" ||
            continue
        echo "$w"
    done
}

# The program's visible top-level window with a title that matches a
# pattern (default: any).
e2e_find_window() {
    e2e_windows "${1:-}" | tail -n 1
}

# The program's visible windows other than its main window whose title
# matches a pattern (default: any), one a line: its dialogs, message boxes
# and pop-up menus, but not a tool tip that the mouse resting on a control
# brings up. A menu has no title, and it has a menu's window type only the
# first time it opens (later Qt gives it an ordinary one): menus are found
# as windows that show.
e2e_popups() {
    local w
    for w in $(e2e_windows "${1:-}"); do
        [ "$w" != "$E2E_WIN" ] || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_TOOLTIP" && continue
        echo "$w"
    done
}

e2e_popup_count() { e2e_popups | wc -l; }
e2e_popups_are() { [ "$(e2e_popup_count)" -eq "$1" ]; }
e2e_popups_over() { [ "$(e2e_popup_count)" -gt "$1" ]; }

# A visible window of the program other than its main window whose title
# matches a pattern (default: any); empty when there is none. (A search by
# name alone can answer with the main window.)
e2e_find_other_window() {
    e2e_popups "${1:-}" | head -n 1
}

# Presses keys that open a menu (alt+f for the File menu, then a letter
# for a submenu) and waits until its window shows.
e2e_open_menu() {
    local what="$1" before
    shift
    before="$(e2e_popup_count)"
    e2e_key "$@"
    e2e_wait_for "$what to open" e2e_popups_over "$before"
}

# Makes the program prove that it has handled every key and click sent
# before: the File menu, opened after them, shows and closes again. A check
# that something did not happen goes after it. (The main window must have
# the keyboard; a second Escape leaves the menu bar's keyboard navigation.)
e2e_sync() {
    local before
    before="$(e2e_popup_count)"
    e2e_open_menu "the File menu" alt+f
    e2e_key Escape
    e2e_wait_for "the File menu to close" e2e_popups_are "$before"
    e2e_key Escape
}

# What a rectangle of the main window shows (x y width height, in the
# window): "HASH COLOURS", a hash of its pixels and how many colours they
# hold (1 for a plain area).
e2e_look() { "$E2E_LOOK" "$E2E_WIN" "$@" 2>/dev/null; }

# Whether the rectangle's look differs from the one given first.
e2e_look_differs() {
    local before="$1" now
    shift
    now="$(e2e_look "$@")" && [ "$now" != "$before" ]
}

# Whether something is drawn in the rectangle (it holds more than one colour).
e2e_look_drawn() {
    local now
    now="$(e2e_look "$@")" && [ "${now#* }" -gt 1 ]
}

# Whether the rectangle is plain (one colour).
e2e_look_plain() {
    local now
    now="$(e2e_look "$@")" && [ "${now#* }" -eq 1 ]
}

# Waits for a visible window of the program whose title matches, and gives
# it the keyboard focus (without a window manager nothing else does).
e2e_wait_window() {
    local pattern="${1:-.}" timeout="${2:-20}"
    local found=""
    local end=$(($(date +%s) + timeout))
    while [ -z "$found" ]; do
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended before its window showed"
        [ "$(date +%s)" -le "$end" ] || e2e_fail "no window matching '$pattern' within ${timeout}s"
        found="$(e2e_find_window "$pattern")"
        [ -n "$found" ] || sleep 0.05
    done
    E2E_WIN="$found"
    e2e_focus "$E2E_WIN" "the window"
    e2e_log "window $E2E_WIN: $(xdotool getwindowname "$E2E_WIN")"
}

# Starts the program with its arguments and waits for its first window.
e2e_launch() {
    "$ORVANE_BIN" "$@" >"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    e2e_wait_window "${E2E_WINDOW_PATTERN:-.}" $((E2E_WAIT + 5))
}

# Asks the program once where a control (by its name), or a part of it,
# shows, and waits for the answer: E2E_WHERE is "WINDOW X Y WIDTH HEIGHT"
# (in pixels of its top-level window) or "none" and why. Fails when the
# program does not answer.
e2e_ask_where() {
    local control="$1" part="${2:-}"
    # The number is the shell's own too: a question asked in a subshell
    # ($(...)) counts there only.
    E2E_ASKED=$((E2E_ASKED + 1))
    local id="$BASHPID.$E2E_ASKED"
    printf '%s\t%s\t%s\n' "$id" "$control" "$part" >&"$E2E_LOCATE_FD"
    e2e_wait_until "$E2E_WAIT" e2e_answered "$id" ||
        e2e_fail "the program did not say where $control${part:+ ($part)} is"
}

e2e_answered() {
    local id rest
    read -r id rest 2>/dev/null <"$ORVANE_LOCATE_PIPE.answer" || return 1
    [ "$id" = "$1" ] || return 1
    E2E_WHERE="$rest"
}

# Whether a control (and part) shows now; its place in E2E_AT_WIN,
# E2E_AT_X, E2E_AT_Y, E2E_AT_W and E2E_AT_H.
e2e_shows() {
    e2e_require_alive "while asking where $1${2:+ ($2)} is"
    e2e_ask_where "$@"
    [ "${E2E_WHERE%% *}" != "none" ] || return 1
    read -r E2E_AT_WIN E2E_AT_X E2E_AT_Y E2E_AT_W E2E_AT_H <<<"$E2E_WHERE"
}

# Whether a control (and part) does not show now.
e2e_hidden() { ! e2e_shows "$@"; }

# Waits until a control (and part) shows, and sets its place (e2e_shows);
# fails saying why it did not show.
e2e_where() {
    e2e_wait_until "$E2E_WAIT" e2e_shows "$@" ||
        e2e_fail "$1${2:+ ($2)} did not show: ${E2E_WHERE#none }"
}

# Where a control (and part) shows, as "x y width height" in its window,
# for e2e_look, in E2E_RECT; with inset, that many pixels in from each edge
# (inside a cell's border).
e2e_rect_of() {
    local inset="${3:-0}"
    e2e_where "$1" "${2:-}"
    E2E_RECT="$((E2E_AT_X + inset)) $((E2E_AT_Y + inset)) $((E2E_AT_W - 2 * inset))"
    E2E_RECT="$E2E_RECT $((E2E_AT_H - 2 * inset))"
}

# Clicks (left button) the middle of a control or a part of it, in the
# window it shows in, once it shows; double=1 makes it a double click, and
# button (default 1) another button.
e2e_click_on() {
    local control="$1" part="${2:-}" repeat=1 button="${4:-1}"
    [ "${3:-0}" != "1" ] || repeat=2
    e2e_where "$control" "$part"
    xdotool mousemove --window "$E2E_AT_WIN" --sync $((E2E_AT_X + E2E_AT_W / 2)) \
        $((E2E_AT_Y + E2E_AT_H / 2)) click --repeat "$repeat" --delay 80 "$button"
}

# Clicks a control (and part) as e2e_click_on does and waits until a
# rectangle of the main window (x y width height) looks different.
e2e_click_on_then_change() {
    local what="$1" control="$2" part="$3" before
    shift 3
    e2e_where "$control" "$part"
    before="$(e2e_look "$@")"
    e2e_click_on "$control" "$part"
    e2e_wait_for "$what" e2e_look_differs "$before" "$@"
}

# Starts the program on a database file and waits until the main window
# opened it: the file is read on a thread of its own while the window
# already shows, and the window's commands work once the source list shows
# the file's tables under its TABLES heading, painted: the heading's text
# is drawn and the row beside it plain (which tells the painted list from a
# window not painted yet, which shows what was on the screen before).
e2e_start() {
    e2e_launch "$@"
    e2e_where DBSourceList "title TABLES"
    e2e_wait_for "the source list to show the file's tables" e2e_list_shown
}

e2e_list_shown() {
    e2e_shows DBSourceList "title TABLES" || return 1
    local x=$E2E_AT_X y=$E2E_AT_Y w=$E2E_AT_W
    e2e_look_drawn $((x + 8)) $((y + 3)) 60 14 && e2e_look_plain $((x + w - 84)) $((y + 3)) 70 12
}

e2e_alive() { kill -0 "$E2E_PID" 2>/dev/null; }

e2e_require_alive() {
    e2e_alive || {
        wait "$E2E_PID" 2>/dev/null
        e2e_fail "the program ended (status $?) $*"
    }
}

# Types text at the focused window, with the given delay between keys in
# milliseconds (default 0: as fast as the X server takes them). A line end
# in the text is a press of Return.
e2e_type() {
    local text="$1" delay="${2:-0}"
    local line first=1
    while IFS= read -r line || [ -n "$line" ]; do
        [ "$first" -eq 1 ] || xdotool key --clearmodifiers --delay "$delay" Return
        first=0
        [ -z "$line" ] || xdotool type --clearmodifiers --delay "$delay" -- "$line"
    done <<<"$text"
}

# Presses keys (xdotool names: Return, ctrl+s, ctrl+shift+e, ...), no delay.
e2e_key() {
    xdotool key --clearmodifiers --delay 0 "$@"
}

# Empties the focused editor, so that closing its tab or quitting asks
# nothing about unsaved SQL.
e2e_clear_editor() {
    e2e_key ctrl+a Delete
}

# Writes a picture of the whole screen (PNG) where ImageMagick and xwd are
# installed; for looking at a case while writing it.
e2e_shot() {
    command -v xwd >/dev/null && xwd -root -silent | convert xwd:- "$1"
}

# Opens a new SQL editor tab (SQL > New SQL Editor); its editor takes the
# keys sent after it at once.
e2e_new_sql_editor() {
    e2e_key ctrl+shift+e
}

# Saves the focused SQL editor's text through File > Save SQL (Ctrl+S),
# typing the path into the save dialog, and waits for the file.
e2e_save_sql() {
    local file="$1"
    rm -f "$file"
    e2e_key ctrl+s
    e2e_wait_dialog "the save dialog" "Save SQL"
    local dialog="$E2E_DIALOG"
    # The file name field has the focus, with the suggested name selected.
    e2e_key ctrl+a
    e2e_type "$file"
    e2e_key Return
    # The file is put in place whole (written beside it, then renamed), and
    # an empty editor saves an empty file.
    e2e_wait_for "the file saved at $file" test -e "$file"
    # The main window takes the focus back.
    e2e_wait_gone "$dialog" "the save dialog"
}

# Whether a window is no longer shown.
e2e_dialog_gone() {
    ! e2e_windows | grep -qx "$1"
}

# Compares a file with the expected text (the file's last line end is
# not part of the comparison).
e2e_expect_file() {
    local file="$1" expected="$2"
    local got
    got="$(cat "$file")"
    if [ "$got" != "$expected" ]; then
        e2e_log "expected: $(printf '%q' "$expected")"
        e2e_log "got:      $(printf '%q' "$got")"
        return 1
    fi
}

e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# How long the program takes to answer a key that opens a window (default
# Alt+F, the File menu): milliseconds from the press until a second
# visible window of the program (a window or a pop-up menu) shows (-1 after
# 10 s). Escape then closes it.
e2e_answer_ms() {
    local keys="${1:-alt+f}"
    local start now shown=""
    start=$(date +%s%N)
    xdotool key --clearmodifiers "$keys"
    while [ -z "$shown" ]; do
        shown="$(e2e_find_other_window)"
        now=$(date +%s%N)
        if [ $(((now - start) / 1000000)) -gt 10000 ]; then
            echo -1
            return
        fi
    done
    echo $(((now - start) / 1000000))
    xdotool windowfocus --sync "$shown" 2>/dev/null || true
    xdotool key Escape
    e2e_wait_until 5 e2e_dialog_gone "$shown" || true
    xdotool windowfocus --sync "$E2E_WIN" 2>/dev/null || true
    # Escape closes a menu opened from the keyboard but leaves the menu bar
    # in keyboard navigation, where the next keys would open menus; a second
    # Escape leaves it and gives the keyboard back to the widget that had it.
    [ "$keys" != "alt+f" ] || xdotool key Escape
}

# The shortest of several answer times (see e2e_answer_ms): one slow answer
# can be the machine's, all of them slow is the program's.
e2e_best_answer_ms() {
    local tries="${1:-3}" best=-1 t i
    for i in $(seq 1 "$tries"); do
        t=$(e2e_answer_ms "${2:-alt+f}")
        if [ "$t" -ge 0 ] && { [ "$best" -lt 0 ] || [ "$t" -lt "$best" ]; }; then best=$t; fi
    done
    echo "$best"
}

# Opens a table (by its name) in a tab of its own and shows its rows: a
# click on its item in the source list, Show Table, then the page's Data
# panel, waiting each time until the window shows the outcome (the table's
# tab in the tab strip, the panel's grid, then something drawn in the grid's
# first cell: the first row). The cell is the column given (default 0).
e2e_show_rows() {
    local table="$1" column="${2:-0}"
    e2e_click_on DBSourceList "item $table"
    e2e_click_on WinToolbar "button ShowTableButton"
    e2e_where Tabs "tab $table"
    e2e_click_on DetailsTab "tab Data"
    e2e_where TableDataList
    e2e_wait_for "the grid to show the table's rows" e2e_rows_shown "$column"
}

e2e_rows_shown() {
    e2e_shows TableDataList "cell 0 $1" || return 1
    e2e_look_drawn $((E2E_AT_X + 2)) $((E2E_AT_Y + 2)) $((E2E_AT_W - 4)) $((E2E_AT_H - 4))
}

# The number of runs of SQL that the program recorded in its SQL history
# (in its settings database), which it does when a run ends.
e2e_runs_recorded() {
    local settings
    settings="$(ls "$XDG_DATA_HOME"/*/"Orvane Lite.sqlite" 2>/dev/null | head -n 1)"
    [ -n "$settings" ] || {
        echo 0
        return
    }
    sqlite3 -cmd ".timeout 1000" "$settings" "SELECT count(*) FROM SqlHistory" 2>/dev/null || echo 0
}

e2e_runs_recorded_are() { [ "$(e2e_runs_recorded)" = "$1" ]; }

# Quits the program (closing its windows) and passes the case.
e2e_done() {
    if e2e_alive; then
        kill "$E2E_PID" 2>/dev/null
        e2e_wait_until 5 bash -c "! kill -0 $E2E_PID 2>/dev/null" || kill -9 "$E2E_PID" 2>/dev/null
    fi
    e2e_log "passed"
    exit 0
}
