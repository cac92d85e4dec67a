#!/bin/bash
# Every menu of the main window's bar opens with Alt and its own letter:
# File, Edit, Database, Data, SQL, Tools, Window and Help, each under its
# own name in the bar, so the menus open one right of the other.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/keys.db" "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
e2e_start "$E2E_TMP/keys.db"

last_left=-1
for key in f e d a s t w h; do
    before="$(e2e_popup_count)"
    e2e_open_menu "the menu of Alt+$key" "alt+$key"
    menu="$(e2e_popups | tail -n 1)"
    read -r left _ <<<"$(e2e_frame_of "$menu")"
    [ "$left" -gt "$last_left" ] ||
        e2e_fail "Alt+$key opened a menu at x $left, not right of the one before (x $last_left)"
    last_left="$left"
    e2e_key Escape
    e2e_wait_for "the menu of Alt+$key to close" e2e_popups_are "$before"
    e2e_key Escape
done
e2e_done
