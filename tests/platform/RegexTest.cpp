#include "platform/Regex.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(RegEx, GroupsAndPositionsInBothWidths) {
    // "é" is two bytes in UTF-8 and one code point: positions follow the
    // target's own code units.
    RegEx re("(b+)|(x)?(c)");
    auto m8 = re.Search(std::string("é bbb c"));
    ASSERT_TRUE(m8);
    EXPECT_EQ(m8->SubExpressionCount(), 2);
    EXPECT_EQ(m8->SubExpressionString(0), "bbb");
    EXPECT_EQ(m8->SubExpressionStartB(1), 3);
    EXPECT_EQ(re.SearchStartPosition(), 6);
    auto next = re.Search();
    ASSERT_TRUE(next);
    // Group 1 and 2 took no part: empty text, position -1.
    EXPECT_EQ(next->SubExpressionCount(), 4);
    EXPECT_EQ(next->SubExpressionString(1), "");
    EXPECT_EQ(next->SubExpressionStartB(2), -1);
    EXPECT_FALSE(next->SubExpressionMatched(2));
    EXPECT_EQ(next->SubExpressionString(3), "c");
    EXPECT_EQ(next->SubExpressionStartB(3), 7);
    EXPECT_FALSE(re.Search());
    EXPECT_EQ(next->SubExpressionString(9), "");

    auto m32 = re.Search(std::u32string(U"é bbb c"));
    ASSERT_TRUE(m32);
    EXPECT_EQ(m32->SubExpressionStartB(0), 2);
    EXPECT_EQ(m32->SubExpressionLength(0), 3);
    EXPECT_EQ(m32->SubExpressionString(1), "bbb");
    EXPECT_EQ(m32->SubExpressionString32(0), U"bbb");
    EXPECT_EQ(re.SearchStartPosition(), 5);
    ASSERT_TRUE(re.Search());
    EXPECT_EQ(re.SearchStartPosition(), 7);
}

TEST(RegEx, OptionsStartPositionsAndPatternChanges) {
    struct Case {
        const char* pattern;
        RegExOptions options;
        const char* target;
        int64_t start;
        const char* expected; // nullptr: no match
    } cases[] = {
        {"select", {}, "SELECT 1", 0, nullptr}, // case-sensitive by default
        {"select", {false, false}, "SELECT 1", 0, "SELECT"},
        {"ä", {false, false}, "Ä", 0, "Ä"}, // Unicode case folding
        {"a.b", {}, "a\nb", 0, nullptr},
        {"a.b", {true, true}, "a\nb", 0, "a\nb"},
        {"b", {}, "abcb", 2, "b"},
        {"b", {}, "abc", 3, nullptr},
        {"x", {}, "abc", 9, nullptr}, // start beyond the end
        {"x", {}, "abc", -1, nullptr},
        {"a|ab", {}, "ab", 0, "a"}, // the first alternative wins at one place
        {"\\bin\\b", {}, "begin in", 0, "in"},
    };
    for (const Case& c : cases) {
        RegEx re(c.pattern, c.options);
        auto m = re.Search(std::string(c.target), c.start);
        auto w = re.Search(Text::Utf8ToUtf32(c.target), c.start);
        if (c.expected == nullptr) {
            EXPECT_FALSE(m) << c.pattern << " on " << c.target;
            EXPECT_FALSE(w) << c.pattern << " on " << c.target;
        } else {
            ASSERT_TRUE(m) << c.pattern;
            ASSERT_TRUE(w) << c.pattern;
            EXPECT_EQ(m->SubExpressionString(0), c.expected);
            EXPECT_EQ(w->SubExpressionString(0), c.expected);
        }
    }
    // The start found after a match is where the continued search begins;
    // setting the pattern keeps target and position, so a search can switch
    // to another expression and back.
    RegEx re("a");
    ASSERT_TRUE(re.Search(std::u32string(U"a-b-a")));
    re.SetSearchPattern("b");
    auto b = re.Search();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->SubExpressionStartB(0), 2);
    re.SetSearchPattern("a");
    auto a = re.Search();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->SubExpressionStartB(0), 4);
    re.SetSearchStartPosition(0);
    EXPECT_EQ(re.Search()->SubExpressionStartB(0), 0);
    // Switching options recompiles; switching back reuses.
    re.SetCaseSensitive(false);
    EXPECT_TRUE(re.Search(std::string("A")));
    re.SetCaseSensitive(true);
    EXPECT_FALSE(re.Search(std::string("A")));
    // A match outlives later searches and the RegEx itself.
    std::optional<RegExMatch> kept;
    {
        RegEx temp("(k+)");
        kept = temp.Search(std::string("xkk"));
        temp.Search(std::string("other"));
    }
    EXPECT_EQ(kept->SubExpressionString(1), "kk");
    // Nothing searched yet: continuing finds nothing.
    RegEx fresh("a");
    EXPECT_FALSE(fresh.Search());
}

