#!/bin/bash
# SQL > Explain Query Plan on a query that scans its table: the Query Plan
# tab beside the results proposes an index on the column the WHERE compares; its Create Index...
# opens the index window filled in, whose Create makes the index in the
# file (AutoCommit on), read back with sqlite3.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/shop.db" "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, city TEXT);
INSERT INTO customers VALUES (1, 'Ann', 'Oslo'), (2, 'Bo', 'Rome');"
e2e_start "$E2E_TMP/shop.db"

indexes() {
    sqlite3 -cmd ".timeout 200" "$E2E_TMP/shop.db" \
        "SELECT group_concat(name) FROM sqlite_schema WHERE type = 'index';" 2>/dev/null
}
indexes_are() { [ "$(indexes)" = "$1" ]; }

e2e_new_sql_editor
e2e_type "SELECT name FROM customers WHERE city = 'Oslo'"
e2e_open_menu "the SQL menu" alt+s
e2e_key q
e2e_where ResultTabs "tab Query Plan"
e2e_where CreateIndexButton

# Create Index... is on once the advice is in: pressed until the index
# window shows.
index_window_up() {
    e2e_dialog_found "Create Index" && return
    e2e_click_on CreateIndexButton 2>/dev/null
    false
}
e2e_wait_for "the index window" index_window_up
e2e_focus "$E2E_DIALOG" "the index window"
e2e_key Return
e2e_wait_until $((E2E_WAIT + 5)) indexes_are "customers_city_idx" ||
    e2e_fail "the file's indexes are \"$(indexes)\""
e2e_log "the proposed index was made"
e2e_require_alive "after the index"
e2e_focus "$E2E_WIN" "the main window"
e2e_clear_editor
e2e_done
