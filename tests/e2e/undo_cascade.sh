#!/bin/bash
# A parent's key edited in the grid under real keys, its children following
# by ON UPDATE CASCADE, then Ctrl+Z: the file holds every row exactly as
# before (the parent's old key, the children and their own children with
# their values and types), with no question about rows in conflict; a
# trigger's writes to another table are taken back too. Ctrl+Shift+Z makes
# the edit again.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/cascade.db" "
CREATE TABLE parent(id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE child(id INTEGER PRIMARY KEY,
    pid REFERENCES parent(id) ON DELETE CASCADE ON UPDATE CASCADE, v);
CREATE TABLE grand(id INTEGER PRIMARY KEY,
    cid REFERENCES child(id) ON DELETE CASCADE ON UPDATE CASCADE);
CREATE TABLE audit(id INTEGER PRIMARY KEY, what);
CREATE TRIGGER moved AFTER UPDATE OF id ON parent BEGIN
    INSERT INTO audit(what) VALUES ((SELECT count(*) FROM audit) || ': ' || old.id || '>' || new.id);
END;
INSERT INTO parent VALUES (1, 'one'), (2, 'two');
INSERT INTO child VALUES (10, 1, 1.5), (11, 1, X'00'), (20, 2, 'x');
INSERT INTO grand VALUES (100, 10), (110, 11);"
e2e_start "$E2E_TMP/cascade.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/cascade.db" "$1" 2>/dev/null; }
everything() {
    stored "SELECT 'p', id, typeof(id), hex(name) FROM parent;
            SELECT 'c', id, quote(pid), typeof(pid), quote(v) FROM child;
            SELECT 'g', id, quote(cid) FROM grand;
            SELECT 'a', id, quote(what) FROM audit;" | tr '\n' ' '
}
everything_is() { [ "$(everything)" = "$1" ]; }
before="$(everything)"
e2e_show_rows parent

# Row 1's id cell (the grid shows id, name).
e2e_click_on TableDataList "cell 0 0"
e2e_key F2 ctrl+a
e2e_type "7"
e2e_key Return
parent_is() { [ "$(stored "SELECT group_concat(id) FROM parent")" = "$1" ]; }
e2e_wait_until "$E2E_WAIT" parent_is "2,7" ||
    e2e_fail "the edit did not reach the file: $(everything)"
after="$(everything)"
[ "$(stored "SELECT group_concat(pid) FROM child WHERE id IN (10, 11)")" = "7,7" ] ||
    e2e_fail "the children did not follow the key: $after"

e2e_key ctrl+z
e2e_wait_until "$E2E_WAIT" everything_is "$before" ||
    e2e_fail "Ctrl+Z did not restore the rows as they were: $(everything), before: $before"
e2e_popups_are 0 || e2e_fail "a window showed after Ctrl+Z"
e2e_require_alive "after Ctrl+Z"

e2e_key ctrl+shift+z
e2e_wait_until "$E2E_WAIT" everything_is "$after" ||
    e2e_fail "Ctrl+Shift+Z did not make the edit again: $(everything), after: $after"
[ "$(stored "PRAGMA foreign_key_check")" = "" ] || e2e_fail "a foreign key fails: $(everything)"
e2e_done
