#!/bin/bash
# Refresh shows what another program changed: a row changed by sqlite3 in
# the background shows in the table page's grid after Ctrl+R, and after the
# toolbar's Refresh, without the Data tab's Load button. Then Ctrl+Tab,
# pressed while the grid has the keyboard, shows the next tab, and the
# other tab keys go back and forth.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/shop.db" "
CREATE TABLE customers(id INTEGER PRIMARY KEY, country TEXT);
INSERT INTO customers VALUES (1, 'DE'), (2, 'FR'), (3, 'IT');"
e2e_start "$E2E_TMP/shop.db"

# Where the controls stand in the main window at its first size.
T_ITEM="51 114"               # "customers" in the source list
COUNTRY_CELL="366 270"        # row 1 of the grid, column "country"
COUNTRY_TEXT="319 264 40 13"  # inside that cell
REFRESH_BUTTON="25 52"        # the toolbar's Refresh button

other() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/shop.db" "$1"; }

e2e_show_rows $T_ITEM $COUNTRY_TEXT

# Each Refresh shows the new value: the cell's pixels change.
other "UPDATE customers SET country = 'XXXXXX' WHERE id = 1"
before="$(e2e_look $COUNTRY_TEXT)"
e2e_key ctrl+r
e2e_wait_for "Ctrl+R to show the row another program changed" \
    e2e_look_differs "$before" $COUNTRY_TEXT
e2e_require_alive "after Ctrl+R"

other "UPDATE customers SET country = 'W' WHERE id = 1"
e2e_click_then_change "the toolbar's Refresh to show the row another program changed" \
    $REFRESH_BUTTON $COUNTRY_TEXT
e2e_require_alive "after the toolbar's Refresh"

# Ctrl+Tab with the keyboard in the grid: the Database tab (the next one,
# round the end) shows, and the grid is gone from the window.
e2e_click $COUNTRY_CELL
before="$(e2e_look $E2E_TAB_BAR)"
e2e_key ctrl+Tab
e2e_wait_for "Ctrl+Tab to show the next tab" e2e_look_differs "$before" $E2E_TAB_BAR
e2e_wait_for "the grid to leave the window" e2e_look_plain $COUNTRY_TEXT
# Back and forth with the other keys: Ctrl+Shift+Tab and Ctrl+PgUp show the
# table's tab again (round the start), Ctrl+PgDn the Database tab.
e2e_key ctrl+shift+Tab
e2e_wait_for "Ctrl+Shift+Tab to show the table's tab" e2e_look_drawn $COUNTRY_TEXT
e2e_key ctrl+Next
e2e_wait_for "Ctrl+PgDn to show the Database tab" e2e_look_plain $COUNTRY_TEXT
e2e_key ctrl+Prior
e2e_wait_for "Ctrl+PgUp to show the table's tab" e2e_look_drawn $COUNTRY_TEXT
e2e_done
