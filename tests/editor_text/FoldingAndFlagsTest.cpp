// Folding, visible rows and the per-line flags of the line table.
#include "EditorTextTestSupport.h"

#include <gtest/gtest.h>

using RM = RecordedMessage;

namespace {
// Marks lines as block starts and ends directly (as the indentation would).
class Blocks : public IHighlightDefinition {
public:
    HighlightContextPtr Highlight(const std::string&, std::vector<TextSegmentPtr>&,
                                  std::vector<TextPlaceholderPtr>&,
                                  const HighlightContextPtr&) override {
        return nullptr;
    }
    int64_t IsBlockStart(const std::string& t, const std::string& in, std::string& out,
                         BlockRulePtr& rule) override {
        // The state passes through unchanged, so a line's block marks depend on its own text
        // alone.
        out = in;
        if (t.find('{') == std::string::npos)
            return 0;
        // A bracket anywhere in the line picks the second rule, so "[{" pairs with "[}" and not
        // with a bare "}".
        rule = t.find('[') != std::string::npos ? other : rule0;
        return 1;
    }
    bool IsBlockEnd(const std::string& t, const std::string& in, std::string& out,
                    BlockRulePtr& rule) override {
        out = in;
        if (t.find('}') == std::string::npos)
            return false;
        rule = t.find('[') != std::string::npos ? other : rule0;
        return true;
    }
    DictionaryPtr ScanSymbols(const std::string&) override { return nullptr; }
    // Two separate objects, each made once, so that lines of the same kind share one rule pointer.
    BlockRulePtr rule0 = std::make_shared<Object>(), other = std::make_shared<Object>();
};
} // namespace

class FoldingTest : public TextFixture {
protected:
    // One line per entry; each line's block state comes from its text.
    void LoadBlocks(const std::vector<std::string>& lineTexts) {
        std::string text;
        // No line end follows the last entry: it would add an empty table line, and the loop below
        // would then index past the end of lineTexts.
        for (size_t i = 0; i < lineTexts.size(); ++i)
            text += lineTexts[i] + (i + 1 < lineTexts.size() ? "\n" : "");
        Load(text);
        // The block state is set on the table's own line objects, so this has to come after the
        // load that makes them.
        for (int64_t i = 0; i < table->Count(); ++i)
            table->getLine(i)->UpdateIndentationState(&blocks, "", lineTexts[size_t(i)]);
    }
    std::vector<bool> Visible() {
        std::vector<bool> out;
        for (int64_t i = 0; i < table->Count(); ++i)
            out.push_back(table->getLine(i)->visible);
        return out;
    }
    Blocks blocks;
};

TEST_F(FoldingTest, FoldingABlockHidesItsBodyAndEnd) {
    LoadBlocks({"a", "{", "b", "}", "c"});
    EXPECT_EQ(table->toggleLineFolding(1), 1);
    EXPECT_TRUE(table->getLine(1)->folded);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(table->invisibleLines(), 2);
    // The 5 equals the number of lines in the text, not the two that were hidden.
    EXPECT_EQ(Sent(), (std::vector<RM>{{1, 5, 0}}));
    EXPECT_EQ(table->getNumberOfLinesNeededToView(0), 0);
    EXPECT_EQ(table->getNumberOfLinesNeededToView(1), 1);
    EXPECT_EQ(table->getNumberOfLinesNeededToView(2), 4);
    EXPECT_EQ(table->getNumberOfLinesNeededToView(3), 4);
    EXPECT_EQ(table->getNumberOfVisibleLinesUpToLine(4), 2);
    EXPECT_EQ(table->getNumberOfVisibleLinesUpToLine(2), 1);
    EXPECT_EQ(table->getNumberOfVisibleLinesUpToLine(3), 1);
    EXPECT_EQ(table->nextVisibleLine(2), 4);
    EXPECT_EQ(table->previousVisibleLine(3), 1);
    EXPECT_EQ(table->toggleLineFolding(3), 1); // from the end line
    EXPECT_EQ(Visible(), std::vector<bool>(5, true));
    EXPECT_EQ(table->invisibleLines(), 0);
}

TEST_F(FoldingTest, NoVisibleLineAfterAFoldAtTheEnd) {
    LoadBlocks({"a", "{", "b", "c", "}"});
    table->toggleLineFolding(1);
    EXPECT_EQ(table->nextVisibleLine(3), 1);
}

