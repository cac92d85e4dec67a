#!/bin/bash
# A NULL cell's editor under real keys: it opens empty, so F2, End and
# typed text store only what was typed; F2 and Return without typing, or
# typing and erasing it again, leave the cell NULL.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/nulls.db" "
CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b);
INSERT INTO t VALUES (1, NULL, NULL), (2, NULL, NULL);"
e2e_start "$E2E_TMP/nulls.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/nulls.db" "$1"; }
e2e_show_rows t

# F2 on a NULL cell, End, " X", Return: the typed text alone.
e2e_click_on TableDataList "cell 0 1"
e2e_key F2 End
e2e_type " X"
e2e_key Return
a_is_x() { [ "$(stored "SELECT quote(a) FROM t WHERE id = 1" 2>/dev/null)" = "' X'" ]; }
e2e_wait_until "$E2E_WAIT" a_is_x ||
    e2e_fail "the typed text is not what the cell holds: $(stored "SELECT quote(a) FROM t WHERE id = 1")"

# F2 and Return without typing; then typed and erased before Return.
e2e_click_on TableDataList "cell 0 2"
e2e_key F2 Return
e2e_click_on TableDataList "cell 1 1"
e2e_key F2
e2e_type "zz"
e2e_key BackSpace BackSpace Return
e2e_sync
got="$(stored "SELECT group_concat(id || ':' || quote(a) || ':' || quote(b), ' ') FROM t")"
[ "$got" = "1:' X':NULL 2:NULL:NULL" ] || e2e_fail "a NULL left without typing changed: $got"
e2e_done
