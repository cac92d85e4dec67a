#pragma once
// A deterministic SQL script for the highlighting benchmarks: 200,000 lines
// (about 10 MB) of statements of every kind the SQL definition colours,
// with comments, strings, identifiers and block comments over two lines.
#include "platform/Text.h"

#include <string>
#include <vector>

namespace HighlightBench {

// A deterministic SQL script: statements of every kind the definition
// colours, with comments, strings, identifiers and block comments over
// several lines.
inline std::vector<std::string> GeneratedScriptLines(int lineCount) {
    static const char* const kLines[] = {
        "CREATE TABLE IF NOT EXISTS \"customer_%\" (id INTEGER PRIMARY KEY, name TEXT);",
        "INSERT INTO customer_% (id, name, note) VALUES (%, 'name %', X'0A0B0C');",
        "SELECT c.id, count(*) AS n, max(o.total) FROM [orders] o -- totals per customer",
        "  JOIN customer_% c ON c.id = o.customer_id WHERE o.total > %.5e2",
        "  GROUP BY c.id HAVING n >= :minimum ORDER BY `name` DESC LIMIT 100;",
        "/* maintenance block % starts here",
        "   and goes on over a second line with 'quotes' and keywords select */",
        "UPDATE customer_% SET name = 'it''s %' WHERE id = ?1 AND note IS NOT NULL;",
        "CREATE TRIGGER trg_% AFTER INSERT ON customer_% BEGIN",
        "  SELECT CASE WHEN new.id > % THEN upper(new.name) ELSE lower(new.name) END;",
        "END;",
        "DELETE FROM customer_% WHERE julianday('now') - julianday(created) > 30;",
    };
    std::vector<std::string> lines;
    lines.reserve(size_t(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        std::string line = kLines[i % std::size(kLines)];
        line = Text::ReplaceAll(line, "%", std::to_string(i));
        lines.push_back(line);
    }
    return lines;
}

// The whole script as one text, lines ended by LF.
inline std::string GeneratedScript(int lineCount) {
    std::string text;
    for (const std::string& line : GeneratedScriptLines(lineCount)) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace HighlightBench
