#!/bin/bash
# A cell edit whose commit another program's open read blocks (AutoCommit
# on): after the busy wait a message says so and the file keeps its old
# value; closing the window while the read is still open asks (Cancel keeps
# the window); once the read ends, closing commits the edit, read back from
# the file with sqlite3.
. "$(dirname "$0")/e2e.sh"
e2e_setup
DB="$E2E_TMP/shop.db"
e2e_make_db "$DB" "
CREATE TABLE item(name TEXT);
INSERT INTO item VALUES ('pen');"

# The other program: python3's sqlite3 module holds a read transaction open
# until the flag file goes.
touch "$E2E_TMP/hold"
python3 - "$DB" "$E2E_TMP/hold" "$E2E_TMP/reading" <<'PY' &
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN")
db.execute("SELECT * FROM item").fetchall()
open(sys.argv[3], "w").close()
while os.path.exists(sys.argv[2]):
    time.sleep(0.05)
db.execute("COMMIT")
db.close()
PY
READER=$!
e2e_wait_until 10 test -e "$E2E_TMP/reading" || e2e_fail "the reader did not start"

e2e_start "$DB"

# Whether a window other than the main window (a message box) shows.
box_shown() { [ -n "$(e2e_find_other_window .)" ]; }


e2e_show_rows item
e2e_click_on TableDataList "cell 0 0"
e2e_key ctrl+e
e2e_key ctrl+a
e2e_type "quill"
e2e_key Return

# The commit waits a few seconds for the reader, then says why it failed.
e2e_wait_until $((E2E_WAIT + 5)) box_shown || e2e_fail "no message after the edit"
e2e_wait_dialog "the message after the edit" .
box="$E2E_DIALOG"
e2e_log "message window $box: $(xdotool getwindowname "$box")"
[ -e "$DB-journal" ] || e2e_fail "no pending change (no journal) after the failed commit"
e2e_key Return
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$box" || e2e_fail "the message stayed open"
e2e_focus "$E2E_WIN" "the main window"
e2e_require_alive "after the failed commit"

# Closing the window while the read is still open asks; Escape is Cancel.
e2e_key ctrl+shift+w
e2e_wait_until $((E2E_WAIT + 5)) box_shown || e2e_fail "closing asked nothing"
e2e_wait_dialog "the question on closing" .
box="$E2E_DIALOG"
e2e_key Escape
e2e_wait_until $E2E_WAIT e2e_dialog_gone "$box" || e2e_fail "the question stayed open"
[ -n "$(e2e_find_window .)" ] || e2e_fail "Cancel closed the window"
e2e_focus "$E2E_WIN" "the main window"

# The reader ends; closing now commits the pending edit.
rm -f "$E2E_TMP/hold"
wait "$READER" || e2e_fail "the reader failed"
e2e_key ctrl+shift+w
got=""
for i in $(seq 1 100); do
    got="$(sqlite3 -cmd ".timeout 100" "$DB" "SELECT name FROM item" 2>/dev/null)"
    [ "$got" != "quill" ] || break
    sleep 0.1
done
[ "$got" = "quill" ] || e2e_fail "the file holds '$got', not the edit"
e2e_require_alive "after closing the window"
e2e_done
