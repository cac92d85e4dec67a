#!/bin/bash
# A cell edited under real keys, then Ctrl+Z with the grid focused: the file
# holds the old value again, its type kept; Ctrl+Shift+Z writes the edit
# again.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/undo.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, a, b);
INSERT INTO t VALUES (1, 42, 'keep'), (2, 'two', NULL);"
e2e_start "$E2E_TMP/undo.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/undo.db" "$1" 2>/dev/null; }
a_is() { [ "$(stored "SELECT quote(a) FROM t WHERE id = 1")" = "$1" ]; }
e2e_show_rows t

# Row 1's cell of column a (the grid shows id, a, b).
e2e_click_on TableDataList "cell 0 1"
e2e_key F2 ctrl+a
e2e_type "new"
e2e_key Return
e2e_wait_until "$E2E_WAIT" a_is "'new'" ||
    e2e_fail "the edit did not reach the file: $(stored "SELECT quote(a) FROM t WHERE id = 1")"

e2e_key ctrl+z
e2e_wait_until "$E2E_WAIT" a_is "42" ||
    e2e_fail "Ctrl+Z did not take the edit back: $(stored "SELECT quote(a) FROM t WHERE id = 1")"

e2e_key ctrl+shift+z
e2e_wait_until "$E2E_WAIT" a_is "'new'" ||
    e2e_fail "Ctrl+Shift+Z did not make the edit again: $(stored "SELECT quote(a) FROM t WHERE id = 1")"
got="$(stored "SELECT group_concat(id || ':' || quote(a) || ':' || quote(b), ' ') FROM t")"
[ "$got" = "1:'new':'keep' 2:'two':NULL" ] || e2e_fail "other cells changed: $got"
e2e_done
