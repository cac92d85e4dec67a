// Bracket and block matching, folding commands with the caret inside, the
// mouse-over block box, bookmarks, line icons and highlighted ranges.
#include "PaintFixture.h"

TEST(EditorBrackets, PartnersAreFoundAcrossNestingLinesAndKinds) {
    OpenEditor e;
    struct Case {
        const char* text;
        int64_t offset;
        const char* bracket;
        int64_t want;
        const char* partner;
    } cases[] = {
        {"a(b(c)d)e", 1, "(", 7, ")"},
        {"a(b(c)d)e", 3, "(", 5, ")"},
        {"a(b(c)d)e", 7, ")", 1, "("},
        {"(')')", 0, "(", 2, ")"}, // inside quotes counts
        {"([)]", 0, "(", 2, ")"},
        {"([)]", 1, "[", 3, "]"},
        {"{\n  x (\n)\n}", 0, "{", 10, "}"},
        {"{\n  x (\n)\n}", 10, "}", 0, "{"},
        {"(\xC3\xA9\xE6\x97\xA5)", 0, "(", 3, ")"}, // multi-byte characters count as one
        {"x(", 1, "(", -1, ")"},                    // last character: no partner
    };
    for (const Case& c : cases) {
        e->SetText(c.text);
        std::string partner = "?";
        const bool closing = std::string(")]}").find(c.bracket[0]) != std::string::npos;
        const int64_t got = closing ? e->PreviousBlockChar(c.bracket, c.offset, partner)
                                    : e->NextBlockChar(c.bracket, c.offset, partner);
        EXPECT_EQ(got, c.want) << c.text << " @" << c.offset;
        EXPECT_EQ(partner, c.partner) << c.text << " @" << c.offset;
    }
    // A bracket of the wrong side: -1 and no partner.
    std::string partner = "?";
    EXPECT_EQ(e->NextBlockChar(")", 0, partner), -1);
    EXPECT_EQ(partner, "");
    partner = "?";
    EXPECT_EQ(e->PreviousBlockChar("(", 1, partner), -1);
    EXPECT_EQ(partner, "");
    EXPECT_TRUE(e->IsBlockChar("x]"));
    EXPECT_FALSE(e->IsBlockChar(""));
    EXPECT_FALSE(e->IsBlockChar("a"));
}

TEST(EditorBrackets, AScanStopsAfterItsCap) {
    OpenEditor e;
    const int64_t cap = CodeEditField::kMaxBracketScan;
    std::string text = "(" + std::string(size_t(cap - 1), 'x') + ")";
    e->SetText(text + "(" + std::string(size_t(cap), 'y') + ")");
    std::string partner;
    EXPECT_EQ(e->NextBlockChar("(", 0, partner), cap); // just within reach
    const int64_t second = cap + 1;
    EXPECT_EQ(e->NextBlockChar("(", second, partner), -1); // one past it
    EXPECT_EQ(e->PreviousBlockChar(")", cap, partner), 0);
    EXPECT_EQ(e->PreviousBlockChar(")", second + cap + 1, partner), -1);
}

TEST(EditorBrackets, ShowingAPartnerByOvalOrColourAndTellingTheOwner) {
    MonoEditor e(300, 4);
    e->SetText("(ab)\n(cd");
    e->Event_GotFocus(); // the band, like the selection, dims without the focus
    std::vector<std::string> log;
    e->BlockCharsMatched = [&](const std::string& open, int64_t o, const std::string& close,
                               int64_t c) {
        log.push_back(open + std::to_string(o) + close + std::to_string(c));
    };
    // Mode 0: the partner's position for the oval, no line marked.
    e->View().SetFullRefresh(false);
    e->invalidLines()->Clear();
    e->HighlightOpeningBlock(")", 3);
    double x = 0, y = 0;
    e->XYAtCharPos(0, x, y);
    EXPECT_EQ(e->View().BracketOvalX(), x);
    EXPECT_EQ(e->View().BracketOvalY(), y);
    EXPECT_EQ(e->invalidLines()->Count(), 0u);
    EXPECT_FALSE(e->MatchingBlockHighlight());
    // Mode 1 with colour 0: the default yellow band, only the partner's line.
    e->View().SetBracketOval(-1, e->View().BracketOvalY());
    e->Options().HighlightMatchingBracketsMode = 1;
    e->SetBracketHighlightColor(Color::FromRGB(0));
    e->HighlightClosingBlock("(", 0);
    ASSERT_TRUE(e->MatchingBlockHighlight());
    EXPECT_EQ(e->MatchingBlockHighlight()->Offset(), 3);
    EXPECT_EQ(e->MatchingBlockHighlight()->SelectionColor.RGB(), 0xFFFF00u);
    EXPECT_EQ(e->invalidLines()->Count(), 1u);
    EXPECT_EQ(e->View().BracketOvalX(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"(0)3", "(0)3"}));
    PicturePtr shot = e->Snapshot();
    const int h = e.LineHeight();
    EXPECT_GT(CountColour(shot, 0xFFFF00, 0, 0, 300, h), 20);
    EXPECT_FALSE(e->MatchingBlockHighlight()); // one pass only
    EXPECT_EQ(CountColour(e->Snapshot(), 0xFFFF00, 0, 0, 300, h), 0);
    // A closing bracket without partner beeps; an opening one is silent.
    e->SetText(")(");
    const int64_t beeps = e->BeepCount();
    e->HighlightOpeningBlock(")", 0);
    e->HighlightClosingBlock("(", 1);
    EXPECT_EQ(e->BeepCount(), beeps + 1);
    EXPECT_EQ(log.size(), 2u);
}

