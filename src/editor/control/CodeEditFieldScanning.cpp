// Character classes and scans over the editor's text.
//
// Positions are gaps: position p lies before the character at index p.
// Forward scans look at the characters from p + 1 on and answer the index of
// the first one found, or the end; backward scans look at the characters
// from p - 2 down and answer the gap just after the one found, or 0. Every
// test goes through IsAlpha and IsWhitespace (or a pattern), which a
// subclass may redefine; each step of a scan is a cooperative yield point.
#include "editor/control/CodeEditField.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "platform/Yield.h"

namespace {
// One expression for every editor; only its pattern changes between calls.
RegEx& SharedClassRegex() {
    static RegEx* shared = new RegEx();
    return *shared;
}
} // namespace

bool CodeEditField::matchesRegex(const std::string& pattern, const std::string& text) {
    RegEx& re = SharedClassRegex();
    if (re.SearchPattern() != pattern)
        re.SetSearchPattern(pattern);
    return re.Search(text, 0).has_value();
}

bool CodeEditField::IsAlpha(const std::string& character) {
    return !character.empty() && matchesRegex("\\w", character);
}

bool CodeEditField::IsWhitespace(const std::string& character) {
    return !character.empty() && matchesRegex("\\s", character);
}

namespace {
template <class Predicate>
int64_t ScanForward(GapBuffer& storage, int64_t position, int64_t bound, Predicate found) {
    for (int64_t i = position + 1; i <= bound - 1; ++i) {
        if (found(storage.getCharAt(i)))
            return i;
        Cooperative::YieldPoint();
    }
    return bound;
}

template <class Predicate>
int64_t ScanBackward(GapBuffer& storage, int64_t position, Predicate found) {
    for (int64_t i = position - 1; i >= 1; --i) {
        if (found(storage.getCharAt(i - 1)))
            return i;
        Cooperative::YieldPoint();
    }
    return 0;
}
} // namespace

int64_t CodeEditField::nextAlpha(int64_t position) {
    GapBufferPtr s = TextStorage();
    return ScanForward(*s, position, s->Length(), [&](const std::string& c) { return IsAlpha(c); });
}

int64_t CodeEditField::nextNonAlpha(int64_t position) {
    GapBufferPtr s = TextStorage();
    return ScanForward(*s, position, s->Length(),
                       [&](const std::string& c) { return !IsAlpha(c); });
}

int64_t CodeEditField::nextCharInSet(int64_t position, const std::string& pattern) {
    GapBufferPtr s = TextStorage();
    return ScanForward(*s, position, s->Length(),
                       [&](const std::string& c) { return matchesRegex(pattern, c); });
}

int64_t CodeEditField::nextNonWhitespace(int64_t position, int64_t limit) {
    GapBufferPtr s = TextStorage();
    const int64_t bound = limit < 0 ? s->Length() : std::min(limit, s->Length());
    return ScanForward(*s, position, bound, [&](const std::string& c) { return !IsWhitespace(c); });
}

int64_t CodeEditField::previousAlpha(int64_t position) {
    GapBufferPtr s = TextStorage();
    return ScanBackward(*s, position, [&](const std::string& c) { return IsAlpha(c); });
}

int64_t CodeEditField::previousNonAlpha(int64_t position) {
    GapBufferPtr s = TextStorage();
    return ScanBackward(*s, position, [&](const std::string& c) { return !IsAlpha(c); });
}

int64_t CodeEditField::previousNonWhitespace(int64_t position) {
    GapBufferPtr s = TextStorage();
    return ScanBackward(*s, position, [&](const std::string& c) { return !IsWhitespace(c); });
}

int64_t CodeEditField::previousCharInSet(int64_t position, const std::string& pattern) {
    GapBufferPtr s = TextStorage();
    return ScanBackward(*s, position,
                        [&](const std::string& c) { return matchesRegex(pattern, c); });
}

int64_t CodeEditField::previousLineDelimiter(int64_t position) {
    GapBufferPtr s = TextStorage();
    // A two-character delimiter is found by its last character, so that the
    // answer is the gap just after the whole delimiter.
    const std::string delimiter = LineDelimiter();
    if (delimiter.empty())
        return 0;
    const char last = delimiter.back();
    return ScanBackward(*s, position,
                        [&](const std::string& c) { return c.size() == 1 && c[0] == last; });
}

std::string CodeEditField::Reverse(const std::string& s) {
    std::u32string chars = Text::Utf8ToUtf32(s);
    if (chars.size() < 2)
        return s;
    std::reverse(chars.begin(), chars.end());
    return Text::Utf32ToUtf8(chars);
}

std::string CodeEditField::LTrimLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    bool lineStart = true;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
        } else if (lineStart && (c == ' ' || c == '\t' || c == '\f' || c == '\v')) {
            // Leading white space of the line: dropped.
        } else {
            out += c;
            lineStart = false;
        }
        ++i;
    }
    return out;
}
