// The character classes, the scans and the literal search over a document,
// with no window and no control.
#include "editor/text/CharacterClasses.h"

#include <gtest/gtest.h>

namespace {
TextDocumentPtr ScannedText(const std::string& text) {
    TextDocumentPtr d = TextDocument::Create();
    d->SetText(text);
    return d;
}
} // namespace

TEST(CharacterClasses, ClassesAndScansStopWhereTheyShould) {
    EXPECT_TRUE(CharacterClasses::IsAlpha("a"));
    EXPECT_TRUE(CharacterClasses::IsAlpha("_"));
    EXPECT_FALSE(CharacterClasses::IsAlpha(""));
    EXPECT_FALSE(CharacterClasses::IsAlpha("-"));
    EXPECT_TRUE(CharacterClasses::IsWhitespace("\t"));
    EXPECT_FALSE(CharacterClasses::IsWhitespace(""));
    // Offsets: a0 b1, space 2, c3 d4, comma 5, space 6, e7 f8, so the length is 9. A forward scan
    // that finds nothing gives that length, and it looks past its start: NextAlpha(8) starts on
    // the f and gives 9. A backward scan gives the offset just after the character it finds, or 0,
    // and passes over the character right before its start: PreviousNonWhitespace(8) skips the e
    // at 7, finds the comma at 5 and gives 6.
    TextDocumentPtr d = ScannedText("ab cd, ef");
    CharacterClasses scans(*d);
    const struct {
        const char* what;
        int64_t got, want;
    } cases[] = {
        {"next non-alpha", scans.NextNonAlpha(0), 2},
        {"next alpha", scans.NextAlpha(2), 3},
        {"next non-alpha at the end", scans.NextNonAlpha(7), 9},
        {"next alpha at the end", scans.NextAlpha(8), 9},
        {"previous non-alpha", scans.PreviousNonAlpha(5), 3},
        {"previous non-alpha at the start", scans.PreviousNonAlpha(2), 0},
        {"previous alpha", scans.PreviousAlpha(7), 5},
        {"previous alpha at the start", scans.PreviousAlpha(1), 0},
        {"next in set", scans.NextCharInSet(0, "[,]"), 5},
        {"previous in set", scans.PreviousCharInSet(9, "[,]"), 6},
        {"next non-white", scans.NextNonWhitespace(5, -1), 7},
        {"next non-white within a limit", scans.NextNonWhitespace(5, 6), 6},
        {"previous non-white", scans.PreviousNonWhitespace(8), 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // A two-character delimiter is found by its last character.
    TextDocumentPtr crlf = ScannedText("ab\r\ncd\r\nef");
    // The first line end fills offsets 2 and 3, so the answer is 4, just past the line feed. Asked
    // from 4 itself, that line feed is passed over and the scan runs down to 0.
    EXPECT_EQ(CharacterClasses(*crlf).PreviousLineDelimiter(7), 4);
    EXPECT_EQ(CharacterClasses(*crlf).PreviousLineDelimiter(4), 0);
}

TEST(CharacterClasses, FindTakesTheTextLiterallyAndCountsCharacters) {
    TextDocumentPtr d = ScannedText("a.c abc (x) \xC3\xA9select SELECT [*]");
    CharacterClasses scans(*d);
    auto at = [&](const std::string& text, bool ignoreCase, int64_t start) {
        const std::optional<TextMatch> m = scans.FindLiteral(text, ignoreCase, start);
        // A miss becomes -1, which no match can have as its offset.
        return m ? m->offset : -1;
    };
    EXPECT_EQ(at("a.c", false, 0), 0);
    EXPECT_EQ(at("a.c", false, 1), -1); // the dot is no wildcard
    EXPECT_EQ(at("(x)", false, 0), 8);
    EXPECT_EQ(at("[*]", false, 0), 27);
    EXPECT_EQ(at("select", false, 0), 13); // characters, not the bytes of the \u00e9
    EXPECT_EQ(at("select", true, 14), 20);
    EXPECT_EQ(at("Select", false, 0), -1);
    // An empty search text finds nothing, rather than matching at the start.
    EXPECT_EQ(at("", false, 0), -1);
    EXPECT_EQ(at("a", false, 100), -1);
    const std::optional<TextMatch> m = scans.FindLiteral("SELECT", false, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->length, 6);
    // A NUL in the searched text is matched, not taken as the pattern's end.
    TextDocumentPtr nul = ScannedText(std::string("ab\0cd", 5));
    // The explicit length 3 keeps the NUL in the pattern; without it the string would end after
    // the b.
    EXPECT_EQ(CharacterClasses(*nul).FindLiteral(std::string("b\0c", 3), false, 0)->offset, 1);
}

TEST(CharacterClasses, ReverseAndTrimWorkOnCharactersAndLines) {
    EXPECT_EQ(CharacterClasses::Reverse("abc"), "cba");
    // Reversing the bytes would put the é's second byte first and break its UTF-8 sequence.
    EXPECT_EQ(CharacterClasses::Reverse("\xC3\xA9x"), "x\xC3\xA9");
    // All three kinds of line end come out as CR LF, and the last line, blanks only, is left
    // empty.
    EXPECT_EQ(CharacterClasses::LTrimLines("  a\n\tb\rc\r\n  "), "a\r\nb\r\nc\r\n");
}
