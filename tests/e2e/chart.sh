#!/bin/bash
# The Chart tab of a SQL result under real input: a run's rows show in the
# Result tab; a click on the Chart tab draws them; Export... writes the
# chart as SVG through the save dialog, a series per Y column, and as PNG.
. "$(dirname "$0")/e2e.sh"
e2e_setup
e2e_make_db "$E2E_TMP/m.db" "CREATE TABLE m (x INTEGER, y REAL, z INTEGER);
WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 200)
INSERT INTO m SELECT i, i * 0.5, i % 17 FROM s;"
e2e_start "$E2E_TMP/m.db"

e2e_new_sql_editor
e2e_type "SELECT x, y, z FROM m"
e2e_key ctrl+Return
e2e_where ResultList "cell 0 0"
e2e_wait_for "the result's rows" e2e_look_drawn $((E2E_AT_X + 2)) $((E2E_AT_Y + 2)) \
    $((E2E_AT_W - 4)) $((E2E_AT_H - 4))

e2e_click_on ResultTabs "tab Chart"
e2e_where ChartCanvas
e2e_wait_for "the chart to be drawn" e2e_look_drawn $((E2E_AT_X + E2E_AT_W / 4)) \
    $((E2E_AT_Y + 10)) $((E2E_AT_W / 2)) $((E2E_AT_H - 20))
e2e_require_alive "after showing the chart"

export_as() {
    local file="$1"
    rm -f "$file"
    e2e_click_on ChartExport
    e2e_wait_dialog "the export dialog" "Export Chart"
    local dialog="$E2E_DIALOG"
    e2e_key ctrl+a
    e2e_type "$file"
    e2e_key Return
    e2e_wait_for "the chart written at $file" test -s "$file"
    e2e_wait_gone "$dialog" "the export dialog"
    e2e_focus "$E2E_WIN" "the main window"
}
export_as "$E2E_TMP/chart.svg"
for name in y z; do
    grep -q "<g class=\"series\" data-name=\"$name\"" "$E2E_TMP/chart.svg" ||
        e2e_fail "the SVG has no series $name"
done
export_as "$E2E_TMP/chart.png"
[ "$(head -c 8 "$E2E_TMP/chart.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
    e2e_fail "chart.png is no PNG"
e2e_clear_editor
e2e_done
