#!/bin/bash
# A table of the engine's most columns (2,000) on its Data tab under real
# keys: the window keeps answering once its rows show, and a row chosen
# whole (Shift+Space) and copied with Copy As > SQL INSERT Statements from
# the cell's menu, pasted into an SQL editor and run, puts a row into the
# table that equals the one copied in every one of its 2,000 columns, read
# back by sqlite3 by storage class and bytes.
. "$(dirname "$0")/e2e.sh"
e2e_setup
columns="" values=""
for i in $(seq 1 2000); do
    columns="$columns${columns:+, }c$i"
    case $((i % 3)) in
    0) values="$values${values:+, }$i" ;;
    1) values="$values${values:+, }'t$i'" ;;
    2) values="$values${values:+, }x'$(printf '%04X' "$i")'" ;;
    esac
done
e2e_make_db "$E2E_TMP/wide.db" "
CREATE TABLE w($columns);
INSERT INTO w VALUES ($values);"
e2e_start "$E2E_TMP/wide.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/wide.db" "$1" 2>/dev/null; }
# A row's values as SQL literals, each of its storage class and bytes.
row() { sqlite3 -cmd ".timeout 5000" -cmd ".mode quote" "$E2E_TMP/wide.db" \
    "SELECT * FROM w WHERE rowid = $1" 2>/dev/null; }
copied() {
    [ "$(stored "SELECT count(*) FROM w")" = 2 ] && [ "$(row 2)" = "$(row 1)" ]
}

e2e_show_rows w
answer=$(e2e_best_answer_ms 3)
e2e_log "File menu answered in $answer ms with 2,000 columns shown"
[ "$answer" -ge 0 ] && [ "$answer" -lt 3000 ] ||
    e2e_fail "the window stopped answering with 2,000 columns shown ($answer ms)"

# The first row, whole; then its menu: Edit, Set to NULL, Load from File...,
# Save to File..., Copy, Copy with Headers, Copy As; in it CSV, Markdown
# Table, JSON, SQL INSERT Statements.
e2e_click_on TableDataList "cell 0 0"
e2e_key shift+space
before="$(e2e_popup_count)"
e2e_click_on TableDataList "cell 0 0" 0 3
e2e_wait_for "the cell's menu to open" e2e_popups_over "$before"
e2e_key Down Down Down Down Down Down Down Right
e2e_wait_for "the Copy As submenu to open" e2e_popups_over $((before + 1))
e2e_key Down Down Down Return
e2e_wait_for "the menus to close" e2e_popups_are "$before"

e2e_new_sql_editor
e2e_key ctrl+v ctrl+Return
e2e_wait_for "the pasted INSERT to run" e2e_runs_recorded_are 1
e2e_wait_for "a row equal to the copied one in all 2,000 columns" copied
[ "$(row 1 | tr ',' '\n' | wc -l)" = 2000 ] || e2e_fail "the row read back is not 2,000 values"
e2e_require_alive "after the copy"
e2e_done
