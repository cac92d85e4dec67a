#!/bin/bash
# A file opened with --read-only, and another by File > Open Read-Only...:
# every way into a write that a key or a click takes (Return, F2 and a
# double click on a cell, Delete, Ctrl+V) is refused with a message that
# says why, the Data tab's add and remove buttons are not there, and
# statements that would make a file (VACUUM INTO, the ATTACH of a new file)
# run in a SQL editor make none. The files' bytes stay as they were
# throughout.
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "
CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, data BLOB);
INSERT INTO items VALUES (1, 'pen', x'0102'), (2, 'ink', NULL), (3, 'pad', 'x');"
before="$(sha256sum <"$DB")"
unchanged() { [ "$(sha256sum <"$DB")" = "$before" ]; }
E2E_WINDOW_PATTERN="read-only" e2e_start --read-only "$DB"

# A message box has the program's name as its title (the windows have their
# files' names).
box_shown() { [ -n "$(e2e_find_other_window "^Orvane$")" ]; }
# Waits for the message that says why, closes it with Return and gives the
# keys back to the main window.
close_reason() {
    e2e_wait_until $((E2E_WAIT + 5)) box_shown || e2e_fail "no message said why after $1"
    e2e_wait_dialog "the message after $1" "^Orvane$"
    local box="$E2E_DIALOG"
    e2e_key Return
    e2e_wait_until $E2E_WAIT e2e_dialog_gone "$box" || e2e_fail "the message after $1 stayed open"
    e2e_focus "$E2E_WIN" "the main window"
    unchanged || e2e_fail "the file changed after $1"
}

e2e_show_rows items 1
e2e_hidden DataActionBar add || e2e_fail "the add button shows in a read-only file"
e2e_hidden DataActionBar remove || e2e_fail "the remove button shows in a read-only file"

e2e_click_on TableDataList "cell 1 1"
e2e_key Return
close_reason "Return on a cell"
e2e_key F2
close_reason "F2 on a cell"
e2e_click_on TableDataList "cell 0 1" 1
close_reason "a double click on a cell"
e2e_click_on TableDataList "cell 2 1"
e2e_key Delete
close_reason "Delete on a row"
# A copy (which reads) goes through; its paste is refused.
e2e_click_on TableDataList "cell 0 1"
e2e_key ctrl+c
e2e_click_on TableDataList "cell 1 1"
e2e_key ctrl+v
close_reason "Ctrl+V on a cell"
# The Edit button is off: a click on it opens nothing.
e2e_click_on EditDataButton
e2e_sync
box_shown && e2e_fail "the Edit button did something"
e2e_require_alive "after the commands on the grid"

# Statements that would make a file, each in a run of its own; a run has
# ended once the SQL history records it.
e2e_new_sql_editor
runs=0
for statement in "VACUUM INTO '$E2E_TMP/copy.db';" "ATTACH '$E2E_TMP/new.db' AS n;" \
    "VACUUM INTO '$E2E_TMP/' || 'copy.db';"; do
    e2e_clear_editor
    e2e_type "$statement"
    e2e_key ctrl+Return
    runs=$((runs + 1))
    e2e_wait_for "the run of $statement to end" e2e_runs_recorded_are "$runs"
    [ ! -e "$E2E_TMP/copy.db" ] || e2e_fail "$statement made a copy of the read-only file"
    [ ! -e "$E2E_TMP/new.db" ] || e2e_fail "$statement made a new file"
    unchanged || e2e_fail "the file changed after $statement"
done
e2e_clear_editor
e2e_require_alive "after the statements"

# File > Open Read-Only... (the third item of the File menu) opens another
# file the same way, in a window of its own.
OTHER="$E2E_TMP/other.db"
e2e_make_db "$OTHER" "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);
INSERT INTO notes VALUES (1, 'one'), (2, 'two');"
other_before="$(sha256sum <"$OTHER")"
e2e_open_menu "the File menu" alt+f
e2e_key Down Down Return
e2e_wait_dialog "the dialog of Open Read-Only" "read-only"
dialog="$E2E_DIALOG"
e2e_key ctrl+a
e2e_type "$OTHER"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"
e2e_wait_window "other.db \\(read-only\\)" $((E2E_WAIT + 5))
e2e_where DBSourceList "title TABLES"
e2e_wait_for "the source list to show the other file's tables" e2e_list_shown
e2e_show_rows notes 1
e2e_click_on TableDataList "cell 0 1"
e2e_key Return
close_reason "Return on a cell of the file opened by File > Open Read-Only..."
e2e_key Delete
close_reason "Delete in the file opened by File > Open Read-Only..."
[ "$(sha256sum <"$OTHER")" = "$other_before" ] || e2e_fail "the other file changed"
e2e_done
