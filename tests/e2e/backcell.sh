#!/bin/bash
# Back under real keys brings the cell cursor and the scroll back: an
# order's note chosen with the keys (the grid scrolls to it), Left to its
# customer, Alt+Return to the customer and Alt+Left back; the order's cell
# shows where it showed, and Right and Return open the note of that same
# order, whose typed text goes into that order's row of the file.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/shop.db" "
CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy');
CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id), note TEXT);
WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 400)
INSERT INTO orders SELECT i, 1 + i % 3, 'note ' || i FROM s;"
e2e_start "$E2E_TMP/shop.db"
stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/shop.db" "$1"; }

e2e_show_rows orders
# The 45th order's note, reached with the keys: the grid scrolls to it.
e2e_click_on TableDataList "cell 6 2"
e2e_key $(printf 'Down %.0s' $(seq 38))
e2e_where TableDataList "cell 44 2"
before="$E2E_AT_X $E2E_AT_Y"
e2e_key Left alt+Return
e2e_where Tabs "tab customers"
one_customer() { e2e_rows_shown 0 && e2e_hidden TableDataList "cell 1 0"; }
e2e_wait_for "the customers page to show one customer" one_customer
e2e_key alt+Left
e2e_where Tabs "tab orders"
row_drawn() {
    e2e_shows TableDataList "cell 44 2" || return 1
    e2e_look_drawn $((E2E_AT_X + 2)) $((E2E_AT_Y + 2)) $((E2E_AT_W - 4)) $((E2E_AT_H - 4))
}
e2e_wait_for "the 45th order to show again" row_drawn
[ "$E2E_AT_X $E2E_AT_Y" = "$before" ] || e2e_fail "the rows moved: $before, now $E2E_AT_X $E2E_AT_Y"
e2e_key Right Return ctrl+a
e2e_type "seen"
e2e_key Return
seen() { [ "$(stored "SELECT group_concat(id) FROM orders WHERE note = 'seen'" 2>/dev/null)" = "45" ]; }
e2e_wait_until "$E2E_WAIT" seen ||
    e2e_fail "the typed note went to: $(stored "SELECT id, note FROM orders WHERE note NOT LIKE 'note %'")"
e2e_done
