/*
 * Turns what was typed into a filter field into a WHERE condition with "?" placeholders and the
 * values to bind to them. Parse trims the text and tries its forms in order: the NULL words, the
 * empty text, a leading operator, and last a search for contained text. After an operator,
 * SplitCollation peels off a trailing COLLATE clause and ValueOf picks the type of the value. Only
 * the bracketed column name and a collation name made of name characters are put into the SQL
 * itself.
 */
#include "db/ColumnFilter.h"

#include "db/GlobalHelpers.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace ColumnFilter {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// A LIKE pattern that matches the text anywhere, its own wildcards escaped.
std::string ContainsPattern(const std::string& text) {
    std::string p = "%";
    for (char c : text) {
        // The backslash is escaped too, since Parse names it as the ESCAPE character: "50%"
        // becomes "%50\%%".
        if (c == '%' || c == '_' || c == '\\')
            p += '\\';
        p += c;
    }
    return p + "%";
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A quoted text followed by COLLATE and a collation's plain name ("'abc'
// COLLATE NOCASE"): the text goes into quoted, the name into collation.
bool SplitCollation(const std::string& value, std::string& quoted, std::string& collation) {
    // Reads from the end backwards: the name, blanks, COLLATE, blanks, then the quoted text. In
    // "'abc' COLLATE NOCASE" begin is 14 and word 13, so COLLATE starts at 6.
    size_t end = value.size();
    size_t begin = end;
    while (begin > 0 && IsNameCharacter(value[begin - 1]))
        --begin;
    if (begin == end || (value[begin] >= '0' && value[begin] <= '9'))
        return false;
    size_t word = begin;
    while (word > 0 && IsBlank(value[word - 1]))
        --word;
    // The test for word < 7 comes before the subtraction, which would wrap around below zero.
    if (word == begin || word < 7 || !Text::EqualsIgnoreCase(value.substr(word - 7, 7), "COLLATE"))
        return false;
    const std::string text = TrimBlanks(value.substr(0, word - 7));
    // Equal sizes mean that no blank stood between the closing quote and COLLATE.
    if (word - 7 == text.size() || text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return false;
    quoted = text;
    collation = value.substr(begin, end - begin);
    return true;
}

} // namespace

Variant ValueOf(const std::string& typed) {
    const std::string text = TrimBlanks(typed);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string inner;
        // The loop stops before the closing quote, and a pair is skipped only when its second
        // quote is not that closing one: 'it''s' gives it's.
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            inner += text[i];
            if (text[i] == '\'' && i + 2 < text.size() && text[i + 1] == '\'')
                ++i;
        }
        return Variant(inner);
    }
    if (!text.empty()) {
        int64_t i = 0;
        // The integer is tried before the real, so "5" is bound as an integer; "12abc" is read
        // whole by neither and stays text.
        if (NumberText::Parse(text, i) == text.size())
            return Variant(i);
        double d = 0;
        if (NumberText::Parse(text, d) == text.size())
            return Variant(d);
    }
    return Variant(text);
}

Condition Parse(const std::string& expression, const std::string& column) {
    Condition c;
    const std::string e = TrimBlanks(expression);
    if (e.empty())
        return c;
    const std::string name = GlobalHelpers::BracketIdentifier(column);
    if (Text::EqualsIgnoreCase(e, "NULL")) {
        c.sql = name + " IS NULL";
        return c;
    }
    // NOT NULL with any blanks between the words.
    if (e.size() > 3 && Text::EqualsIgnoreCase(e.substr(0, 3), "NOT") && IsBlank(e[3]) &&
        Text::EqualsIgnoreCase(TrimBlanks(e.substr(3)), "NULL")) {
        c.sql = name + " IS NOT NULL";
        return c;
    }
    if (e == "''") {
        c.sql = name + " = ''";
        return c;
    }
    // The two-character operators come first; otherwise ">=5" would match ">" and compare with the
    // text "=5".
    static const char* const kOperators[] = {"<>", ">=", "<=", "=", ">", "<"};
    for (const char* op : kOperators) {
        const std::string o(op);
        if (e.compare(0, o.size(), o) != 0)
            continue;
        // An operator with nothing after it compares with the empty text.
        const std::string value = TrimBlanks(e.substr(o.size()));
        std::string quoted, collation;
        if (SplitCollation(value, quoted, collation)) {
            c.sql = name + " " + o + " ? COLLATE " + collation;
            c.params.push_back(ValueOf(quoted));
            return c;
        }
        c.sql = name + " " + o + " ?";
        c.params.push_back(ValueOf(value));
        return c;
    }
    c.sql = name + " LIKE ? ESCAPE '\\'";
    c.params.push_back(Variant(ContainsPattern(e)));
    return c;
}

} // namespace ColumnFilter
