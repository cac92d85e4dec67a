#!/bin/bash
# A foreign key followed under real keys: Alt+Return on an order's customer
# brings the customers page forward showing that customer alone; Shift+Return
# shows the customer as a record, whose edited name Save writes, the other
# fields untouched (a trigger logs every UPDATE that names the city).
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/shop.db" "
CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, city TEXT);
INSERT INTO customers VALUES (1, 'Ann', 'Oslo'), (7, 'Bob', 'Rome'), (42, 'Cy', 'Lima');
CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id), note TEXT);
INSERT INTO orders VALUES (1, 42, 'first'), (2, 7, 'second');
CREATE TABLE log(what TEXT);
CREATE TRIGGER city_written AFTER UPDATE OF city ON customers
BEGIN INSERT INTO log VALUES ('city'); END;"
e2e_start "$E2E_TMP/shop.db"
stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/shop.db" "$1"; }

e2e_show_rows orders 1
e2e_click_on TableDataList "cell 1 1"
e2e_key alt+Return
e2e_where Tabs "tab customers"
one_customer() { e2e_rows_shown 0 && e2e_hidden TableDataList "cell 1 0"; }
e2e_wait_for "the customers page to show one customer" one_customer

# The chosen row as a record; its name typed over and saved.
e2e_key shift+Return
e2e_where RecordValue1
e2e_click_on RecordValue1
e2e_key ctrl+a
e2e_type "Bea"
e2e_click_on SaveButton
renamed() { [ "$(stored "SELECT name FROM customers WHERE id = 7" 2>/dev/null)" = "Bea" ]; }
e2e_wait_until "$E2E_WAIT" renamed ||
    e2e_fail "the record's name was not written: $(stored "SELECT * FROM customers")"
got="$(stored "SELECT group_concat(id || ':' || name || ':' || city, ' ') FROM customers")"
[ "$got" = "1:Ann:Oslo 7:Bea:Rome 42:Cy:Lima" ] || e2e_fail "the customers hold: $got"
[ "$(stored "SELECT count(*) FROM log")" = "0" ] || e2e_fail "an untouched field was written"
e2e_done