TEST(EditorBlocks, OpeningBlockLinesAndTheMouseOverBox) {
    MonoEditor e(300, 12);
    e->SetEnableLineFoldings(true);
    e->SetLeftMarginOffset(5);
    e->SetText("BEGIN\n  BEGIN\n    x;\n  END;\nEND;\nplain\nBEGIN\n  y;");
    MarkBlocks(*e.editor);
    struct Case {
        int64_t line, opening;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(e->OpeningBlockLineForLine(c.line), c.opening) << c.line;
    const int h = e.LineHeight();
    e->CreateMouseOverBlockHighlight(2); // the inner block, lines 1 to 3
    ASSERT_TRUE(e->MouseOverBlock());
    EXPECT_EQ(e->MouseOverBlock()->Value(Variant("startLine")).Int64Value(), 1);
    EXPECT_EQ(e->MouseOverBlock()->Value(Variant("x")).Int64Value(), 2);
    EXPECT_EQ(e->MouseOverBlock()->Value(Variant("y")).DoubleValue(), double(h - 2));
    EXPECT_EQ(e->MouseOverBlock()->Value(Variant("h")).DoubleValue(), double(3 * h + 4));
    DictionaryPtr box = e->MouseOverBlock();
    e->CreateMouseOverBlockHighlight(3); // same box: kept
    EXPECT_EQ(e->MouseOverBlock(), box);
    e->CreateMouseOverBlockHighlight(5); // no block: the box stays
    e->CreateMouseOverBlockHighlight(7); // never closed: stays
    EXPECT_EQ(e->MouseOverBlock(), box);
    // Painted: the text area outside the box is dimmed, inside stays clear.
    PicturePtr shot = e->Snapshot();
    EXPECT_EQ(Px(shot, 200, 2 * h), 0xFFFFFFu);
    EXPECT_EQ(Px(shot, 200, 6 * h), 0xAAAAAAu); // black at a third over white
    e->ClearMouseOverBlock();
    EXPECT_EQ(Px(e->Snapshot(), 200, 6 * h), 0xFFFFFFu); // never in the buffer
}

TEST(EditorFolding, FoldingAndUnfoldingKeepTheCaretVisible) {
    MonoEditor e(300, 12);
    e->SetText("a\nBEGIN\n  BEGIN\n    x;\n  END;\nEND;\nb");
    e->ToggleLineFold(1); // folding off: nothing
    EXPECT_FALSE(e->lines()->getLine(1)->folded);
    e->SetEnableLineFoldings(true);
    MarkBlocks(*e.editor);
    int counts = 0;
    e->LineCountChanged = [&](int64_t) { ++counts; };
    // The caret inside the block moves to its first line's start.
    e->SetCaretPos(e->CharPosAtLineNum(3) + 2);
    e->ToggleLineFold(5); // from the end line: the same block
    EXPECT_TRUE(e->lines()->getLine(1)->folded);
    EXPECT_EQ(e->CaretPos(), e->CharPosAtLineNum(1));
    EXPECT_EQ(e->SelLength(), 0);
    EXPECT_EQ(counts, 1);
    e->ToggleLineFold(1);
    EXPECT_FALSE(e->lines()->getLine(1)->folded);
    EXPECT_TRUE(e->lines()->getLine(3)->visible);
    // A caret outside stays; a plain line only gets repainted.
    e->SetCaretPos(e->CharPosAtLineNum(6));
    e->ToggleLineFold(2);
    EXPECT_EQ(e->CaretPos(), e->CharPosAtLineNum(6));
    e->ToggleLineFold(2);
    e->invalidLines()->Clear();
    e->View().SetFullRefresh(false);
    e->ToggleLineFold(0);
    EXPECT_TRUE(e->invalidLines()->HasKey(Variant(int64_t(0))));
    EXPECT_FALSE(e->View().FullRefresh());
    // Fold all: both blocks, and the caret leaves the hidden lines.
    e->SetCaretPos(e->CharPosAtLineNum(3) + 1);
    e->FoldAllLines();
    EXPECT_TRUE(e->lines()->getLine(1)->folded);
    EXPECT_TRUE(e->lines()->getLine(2)->folded);
    EXPECT_EQ(e->CaretPos(), e->CharPosAtLineNum(1));
    // Unfold all: every line visible, one line-count notice.
    counts = 0;
    e->UnfoldAllLines();
    EXPECT_EQ(counts, 1);
    for (int64_t i = 0; i < e->LineCount(); ++i)
        EXPECT_TRUE(e->lines()->getLine(i)->visible) << i;
    e->UnfoldAllLines();
    EXPECT_EQ(counts, 1);
    // At the caret: the block around the caret's line.
    e->SetCaretPos(e->CharPosAtLineNum(3));
    e->FoldBlockAtCaretPos();
    EXPECT_TRUE(e->lines()->getLine(2)->folded);
}

TEST(EditorMarks, BookmarksIconsAndRangesStoreAndMarkTheirLines) {
    OpenEditor e;
    e->SetText("0123456789");
    for (int64_t line : {9, 2, 4, 4})
        e->AddBookmark(line);
    EXPECT_EQ(e->BookmarkList(), (std::vector<int64_t>{2, 4, 9}));
    EXPECT_TRUE(e->LineHasBookmark(9));
    e->View().SetRepaintAsked(false);
    e->ClearBookmark(5); // none there: no repaint
    EXPECT_FALSE(e->View().RepaintAsked());
    e->ClearBookmark(4);
    EXPECT_TRUE(e->View().RepaintAsked());
    e->ClearBookmarks();
    EXPECT_TRUE(e->BookmarkList().empty());

    EXPECT_FALSE(e->LineIcon(3));
    e->SetLineIcon(3, std::make_shared<Picture>(4, 4)); // no such line
    EXPECT_FALSE(e->LineIcon(3));
    auto icon = std::make_shared<Picture>(4, 4);
    e->SetLineIcon(0, icon);
    EXPECT_EQ(e->LineIcon(0), icon);
    e->ClearLineIcons();
    EXPECT_FALSE(e->LineIcon(0));

    struct Case {
        int64_t offset, length;
        size_t count;
        int64_t heldLength;
    } cases[] = {{0, 1000, 1, 10}, {3, 0, 0, 0}, {10, 2, 0, 0}, {-1, 2, 0, 0}};
    for (const Case& c : cases) {
        e->ClearHighlightedCharacterRanges();
        e->HighlightCharacterRange(c.offset, c.length, Color::FromRGB(0x112233), true);
        ASSERT_EQ(e->HighlightedRanges()->Selections.size(), c.count) << c.offset;
        if (c.count) {
            EXPECT_EQ(e->HighlightedRanges()->Selections[0]->Length(), c.heldLength);
            EXPECT_FALSE(e->HighlightedRanges()->Selections[0]->LosesFocus);
            EXPECT_TRUE(e->HighlightedRanges()->Selections[0]->Rounded);
        }
    }
    // Overlapping ranges of one colour become one.
    e->ClearHighlightedCharacterRanges();
    e->HighlightCharacterRange(1, 3, Color::FromRGB(0x112233), false);
    e->HighlightCharacterRange(3, 4, Color::FromRGB(0x112233), false);
    ASSERT_EQ(e->HighlightedRanges()->Selections.size(), 1u);
    EXPECT_EQ(e->HighlightedRanges()->Selections[0]->Offset(), 1);
    EXPECT_EQ(e->HighlightedRanges()->Selections[0]->Length(), 6);
    e->invalidLines()->Clear();
    e->View().SetFullRefresh(false);
    e->ClearHighlightedCharacterRanges();
    e->ClearHighlightedCharacterRanges();
    EXPECT_TRUE(e->View().FullRefresh());
}
