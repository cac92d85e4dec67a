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

# The diagram's canvas in the main window at its first size: x y width
# height, and a corner of its margin, which shows the background only.
CANVAS_X=216 CANVAS_Y=118 CANVAS_W=541 CANVAS_H=434
MARGIN="220 122 4 4"

# A box's header is the canvas's one area of one colour that is not the
# background: finds a 4 x 4 square of it, scanning the canvas's top part,
# and prints its middle.
BOX_AT=""
e2e_find_header() {
    local background x y look
    background="$(e2e_look $MARGIN)" || return 1
    for ((y = CANVAS_Y + 20; y < CANVAS_Y + CANVAS_H - 20; y += 6)); do
        for ((x = CANVAS_X + 20; x < CANVAS_X + CANVAS_W - 20; x += 10)); do
            look="$(e2e_look $x $y 4 4)" || return 1
            if [ "${look#* }" -eq 1 ] && [ "$look" != "$background" ]; then
                BOX_AT="$((x + 2)) $((y + 2))"
                return 0
            fi
        done
    done
    return 1
}

page="$(e2e_look $CANVAS_X $CANVAS_Y $CANVAS_W $CANVAS_H)"
e2e_key alt+d g
e2e_wait_for "the diagram's tab to replace the database page" \
    e2e_look_differs "$page" $CANVAS_X $CANVAS_Y $CANVAS_W $CANVAS_H
e2e_wait_for "the diagram to show its boxes" e2e_find_header
e2e_log "a box's header at $BOX_AT"
e2e_require_alive "after opening the diagram"

tabs="$(e2e_look $E2E_TAB_BAR)"
page="$(e2e_look $CANVAS_X $CANVAS_Y $CANVAS_W $CANVAS_H)"
e2e_click $BOX_AT 1
e2e_wait_for "the double click to open the table's tab" e2e_look_differs "$tabs" $E2E_TAB_BAR
e2e_wait_for "the table's page to replace the diagram" \
    e2e_look_differs "$page" $CANVAS_X $CANVAS_Y $CANVAS_W $CANVAS_H
e2e_require_alive "after the double click"

# Quit: the places the layout gave are written as the page goes.
kill "$E2E_PID"
e2e_wait_for "the program to quit" bash -c "! kill -0 $E2E_PID 2>/dev/null"
settings="$(ls "$XDG_DATA_HOME"/*/"Orvane Lite.sqlite" | head -n 1)"
places="$(sqlite3 -cmd ".timeout 1000" "$settings" "SELECT count(*) FROM DiagramPlace")"
[ "$places" = "13" ] || e2e_fail "the settings database keeps $places box places, not 13"
e2e_done
