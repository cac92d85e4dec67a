#!/bin/bash
# File > Import > Table from CSV File with real keys: the file dialog takes
# the typed path, the import dialog opens on the detected settings and
# Return imports; the new table, with quotes, separators and a line break
# inside its fields, is read back from the file with sqlite3 (AutoCommit on).
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "CREATE TABLE item(name TEXT);"
CSV="$E2E_TMP/price list.csv"
printf 'name;price;note\r\n"pen; blue";1.5;"say ""hi"""\r\nink;2;"two\r\nlines"\r\n' >"$CSV"

e2e_start "$DB"

# Waits for a window other than the main window and gives it the keyboard.
other_window() {
    local found="" end=$(($(date +%s) + 20))
    while [ -z "$found" ]; do
        e2e_require_alive "while $1 should show"
        [ "$(date +%s)" -le "$end" ] || e2e_fail "$1 did not show"
        found="$(e2e_find_other_window .)"
        [ -n "$found" ] || sleep 0.05
    done
    xdotool windowfocus --sync "$found" 2>/dev/null || true
    e2e_pause 0.3
    echo "$found"
}

# The menu bar: File, then Import, then Table from CSV File.
menu_open() { [ -n "$(e2e_find_menu)" ]; }
e2e_key alt+f
e2e_wait_until 10 menu_open || e2e_fail "the File menu did not open"
e2e_pause 0.3
e2e_key i
e2e_pause 0.3
e2e_key c
dialog="$(other_window "the open dialog")"
e2e_key ctrl+a
e2e_type "$CSV"
e2e_key Return
e2e_wait_until $((5 * E2E_PAUSE)) e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"

importer="$(other_window "the import dialog")"
e2e_log "import dialog $importer: $(xdotool getwindowname "$importer")"
e2e_key Return
e2e_wait_until 20 e2e_dialog_gone "$importer" || e2e_fail "the import dialog stayed open"

rows() { sqlite3 "$DB" "SELECT name || '|' || typeof(price) || '|' || price || '|' || note FROM \"price list\" ORDER BY rowid" 2>/dev/null; }
expected="$(printf 'pen; blue|real|1.5|say "hi"\nink|real|2.0|two\r\nlines')"
rows_match() { [ "$(rows)" = "$expected" ]; }
e2e_wait_until 30 rows_match || true
got="$(rows)"
[ "$got" = "$expected" ] || e2e_fail "the table holds '$got', not '$expected'"
e2e_require_alive "after the import"
e2e_done
