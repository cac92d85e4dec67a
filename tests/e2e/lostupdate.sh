#!/bin/bash
# Another program (the sqlite3 shell) changes a row while the window shows
# it. A cell edit typed over that change writes nothing and says so; an edit
# of another column of the row goes through and keeps the other program's
# change; Delete Rows deletes no row changed since it was shown. Each step
# read back from the file with sqlite3.
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "
CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, city TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO customers SELECT i, 'Customer ' || i, 'City ' || i FROM n;"
e2e_start "$DB"

stored() { sqlite3 -cmd ".timeout 5000" "$DB" "$1"; }
other() { sqlite3 -cmd ".timeout 5000" "$DB" "$1" || e2e_fail "the other program failed: $1"; }
box_shown() { [ -n "$(e2e_find_other_window .)" ]; }
# Waits for a message box, closes it with Return and gives the keys back to
# the main window.
close_box() {
    e2e_wait_until $((E2E_WAIT + 5)) box_shown || e2e_fail "no message $1"
    e2e_wait_dialog "the message $1" .
    local box="$E2E_DIALOG"
    e2e_key Return
    e2e_wait_until $E2E_WAIT e2e_dialog_gone "$box" || e2e_fail "the message $1 stayed open"
    e2e_focus "$E2E_WIN" "the main window"
}

e2e_show_rows customers

# The editor opens on "Customer 9" (the cell shows it selected); then the
# other program changes the name.
e2e_click_on TableDataList "cell 8 1"
e2e_rect_of TableDataList "cell 8 1" 2
NAME_LOOK9="$E2E_RECT" # inside row 9's name
before="$(e2e_look $NAME_LOOK9)"
e2e_key ctrl+e
e2e_wait_for "the editor to open on row 9's name" e2e_look_differs "$before" $NAME_LOOK9
other "UPDATE customers SET name = 'Changed by other' WHERE id = 9"
e2e_key ctrl+a
e2e_type "Mine"
e2e_key Return
close_box "after the edit over the other program's change"
got="$(stored "SELECT name FROM customers WHERE id = 9")"
[ "$got" = "Changed by other" ] || e2e_fail "the other program's change was overwritten: '$got'"

# The other program changes the city: the name's edit goes through, and the
# city stays as the other program wrote it.
other "UPDATE customers SET city = 'Elsewhere' WHERE id = 9"
e2e_click_on TableDataList "cell 8 1"
e2e_key ctrl+e
e2e_key ctrl+a
e2e_type "Mine"
e2e_key Return
row_is() { [ "$(stored "SELECT name || '/' || city FROM customers WHERE id = 9")" = "$1" ]; }
e2e_wait_until $E2E_WAIT row_is "Mine/Elsewhere" ||
    e2e_fail "the row holds $(stored "SELECT name || '/' || city FROM customers WHERE id = 9")"
e2e_sync
[ -z "$(e2e_find_other_window .)" ] || e2e_fail "the edit of another column asked something"

# Delete Rows on row 3, which the other program changed since it was shown.
other "UPDATE customers SET city = 'Moved' WHERE id = 3"
e2e_click_on TableDataList "cell 2 0"
e2e_click_on DataActionBar remove
# The question, answered Delete (Return), then the message.
close_box "asking to delete the row"
close_box "after the deletion of a changed row"
got="$(stored "SELECT count(*) || ' ' || city FROM customers WHERE id = 3")"
[ "$got" = "1 Moved" ] || e2e_fail "the changed row was deleted: '$got'"
e2e_require_alive "after the deletion"
e2e_done
