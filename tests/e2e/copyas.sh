#!/bin/bash
# Copy As under real clicks and keys: a result's cells chosen with a click
# and a Shift+click, the grid's menu opened by a right click and Copy As >
# SQL INSERT Statements chosen with the keys; the copy pasted into the
# editor through the X clipboard and run puts the same values into the
# table "result", read back by sqlite3 by their storage classes and bytes.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/copy.db" "
CREATE TABLE t(n, r REAL, s TEXT, b BLOB);
INSERT INTO t VALUES (NULL, 0.1 + 0.2, 'it''s, \"q\" | p' || char(10) || 'next', x'00FF10'),
  (-9223372036854775808, 1e-300, '', x'');
CREATE TABLE result(n, r REAL, s TEXT, b BLOB);"
e2e_start "$E2E_TMP/copy.db"

values() {
    sqlite3 -cmd ".timeout 200" "$E2E_TMP/copy.db" "SELECT group_concat(typeof(n) || hex(n) ||
        typeof(r) || quote(r) || typeof(s) || hex(s) || typeof(b) || hex(b), ',') FROM $1" \
        2>/dev/null
}
copied() { [ -n "$(values result)" ] && [ "$(values result)" = "$(values t)" ]; }

e2e_new_sql_editor
e2e_type "SELECT * FROM t"
e2e_key ctrl+Return
e2e_wait_for "the run to end (its entry in the SQL history)" e2e_runs_recorded_are 1
e2e_where ResultList "cell 1 3"

# Every cell of the result, then its menu on the block.
e2e_click_on ResultList "cell 0 0"
xdotool keydown shift
e2e_click_on ResultList "cell 1 3"
xdotool keyup shift
before="$(e2e_popup_count)"
# (Another cell of the block: the pointer is still on the last one.)
e2e_click_on ResultList "cell 0 2" 0 3
e2e_wait_for "the result's menu to open" e2e_popups_over "$before"
# Copy, Copy with Headers, Copy As; in it CSV, Markdown Table, JSON, SQL
# INSERT Statements.
e2e_key Down Down Down Right
e2e_wait_for "the Copy As submenu to open" e2e_popups_over $((before + 1))
e2e_key Down Down Down Return
e2e_wait_for "the menus to close" e2e_popups_are "$before"

e2e_click_on SQLField
e2e_key ctrl+a ctrl+v ctrl+Return
e2e_wait_for "the pasted INSERTs to run" e2e_runs_recorded_are 2
e2e_wait_for "the same values in the table result" copied
e2e_require_alive "after the copy"
e2e_clear_editor
e2e_done
