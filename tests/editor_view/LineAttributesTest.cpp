// Line attributes hold a line's gutter icon by reference: the icon goes
// with undo records and adopted lines. A picture is a GUI object, so these
// cases run here rather than with the line model's own tests.
#include "editor/text/TextLine.h"
#include "editor_text/EditorTextTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/gui/Picture.h"

#include <gtest/gtest.h>

namespace {
// A definition whose only rule is a block that "begin" starts.
class BlockDefinition : public IHighlightDefinition {
public:
    HighlightContextPtr Highlight(const std::string&, std::vector<TextSegmentPtr>&,
                                  std::vector<TextPlaceholderPtr>&,
                                  const HighlightContextPtr& start) override {
        return start;
    }
    int64_t IsBlockStart(const std::string& text, const std::string& in, std::string& out,
                         BlockRulePtr& rule) override {
        out = in;
        if (text.find("begin") == std::string::npos)
            return 0;
        rule = startRule;
        return 4;
    }
    bool IsBlockEnd(const std::string&, const std::string& in, std::string& out,
                    BlockRulePtr&) override {
        out = in;
        return false;
    }
    DictionaryPtr ScanSymbols(const std::string&) override { return nullptr; }

    BlockRulePtr startRule = std::make_shared<Object>();
};
} // namespace

TEST_F(TextFixture, AttributesTravelByReference) {
    Load("ab\ncd\nef");
    EXPECT_EQ(table->getAttributesOfLinesInRange(1, 0).size(), 1u);
    EXPECT_EQ(table->getAttributesOfLinesInRange(1, 2).size(), 2u); // ends at line 1's start
    auto saved = table->getAttributesOfLinesInRange(0, 4);
    ASSERT_EQ(saved.size(), 2u);
    auto picture = std::make_shared<Picture>(3, 3);
    saved[1]->Icon = picture;
    EXPECT_EQ(table->getLine(1)->icon(), picture);
    // The line goes with an edit and comes back with the saved attributes.
    Remove(0, 6);
    Insert(0, "ab\ncd\n");
    EXPECT_EQ(table->getLine(1)->icon(), nullptr);
    table->setAttributesOfLinesInRange(0, 4, saved);
    EXPECT_EQ(table->getLine(1)->icon(), picture);
    EXPECT_EQ(table->getLine(1)->getAttributes(), saved[1]);
}

TEST(TextLineTest, AdoptSharesAttributesAndBlockState) {
    BlockDefinition def;
    TextLine old(0, 10, 1, 4, 0, -1), fresh(0, 10, 1, 4, 7, -1);
    old.UpdateIndentationState(&def, "", "begin");
    old.folded = true;
    old.isContinuedFromLine = 3;
    fresh.words.push_back(std::make_shared<TextSegment>());
    fresh.AdoptLine(&old);
    EXPECT_TRUE(fresh.words.empty());
    EXPECT_EQ(fresh.getAttributes(), old.getAttributes());
    auto picture = std::make_shared<Picture>(2, 2);
    fresh.setIcon(picture);
    EXPECT_EQ(old.icon(), picture);
    EXPECT_EQ(fresh.indent(), 7);
    EXPECT_FALSE(fresh.folded);
    EXPECT_TRUE(fresh.isBlockStart(nullptr));
    EXPECT_EQ(fresh.BlockStartRule(), def.startRule);
    EXPECT_EQ(fresh.isContinuedFromLine, 3);
    EXPECT_THROW(fresh.AdoptLine(nullptr), NilObjectException);
    fresh.setAttributes(nullptr);
    EXPECT_THROW(fresh.icon(), NilObjectException);
}
