#!/bin/bash
# File > Import > Table from CSV File with real keys: the file dialog takes
# the typed path, the import dialog opens on the detected settings and
# Return imports; the new table, with quotes, separators and a line break
# inside its fields, is read back from the file with sqlite3 (AutoCommit on).
# The prices 1.5 and 2 are numbers that read back as they were written:
# "2" would read back from a REAL column as "2.0", so the column is NUMERIC.
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "CREATE TABLE item(name TEXT);"
CSV="$E2E_TMP/price list.csv"
printf 'name;price;note\r\n"pen; blue";1.5;"say ""hi"""\r\nink;2;"two\r\nlines"\r\n' >"$CSV"

e2e_start "$DB"

# The menu bar: File, then Import, then Table from CSV File.
e2e_open_menu "the File menu" alt+f
e2e_open_menu "the Import submenu" i
e2e_key c
e2e_wait_dialog "the open dialog" .
dialog="$E2E_DIALOG"
e2e_key ctrl+a
e2e_type "$CSV"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$dialog" || e2e_fail "the open dialog stayed open"

# By its title: on a busy machine another window of the program (one with
# no title of its own) can still be up as the open dialog closes.
e2e_wait_dialog "the import dialog" "^Import Table from CSV File$"
importer="$E2E_DIALOG"
e2e_log "import dialog $importer: $(xdotool getwindowname "$importer")"
e2e_key Return
e2e_wait_until $((E2E_WAIT + 5)) e2e_dialog_gone "$importer" || e2e_fail "the import dialog stayed open"

rows() { sqlite3 "$DB" "SELECT name || '|' || typeof(price) || '|' || price || '|' || note FROM \"price list\" ORDER BY rowid" 2>/dev/null; }
expected="$(printf 'pen; blue|real|1.5|say "hi"\nink|integer|2|two\r\nlines')"
rows_match() { [ "$(rows)" = "$expected" ]; }
e2e_wait_until 30 rows_match || true
got="$(rows)"
[ "$got" = "$expected" ] || e2e_fail "the table holds '$got', not '$expected'"
type="$(sqlite3 "$DB" "SELECT type FROM pragma_table_info('price list') WHERE name = 'price'")"
[ "$type" = "NUMERIC" ] || e2e_fail "the price column is $type"
e2e_require_alive "after the import"
e2e_done
