// The line table's flat arrays and the line objects it makes on first use:
// look-ups answer from the arrays without making objects, a made object
// stays the line's and agrees with the arrays after every edit, and the
// state a line without its object stands for (dirty, visible, no block)
// carries over to the object when it is made.
#include "EditorTextTestSupport.h"
#include "editor/text/CodePoints.h"

#include <gtest/gtest.h>

#include <random>

namespace {
int64_t MadeCount(const LineManager& table) {
    int64_t made = 0;
    for (int64_t i = 0; i < table.Count(); ++i)
        made += table.IsLineMade(i) ? 1 : 0;
    return made;
}

// (offset, length, delimiter) of every line, read from the arrays only.
std::vector<LineTuple> TableLines(const LineManager& table) {
    std::vector<LineTuple> out;
    for (int64_t i = 0; i < table.Count(); ++i)
        out.emplace_back(table.LineOffsetAt(i), table.LineLengthAt(i), table.LineDelimiterAt(i));
    return out;
}

// Every made line answers what the arrays hold, and knows its place.
void ExpectMadeLinesAgree(const LineManager& table) {
    for (int64_t i = 0; i < table.Count(); ++i) {
        if (!table.IsLineMade(i))
            continue;
        TextLinePtr line = table.getLine(i);
        ASSERT_EQ(line->Owner(), &table) << "line " << i;
        ASSERT_EQ(line->Index(), i);
        ASSERT_EQ(line->Offset(), table.LineOffsetAt(i));
        ASSERT_EQ(line->Length(), table.LineLengthAt(i));
        ASSERT_EQ(line->delimiterLength, table.LineDelimiterAt(i));
    }
}
} // namespace

TEST_F(TextFixture, LookUpsMakeNoLineObjects) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "select " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    Load(text);
    EXPECT_EQ(MadeCount(*table), 0);
    EXPECT_EQ(TableLines(*table), ExpectedLines(CodePoints::Decode(text)));
    EXPECT_EQ(table->findLineNumberForOffset(table->LineOffsetAt(200) + 3), 200);
    EXPECT_EQ(table->getNumberOfAffectedLines(10, table->LineOffsetAt(10), 40), 4);
    EXPECT_EQ(table->invisibleLines(), 0);
    EXPECT_EQ(table->nextVisibleLine(50), 50);
    table->rescanLengths();
    table->clearDirtyLines();
    table->unfoldAll();
    table->foldAll();
    EXPECT_EQ(MadeCount(*table), 0);

    // The first use makes the object; later uses answer the same one.
    TextLinePtr line = table->getLine(120);
    EXPECT_EQ(MadeCount(*table), 1);
    EXPECT_EQ(table->getLine(120), line);
    EXPECT_EQ(line->Offset(), table->LineOffsetAt(120));
    EXPECT_EQ(line->Length(), table->LineLengthAt(120));
    EXPECT_EQ(line->delimiterLength, 2);
    EXPECT_EQ(line->TABCHAR(), "    ");
    EXPECT_FALSE(line->isDirty);

    // Typing far above moves it without making the lines in between.
    Insert(table->LineOffsetAt(3) + 1, "x");
    EXPECT_EQ(MadeCount(*table), 2);
    EXPECT_EQ(table->getLine(120), line);
    ExpectMadeLinesAgree(*table);
}

TEST_F(TextFixture, DirtyMarksOfLinesWithoutObjects) {
    Load("a\nb\nc\nd");
    Insert(2, "x\ny\n"); // line 1 re-split into x, y, b: all but the last are dirty
    ASSERT_EQ(TableLines(*table), ExpectedLines(U"a\nx\ny\nb\nc\nd"));
    EXPECT_FALSE(table->IsLineMade(2));
    EXPECT_FALSE(table->IsLineMade(3));
    EXPECT_TRUE(table->getLine(2)->isDirty);
    EXPECT_FALSE(table->getLine(3)->isDirty);
    Insert(table->LineOffsetAt(4), "q\n");
    EXPECT_FALSE(table->IsLineMade(5));
    table->clearDirtyLines();
    for (int64_t i = 0; i < table->Count(); ++i)
        EXPECT_FALSE(table->getLine(i)->isDirty) << i;
    // Edits without marking leave new lines clean.
    Replace(0, 0, "m\nn\n", false);
    EXPECT_FALSE(table->getLine(1)->isDirty);
}

