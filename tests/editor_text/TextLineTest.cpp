// Lines: construction, plain splitting, highlighting through a definition,
// placeholders, attributes, adoption, block and indentation state.
#include "editor/text/TextLine.h"
#include "EditorTextTestSupport.h"
#include "editor/text/DocumentSymbol.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

// The highlighter defines the real context; the line model only keeps it.
class HighlightContext : public Object {};

namespace {
using Seg = std::tuple<int64_t, int64_t, int64_t>; // offset, length, type

// Flattens the line's segments into plain tuples, so a whole split can be compared in one check.
// Colours are left out and need a check of their own.
std::vector<Seg> Segments(const TextLine& line) {
    std::vector<Seg> out;
    for (const TextSegmentPtr& s : line.words)
        out.emplace_back(s->Offset(), s->Length(), s->Type);
    return out;
}

// A definition that records what it is asked and answers as scripted:
// one segment per character, a placeholder when the text holds "<", a
// block start on "begin", a block end on "end".
class ScriptedDefinition : public IHighlightDefinition {
public:
    // The text is kept as it arrives, so a test can see exactly what the line handed over. The
    // context returned is whatever the test put into endContext, null if it put nothing there.
    HighlightContextPtr Highlight(const std::string& text, std::vector<TextSegmentPtr>& segments,
                                  std::vector<TextPlaceholderPtr>& placeholders,
                                  const HighlightContextPtr& start) override {
        seen.push_back(text);
        startSeen = start;
        for (size_t i = 0; i < text.size(); ++i)
            segments.push_back(std::make_shared<TextSegment>(int64_t(i), 1, 0, Color(9, 9, 9),
                                                             Color(), false, false, false));
        if (text.find('<') != std::string::npos) {
            auto p = std::make_shared<TextPlaceholder>(0, 1, 0, 1, Color(), Color(), false, false,
                                                       false);
            placeholders.push_back(p);
        }
        return endContext;
    }
    // The incoming state is copied out first, so a text without "begin" passes it on unchanged.
    // With "begin" the result is startIndent, and the rule and nextState are handed over even when
    // that indent is 0.
    int64_t IsBlockStart(const std::string& text, const std::string& in, std::string& out,
                         BlockRulePtr& rule) override {
        out = in;
        if (text.find("begin") == std::string::npos)
            return 0;
        rule = startRule;
        out = nextState;
        return startIndent;
    }
    // Gives the same rule object as the block start does, so one rule matches both ends of a line
    // holding "begin end".
    bool IsBlockEnd(const std::string& text, const std::string& in, std::string& out,
                    BlockRulePtr& rule) override {
        out = in;
        if (text.find("end") == std::string::npos)
            return false;
        rule = startRule;
        return true;
    }
    // Only a text starting with "f" yields a symbol: "fx" gives a dictionary of one entry, "ab"
    // gives null.
    DictionaryPtr ScanSymbols(const std::string& text) override {
        scanned = text;
        if (text.empty() || text[0] != 'f')
            return nullptr;
        auto d = Dictionary::Create();
        d->SetValue("f", Variant(std::make_shared<DocumentSymbol>("f", 0, "function")));
        return d;
    }

    std::vector<std::string> seen;
    std::string scanned;
    HighlightContextPtr startSeen, endContext;
    BlockRulePtr startRule = std::make_shared<Object>();
    std::string nextState;
    int64_t startIndent = 4;
};
} // namespace

TEST(TextLineTest, NewLine) {
    TextLine line(10, 5, 1, 4, 2, -1);
    EXPECT_TRUE(line.visible);
    EXPECT_FALSE(line.folded || line.isDirty || line.NeedsIndentation || line.highlighted);
    EXPECT_EQ(line.indent(), 2);
    EXPECT_EQ(line.TABCHAR(), "    ");
    EXPECT_TRUE(line.words.empty() && line.placeholders.empty());
    EXPECT_EQ(line.IndentationStateIn(), "");
    EXPECT_EQ(line.icon(), nullptr);
    // Asking also resets: a fresh line reports a change once, and the second call finds nothing
    // new.
    EXPECT_TRUE(line.ChangedIndentStateAndReset());
    EXPECT_FALSE(line.ChangedIndentStateAndReset());
    // Setting the length it already has, 5, leaves the line unmarked; only a different one, 6,
    // makes it dirty.
    line.SetLength(5);
    EXPECT_FALSE(line.isDirty);
    line.SetLength(6);
    EXPECT_TRUE(line.isDirty);
    line.NeedsIndentation = true;
    line.setIndent(1);
    EXPECT_FALSE(line.NeedsIndentation);
}

