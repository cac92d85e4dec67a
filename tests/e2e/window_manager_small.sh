#!/bin/bash
# On a 640x480 screen under a window manager that frames windows (openbox),
# the SQL reference window (designed 600x480 inside its frame) opens with
# its whole frame on the screen. (The main window cannot: it is at least
# 700 pixels wide.)
. "$(dirname "$0")/e2e.sh"
e2e_setup 640x480
e2e_start_wm
e2e_make_db "$E2E_TMP/t.db" "CREATE TABLE t(x);"
e2e_start "$E2E_TMP/t.db"

# Help > SQLite Help. There is no network: the window shows that the page
# could not be loaded.
e2e_key ctrl+question
e2e_wait_dialog "the SQL reference window" "SQLite Help"
e2e_expect_settled_on_screen "$E2E_DIALOG" "the SQL reference window"
e2e_done