TEST(RegEx, EmptyMatchesAlwaysProgress) {
    // Each pattern can match the empty string; continued searches must still
    // reach the end of the target and return every non-empty piece.
    struct Case {
        const char* pattern;
        const char32_t* target;
        std::vector<std::u32string> pieces;
    } cases[] = {
        {"x*", U"axxb", {U"", U"xx", U"", U""}},
        {"()", U"ab", {U"", U"", U""}},
        {"\\b", U"ab cd", {U"", U"", U"", U""}},
        {"(a)|", U"aba", {U"a", U"", U"a", U""}},
    };
    for (const Case& c : cases) {
        RegEx re(c.pattern);
        std::vector<std::u32string> pieces;
        for (auto m = re.Search(std::u32string(c.target)); m && pieces.size() < 100;
             m = re.Search())
            pieces.push_back(m->SubExpressionString32(0));
        EXPECT_EQ(pieces, c.pieces) << c.pattern;
    }
}

// Find and FindNext read the matches in place: every match and group comes
// out as the continued Search loop gives it, over a view into a longer text
// as over a copy of that part, whose start and end the engine treats as the
// target's.
TEST(RegEx, FindReadsInPlaceWhatSearchCopies) {
    struct Case {
        const char* pattern;
        std::u32string text;
        size_t from, length; // the view's part of the text
    } cases[] = {
        {"(b+)|(x)?(c)", U"\u00e9 bbb c", 0, 7},
        {"x*", U"axxb", 0, 4},
        {"(a)|", U"aba", 0, 3},
        {"\\bin\\b", U"begin in", 2, 6}, // "gin in": a word starts the view
        {"(?<=a)b", U"abab", 1, 3},      // nothing before the view
        {"a\\Kb|c", U"abc", 0, 3},       // \K: the match starts late
        {"$", U"ab\ncd", 0, 2},
        {"q", U"", 0, 0},
    };
    for (const Case& c : cases) {
        const std::u32string part = c.text.substr(c.from, c.length);
        RegEx copied(c.pattern, RegExOptions{true, true});
        RegEx inPlace(c.pattern, RegExOptions{true, true});
        const std::u32string_view view = std::u32string_view(c.text).substr(c.from, c.length);
        auto m = copied.Search(part);
        bool found = inPlace.Find(view);
        for (int n = 0; n < 20 && (m || found); ++n) {
            ASSERT_EQ(bool(m), found) << c.pattern << " match " << n;
            const RegExMatchView& v = inPlace.Match();
            ASSERT_EQ(v.SubExpressionCount(), m->SubExpressionCount()) << c.pattern;
            for (int g = 0; g <= m->SubExpressionCount(); ++g) {
                EXPECT_EQ(v.SubExpressionMatched(g), m->SubExpressionMatched(g)) << c.pattern;
                EXPECT_EQ(v.SubExpressionStartB(g), m->SubExpressionStartB(g)) << c.pattern;
                EXPECT_EQ(v.SubExpressionLength(g), m->SubExpressionLength(g)) << c.pattern;
                EXPECT_EQ(v.SubExpressionString(g), m->SubExpressionString(g)) << c.pattern;
            }
            EXPECT_EQ(inPlace.SearchStartPosition(), copied.SearchStartPosition());
            m = copied.Search();
            found = inPlace.FindNext();
        }
        EXPECT_FALSE(m) << c.pattern;
        EXPECT_FALSE(found) << c.pattern;
        EXPECT_EQ(inPlace.Match().SubExpressionCount(), 0);
    }
    // A start outside the view finds nothing; without a Find there is
    // nothing to continue.
    RegEx re("a");
    EXPECT_FALSE(re.Find(U"aa", 3));
    EXPECT_FALSE(re.Find(U"aa", -1));
    RegEx fresh("a");
    EXPECT_FALSE(fresh.FindNext());
    // Switching the pattern keeps the view and the position, as with Search.
    ASSERT_TRUE(re.Find(U"a-b-a"));
    re.SetSearchPattern("b");
    ASSERT_TRUE(re.FindNext());
    EXPECT_EQ(re.Match().SubExpressionStartB(0), 2);
    re.SetSearchPattern("a");
    ASSERT_TRUE(re.FindNext());
    EXPECT_EQ(re.Match().SubExpressionStartB(0), 4);
}

