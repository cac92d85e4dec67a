#include "sql/SqlScript.h"

#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <algorithm>

namespace SqlScript {

namespace {

using SqlTokens::IsBlank;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The offset just past the string, quoted name or comment that begins at
// at (the text's end when it does not end), or at itself when none begins
// there.
size_t SkipQuoted(std::string_view sql, size_t at) {
    const size_t end = SqlTokens::QuotedEnd(sql, at);
    return end == std::string_view::npos ? sql.size() : end;
}

// The word at at (letters, and with identifier characters also digits and
// "_"), moving at past it.
std::string ReadWord(std::string_view sql, size_t& at, bool identifier = false) {
    std::string word;
    auto part = [identifier](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               (identifier && ((c >= '0' && c <= '9') || c == '_'));
    };
    while (at < sql.size() && part(sql[at]))
        word.push_back(sql[at++]);
    return word;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        c = AsciiUpper(c);
    return s;
}

bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// The offset of the first word of the first statement at or after from.
size_t FirstWordAt(std::string_view sql, size_t from) {
    size_t at = SkipBlanksAndComments(sql, from);
    while (at < sql.size() && sql[at] == ';')
        at = SkipBlanksAndComments(sql, at + 1);
    return at;
}

} // namespace

bool IsComplete(const std::string& sql) {
    // sqlite3_complete reads nothing but the text: it needs no connection
    // and allocates nothing.
    return sqlite3_complete(sql.c_str()) != 0;
}

size_t SkipBlanksAndComments(std::string_view sql, size_t at) {
    const size_t n = sql.size();
    while (at < n) {
        if (IsBlank(sql[at])) {
            ++at;
            continue;
        }
        const bool comment = (sql[at] == '-' || sql[at] == '/') && at + 1 < n &&
                             sql[at + 1] == (sql[at] == '-' ? '-' : '*');
        if (!comment)
            break;
        at = SkipQuoted(sql, at);
    }
    return std::min(at, n);
}

std::string LeadingKeyword(std::string_view sql, size_t from) {
    if (from >= sql.size())
        return std::string();
    size_t at = FirstWordAt(sql, from);
    return AsciiUpper(ReadWord(sql, at));
}

std::string TransactionFreeStatement(std::string_view sql, size_t from) {
    if (from >= sql.size())
        return std::string();
    size_t at = FirstWordAt(sql, from);
    const std::string keyword = AsciiUpper(ReadWord(sql, at));
    if (keyword == "VACUUM" || keyword == "ATTACH" || keyword == "DETACH" || keyword == "BEGIN")
        return keyword;
    if (keyword != "PRAGMA")
        return std::string();
    // PRAGMA [schema.]name = value, or name(value); reading a pragma's
    // value is allowed in a transaction.
    at = SkipBlanksAndComments(sql, at);
    std::string name = ReadWord(sql, at, true);
    at = SkipBlanksAndComments(sql, at);
    if (at < sql.size() && sql[at] == '.') {
        at = SkipBlanksAndComments(sql, at + 1);
        name = ReadWord(sql, at, true);
        at = SkipBlanksAndComments(sql, at);
    }
    if (at >= sql.size() || (sql[at] != '=' && sql[at] != '('))
        return std::string();
    for (const char* pragma : {"journal_mode", "foreign_keys", "legacy_alter_table", "synchronous"})
        if (EqualsAsciiIgnoreCase(name, pragma))
            return std::string("PRAGMA ") + pragma;
    return std::string();
}

Range NextStatement(std::string_view sql, size_t from) {
    const size_t n = sql.size();
    std::string candidate;
    size_t start = std::min(from, n);
    while (start < n) {
        size_t begin = start;
        // A "--" comment on the line where the statement before ended is
        // that statement's, not the next one's.
        if (begin > 0 && sql[begin - 1] == ';') {
            size_t p = begin;
            while (p < n && (sql[p] == ' ' || sql[p] == '\t'))
                ++p;
            if (p + 1 < n && sql[p] == '-' && sql[p + 1] == '-') {
                const size_t eol = sql.find('\n', p);
                begin = eol == std::string_view::npos ? n : eol + 1;
            }
        }
        while (begin < n && IsBlank(sql[begin]))
            ++begin;
        if (begin >= n)
            break;
        // The first ";" outside strings, names and comments after which the
        // engine calls the text complete.
        size_t end = n;
        bool ended = false;
        size_t p = begin;
        while (p < n) {
            const size_t skipped = SkipQuoted(sql, p);
            if (skipped != p) {
                p = skipped;
                continue;
            }
            if (sql[p] == ';') {
                candidate.assign(sql.data() + begin, p + 1 - begin);
                if (IsComplete(candidate)) {
                    end = p + 1;
                    ended = true;
                    break;
                }
            }
            ++p;
        }
        const size_t body = SkipBlanksAndComments(sql, begin);
        const bool empty = ended ? body >= end - 1 : body >= n;
        if (!empty) {
            if (!ended)
                while (end > begin && IsBlank(sql[end - 1]))
                    --end;
            return Range{begin, end};
        }
        start = end;
    }
    return Range{n, n};
}

std::vector<Range> Statements(std::string_view sql) {
    std::vector<Range> out;
    for (Range r = NextStatement(sql, 0); !r.Empty(); r = NextStatement(sql, r.end))
        out.push_back(r);
    return out;
}

Range StatementAt(std::string_view sql, size_t caret) {
    Range previous{sql.size(), sql.size()};
    for (Range r = NextStatement(sql, 0); !r.Empty(); r = NextStatement(sql, r.end)) {
        if (caret <= r.end) {
            if (caret >= r.begin || previous.Empty())
                return r;
            // In the blanks between two statements: the one before while
            // the caret is still on its line.
            const std::string_view gap = sql.substr(previous.end, caret - previous.end);
            return gap.find_first_of("\r\n") == std::string_view::npos ? previous : r;
        }
        previous = r;
    }
    return previous;
}

Position PositionOf(std::string_view text, size_t byteOffset) {
    const size_t end = std::min(byteOffset, text.size());
    Position at;
    size_t lineStart = 0;
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            // CR LF is one line end.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                if (i + 1 == end)
                    break;
                ++i;
            }
            ++at.line;
            lineStart = i + 1;
        }
    }
    at.column = 1 + CharOffsetOfByte(text.substr(lineStart), end - std::min(lineStart, end));
    return at;
}

std::string PositionText(const Position& at, const std::string& message) {
    return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " +
           message;
}

size_t ByteOffsetOfChar(std::string_view text, int64_t chars) {
    size_t i = 0;
    for (int64_t c = 0; c < chars && i < text.size(); ++c) {
        ++i;
        while (i < text.size() && IsContinuationByte(text[i]))
            ++i;
    }
    return i;
}

int64_t CharOffsetOfByte(std::string_view text, size_t bytes) {
    const size_t end = std::min(bytes, text.size());
    int64_t chars = 0;
    for (size_t i = 0; i < end; ++i)
        if (!IsContinuationByte(text[i]))
            ++chars;
    return chars;
}

} // namespace SqlScript
