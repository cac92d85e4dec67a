#!/bin/bash
# Typing into a new SQL editor at full speed (no delay between keys): the
# saved script is exactly what was typed, every time, also after a Return
# inside a BEGIN block; Undo after typing gives the empty editor back.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/shop.db" "
CREATE TABLE Invoice(InvoiceId INTEGER PRIMARY KEY, Total NUMERIC);
INSERT INTO Invoice(Total) VALUES (1.98), (3.96), (5.94);"
e2e_start "$E2E_TMP/shop.db"

RUNS="${E2E_RUNS:-10}"
# The sanitizer build is several times slower: fewer runs there.
[ "${E2E_SANITIZED:-0}" != "1" ] || RUNS="${E2E_RUNS:-3}"
query=$'SELECT * FROM Invoice WHERE Total > 1\nORDER BY Total LIMIT 20;'
wrong=0
for run in $(seq 1 "$RUNS"); do
    e2e_new_sql_editor
    e2e_type "$query"
    e2e_save_sql "$E2E_TMP/typed$run.sql"
    e2e_expect_file "$E2E_TMP/typed$run.sql" "$query" || wrong=$((wrong + 1))
    e2e_require_alive "after run $run"
    e2e_key ctrl+w
done
e2e_log "plain query: $RUNS runs, $wrong wrong"
[ "$wrong" -eq 0 ] || e2e_fail "$wrong of $RUNS typed scripts differ from what was typed"

# A Return inside a block that BEGIN opens: the editor indents the next
# line, and the keys typed after the Return still land after it.
trigger=$'CREATE TRIGGER t AFTER INSERT ON Invoice BEGIN\nUPDATE Invoice SET Total = 0;\nEND;'
wrong=0
for run in $(seq 1 "$RUNS"); do
    e2e_new_sql_editor
    e2e_type "$trigger"
    e2e_save_sql "$E2E_TMP/block$run.sql"
    if [ "$run" -eq 1 ]; then
        # What the editor makes of the typed block (its indentation) is the
        # reference for the other runs.
        cp "$E2E_TMP/block1.sql" "$E2E_TMP/block.ref"
        grep -q "^END;$" "$E2E_TMP/block.ref" && grep -q "UPDATE Invoice SET Total = 0;$" \
            "$E2E_TMP/block.ref" || e2e_fail "the block came out as: $(cat "$E2E_TMP/block.ref")"
    fi
    cmp -s "$E2E_TMP/block.ref" "$E2E_TMP/block$run.sql" || {
        e2e_log "run $run: $(printf '%q' "$(cat "$E2E_TMP/block$run.sql")")"
        wrong=$((wrong + 1))
    }
    e2e_key ctrl+w
done
e2e_log "BEGIN block: $RUNS runs, $wrong wrong"
[ "$wrong" -eq 0 ] || e2e_fail "$wrong of $RUNS typed blocks differ"

# Undo right after typing restores the empty editor: a key typed after it
# is then all the editor holds (an empty file would not show that it saved).
e2e_new_sql_editor
e2e_type "$query"
e2e_key ctrl+z
e2e_type "X"
e2e_save_sql "$E2E_TMP/undone.sql"
[ "$(cat "$E2E_TMP/undone.sql")" != "${query}X" ] || e2e_fail "Ctrl+Z left the typed text unchanged"
e2e_expect_file "$E2E_TMP/undone.sql" "X" || e2e_fail "Undo did not restore the empty editor"
e2e_done
