#!/bin/bash
# The command line: --help and --version answer on standard output without
# a display and start nothing, and end with status 1 when that answer
# cannot be written; an unknown option is refused on standard error with
# one line and a pointer to --help (status 2); --read-only opens the file read-only
# while another program writes to it; --table opens the table's page, which
# the settings keep as an open tab when the program quits.
. "$(dirname "$0")/e2e.sh"
e2e_setup

out="$(env -u DISPLAY "$ORVANE_BIN" --help)" || e2e_fail "--help did not end with status 0"
grep -q '^Usage: orvane \[options\] \[FILE\.\.\.\]$' <<<"$out" || e2e_fail "--help printed: $out"
out="$(env -u DISPLAY "$ORVANE_BIN" --version)" || e2e_fail "--version did not end with status 0"
[ "$(head -n 1 <<<"$out")" = "Orvane 4.4.1" ] && grep -q '^Copyright (C) 2026 Caldermont Software$' <<<"$out" &&
    grep -q '^License: proprietary\.' <<<"$out" || e2e_fail "--version printed: $out"
for option in --help --version; do
    status=0
    env -u DISPLAY "$ORVANE_BIN" "$option" >/dev/full 2>"$E2E_TMP/err" || status=$?
    [ "$status" -eq 1 ] || e2e_fail "$option into a full device ended with status $status"
    [ "$(cat "$E2E_TMP/err")" = "orvane: write error: No space left on device" ] ||
        e2e_fail "$option into a full device printed: $(cat "$E2E_TMP/err")"
done
status=0
env -u DISPLAY "$ORVANE_BIN" --bogus "$E2E_TMP/a.db" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
[ "$status" -eq 2 ] || e2e_fail "an unknown option ended with status $status"
[ ! -s "$E2E_TMP/out" ] || e2e_fail "an unknown option printed on standard output"
[ "$(cat "$E2E_TMP/err")" = "orvane: unknown option --bogus
Try 'orvane --help' for more information." ] ||
    e2e_fail "an unknown option printed: $(cat "$E2E_TMP/err")"
[ ! -e "$E2E_TMP/a.db" ] || e2e_fail "a refused command line made a file"

# Quits the program as a quit signal does and waits until it has gone.
quit() {
    kill -s TERM "$E2E_PID"
    e2e_wait_until $E2E_WAIT bash -c "! kill -0 $E2E_PID 2>/dev/null" ||
        e2e_fail "the program did not quit"
    wait "$E2E_PID" 2>/dev/null
    E2E_PID=""
}

e2e_make_db "$E2E_TMP/shop.db" "CREATE TABLE items(x); CREATE TABLE other(y); INSERT INTO items VALUES (1);"
E2E_WINDOW_PATTERN='^shop\.db \(read-only\)$' e2e_launch --read-only "$E2E_TMP/shop.db"
sqlite3 -cmd ".timeout 2000" "$E2E_TMP/shop.db" "INSERT INTO items VALUES (2)" ||
    e2e_fail "another program could not write while the file was open read-only"
quit
[ "$(sqlite3 "$E2E_TMP/shop.db" "SELECT group_concat(x) FROM items")" = "1,2" ] ||
    e2e_fail "the rows are not the other program's"

E2E_WINDOW_PATTERN='^shop\.db$' e2e_launch --table items "$E2E_TMP/shop.db"
settings="$(ls "$XDG_DATA_HOME"/*/"Orvane Lite.sqlite" | head -n 1)"
quit
tabs="$(sqlite3 "$settings" "SELECT group_concat(TabName || ':' || TabType, ' ') FROM Tab")"
grep -q 'items:Table' <<<"$tabs" || e2e_fail "the table's page was not open: the tabs kept are '$tabs'"
e2e_log "tabs kept: $tabs"
e2e_done