TEST_F(TextFixture, ParseLineSplitsIntoPlainSegments) {
    // The types seen here are 0 for a run of text, 1 for a space, 2 for a tab and 3 for the line
    // end. Each space is a segment of its own, while CR LF is one segment of length 2. The last
    // case shows that offsets count characters, not bytes: the four-byte emoji has length 1, so
    // the space follows at 1.
    struct Case {
        std::string text;
        std::vector<Seg> segments;
    } cases[] = {
        {"ab  c\td\r\n",
         {{0, 2, 0}, {2, 1, 1}, {3, 1, 1}, {4, 1, 0}, {5, 1, 2}, {6, 1, 0}, {7, 2, 3}}},
        {"x", {{0, 1, 0}}},
        {"\r\n", {{0, 2, 3}}},
        {"abc\r", {{0, 3, 0}, {3, 1, 3}}},
        {"  \n", {{0, 1, 1}, {1, 1, 1}, {2, 1, 3}}},
        {"", {}},
        {"\xF0\x9F\x98\x80 z", {{0, 1, 0}, {1, 1, 1}, {2, 1, 0}}},
    };
    for (const Case& c : cases) {
        Load(c.text);
        TextLinePtr line = table->getLine(0);
        line->ParseLine(storage.get(), Color(1, 2, 3));
        EXPECT_EQ(Segments(*line), c.segments) << c.text;
        for (const TextSegmentPtr& s : line->words)
            EXPECT_EQ(s->TextColor, Color(1, 2, 3));
    }
}

TEST_F(TextFixture, HighlightWithAndWithoutADefinition) {
    Load("ab\r\nfx");
    ScriptedDefinition def;
    def.endContext = std::make_shared<HighlightContext>();
    TextLinePtr first = table->getLine(0), last = table->getLine(1);
    EXPECT_EQ(first->Highlight(&def, storage.get(), nullptr, Color()), def.endContext);
    EXPECT_EQ(def.seen.back(), "ab\r\n\r");
    EXPECT_EQ(first->words.size(), 4u); // five characters seen, the added CR dropped
    // The symbol scan gets the line's own text, without the CR that is added for the highlighter.
    EXPECT_EQ(def.scanned, "ab\r\n");
    EXPECT_TRUE(first->highlighted);
    EXPECT_EQ(first->Context, def.endContext);
    EXPECT_EQ(first->LineSymbols, nullptr);
    // The context stored by the first line is the start of the next one; this is how a state that
    // spans lines travels down the document.
    last->Highlight(&def, storage.get(), first->Context, Color());
    EXPECT_EQ(def.seen.back(), "fx\r");
    EXPECT_EQ(def.startSeen, def.endContext);
    ASSERT_TRUE(last->LineSymbols);
    EXPECT_EQ(last->LineSymbols->Count(), 1u);

    // Without a definition: plain segments, not highlighted, context kept.
    EXPECT_EQ(first->Highlight(nullptr, storage.get(), nullptr, Color(5, 5, 5)), nullptr);
    EXPECT_FALSE(first->highlighted);
    EXPECT_EQ(first->Context, def.endContext);
    EXPECT_EQ(Segments(*first), (std::vector<Seg>{{0, 2, 0}, {2, 2, 3}}));
    EXPECT_EQ(first->LineSymbols, nullptr);
    EXPECT_THROW(first->Highlight(&def, nullptr, nullptr, Color()), NilObjectException);
}

TEST_F(TextFixture, HighlightingAnEmptyLineKeepsItsContext) {
    Load("a\n");
    ScriptedDefinition def;
    TextLinePtr empty = table->getLine(1);
    empty->Context = def.endContext;
    // Leftovers of earlier content: an empty line must drop its placeholders and symbols although
    // the definition is never asked.
    empty->placeholders.push_back(
        std::make_shared<TextPlaceholder>(0, 1, 0, 1, Color(), Color(), false, false, false));
    empty->LineSymbols = Dictionary::Create();
    EXPECT_EQ(empty->Highlight(&def, storage.get(), nullptr, Color()), nullptr);
    EXPECT_TRUE(empty->placeholders.empty());
    EXPECT_EQ(empty->LineSymbols, nullptr);
    EXPECT_TRUE(def.seen.empty());
}

