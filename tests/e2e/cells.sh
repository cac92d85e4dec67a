#!/bin/bash
# The data grid's cells under real keys: a BLOB cell opened and left, and a
# row walked through with Tab, stay as stored; a row typed after + and left
# pending (Return, staying on the row) goes into the file when the tab
# closes, an open editor's typed text when the window closes; a cell of
# 200 MB opens without the window ceasing to answer.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/cells.db" "
CREATE TABLE big(doc TEXT);
INSERT INTO big VALUES (printf('%.*c', 200000000, 'a'));
CREATE TABLE t(id INTEGER PRIMARY KEY, raw BLOB, name TEXT);
INSERT INTO t VALUES (1, X'00FF10', 'one');"
e2e_start "$E2E_TMP/cells.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/cells.db" "$1"; }
cell() { e2e_click_on TableDataList "cell $1 $2" "${3:-0}"; }

e2e_show_rows t
# The BLOB cell opened (double click) and left with Return; then the whole
# row walked with Tab and left. The program shows that it handled the keys
# (the File menu opens after them) before the file is read.
cell 0 1 1
e2e_key Return
cell 0 0 1
e2e_key Tab Tab Tab Return
e2e_sync
got="$(stored "SELECT typeof(raw) || ':' || hex(raw) || ':' || name FROM t")"
[ "$got" = "blob:00FF10:one" ] || e2e_fail "the unchanged row was rewritten: $got"

# A new row: +, Tab to the name, typed, Return; then the tab closes.
e2e_click_on DataActionBar add
e2e_key Tab Tab
e2e_type "two"
e2e_key Return
e2e_key ctrl+w
rows() { stored "SELECT group_concat(id || ':' || name, ' ') FROM t" 2>/dev/null; }
rows_are() { [ "$(rows)" = "$1" ]; }
e2e_wait_until "$E2E_WAIT" rows_are "1:one 2:two" || true
e2e_require_alive "after closing the tab"
got="$(rows)"
[ "$got" = "1:one 2:two" ] || e2e_fail "the typed row is not in the file: $got"

# An open editor with typed text when the window closes.
e2e_show_rows t
cell 1 2 1
e2e_type "deux"
e2e_key ctrl+shift+w
name_is_deux() { [ "$(stored "SELECT name FROM t WHERE id = 2" 2>/dev/null)" = deux ]; }
e2e_wait_until "$E2E_WAIT" name_is_deux ||
    e2e_fail "the typed cell is not in the file: $(stored "SELECT name FROM t WHERE id = 2")"
e2e_require_alive "after closing the window"

# The 200 MB cell, in the program started again.
kill "$E2E_PID" 2>/dev/null
e2e_wait_until 10 bash -c "! kill -0 $E2E_PID 2>/dev/null" || kill -9 "$E2E_PID" 2>/dev/null
e2e_start "$E2E_TMP/cells.db"
e2e_show_rows big
cell 0 0 1
answer=$(e2e_best_answer_ms 3)
e2e_log "File menu answered in $answer ms with the 200 MB cell open"
[ "$answer" -ge 0 ] && [ "$answer" -lt 3000 ] ||
    e2e_fail "the window stopped answering with the 200 MB cell open ($answer ms)"
e2e_key Escape
got="$(stored "SELECT length(doc) FROM big")"
[ "$got" = "200000000" ] || e2e_fail "the big cell changed: $got"
e2e_done
