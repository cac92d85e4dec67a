#!/bin/bash
# A WITHOUT ROWID table edited under real keys, each change read back from
# the file by its storage class and bytes: a cell opened with Return, typed
# and left with Return (its key too), a cell pasted with Ctrl+V, a cell set
# to NULL from the cell's menu, a row deleted with Delete after its
# question. A change another program made to a row is never overwritten by
# a paste on what the grid showed of it.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/keyed.db" "
CREATE TABLE k(code TEXT COLLATE NOCASE, n INTEGER, note TEXT, PRIMARY KEY (code, n))
  WITHOUT ROWID;
INSERT INTO k VALUES ('a', 1, 'one'), ('a', 2, 'two'), ('b', 1, 'three');"
e2e_start "$E2E_TMP/keyed.db"

stored() { sqlite3 -cmd ".timeout 5000" "$E2E_TMP/keyed.db" "$1" 2>/dev/null; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }
rows() {
    stored "SELECT group_concat(typeof(code) || ':' || hex(code) || '|' || typeof(n) || ':' ||
        quote(n) || '|' || typeof(note) || ':' || hex(note), ' ') FROM (SELECT * FROM k ORDER BY
        code, n)"
}
rows_are() { [ "$(rows)" = "$1" ]; }
cell() { e2e_click_on TableDataList "cell $1 $2" 0 "${3:-1}"; }

e2e_show_rows k
# The note of ('a', 2): Return opens it, the typed text replaces it, Return
# writes it.
cell 1 2
e2e_key Return
e2e_key ctrl+a
e2e_type "deux"
e2e_key Return
e2e_wait_for "the edited note in the file" stored_is \
    "SELECT typeof(note) || ':' || note FROM k WHERE code = 'a' AND n = 2" "text:deux"

# A key column: the code of ('b', 1) becomes 'c', then its note is edited
# by the row's new key.
cell 2 0
e2e_key Return
e2e_key ctrl+a
e2e_type "c"
e2e_key Return
e2e_wait_for "the edited key in the file" stored_is "SELECT group_concat(code, ',') FROM k" "a,a,c"
cell 2 2
e2e_key Return
e2e_key ctrl+a
e2e_type "drei"
e2e_key Return
e2e_wait_for "the note of the moved row in the file" stored_is \
    "SELECT note FROM k WHERE code = 'c'" "drei"

# Ctrl+C on one note, Ctrl+V on another.
cell 0 2
e2e_key ctrl+c
cell 2 2
e2e_key ctrl+v
e2e_wait_for "the pasted note in the file" stored_is "SELECT note FROM k WHERE code = 'c'" "one"

# Set to NULL from the cell's menu (Edit, then Set to NULL).
before="$(e2e_popup_count)"
cell 0 2 3
e2e_wait_for "the cell's menu to open" e2e_popups_over "$before"
e2e_key Down Down Return
e2e_wait_for "the NULL in the file" stored_is \
    "SELECT typeof(note) FROM k WHERE code = 'a' AND n = 1" "null"
rows_are "text:61|integer:1|null: text:61|integer:2|text:64657578 text:63|integer:1|text:6F6E65" ||
    e2e_fail "the rows are not as edited: $(rows)"

# Another program changes the row ('a', 2): a paste on what the grid shows
# of it writes nothing.
stored "UPDATE k SET note = 'theirs' WHERE code = 'a' AND n = 2"
cell 1 2
e2e_key ctrl+v
e2e_wait_dialog "the message that the row was changed"
e2e_key Return
stored_is "SELECT note FROM k WHERE code = 'a' AND n = 2" "theirs" ||
    e2e_fail "another program's change was overwritten: $(rows)"

# Delete on the row ('c', 1), after its question; the page leaves the
# deletion to Commit (the toolbar's).
cell 2 1
e2e_key Delete
e2e_wait_dialog "the question of Delete"
e2e_key Return
e2e_wait_gone "$E2E_DIALOG" "the question of Delete"
e2e_sync
e2e_click_on WinToolbar "button CommitButton"
e2e_wait_for "the row to go from the file" stored_is "SELECT group_concat(code || n, ',') FROM k" \
    "a1,a2"
e2e_require_alive "after the edits"
e2e_done
