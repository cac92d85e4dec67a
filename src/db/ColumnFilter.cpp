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
        if (c == '%' || c == '_' || c == '\\')
            p += '\\';
        p += c;
    }
    return p + "%";
}

} // namespace

Variant ValueOf(const std::string& typed) {
    const std::string text = TrimBlanks(typed);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string inner;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            inner += text[i];
            if (text[i] == '\'' && i + 2 < text.size() && text[i + 1] == '\'')
                ++i;
        }
        return Variant(inner);
    }
    if (!text.empty()) {
        int64_t i = 0;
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
    static const char* const kOperators[] = {"<>", ">=", "<=", "=", ">", "<"};
    for (const char* op : kOperators) {
        const std::string o(op);
        if (e.compare(0, o.size(), o) != 0)
            continue;
        c.sql = name + " " + o + " ?";
        c.params.push_back(ValueOf(e.substr(o.size())));
        return c;
    }
    c.sql = name + " LIKE ? ESCAPE '\\'";
    c.params.push_back(Variant(ContainsPattern(e)));
    return c;
}

} // namespace ColumnFilter
