#!/bin/bash
# A full tab strip under real keys, at 1400x900 and at scale 2: each new SQL
# editor's tab shows as it opens, while older ones go behind the more-tabs
# button, and a tab chosen among the first comes back into view too.
. "$(dirname "$0")/e2e.sh"
e2e_setup 1400x900

# A file for each run: a file's tabs come back when it opens again.
for scale in 1 2; do
    e2e_make_db "$E2E_TMP/t$scale.db" "CREATE TABLE t(x);"
    export QT_SCALE_FACTOR=$scale
    # (e2e_start's look at the painted list counts pixels of scale 1.)
    e2e_launch "$E2E_TMP/t$scale.db"
    e2e_where DBSourceList "title TABLES"
    n=0
    hidden=""
    while [ -z "$hidden" ] && [ "$n" -lt 40 ]; do
        n=$((n + 1))
        e2e_key ctrl+shift+e
        e2e_where Tabs "tab SQL Editor $n"
        for k in $(seq 1 $((n - 1))); do
            if e2e_hidden Tabs "tab SQL Editor $k"; then
                hidden=$k
                break
            fi
        done
    done
    [ -n "$hidden" ] || e2e_fail "the strip never filled at scale $scale"
    e2e_log "at scale $scale, SQL Editor $hidden went behind the button with $n editors"
    # The last editor in view, then the first one's tab chosen by its keys.
    e2e_key ctrl+Tab
    e2e_where Tabs "tab Database"
    e2e_key ctrl+Tab
    e2e_where Tabs "tab SQL Editor 1"
    e2e_key ctrl+shift+Tab ctrl+shift+Tab
    e2e_where Tabs "tab SQL Editor $n"
    kill "$E2E_PID" 2>/dev/null
    e2e_wait_until 5 bash -c "! kill -0 $E2E_PID 2>/dev/null" || kill -9 "$E2E_PID" 2>/dev/null
done
e2e_done
