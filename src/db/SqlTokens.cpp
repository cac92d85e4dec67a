/*
 * Splits SQL text into tokens and answers small questions about them for code that reads or writes
 * SQL. Tokenize walks the bytes once, and each token records its kind, its byte range and its
 * text; blanks produce no token, while comments do. NameOf and IsKeyword interpret one token.
 * CheckExpression and HasLineComment tokenize a fragment themselves, so that a parenthesis,
 * semicolon or "--" inside a string or quoted name is not mistaken for syntax. No state is kept
 * between calls.
 */
#include "db/SqlTokens.h"

#include "platform/Text.h"

#include <cctype>

namespace SqlTokens {

namespace {

// Bytes from 0x80 up count as letters, so a name in UTF-8 stays one word: "é" is the bytes C3 A9,
// and both pass. The parameter is unsigned because a plain char may be negative and would fail
// that test.
bool IsWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordPart(unsigned char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The order of the tests matters: comments come before the operators "-" and "/", and x'..' before
// words. On an unclosed comment, string or quoted name the scan stops, errorAt holds the byte
// where that token began, and the tokens read before it stay in the result.
Result Tokenize(const std::string& sql) {
    Result r;
    const size_t n = sql.size();
    size_t i = 0;
    auto push = [&](Kind k, size_t b, size_t e) {
        r.tokens.push_back(Token{k, b, e, sql.substr(b, e - b)});
    };
    auto fail = [&](size_t at) {
        r.ok = false;
        r.errorAt = at;
    };
    while (i < n) {
        unsigned char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        size_t b = i;
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
            push(Kind::Comment, b, i);
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t close = sql.find("*/", i + 2);
            if (close == std::string::npos) {
                fail(b);
                return r;
            }
            i = close + 2;
            push(Kind::Comment, b, i);
            continue;
        }
        // Tested before the word rule, which would otherwise take the x as a name and leave the
        // quoted part as a string.
        if ((c == 'x' || c == 'X') && i + 1 < n && sql[i + 1] == '\'') {
            size_t close = sql.find('\'', i + 2);
            if (close == std::string::npos) {
                fail(b);
                return r;
            }
            i = close + 1;
            push(Kind::Blob, b, i);
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char closeChar = c == '[' ? ']' : char(c);
            size_t j = i + 1;
            // For 'it''s' the search finds the quote at byte 3, sees its twin at 4, goes on from 5
            // and ends at the quote at 6, giving the range [0, 7).
            for (;;) {
                size_t close = sql.find(closeChar, j);
                if (close == std::string::npos) {
                    fail(b);
                    return r;
                }
                // Quotes (not brackets) are doubled inside.
                if (c != '[' && close + 1 < n && sql[close + 1] == closeChar) {
                    j = close + 2;
                    continue;
                }
                i = close + 1;
                break;
            }
            push(c == '\'' ? Kind::String : Kind::QuotedName, b, i);
            continue;
        }
        if (IsWordStart(c)) {
            while (i < n && IsWordPart(sql[i]))
                ++i;
            push(Kind::Word, b, i);
            continue;
        }
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(sql[i + 1]))) {
            if (c == '0' && i + 1 < n && (sql[i + 1] == 'x' || sql[i + 1] == 'X')) {
                i += 2;
                while (i < n && std::isxdigit(static_cast<unsigned char>(sql[i])))
                    ++i;
            } else {
                while (i < n && (IsDigit(sql[i]) || sql[i] == '.' || sql[i] == '_'))
                    ++i;
                // An exponent is taken only when a digit follows: "1e5" is one number, but "1e"
                // becomes the number "1" and the word "e".
                if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                    size_t k = i + 1;
                    if (k < n && (sql[k] == '+' || sql[k] == '-'))
                        ++k;
                    if (k < n && IsDigit(sql[k])) {
                        i = k;
                        while (i < n && IsDigit(sql[i]))
                            ++i;
                    }
                }
            }
            push(Kind::Number, b, i);
            continue;
        }
        if (c == '?' || c == ':' || c == '@' || c == '$') {
            ++i;
            while (i < n && IsWordPart(sql[i]))
                ++i;
            push(Kind::Variable, b, i);
            continue;
        }
        // Operators of two characters, then one.
        static const char* const two[] = {"||", "<=", ">=", "==", "!=", "<>", "<<", ">>", "->"};
        bool matched = false;
        for (const char* t : two)
            if (i + 1 < n && sql[i] == t[0] && sql[i + 1] == t[1]) {
                i += 2;
                if (t[0] == '-' && i < n && sql[i] == '>')
                    ++i; // ->>
                push(Kind::Punctuation, b, i);
                matched = true;
                break;
            }
        if (matched)
            continue;
        ++i;
        push(Kind::Punctuation, b, i);
    }
    return r;
}

// Undoes the quoting: 'it''s' gives it's. Brackets have no doubling, so their inner text is
// returned unchanged.
std::string NameOf(const Token& token) {
    const std::string& t = token.text;
    if (token.kind == Kind::QuotedName || token.kind == Kind::String) {
        if (t.size() < 2)
            return t;
        char q = t[0];
        std::string inner = t.substr(1, t.size() - 2);
        if (q == '[')
            return inner;
        std::string doubled(2, q);
        return Text::ReplaceAll(inner, doubled, std::string(1, q));
    }
    return t;
}

bool IsKeyword(const Token& token, const char* keyword) {
    return token.kind == Kind::Word && Text::EqualsIgnoreCase(token.text, keyword);
}

// Returns an empty string when the text can stand as one expression, else a clause that callers
// append to their own message. The depth is tested at each closing parenthesis, not just at the
// end: "a) + (b" balances in number but is refused at its first ")".
std::string CheckExpression(const std::string& text) {
    Result r = Tokenize(text);
    if (!r.ok)
        return "a string, quoted name or comment in it does not end";
    int depth = 0;
    bool any = false;
    for (const Token& t : r.tokens) {
        if (t.kind == Kind::Comment)
            continue;
        any = true;
        if (t.kind != Kind::Punctuation)
            continue;
        if (t.text == "(")
            ++depth;
        else if (t.text == ")" && --depth < 0)
            return "it closes a parenthesis it did not open";
        else if (t.text == ";")
            return "it holds a \";\"";
    }
    if (!any)
        return "it is empty";
    if (depth != 0)
        return "a parenthesis in it is not closed";
    return {};
}

// Callers put a line end before their closing ")" when this is true, since a "--" comment would
// swallow it. Text that does not tokenize also counts as true.
bool HasLineComment(const std::string& text) {
    Result r = Tokenize(text);
    for (const Token& t : r.tokens)
        if (t.kind == Kind::Comment && t.text.rfind("--", 0) == 0)
            return true;
    return !r.ok;
}

} // namespace SqlTokens
