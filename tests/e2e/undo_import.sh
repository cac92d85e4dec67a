#!/bin/bash
# A cell edited under real keys, then File > Import > Table from CSV File
# into a new table: Ctrl+Z takes the new table away and keeps the history
# before it, so a second Ctrl+Z takes the edit back; Ctrl+Shift+Z twice
# makes both again, the imported rows as they were.
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "
CREATE TABLE t(id INTEGER PRIMARY KEY, a, b);
INSERT INTO t VALUES (1, 42, 'keep'), (2, 'two', NULL);"
CSV="$E2E_TMP/people.csv"
printf 'name,age\nann,31\nbob,7\n' >"$CSV"
e2e_start "$DB"

stored() { sqlite3 -cmd ".timeout 5000" "$DB" "$1" 2>/dev/null; }
a_is() { [ "$(stored "SELECT quote(a) FROM t WHERE id = 1")" = "$1" ]; }
people() { stored "SELECT group_concat(name || ':' || age, ' ') FROM people"; }
people_are() { [ "$(people)" = "$1" ]; }
no_people() { [ "$(stored "SELECT count(*) FROM sqlite_schema WHERE name = 'people'")" = "0" ]; }
e2e_show_rows t

e2e_click_on TableDataList "cell 0 1"
e2e_key F2 ctrl+a
e2e_type "new"
e2e_key Return
e2e_wait_until "$E2E_WAIT" a_is "'new'" ||
    e2e_fail "the edit did not reach the file: $(stored "SELECT quote(a) FROM t WHERE id = 1")"

e2e_open_menu "the File menu" alt+f
e2e_open_menu "the Import submenu" i
e2e_key c
e2e_wait_dialog "the open dialog" .
dialog="$E2E_DIALOG"
e2e_key ctrl+a
e2e_type "$CSV"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"
e2e_wait_dialog "the import dialog" "^Import Table from CSV File$"
importer="$E2E_DIALOG"
# The import starts on the table selected in the source list (t): the new
# table is chosen in the list of targets.
e2e_click_on TargetMenu
e2e_wait_for "the list of targets to open" e2e_popups_over 1
e2e_key Home Return
e2e_wait_for "the list of targets to close" e2e_popups_are 1
e2e_focus "$importer" "the import dialog"
e2e_key Return
e2e_wait_until $((E2E_WAIT + 5)) e2e_dialog_gone "$importer" || e2e_fail "the import dialog stayed open"
e2e_wait_until 30 people_are "ann:31 bob:7" || e2e_fail "the import did not make the table: $(people)"
e2e_focus "$E2E_WIN" "the main window"
e2e_show_rows t

e2e_key ctrl+z
e2e_wait_until "$E2E_WAIT" no_people || e2e_fail "Ctrl+Z did not take the imported table away"
a_is "'new'" || e2e_fail "Ctrl+Z took back more than the import"
e2e_key ctrl+z
e2e_wait_until "$E2E_WAIT" a_is "42" ||
    e2e_fail "a second Ctrl+Z did not take the edit back: $(stored "SELECT quote(a) FROM t WHERE id = 1")"
e2e_popups_are 0 || e2e_fail "a window showed after Ctrl+Z"

e2e_key ctrl+shift+z
e2e_wait_until "$E2E_WAIT" a_is "'new'" || e2e_fail "Ctrl+Shift+Z did not make the edit again"
e2e_key ctrl+shift+z
e2e_wait_until "$E2E_WAIT" people_are "ann:31 bob:7" ||
    e2e_fail "a second Ctrl+Shift+Z did not make the table again: $(people)"
e2e_done
