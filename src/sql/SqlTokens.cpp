/*
 * Cuts SQL text into tokens in one left-to-right pass and answers small questions about them.
 * QuotedEnd alone decides where strings, quoted names and comments end, and Tokenize calls it for
 * each of these, so both agree on the boundaries. Tokenize stops at the first one that does not
 * end and clears ok. CheckExpression and HasLineComment run Tokenize and judge its tokens, so a
 * ";" or "--" inside a string does not count. Nothing is shared between calls.
 */
#include "sql/SqlTokens.h"

#include <cctype>

namespace SqlTokens {

namespace {

// Takes unsigned char because a signed char would never reach 0x80; counting those bytes as
// letters keeps a UTF-8 character whole inside one word.
bool IsWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordPart(unsigned char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Callers must tell three results apart: at itself (nothing quoted starts here, also past the
// text's end), npos (it does not end), and a real end.
size_t QuotedEnd(std::string_view sql, size_t at) {
    const size_t n = sql.size();
    if (at >= n)
        return at;
    const char c = sql[at];
    if (c == '-' && at + 1 < n && sql[at + 1] == '-') {
        // The line feed stays outside the comment, so Tokenize meets it next as a blank.
        const size_t eol = sql.find('\n', at + 2);
        return eol == std::string_view::npos ? n : eol;
    }
    if (c == '/' && at + 1 < n && sql[at + 1] == '*') {
        const size_t close = sql.find("*/", at + 2);
        return close == std::string_view::npos ? std::string_view::npos : close + 2;
    }
    if (c != '\'' && c != '"' && c != '`' && c != '[')
        return at;
    const char closing = c == '[' ? ']' : c;
    size_t p = at + 1;
    for (;;) {
        const size_t q = sql.find(closing, p);
        if (q == std::string_view::npos)
            return std::string_view::npos;
        // A doubled quote is content, so the search resumes after the pair. For 'it''s' the quote
        // at 3 is followed by one at 4, p becomes 5, and the quote at 6 closes it: the result is
        // 7.
        if (closing != ']' && q + 1 < n && sql[q + 1] == closing) {
            p = q + 2;
            continue;
        }
        return q + 1;
    }
}

Result Tokenize(std::string_view sql) {
    Result r;
    const size_t n = sql.size();
    size_t i = 0;
    auto push = [&](Kind k, size_t b, size_t e) {
        r.tokens.push_back(Token{k, b, e, std::string(sql.substr(b, e - b))});
    };
    // The tokens read before the failure stay in the result; errorAt is where the unterminated
    // piece begins.
    auto fail = [&](size_t at) {
        r.ok = false;
        r.errorAt = at;
    };
    // The order of the tests matters, since the first match takes the bytes. Every branch moves i
    // forward, which is what ends the loop.
    while (i < n) {
        unsigned char c = sql[i];
        if (IsBlank(char(c))) {
            ++i;
            continue;
        }
        size_t b = i;
        // A lone "-" or "/" gives back i and falls through to the operators below.
        if (const size_t end = c == '-' || c == '/' ? QuotedEnd(sql, i) : i; end != i) {
            if (end == std::string_view::npos) {
                fail(b);
                return r;
            }
            i = end;
            push(Kind::Comment, b, i);
            continue;
        }
        // Must come before the word test, as x is also a word start: x'00ff' would otherwise split
        // into a Word and a String. The content is not checked for hex digits.
        if ((c == 'x' || c == 'X') && i + 1 < n && sql[i + 1] == '\'') {
            const size_t close = sql.find('\'', i + 2);
            if (close == std::string::npos) {
                fail(b);
                return r;
            }
            i = close + 1;
            push(Kind::Blob, b, i);
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const size_t end = QuotedEnd(sql, i);
            if (end == std::string_view::npos) {
                fail(b);
                return r;
            }
            i = end;
            push(c == '\'' ? Kind::String : Kind::QuotedName, b, i);
            continue;
        }
        if (IsWordStart(c)) {
            while (i < n && IsWordPart(sql[i]))
                ++i;
            push(Kind::Word, b, i);
            continue;
        }
        // A "." starts a number only before a digit, so .5 is one token while the dot in a.b is
        // punctuation.
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(sql[i + 1]))) {
            if (c == '0' && i + 1 < n && (sql[i + 1] == 'x' || sql[i + 1] == 'X')) {
                i += 2;
                while (i < n && std::isxdigit(static_cast<unsigned char>(sql[i])))
                    ++i;
            } else {
                while (i < n && (IsDigit(sql[i]) || sql[i] == '.' || sql[i] == '_'))
                    ++i;
                if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                    size_t k = i + 1;
                    if (k < n && (sql[k] == '+' || sql[k] == '-'))
                        ++k;
                    // The exponent is taken only when a digit follows: 1.5e3 is one token, but in
                    // 1e+ the number ends at 1 and the e starts a Word.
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
                // Extends "->" to the three-character operator, which would otherwise leave a
                // stray ">" token.
                if (t[0] == '-' && i < n && sql[i] == '>')
                    ++i; // ->>
                push(Kind::Punctuation, b, i);
                matched = true;
                break;
            }
        if (matched)
            continue;
        // Any byte left over becomes a token by itself, so no non-blank byte is dropped.
        ++i;
        push(Kind::Punctuation, b, i);
    }
    return r;
}

// Tokens of other kinds, a Blob or Number included, come back as written.
std::string NameOf(const Token& token) {
    const std::string& t = token.text;
    if (token.kind == Kind::QuotedName || token.kind == Kind::String) {
        if (t.size() < 2)
            return t;
        char q = t[0];
        std::string inner = t.substr(1, t.size() - 2);
        if (q == '[')
            return inner;
        std::string out;
        out.reserve(inner.size());
        for (size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            // Keeps the first quote of a pair and skips the second: the inner text a""b gives a"b.
            if (inner[i] == q && i + 1 < inner.size() && inner[i + 1] == q)
                ++i;
        }
        return out;
    }
    return t;
}

bool IsKeyword(const Token& token, const char* keyword) {
    // Keywords are ASCII, and the engine compares them without regard to
    // ASCII case only.
    if (token.kind != Kind::Word)
        return false;
    const std::string& t = token.text;
    if (t.size() != std::char_traits<char>::length(keyword))
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (AsciiLower(t[i]) != AsciiLower(keyword[i]))
            return false;
    return true;
}

std::string CheckExpression(const std::string& text) {
    Result r = Tokenize(text);
    if (!r.ok)
        return "a string, quoted name or comment in it does not end";
    int depth = 0;
    bool any = false;
    for (const Token& t : r.tokens) {
        if (t.kind == Kind::Comment)
            continue;
        // Set after comments are skipped, so text holding only a comment counts as empty.
        any = true;
        if (t.kind != Kind::Punctuation)
            continue;
        // Depth is tested at each ")", so ")(" is refused although its counts balance. The
        // decrement runs only for a ")" token.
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

bool HasLineComment(const std::string& text) {
    Result r = Tokenize(text);
    for (const Token& t : r.tokens)
        if (t.kind == Kind::Comment && t.text.rfind("--", 0) == 0)
            return true;
    // Text that does not tokenize also answers true, even if no "--" was found before the failure.
    return !r.ok;
}

} // namespace SqlTokens
