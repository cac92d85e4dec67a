/*
 * Classifies characters with regular expressions, steps through the document to the nearest
 * character of a class, and searches for literal text. The scanning methods differ only in the
 * predicate and bound they hand to two shared loops, one for each direction. Two regex objects
 * live for the whole process: one serves the class tests and keeps its last pattern, the other
 * serves the literal search, which sets pattern and case handling on every call. The remaining
 * helpers work on plain strings and need no document.
 */
#include "editor/text/CharacterClasses.h"

#include "platform/Regex.h"
#include "platform/Text.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cctype>

namespace {
// One expression for every document; only its pattern changes between calls.
RegEx& SharedClassRegex() {
    static RegEx* shared = new RegEx();
    return *shared;
}

// Kept apart from the class expression because a search changes case sensitivity, which Matches
// neither checks nor restores.
RegEx& SharedFindRegex() {
    static RegEx* shared = new RegEx();
    return *shared;
}

// A pattern that matches text literally.
std::string LiteralPattern(const std::string& text) {
    std::string pattern;
    pattern.reserve(text.size() * 2);
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Letters and digits stay bare because a backslash could turn them into classes such as
        // \d. Bytes from 0x80 up also stay bare, so UTF-8 sequences remain whole. "a.b" becomes
        // "a\.b".
        if (u < 0x80 && !std::isalnum(u) && c != '\n' && c != '\r' && c != '\t' && c != ' ')
            pattern += '\\';
        if (c == '\0')
            pattern += "x00"; // "\x00": a NUL cannot stand in a pattern itself
        else
            pattern += c;
    }
    return pattern;
}

template <class Predicate>
int64_t ScanForward(GapBuffer& storage, int64_t position, int64_t bound, Predicate found) {
    // The character at position itself is skipped: in "ab cd", NextNonAlpha(0) looks at index 1,
    // then finds the space at 2. If position + 1 is not below bound, nothing is read and bound is
    // returned, even when it lies before position.
    for (int64_t i = position + 1; i <= bound - 1; ++i) {
        if (found(storage.getCharAt(i)))
            return i;
        Cooperative::YieldPoint();
    }
    return bound;
}

template <class Predicate>
int64_t ScanBackward(GapBuffer& storage, int64_t position, Predicate found) {
    // Index i is a gap and the character tested is the one before it. In "ab cd",
    // PreviousNonAlpha(5) tests index 3, then finds the space at 2 and returns 3.
    for (int64_t i = position - 1; i >= 1; --i) {
        if (found(storage.getCharAt(i - 1)))
            return i;
        Cooperative::YieldPoint();
    }
    return 0;
}
} // namespace

bool CharacterClasses::Matches(const std::string& pattern, const std::string& text) {
    RegEx& re = SharedClassRegex();
    // Setting a pattern only when it differs spares a scan from doing so for every character. The
    // check is repeated on each call because scans yield between characters, and another thread
    // may have put its own pattern here meanwhile.
    if (re.SearchPattern() != pattern)
        re.SetSearchPattern(pattern);
    return re.Search(text, 0).has_value();
}

bool CharacterClasses::IsAlpha(const std::string& character) {
    return !character.empty() && Matches("\\w", character);
}

bool CharacterClasses::IsWhitespace(const std::string& character) {
    return !character.empty() && Matches("\\s", character);
}

int64_t CharacterClasses::NextAlpha(int64_t position) {
    GapBufferPtr s = mDocument.Storage();
    return ScanForward(*s, position, s->Length(), [](const std::string& c) { return IsAlpha(c); });
}

int64_t CharacterClasses::NextNonAlpha(int64_t position) {
    GapBufferPtr s = mDocument.Storage();
    return ScanForward(*s, position, s->Length(), [](const std::string& c) { return !IsAlpha(c); });
}

