// Names as shown: every character that hides, reorders or breaks a name is
// an escape, everything else (other scripts, emoji, backslashes) is as it is.
#include "platform/VisibleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VisibleText, HiddenCharactersShowAsEscapesOthersAsTheyAre) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"Customers", "Customers"},
        {"", ""},
        // The spoof: drawn as "rtlexe.png" when the override acts.
        {"rtl\u202Egnp.exe", "rtl\\u202Egnp.exe"},
        {"line\nbreak", "line\\nbreak"},
        {"tab\there\r", "tab\\there\\r"},
        {std::string("nul\0byte", 8), "nul\\u0000byte"},
        {"zero\u200Bwidth\u200D\uFEFF", "zero\\u200Bwidth\\u200D\\uFEFF"},
        {"iso\u2066late\u2069", "iso\\u2066late\\u2069"},
        {"sep\u2028\u2029", "sep\\u2028\\u2029"},
        {"soft\u00ADhyphen\u0085", "soft\\u00ADhyphen\\u0085"},
        {"fill\u3164er", "fill\\u3164er"},
        {"tag\U000E0041", "tag\\U000E0041"},
        {"del\x7f", "del\\u007F"},
        // Bytes that are no UTF-8: a lone continuation, a cut sequence, an
        // over-long form, an encoded surrogate.
        {"bad\x80", "bad\\x80"},
        {"cut\xE2\x80", "cut\\xE2\\x80"},
        {"long\xC0\xAF", "long\\xC0\\xAF"},
        {"sur\xED\xA0\x80", "sur\\xED\\xA0\\x80"},
        // Names in other scripts, with marks, and emoji stay whole.
        {"Ελληνικά_日本語_עברית", "Ελληνικά_日本語_עברית"},
        {"café\u0301 \U0001F600\uFE0F", "café\u0301 \U0001F600\uFE0F"},
        {"back\\u202Eslash", "back\\u202Eslash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(VisibleText::Of(c.name), c.shown);
    }
}

TEST(VisibleText, PiecesTellEscapesFromTheNamesOwnText) {
    const std::vector<VisibleText::Piece> pieces = VisibleText::Pieces("a\u202E\nb\\u202Ec");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].text, "a");
    EXPECT_FALSE(pieces[0].escape);
    EXPECT_EQ(pieces[1].text, "\\u202E");
    EXPECT_TRUE(pieces[1].escape);
    EXPECT_EQ(pieces[2].text, "\\n");
    EXPECT_TRUE(pieces[2].escape);
    // A backslash the name holds is its own text, not an escape.
    EXPECT_EQ(pieces[3].text, "b\\u202Ec");
    EXPECT_FALSE(pieces[3].escape);
    const auto plain = VisibleText::Pieces("Plain name");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].escape);
}