TEST_F(TextFixture, AFoldAmongLinesWithoutObjects) {
    class Braces : public IHighlightDefinition {
    public:
        HighlightContextPtr Highlight(const std::string&, std::vector<TextSegmentPtr>&,
                                      std::vector<TextPlaceholderPtr>&,
                                      const HighlightContextPtr&) override {
            return nullptr;
        }
        int64_t IsBlockStart(const std::string& t, const std::string& in, std::string& out,
                             BlockRulePtr& r) override {
            out = in;
            r = rule;
            return t == "{" ? 1 : 0;
        }
        bool IsBlockEnd(const std::string& t, const std::string& in, std::string& out,
                        BlockRulePtr& r) override {
            out = in;
            r = rule;
            return t == "}";
        }
        DictionaryPtr ScanSymbols(const std::string&) override { return nullptr; }
        BlockRulePtr rule = std::make_shared<Object>();
    } braces;
    // Only the block's two lines get their state (and so their objects).
    Load("a\nb\n{\nc\nd\n}\ne\nf");
    table->getLine(2)->UpdateIndentationState(&braces, "", "{");
    table->getLine(5)->UpdateIndentationState(&braces, "", "}");
    EXPECT_EQ(table->nextBlockEndLine(2, false), 5);
    EXPECT_EQ(table->previousBlockStartLine(5, false), 2);
    EXPECT_EQ(MadeCount(*table), 2);
    EXPECT_EQ(table->toggleLineFolding(2), 2);
    EXPECT_EQ(table->invisibleLines(), 3);
    EXPECT_EQ(table->getNumberOfVisibleLinesUpToLine(7), 4);
    EXPECT_EQ(table->getNumberOfLinesNeededToView(3), 6);
    EXPECT_EQ(table->nextVisibleLine(4), 6);
    EXPECT_EQ(table->previousVisibleLine(4), 2);
    EXPECT_FALSE(table->IsLineMade(6));
    table->revealLine(7); // a visible line without an object: nothing to unfold
    EXPECT_TRUE(table->getLine(2)->folded);
    table->revealLine(4);
    EXPECT_FALSE(table->getLine(2)->folded);
    EXPECT_EQ(table->invisibleLines(), 0);
    table->foldAll();
    EXPECT_EQ(table->invisibleLines(), 3);
    table->unfoldAll();
    EXPECT_EQ(table->invisibleLines(), 0);
}

// Random edits while only some lines have objects: the arrays follow a
// plain string, and every made object agrees with them and keeps its place.
TEST(LazyLineTableRandomTest, MadeLinesAgreeWithTheArrays) {
    const char32_t pieces[] = {U'a', U'b', U' ', U'\r', U'\n', U'\r', U'\n', 0x1F600};
    for (unsigned seed : {5u, 11u, 23u}) {
        std::mt19937 rng(seed);
        auto randomText = [&](int maxLength) {
            std::u32string s;
            for (int i = int(rng() % unsigned(maxLength + 1)); i > 0; --i)
                s += pieces[rng() % std::size(pieces)];
            return s;
        };
        auto storage = std::make_shared<GapBuffer>();
        auto table = std::make_shared<LineManager>(storage, 4);
        std::u32string model = randomText(200);
        storage->setText(CodePoints::Encode(model));
        table->setText(storage->Length());
        for (int step = 0; step < 2000; ++step) {
            const int64_t size = int64_t(model.size());
            const int64_t offset = size ? int64_t(rng() % uint64_t(size + 1)) : 0;
            const int64_t length = std::min<int64_t>(int64_t(rng() % 4), size - offset);
            const std::u32string text = randomText(rng() % 3 ? 1 : 5);
            model.replace(size_t(offset), size_t(length), text);
            const std::string utf8 = CodePoints::Encode(text);
            storage->replace(offset, length, utf8);
            table->replace(offset, length, utf8, rng() % 2 == 0);
            ASSERT_EQ(TableLines(*table), ExpectedLines(model)) << "seed " << seed << " " << step;
            ExpectMadeLinesAgree(*table);
            int64_t lineOfOffset = 0;
            for (int64_t i = 0; i < table->Count(); ++i)
                if (table->LineOffsetAt(i) <= offset)
                    lineOfOffset = i;
            ASSERT_EQ(table->findLineNumberForOffset(offset), lineOfOffset);
            if (rng() % 3 == 0)
                table->getLine(int64_t(rng() % uint64_t(table->Count())));
        }
    }
}

// Made objects are held by the table alone once their lines are gone, and
// a surviving line keeps its own object whatever is removed around it.
TEST_F(TextFixture, ObjectsOfRemovedLinesAreLetGo) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    Load(text);
    std::vector<std::weak_ptr<TextLine>> made;
    for (int64_t i = 0; i < 40; i += 2)
        made.push_back(table->getLine(i));
    const TextLinePtr kept = table->getLine(30);
    // Lines 4 to 19 go (their text and their delimiters).
    const int64_t from = table->LineOffsetAt(4), to = table->LineOffsetAt(20);
    storage->replace(from, to - from, "");
    table->remove(from, to - from);
    ASSERT_EQ(table->Count(), 25);
    for (size_t k = 2; k < 10; ++k)
        EXPECT_TRUE(made[k].expired()) << "line " << 2 * k;
    EXPECT_EQ(table->getLine(14), kept) << "line 30 is line 14 now";
    EXPECT_EQ(kept->Index(), 14);
    EXPECT_FALSE(made[0].expired());
    // New objects take the freed places and every line answers its own.
    for (int64_t i = 0; i < table->Count(); ++i)
        EXPECT_EQ(table->getLine(i)->Index(), i);
    ExpectMadeLinesAgree(*table);
    EXPECT_EQ(MadeCount(*table), table->Count());
}