TEST_F(FoldingTest, LinesThatCannotFold) {
    LoadBlocks({"a", "{", "b"});
    EXPECT_EQ(table->toggleLineFolding(0), -1);
    EXPECT_EQ(table->toggleLineFolding(1), -1); // no matching end
    // An index past the last line is refused like the others, with no message sent and no flag
    // changed.
    EXPECT_EQ(table->toggleLineFolding(9), -1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(table->getLine(1)->folded);
}

TEST_F(FoldingTest, NestedFoldsAreRemembered) {
    LoadBlocks({"{", "a", "{", "b", "c", "}", "d", "e", "f", "}"});
    table->toggleLineFolding(2);
    table->toggleLineFolding(0);
    table->toggleLineFolding(0);
    EXPECT_EQ(Visible(),
              (std::vector<bool>{true, true, true, false, false, false, true, true, true, true}));
    EXPECT_TRUE(table->getLine(2)->folded);
    Sent().clear();
    table->unfoldAll();
    EXPECT_EQ(Visible(), std::vector<bool>(10, true));
    EXPECT_FALSE(table->getLine(2)->folded || table->getLine(0)->folded);
    EXPECT_EQ(Sent(), (std::vector<RM>{{1, 10, 0}}));
    Sent().clear();
    // With nothing folded there is no change to report, so no message goes out.
    table->unfoldAll();
    EXPECT_TRUE(Sent().empty());

    table->foldAll();
    EXPECT_TRUE(table->getLine(0)->folded && table->getLine(2)->folded);
    table->toggleLineFolding(0);
    EXPECT_TRUE(table->getLine(2)->folded);
    EXPECT_FALSE(table->getLine(3)->visible);

    table->unfoldAll();
    table->foldAll();
    table->revealLine(4);
    EXPECT_EQ(Visible(), std::vector<bool>(10, true));
    table->revealLine(7);
    EXPECT_EQ(Visible(), std::vector<bool>(10, true));
}

TEST_F(FoldingTest, RulesOfOtherBlocksAreNotMatched) {
    LoadBlocks({"{", "[{", "[}", "}"});
    EXPECT_EQ(table->nextBlockEndLine(0, false), 3);
    EXPECT_EQ(table->nextBlockEndLine(1, false), 2);
    EXPECT_EQ(table->previousBlockStartLine(3, false), 0);
    EXPECT_EQ(table->previousBlockStartLine(1, false), -1);
    EXPECT_EQ(table->nextBlockEndLine(2, false), -1);
}

TEST_F(FoldingTest, RowMappingIsFreeWithoutFoldsAndFreshAfterAFoldChange) {
    LoadBlocks({"a", "{", "b", "}", "c", "d", "e", "f"});
    // With no folds a row number comes back as it is, even beyond the last line; it is not cut to
    // the text.
    EXPECT_EQ(table->getNumberOfLinesNeededToView(table->Count() + 5), table->Count() + 5);
    table->toggleLineFolding(1);
    EXPECT_EQ(table->getNumberOfLinesNeededToView(4), 6);
    table->toggleLineFolding(1);
    EXPECT_EQ(table->getNumberOfLinesNeededToView(4), 4);
}

TEST_F(FoldingTest, TypingAtTheEndOfAFoldedLine) {
    LoadBlocks({"{", "b", "}", "c"});
    table->toggleLineFolding(0);
    Insert(1, "x"); // one character: the fold stays
    EXPECT_TRUE(table->getLine(0)->folded);
    Insert(2, "yz"); // several: the block is unfolded first
    EXPECT_EQ(Visible(), std::vector<bool>(4, true));
}

TEST_F(TextFixture, DirtyMarksAndMarkingAllLines) {
    Load("a\nb\nc");
    Insert(0, "x");
    EXPECT_TRUE(table->getLine(0)->isDirty);
    // A hidden line is marked dirty by hand to show that clearing reaches lines that are not
    // visible.
    table->getLine(2)->visible = false;
    table->getLine(2)->isDirty = true;
    table->clearDirtyLines();
    for (int64_t i = 0; i < table->Count(); ++i)
        EXPECT_FALSE(table->getLine(i)->isDirty);
    Sent().clear();
    table->MarkAllLinesAsChanged();
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 3}}));
}

TEST_F(TextFixture, IndentationRange) {
    Load("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    // A fresh load leaves the range starting at 0, so it is emptied first. The empty range has its
    // start at the line count, 10, and its end at -1, so that the first line marked sets both.
    table->IndentationFinished();
    EXPECT_EQ(table->FirstLineForIndentation(), 10);
    EXPECT_EQ(table->LastLineForIndentation(), -1);
    table->LineNeedsIndentation(4);
    EXPECT_EQ(table->FirstLineForIndentation(), 4);
    EXPECT_EQ(table->LastLineForIndentation(), 4);
    EXPECT_TRUE(table->getLine(4)->NeedsIndentation);
    table->LineNeedsIndentation(7);
    EXPECT_EQ(table->LastLineForIndentation(), 7);
    table->LineIsIndented(4);
    EXPECT_EQ(table->FirstLineForIndentation(), 5);
    table->LineIsIndented(6);
    EXPECT_EQ(table->FirstLineForIndentation(), 5);
    table->LineNeedsIndentation(12);
    EXPECT_EQ(table->LastLineForIndentation(), 7);
    Load("a\nb");
    table->LineNeedsIndentation(1);
    EXPECT_EQ(table->FirstLineForIndentation(), 0); // after clear the range starts at 0
}
