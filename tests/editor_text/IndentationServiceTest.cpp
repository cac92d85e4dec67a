// The indentation rules over a document, without a window.
#include "editor/text/IndentationService.h"

#include <gtest/gtest.h>

namespace {
// "begin" opens a block one level deep, "end" closes it; a line ending in a
// comma asks for two levels of continuation.
class BlockRules : public IHighlightDefinition {
public:
    HighlightContextPtr Highlight(const std::string&, std::vector<TextSegmentPtr>&,
                                  std::vector<TextPlaceholderPtr>&,
                                  const HighlightContextPtr& start) override {
        return start;
    }
    int64_t IsBlockStart(const std::string& text, const std::string& in, std::string& out,
                         BlockRulePtr& rule) override {
        out = in;
        if (text.rfind("begin", 0) != 0)
            return 0;
        rule = block;
        return 1;
    }
    bool IsBlockEnd(const std::string& text, const std::string& in, std::string& out,
                    BlockRulePtr& rule) override {
        out = in;
        if (text.rfind("end", 0) != 0)
            return false;
        rule = block;
        return true;
    }
    DictionaryPtr ScanSymbols(const std::string&) override { return nullptr; }
    int64_t IsLineContinuation(const std::string& text) const override {
        const size_t last = text.find_last_not_of("\r\n");
        return last != std::string::npos && text[last] == ',' ? 2 : 0;
    }
    BlockRulePtr block = std::make_shared<Object>();
};

struct Fixture {
    BlockRules rules;
    TextDocumentPtr document = TextDocument::Create();
    explicit Fixture(const std::string& text) { document->SetText(text); }
    IndentationService Service(bool visual = false) {
        return IndentationService(*document, &rules, {4, visual, 16});
    }
    TextLinePtr Line(int64_t n) { return document->Lines()->getLine(n); }
};
} // namespace

TEST(IndentationService, BlockStatesAndTheirStarts) {
    Fixture f("begin\n\tx\n\tbegin\n\t\ty\n\tend\nend\nz");
    IndentationService s = f.Service();
    EXPECT_FALSE(s.RefreshBlockState(0));
    EXPECT_TRUE(f.Line(0)->isBlockStart(nullptr));
    EXPECT_TRUE(s.RefreshBlockState(4)); // leading white space does not count
    // The inner end closes the inner start, the outer end the outer one; the
    // lines on the way get their state as the walk passes them.
    EXPECT_EQ(s.BlockStartOf(4), 2);
    EXPECT_TRUE(s.RefreshBlockState(5));
    EXPECT_EQ(s.BlockStartOf(5), 0);
    EXPECT_EQ(s.BlockStartOf(6), -1); // no block end
    EXPECT_EQ(s.BlockStartOf(99), -1);
    // Without a definition there is no block state.
    EXPECT_FALSE(IndentationService(*f.document, nullptr, {}).RefreshBlockState(5));
}

TEST(IndentationService, ActualAndTargetIndents) {
    Fixture f("begin\n\tx,\n  y\n    \tz\nend\nw");
    IndentationService s = f.Service();
    // Stored mode: a tab is a level, so are TabWidth spaces.
    EXPECT_EQ(s.ActualIndent(f.Line(1)), 1);
    EXPECT_EQ(s.ActualIndent(f.Line(2)), 0);
    EXPECT_EQ(s.ActualIndent(f.Line(3)), 2);
    EXPECT_EQ(f.Line(3)->indent(), 2); // kept on the line
    EXPECT_EQ(s.ActualIndent(nullptr), 0);
    for (int64_t n = 0; n < 6; ++n)
        s.RefreshBlockState(n);
    // Under a block start: its indent plus the block's level.
    EXPECT_EQ(s.TargetIndent(1, *f.Line(1)), 1);
    // After a line ending in a comma: that line's indent plus the
    // continuation, and the line is marked as continuing it.
    EXPECT_EQ(s.TargetIndent(2, *f.Line(2)), 3);
    EXPECT_EQ(f.Line(2)->isContinuedFromLine, 1);
    // After the run, back to the indent of the run's first line.
    EXPECT_EQ(s.TargetIndent(3, *f.Line(3)), 1);
    EXPECT_EQ(f.Line(3)->isContinuedFromLine, -1);
    // A block end takes its block start's indent.
    EXPECT_EQ(s.TargetIndent(4, *f.Line(4)), 0);
    EXPECT_EQ(s.TargetIndent(0, *f.Line(0)), 0); // the first line
    // Visual mode: the indent is the line's own, in pixels per level.
    IndentationService visual = f.Service(true);
    f.Line(0)->setIndent(32);
    EXPECT_EQ(visual.ActualIndent(f.Line(0)), 32);
    EXPECT_EQ(visual.TargetIndent(1, *f.Line(1)), 48);
}