TEST(RegEx, CompileErrorsAndGroupCounts) {
    for (const char* bad : {"(", "a)", "[a", "a{2,1}", "(?<n>a)(?<n>b)", "\\"}) {
        RegEx re(bad);
        std::string message;
        EXPECT_FALSE(re.IsValid(&message)) << bad;
        EXPECT_FALSE(message.empty());
        EXPECT_THROW(re.Compile(), RegExSearchPatternException);
        EXPECT_THROW(re.Search(std::string("a")), RegExSearchPatternException);
    }
    struct Count {
        const char* pattern;
        int groups;
    } counts[] = {
        {"abc", 0},
        {"(a)(b)", 2},
        {"(?:a)", 0},
        {"\\(a\\)", 0},
        {"[(]", 0},
        {"[]()]", 0},
        {"\\\\(a)", 1},
        {"[\\]](a)", 1},
        {"(?<n>a)", 1},
        {"(?=a)", 0},
        {"([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))", 1},
    };
    for (const Count& c : counts)
        EXPECT_EQ(RegEx(c.pattern).CaptureGroupCount(), c.groups) << c.pattern;
}

TEST(RegEx, LimitsEndPathologicalSearches) {
    // Catastrophic backtracking ends as no match instead of running for ages.
    const auto began = std::chrono::steady_clock::now();
    RegEx nested("(a+)+$");
    EXPECT_FALSE(nested.Search(std::string(5000, 'a') + "b"));
    EXPECT_FALSE(nested.Search(std::u32string(5000, U'a') + U"b"));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    // A deep backtracking stack over a long text needs no machine stack: it
    // either matches or reports a limit, and never crashes.
    RegEx deep("(?:a|b)*c");
    const std::u32string longText(2'000'000, U'a');
    EXPECT_FALSE(deep.Search(longText));
    RegEx ok("(a|b)*c");
    auto m = ok.Search(std::u32string(1000, U'b') + U"c");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubExpressionLength(0), 1001);
}

TEST(RegEx, InvalidTextIsSearchedNotRefused) {
    RegEx re("b");
    const std::string badUtf8 = std::string("a\xff\xfe") + "b";
    auto m = re.Search(badUtf8);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubExpressionStartB(0), 3);
    std::u32string badUtf32 = U"a";
    badUtf32 += char32_t(0xD800);
    badUtf32 += char32_t(0x110000);
    badUtf32 += U'b';
    auto w = re.Search(badUtf32);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SubExpressionStartB(0), 3);
}
