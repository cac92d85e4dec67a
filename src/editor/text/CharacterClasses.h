#pragma once
// CharacterClasses: a service over a document's text that knows what a
// word character and white space are, scans the text for them, and finds a
// literal string.
//
// Classes: a word character matches the expression \w, white space \s (one
// character at a time, as a UTF-8 string; the empty string is neither).
//
// Scans: positions are gaps, position p lying before the character at
// index p. Forward scans look at the characters from p + 1 on and answer the
// index of the first one found, or the end (or the limit); backward scans
// look at the characters from p - 2 down and answer the gap just after the
// one found, or 0. Each step is a cooperative yield point.
//
// Find: the text is searched as code points, so positions need no
// conversion from bytes; the string is taken literally (every character
// that is not a letter or digit is escaped), and the engine's search limits
// make every search end.
#include "editor/text/TextDocument.h"

#include <cstdint>
#include <optional>
#include <string>

// Where a search found its text: offset and length in characters.
struct TextMatch {
    int64_t offset = 0;
    int64_t length = 0;
};

class CharacterClasses {
public:
    explicit CharacterClasses(TextDocument& document) : mDocument(document) {}

    // Whether pattern matches somewhere in text.
    static bool Matches(const std::string& pattern, const std::string& text);
    static bool IsAlpha(const std::string& character);
    static bool IsWhitespace(const std::string& character);

    int64_t NextAlpha(int64_t position);
    int64_t NextNonAlpha(int64_t position);
    int64_t NextCharInSet(int64_t position, const std::string& pattern);
    // A negative limit: the end of the text.
    int64_t NextNonWhitespace(int64_t position, int64_t limit);
    int64_t PreviousAlpha(int64_t position);
    int64_t PreviousNonAlpha(int64_t position);
    int64_t PreviousNonWhitespace(int64_t position);
    int64_t PreviousCharInSet(int64_t position, const std::string& pattern);
    // The gap just after the line delimiter before position (a two-character
    // delimiter is found by its last character), or 0.
    int64_t PreviousLineDelimiter(int64_t position);

    // The first match of text at or after start; none for an empty text or
    // a start past the end.
    std::optional<TextMatch> FindLiteral(const std::string& text, bool ignoreCase, int64_t start);

    // The characters of s in reverse order.
    static std::string Reverse(const std::string& s);
    // Every line of s without its leading white space, joined by CR LF.
    static std::string LTrimLines(const std::string& s);

private:
    TextDocument& mDocument;
};
