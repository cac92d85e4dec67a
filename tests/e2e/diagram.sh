#!/bin/bash
# The schema diagram of the sample database under real input: Database >
# Schema Diagram (Alt+D, G) shows the tables as boxes; a double click on a
# box's header opens that table's page in a tab of its own, and once the
# program quits the box places are in the settings database.
. "$(dirname "$0")/e2e.sh"
e2e_setup
# The sample's script in one transaction: row by row, sqlite3 would sync
# the file after each of its thousands of rows.
e2e_make_db "$E2E_TMP/sample.db" "BEGIN;
$(cat "$(dirname "$0")/../../resources/ChinookSample.sql")
COMMIT;"
e2e_start "$E2E_TMP/sample.db"

e2e_key alt+d g
e2e_where Tabs "tab Schema Diagram"
# A box's header, found by the table's name wherever the layout put it.
e2e_where DiagramCanvas "box Album"
e2e_log "the box of Album at $E2E_AT_X,$E2E_AT_Y"
e2e_require_alive "after opening the diagram"
e2e_hidden Tabs "tab Album" || e2e_fail "the table's tab was open before the double click"
e2e_click_on DiagramCanvas "box Album" 1
e2e_where Tabs "tab Album"
e2e_wait_for "the table's page to replace the diagram" e2e_hidden DiagramCanvas
e2e_require_alive "after the double click"

# Quit: the places the layout gave are written as the page goes.
kill "$E2E_PID"
e2e_wait_for "the program to quit" bash -c "! kill -0 $E2E_PID 2>/dev/null"
settings="$(ls "$XDG_DATA_HOME"/*/"Orvane Lite.sqlite" | head -n 1)"
places="$(sqlite3 -cmd ".timeout 1000" "$settings" "SELECT count(*) FROM DiagramPlace")"
[ "$places" = "13" ] || e2e_fail "the settings database keeps $places box places, not 13"
e2e_done
