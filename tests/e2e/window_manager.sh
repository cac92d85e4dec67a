#!/bin/bash
# Under a window manager that frames windows (openbox: a title bar and
# borders around each), every window opens with its whole frame on the
# screen: the main window restored near the screen's corner from the
# preferences, and, over the main window moved partly off the screen, Add
# Table, Add View and the message that asks about unsaved SQL.
. "$(dirname "$0")/e2e.sh"

# Preferences that put the main window of t.db at the screen's bottom right.
write_prefs() {
    local left="$1" top="$2"
    mkdir -p "$XDG_DATA_HOME/orvane"
    cat >"$XDG_DATA_HOME/orvane/Orvane.pref" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>t.dbLeft</key>
	<real>$left</real>
	<key>t.dbTop</key>
	<real>$top</real>
	<key>t.dbWidth</key>
	<integer>800</integer>
	<key>t.dbHeight</key>
	<integer>500</integer>
</dict>
</plist>
EOF
}

e2e_setup 1400x900
e2e_start_wm
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x); INSERT INTO t VALUES(1);"

write_prefs 1300 850
e2e_start "$E2E_TMP/t.db"
e2e_expect_settled_on_screen "$E2E_WIN" "the main window restored at 1300,850"

# The user drags the main window partly off the screen's bottom right.
xdotool windowmove --sync "$E2E_WIN" 900 600 2>/dev/null || xdotool windowmove "$E2E_WIN" 900 600
e2e_wait_until 5 bash -c "xwininfo -id $E2E_WIN | grep -q 'Absolute upper-left X: *90[0-9]$'" ||
    e2e_fail "the main window did not move"

# Database > Add Table... (the first item the keyboard reaches).
e2e_open_menu "the Database menu" alt+d
e2e_key Return
e2e_wait_dialog "Add Table"
dialog="$E2E_DIALOG"
e2e_expect_settled_on_screen "$dialog" "Add Table"
e2e_key Escape
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "Add Table stayed open"
xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null || true
e2e_focus "$E2E_WIN" "the main window"

# Database > Add View... (the next one).
e2e_open_menu "the Database menu" alt+d
e2e_key Down Return
e2e_wait_dialog "Add View"
dialog="$E2E_DIALOG"
e2e_expect_settled_on_screen "$dialog" "Add View"
e2e_key Escape
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "Add View stayed open"
xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null || true
e2e_focus "$E2E_WIN" "the main window"

# Closing a SQL editor with text in it asks whether to save it.
e2e_new_sql_editor
e2e_type "SELECT 1;"
e2e_key ctrl+w
e2e_wait_dialog "the unsaved-SQL message"
dialog="$E2E_DIALOG"
e2e_expect_settled_on_screen "$dialog" "the unsaved-SQL message"
# Cancel keeps the editor; it is emptied so that quitting asks nothing.
e2e_key Escape
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the message stayed open"
xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null || true
e2e_focus "$E2E_WIN" "the main window"
e2e_clear_editor
e2e_done
