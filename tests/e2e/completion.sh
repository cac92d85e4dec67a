#!/bin/bash
# Completion in the SQL editor with real keys: a full stop typed behind an
# alias opens the list by itself after a short pause, and the Return that
# follows is a line break, not a choice; the arrows then Return take a
# column; Ctrl+Space opens the list where nothing is typed yet.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE orders(id, total, note); INSERT INTO orders VALUES (1, 2, 'x');"
e2e_start "$E2E_TMP/t.db"

# The completion list is a window that never takes the focus, of the tool
# tip's window type; the mouse rests off the window, so no tool tip of a
# control shows meanwhile.
lists() {
    local w
    for w in $(e2e_windows); do
        [ "$w" != "$E2E_WIN" ] || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_TOOLTIP" && echo "$w"
    done
}
list_shown() { [ -n "$(lists)" ]; }
list_gone() { [ -z "$(lists)" ]; }
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))

e2e_new_sql_editor
e2e_type "SELECT * FROM orders o WHERE o."
e2e_wait_for "the completion list to open by itself" list_shown
# Return: a line break typed; the list goes.
e2e_key Return
e2e_wait_for "the completion list to close" list_gone
e2e_type "AND o."
e2e_wait_for "the completion list to open again" list_shown
e2e_key Down Return
e2e_wait_for "the completion list to close" list_gone
# Ctrl+Space after a blank: the words of the place, the first one taken.
e2e_type " = 1 ORDER BY o."
e2e_wait_for "the completion list after the last full stop" list_shown
e2e_key Escape
e2e_wait_for "the completion list to close" list_gone
e2e_key ctrl+space
e2e_wait_for "the completion list on Ctrl+Space" list_shown
e2e_key Return
e2e_wait_for "the completion list to close" list_gone

e2e_save_sql "$E2E_TMP/typed.sql"
e2e_expect_file "$E2E_TMP/typed.sql" "SELECT * FROM orders o WHERE o.
AND o.total = 1 ORDER BY o.id" || e2e_fail "the completion took or lost a key"
e2e_done