int64_t CharacterClasses::NextCharInSet(int64_t position, const std::string& pattern) {
    GapBufferPtr s = mDocument.Storage();
    return ScanForward(*s, position, s->Length(),
                       [&](const std::string& c) { return Matches(pattern, c); });
}

int64_t CharacterClasses::NextNonWhitespace(int64_t position, int64_t limit) {
    GapBufferPtr s = mDocument.Storage();
    // Only a negative limit means the end of the text; 0 is a real bound and yields 0. A limit
    // past the end is clamped so that no index beyond the text is read.
    const int64_t bound = limit < 0 ? s->Length() : std::min(limit, s->Length());
    return ScanForward(*s, position, bound, [](const std::string& c) { return !IsWhitespace(c); });
}

int64_t CharacterClasses::PreviousAlpha(int64_t position) {
    GapBufferPtr s = mDocument.Storage();
    return ScanBackward(*s, position, [](const std::string& c) { return IsAlpha(c); });
}

int64_t CharacterClasses::PreviousNonAlpha(int64_t position) {
    GapBufferPtr s = mDocument.Storage();
    return ScanBackward(*s, position, [](const std::string& c) { return !IsAlpha(c); });
}

int64_t CharacterClasses::PreviousNonWhitespace(int64_t position) {
    GapBufferPtr s = mDocument.Storage();
    return ScanBackward(*s, position, [](const std::string& c) { return !IsWhitespace(c); });
}

int64_t CharacterClasses::PreviousCharInSet(int64_t position, const std::string& pattern) {
    GapBufferPtr s = mDocument.Storage();
    return ScanBackward(*s, position, [&](const std::string& c) { return Matches(pattern, c); });
}

int64_t CharacterClasses::PreviousLineDelimiter(int64_t position) {
    GapBufferPtr s = mDocument.Storage();
    const std::string delimiter = mDocument.Lines()->lineEnding;
    if (delimiter.empty())
        return 0;
    // In "a\r\nb" with CR LF endings, position 4 gives 3, the start of the second line. From 3
    // itself the scan begins at the CR, passes over that delimiter's LF, and gives 0.
    const char last = delimiter.back();
    return ScanBackward(*s, position,
                        [&](const std::string& c) { return c.size() == 1 && c[0] == last; });
}

std::optional<TextMatch> CharacterClasses::FindLiteral(const std::string& text, bool ignoreCase,
                                                       int64_t start) {
    GapBufferPtr storage = mDocument.Storage();
    const int64_t textLength = storage->Length();
    if (text.empty() || start > textLength)
        return std::nullopt;
    // The whole text is copied on every call, whatever start is, so the cost follows the
    // document's length. Match offsets in this UTF-32 copy are character positions in the
    // document.
    std::u32string subject;
    subject.reserve(size_t(textLength));
    for (int64_t i = 0; i < textLength; ++i)
        subject.push_back(storage->CharAt(i));
    RegEx& re = SharedFindRegex();
    re.SetSearchPattern(LiteralPattern(text));
    re.SetCaseSensitive(!ignoreCase);
    const std::optional<RegExMatch> match = re.Search(subject, start);
    if (!match)
        return std::nullopt;
    return TextMatch{match->SubExpressionStartB(0), match->SubExpressionLength(0)};
}

std::string CharacterClasses::Reverse(const std::string& s) {
    std::u32string chars = Text::Utf8ToUtf32(s);
    // Reversing code points instead of bytes keeps multi-byte characters intact, though a
    // combining mark ends up before its base character.
    if (chars.size() < 2)
        return s;
    std::reverse(chars.begin(), chars.end());
    return Text::Utf32ToUtf8(chars);
}

std::string CharacterClasses::LTrimLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    bool lineStart = true;
    while (i < s.size()) {
        const char c = s[i];
        // CR LF, a lone CR and a lone LF each count as one line break, so " a\n\tb" becomes
        // "a\r\nb". Lines holding only white space stay as empty lines, and no break is added
        // after the last line.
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
