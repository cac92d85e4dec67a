// The bracket service over a document, without a window.
#include "editor/text/BracketMatcher.h"

#include <gtest/gtest.h>

TEST(BracketMatcher, FindsThePartnerCountingNestingOfItsPairOnly) {
    TextDocumentPtr d = TextDocument::Create();
    d->SetText("f(a[0], (b)) {x}");
    BracketMatcher m(*d);
    std::string partner;
    const struct {
        bool forward;
        const char* bracket;
        int64_t offset, want;
        const char* partner;
    } cases[] = {
        {true, "(", 1, 11, ")"},                             // over the nested pair
        {true, "[", 3, 5, "]"},                              // another pair's brackets do not count
        {true, "(", 8, 10, ")"},                             // the inner pair
        {true, "{", 13, 15, "}"},                            // ...
        {false, ")", 11, 1, "("},                            // back from the closing one
        {false, "}", 15, 13, "{"}, {true, "(", 15, -1, ")"}, // none after it
        {false, ")", 0, -1, "("},                            // none before it
        {true, ")", 1, -1, ""},  // a closing bracket has no partner forward
        {false, "x", 5, -1, ""}, // no bracket at all
    };
    for (const auto& c : cases) {
        const int64_t at = c.forward ? m.ClosingPartner(c.bracket, c.offset, partner)
                                     : m.OpeningPartner(c.bracket, c.offset, partner);
        EXPECT_EQ(at, c.want) << c.bracket << " at " << c.offset;
        EXPECT_EQ(partner, c.partner) << c.bracket << " at " << c.offset;
    }
    EXPECT_TRUE(BracketMatcher::IsBracket("a}"));
    EXPECT_FALSE(BracketMatcher::IsBracket("<>"));
}

TEST(BracketMatcher, GivesUpBeyondItsReach) {
    TextDocumentPtr d = TextDocument::Create();
    const std::string gap(size_t(BracketMatcher::kMaxScan), ' ');
    d->SetText("(" + gap + ")" + "(" + gap.substr(1) + ")");
    BracketMatcher m(*d);
    std::string partner;
    // The first partner lies one character past the reach, the second just
    // inside it.
    EXPECT_EQ(m.ClosingPartner("(", 0, partner), -1);
    const int64_t second = BracketMatcher::kMaxScan + 2;
    EXPECT_EQ(m.ClosingPartner("(", second, partner), second + BracketMatcher::kMaxScan);
    EXPECT_EQ(m.OpeningPartner(")", second + BracketMatcher::kMaxScan, partner), second);
}