// Placeholder offsets are relative to the line, lookups use document offsets. The line starts at
// 100, so a covers 104 to 110 and b starts at 120. Only positions strictly inside match: 105 and
// 109 find a, while its two edges, 104 and 110, find nothing. The next placeholder must start
// after the given offset, so 103 finds a but 104 already goes on to b.
TEST(TextLineTest, PlaceholderLookups) {
    TextLine line(100, 40, 1, 4, 0, -1);
    auto a = std::make_shared<TextPlaceholder>(4, 6, 6, 2, Color(), Color(), false, false, false);
    auto b = std::make_shared<TextPlaceholder>(20, 4, 21, 2, Color(), Color(), false, false, false);
    EXPECT_EQ(line.NextPlaceholderFromOffset(0), nullptr);
    line.placeholders = {a, b};
    EXPECT_EQ(line.PlaceholderForOffset(104), nullptr);
    EXPECT_EQ(line.PlaceholderForOffset(110), nullptr);
    EXPECT_EQ(line.PlaceholderForOffset(105), a);
    EXPECT_EQ(line.PlaceholderForOffset(109), a);
    EXPECT_EQ(line.NextPlaceholderFromOffset(103), a);
    EXPECT_EQ(line.NextPlaceholderFromOffset(104), b);
    EXPECT_EQ(line.NextPlaceholderFromOffset(120), nullptr);
}

TEST(TextLineTest, BlockAndIndentationState) {
    ScriptedDefinition def;
    TextLine line(0, 10, 1, 4, 0, -1);
    // Uses up the change a new line reports, so the later checks see only what the updates cause.
    line.ChangedIndentStateAndReset();
    def.nextState = "body";
    line.UpdateIndentationState(&def, "", "begin end");
    EXPECT_EQ(line.blockIndentation(), 4);
    // A null rule asks for a block start of whatever rule; a given rule must be the very object
    // the definition returned.
    EXPECT_TRUE(line.isBlockStart(nullptr));
    EXPECT_TRUE(line.isBlockStart(def.startRule));
    EXPECT_FALSE(line.isBlockStart(std::make_shared<Object>()));
    EXPECT_TRUE(line.isBlockEnd(nullptr));
    EXPECT_FALSE(line.isBlockEnd(std::make_shared<Object>()));
    EXPECT_EQ(line.IndentationStateOut(), "body");
    // The incoming state is still empty; the change comes from the outgoing one, which went from
    // empty to "body".
    EXPECT_TRUE(line.ChangedIndentStateAndReset());
    // A state that differs only in case changes nothing.
    line.UpdateIndentationState(&def, "", "begin end");
    // The same states in and out as in the update before, so no change is reported.
    EXPECT_FALSE(line.ChangedIndentStateAndReset());
    // Without a marker the outgoing state is the incoming "BODY", which differs from "body" only
    // in case. The change reported here comes from the incoming state, which was empty until now.
    line.UpdateIndentationState(&def, "BODY", "x");
    EXPECT_TRUE(line.ChangedIndentStateAndReset());
    EXPECT_EQ(line.IndentationStateIn(), "BODY");
    // A start marker with indent 0 is no block start.
    def.startIndent = 0;
    // The definition still hands over a rule here; the indent of 0 alone decides against a block
    // start.
    line.UpdateIndentationState(&def, "BODY", "begin");
    EXPECT_FALSE(line.isBlockStart(nullptr));
    EXPECT_EQ(line.VisualIndent(false), 0);
    // The empty last line clears both flags and rules.
    TextLine empty(0, 0, 0, 4, 0, -1);
    // With the indent back at 4 the definition would answer with both a start and an end, so only
    // the line's emptiness can account for the cleared flags.
    def.startIndent = 4;
    empty.UpdateIndentationState(&def, "", "begin end");
    EXPECT_FALSE(empty.isBlockStart(nullptr) || empty.isBlockEnd(nullptr));
    EXPECT_EQ(empty.BlockStartRule(), nullptr);
    EXPECT_THROW(line.UpdateIndentationState(nullptr, "", "x"), NilObjectException);
}

// Only a segment with a background becomes a selection; the first one, with the default colour, is
// skipped. Offsets turn from line to document positions: 50 + 3 = 53. The line number is the one
// passed in, not one the line knows.
TEST(TextLineTest, AppendHighlightedWords) {
    TextLine line(50, 10, 0, 4, 0, -1);
    line.words.push_back(
        std::make_shared<TextSegment>(0, 3, 0, Color(), Color(), false, false, false));
    line.words.push_back(
        std::make_shared<TextSegment>(3, 4, 0, Color(), Color(1, 2, 3), false, false, false));
    std::vector<CharSelectionPtr> out;
    line.AppendHighlightedWords(&out, 7);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->Offset(), 53);
    EXPECT_EQ(out[0]->Length(), 4);
    EXPECT_EQ(out[0]->StartLine, 7);
    EXPECT_EQ(out[0]->EndLine, 7);
    EXPECT_EQ(out[0]->SelectionColor, Color(1, 2, 3));
    EXPECT_TRUE(out[0]->LosesFocus);
    EXPECT_THROW(line.AppendHighlightedWords(nullptr, 7), NilObjectException);
}
