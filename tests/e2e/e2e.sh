# End-to-end harness: the built program under its own X server, driven by
# real window-system events (XTest, through xdotool). A case is a bash
# script that sources this file:
#
#   . "$(dirname "$0")/e2e.sh"
#   e2e_setup                      # own X server and a private home
#   e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
#   e2e_start "$E2E_TMP/t.db"      # starts the program, waits for its window
#   e2e_key ctrl+shift+e           # a new SQL editor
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
# its pop-up menus, which have no title, by e2e_find_menu.
set -u

E2E_PID=""
E2E_XVFB_PID=""
E2E_WM_PID=""
# Pauses for the program to settle (a new editor's focus, a dialog's
# set-up) are longer under the sanitizers, which slow it several times.
E2E_PAUSE=1
[ "${E2E_SANITIZED:-0}" != "1" ] || E2E_PAUSE=4
e2e_pause() { sleep "$(awk -v s="$1" -v f="$E2E_PAUSE" 'BEGIN { print s * f }')"; }
E2E_WIN=""
E2E_NAME="$(basename "${0%.sh}")"

e2e_log() { echo "[$E2E_NAME $(date +%H:%M:%S.%N | cut -c1-12)] $*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        local w
        for w in $(e2e_windows); do
            e2e_log "window $w: $(xdotool getwindowname "$w" 2>/dev/null)"
        done
    fi
    if [ -n "$E2E_PID" ] && [ -f "$E2E_TMP/program.log" ]; then
        e2e_log "program output:"
        tail -n 40 "$E2E_TMP/program.log" >&2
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

# Polls a command until it succeeds or the time (seconds, default 10) is up.
e2e_wait_until() {
    local timeout="$1"
    shift
    local end=$(($(date +%s%N) + ${timeout%.*} * 1000000000))
    while ! "$@"; do
        [ "$(date +%s%N)" -lt "$end" ] || return 1
        sleep 0.02
    done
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
    E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/orvane-e2e.XXXXXX")"
    trap e2e_cleanup EXIT
    mkdir -p "$E2E_TMP/home" "$E2E_TMP/data" "$E2E_TMP/config" "$E2E_TMP/runtime"
    chmod 700 "$E2E_TMP/runtime"
    export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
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
# title matches (default: any), and prints it.
e2e_wait_other_window() {
    local what="$1" pattern="${2:-}" w="" end=$(($(date +%s) + 10 * E2E_PAUSE))
    while [ -z "$w" ]; do
        e2e_require_alive "while $what opened"
        [ "$(date +%s)" -le "$end" ] || e2e_fail "$what did not show"
        w="$(e2e_find_other_window "$pattern")"
        [ -n "$w" ] || sleep 0.05
    done
    echo "$w"
}

# The window manager settles a new window's frame shortly after it shows:
# the frame is checked once it has kept its place for a moment.
e2e_expect_settled_on_screen() {
    local w="$1" what="$2" before="" now
    local end=$(($(date +%s) + 5 * E2E_PAUSE))
    while :; do
        now="$(e2e_frame_of "$w")"
        [ "$now" != "$before" ] || break
        [ "$(date +%s)" -le "$end" ] || break
        before="$now"
        sleep 0.5
    done
    e2e_expect_on_screen "$w" "$what"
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

# The program's visible pop-up menus (a menu of the menu bar, a context
# menu), one a line: its windows of a menu's window type.
e2e_find_menu() {
    local w
    for w in $(e2e_windows); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_MENU" && echo "$w"
    done
}

# A visible window of the program other than its main window whose title
# matches a pattern (default: any); empty when there is none. (A search by
# name alone can answer with the main window.)
e2e_find_other_window() {
    local w
    for w in $(e2e_windows "${1:-}"); do
        [ "$w" != "$E2E_WIN" ] || continue
        echo "$w"
        return
    done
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
    xdotool windowfocus --sync "$E2E_WIN" 2>/dev/null || xdotool windowfocus "$E2E_WIN"
    e2e_log "window $E2E_WIN: $(xdotool getwindowname "$E2E_WIN")"
}

# Starts the program with its arguments (a database file, usually) and waits
# for its main window.
e2e_start() {
    "$ORVANE_BIN" "$@" >"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    e2e_wait_window "${E2E_WINDOW_PATTERN:-.}"
    # The window's first paint and the editor's set-up go first.
    e2e_pause "${E2E_SETTLE:-0.5}"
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
    e2e_pause 0.2
}

# Clicks (left button) at a point given relative to the main window's
# top-left corner; double=1 makes it a double click.
e2e_click() {
    local x="$1" y="$2" repeat=1
    [ "${3:-0}" != "1" ] || repeat=2
    xdotool mousemove --window "$E2E_WIN" --sync "$x" "$y" click --repeat "$repeat" --delay 80 1
}

# Writes a picture of the whole screen (PNG) where ImageMagick and xwd are
# installed; for looking at a case while writing it.
e2e_shot() {
    command -v xwd >/dev/null && xwd -root -silent | convert xwd:- "$1"
}

# Opens a new SQL editor tab (SQL > New SQL Editor) and lets it settle (its
# editor takes the keyboard focus at once).
e2e_new_sql_editor() {
    e2e_key ctrl+shift+e
    e2e_pause 0.6
}

# Saves the focused SQL editor's text through File > Save SQL (Ctrl+S),
# typing the path into the save dialog, and waits for the file.
e2e_save_sql() {
    local file="$1"
    rm -f "$file"
    e2e_key ctrl+s
    local dialog=""
    local end=$(($(date +%s) + 10))
    while [ -z "$dialog" ]; do
        e2e_require_alive "while the save dialog opened"
        [ "$(date +%s)" -le "$end" ] || e2e_fail "the save dialog did not show"
        dialog="$(e2e_find_other_window "Save SQL")"
        [ -n "$dialog" ] || sleep 0.05
    done
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    e2e_pause 0.2
    # The file name field has the focus, with the suggested name selected.
    e2e_key ctrl+a
    e2e_type "$file"
    e2e_key Return
    # The file is put in place whole (written beside it, then renamed), and
    # an empty editor saves an empty file.
    e2e_wait_until 20 test -e "$file" || e2e_fail "no file saved at $file"
    # The main window takes the focus back.
    e2e_wait_until $((5 * E2E_PAUSE)) e2e_dialog_gone "$dialog" || e2e_fail "the save dialog stayed open"
    xdotool windowfocus --sync "$E2E_WIN" 2>/dev/null || true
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
        shown="$(e2e_windows | grep -vx "$E2E_WIN" | head -n 1)"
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
    if [ "$keys" = "alt+f" ]; then
        xdotool key Escape
        sleep 0.1
    fi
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

# Quits the program (closing its windows) and passes the case.
e2e_done() {
    if e2e_alive; then
        kill "$E2E_PID" 2>/dev/null
        e2e_wait_until 5 bash -c "! kill -0 $E2E_PID 2>/dev/null" || kill -9 "$E2E_PID" 2>/dev/null
    fi
    e2e_log "passed"
    exit 0
}
