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

other() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/shop.db" "$1"; }

e2e_show_rows customers 1
e2e_rect_of TableDataList "cell 0 1" 2
COUNTRY_TEXT="$E2E_RECT" # inside row 1's country
e2e_rect_of Tabs
TAB_STRIP="$E2E_RECT"

# Each Refresh shows the new value: the cell's pixels change.
other "UPDATE customers SET country = 'XXXXXX' WHERE id = 1"
before="$(e2e_look $COUNTRY_TEXT)"
e2e_key ctrl+r
e2e_wait_for "Ctrl+R to show the row another program changed" \
    e2e_look_differs "$before" $COUNTRY_TEXT
e2e_require_alive "after Ctrl+R"

other "UPDATE customers SET country = 'W' WHERE id = 1"
e2e_click_on_then_change "the toolbar's Refresh to show the row another program changed" \
    WinToolbar "button RefreshButton" $COUNTRY_TEXT
e2e_require_alive "after the toolbar's Refresh"

# Ctrl+Tab with the keyboard in the grid: the Database tab (the next one,
# round the end) shows, and the grid is gone from the window.
e2e_click_on TableDataList "cell 0 1"
before="$(e2e_look $TAB_STRIP)"
e2e_key ctrl+Tab
e2e_wait_for "Ctrl+Tab to show the next tab" e2e_look_differs "$before" $TAB_STRIP
e2e_wait_for "the grid to leave the window" e2e_hidden TableDataList
# Back and forth with the other keys: Ctrl+Shift+Tab and Ctrl+PgUp show the
# table's tab again (round the start), Ctrl+PgDn the Database tab.
e2e_key ctrl+shift+Tab
e2e_wait_for "Ctrl+Shift+Tab to show the table's tab" e2e_rows_shown 1
e2e_key ctrl+Next
e2e_wait_for "Ctrl+PgDn to show the Database tab" e2e_hidden TableDataList
e2e_key ctrl+Prior
e2e_wait_for "Ctrl+PgUp to show the table's tab" e2e_rows_shown 1
e2e_done
