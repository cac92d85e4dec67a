// Feeds arbitrary text to the SQL tokenizer and the statement splitter.
// The tokens must lie in order, each its own text, with only blanks between
// them; a scan that stops must stop at a string, name or comment that does
// not end. Every statement the splitter finds must end where the engine's
// own sqlite3_complete first calls its text complete.
#include "sql/SqlScript.h"
#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool Complete(const std::string& sql, size_t begin, size_t end) {
    return sqlite3_complete(sql.substr(begin, end - begin).c_str()) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine reads its text up to a NUL.
    if (std::memchr(data, 0, size))
        return 0;
    const std::string sql(reinterpret_cast<const char*>(data), size);

    const SqlTokens::Result r = SqlTokens::Tokenize(sql);
    size_t last = 0;
    for (const SqlTokens::Token& t : r.tokens) {
        Check(t.begin >= last && t.end > t.begin && t.end <= sql.size());
        for (size_t i = last; i < t.begin; ++i)
            Check(SqlTokens::IsBlank(sql[i]));
        Check(sql.compare(t.begin, t.end - t.begin, t.text) == 0);
        const size_t quoted = SqlTokens::QuotedEnd(sql, t.begin);
        if (t.kind == SqlTokens::Kind::String || t.kind == SqlTokens::Kind::QuotedName ||
            t.kind == SqlTokens::Kind::Comment)
            Check(quoted == t.end);
        else
            Check(quoted == t.begin);
        last = t.end;
    }
    const size_t stop = r.ok ? sql.size() : r.errorAt;
    Check(stop >= last && stop <= sql.size());
    for (size_t i = last; i < stop; ++i)
        Check(SqlTokens::IsBlank(sql[i]));
    if (!r.ok) {
        const bool blob = (sql[stop] == 'x' || sql[stop] == 'X') && stop + 1 < sql.size() &&
                          sql[stop + 1] == '\'';
        Check(blob || SqlTokens::QuotedEnd(sql, stop) == std::string::npos);
    }

    size_t previous = 0;
    for (const SqlScript::Range& s : SqlScript::Statements(sql)) {
        Check(s.begin >= previous && s.end > s.begin && s.end <= sql.size());
        previous = s.end;
        // No ";" before its end completes the statement; a ";" at its end
        // does, unless the statement runs to the end of the text (a last
        // statement, its string or trigger body not ended).
        for (size_t i = s.begin; i + 1 < s.end; ++i)
            if (sql[i] == ';')
                Check(!Complete(sql, s.begin, i + 1));
        const bool complete = sql[s.end - 1] == ';' && Complete(sql, s.begin, s.end);
        if (sql[s.end - 1] == ';' && !complete)
            Check(SqlScript::SkipBlanksAndComments(sql, s.end) == sql.size());
        // The ";" that ends it is the tokenizer's too.
        if (complete && r.ok) {
            bool found = false;
            for (const SqlTokens::Token& t : r.tokens)
                found = found || (t.begin == s.end - 1 && t.text == ";");
            Check(found);
        }
    }
    return 0;
}
