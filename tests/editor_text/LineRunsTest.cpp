// Packed runs and the colours of lines without objects: runs packed and
// made into segments again come out as the definition gave them; a line
// coloured through the table keeps no object, and its object, once made,
// shows the same segments and context as a line coloured as an object;
// the colours stay with their lines through edits.
#include "EditorTextTestSupport.h"
#include "editor/text/DocumentSymbol.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using SegTuple = std::tuple<int64_t, int64_t, int64_t, uint32_t, bool, bool>;

SegTuple Tuple(const TextSegment& s) {
    return {s.Offset(), s.Length(), s.Type, s.TextColor.RGB(), s.Bold, s.HasBackgroundColor};
}

std::vector<SegTuple> Tuples(const TextLine& line) {
    std::vector<SegTuple> out;
    for (const TextSegmentPtr& s : line.words)
        out.push_back(Tuple(*s));
    return out;
}

// Words in a colour by their length, spaces and the line end as runs of
// their own; "<" makes a placeholder, a line starting with "f" has a
// symbol, "/*" opens a block that "*/" closes.
class Words : public IHighlightDefinition {
public:
    HighlightContextPtr Highlight(const std::string&, std::vector<TextSegmentPtr>&,
                                  std::vector<TextPlaceholderPtr>&,
                                  const HighlightContextPtr&) override {
        return nullptr;
    }
    int64_t IsBlockStart(const std::string&, const std::string& in, std::string& out,
                         BlockRulePtr&) override {
        out = in;
        return 0;
    }
    bool IsBlockEnd(const std::string&, const std::string& in, std::string& out,
                    BlockRulePtr&) override {
        out = in;
        return false;
    }
    DictionaryPtr ScanSymbols(const std::string&) override { return nullptr; }
    DictionaryPtr ScanSymbolsInCodePoints(const std::u32string& text) override {
        if (text.empty() || text[0] != U'f')
            return nullptr;
        auto d = Dictionary::Create();
        d->SetValue("f", Variant(true));
        return d;
    }
    HighlightContextPtr HighlightCodePoints(const std::u32string& text, LineRuns& runs,
                                            const HighlightContextPtr& start) override {
        runs.Clear();
        size_t word = 0;
        auto flush = [&](size_t end) {
            if (end > word)
                runs.Add(int64_t(word), int64_t(end - word),
                         SegmentStyle{TextSegment::kTypeText,
                                      Color(uint8_t(10 * (end - word)), 0, 0), Color(),
                                      end - word > 20, false, false});
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c == U'<') {
                flush(i);
                runs.AddPlaceholder(std::make_shared<TextPlaceholder>(
                    int64_t(i), 1, int64_t(i), 1, Color(), Color(), false, false, false));
                word = i + 1;
                continue;
            }
            if (c != U' ' && c != U'\r' && c != U'\n')
                continue;
            flush(i);
            runs.Add(int64_t(i), 1,
                     SegmentStyle{c == U' ' ? TextSegment::kTypeSpace : TextSegment::kTypeLineEnd,
                                  Color(), Color(), false, false, false});
            word = i + 1;
        }
        flush(text.size());
        const bool opens = text.find(U"/*") != std::u32string::npos;
        const bool closes = text.find(U"*/") != std::u32string::npos;
        if (opens && !closes)
            return block;
        return start && !closes ? start : nullptr;
    }
    // The line model only compares contexts: any distinct pointer will do.
    std::shared_ptr<int> blockOwner = std::make_shared<int>(0);
    HighlightContextPtr block{blockOwner, reinterpret_cast<HighlightContext*>(blockOwner.get())};
};

// Colours every line of the table through the table, top down.
void ColourAll(LineManager& table, GapBuffer& storage, Words& def) {
    for (int64_t i = 0; i < table.Count(); ++i)
        table.HighlightLineAt(i, &def, &storage, table.LineContextAt(i - 1), Color());
}

} // namespace

TEST(LineRunsTest, PackedRunsComeBackAsGiven) {
    // Short and long runs, many styles, a gap in the offsets, an empty run.
    LineRuns runs;
    std::vector<SegTuple> expected;
    int64_t offset = 0;
    for (int k = 0; k < 40; ++k) {
        const int64_t length = k == 7 ? 0 : (k * 37) % 300 + 1;
        if (k == 20)
            offset += 5;
        const SegmentStyle style{k % 4, Color(uint8_t(k), 1, 2), Color(), k % 3 == 0, false, false};
        runs.Add(offset, length, style);
        expected.emplace_back(offset, length, k % 4, Color(uint8_t(k), 1, 2).RGB(), k % 3 == 0,
                              false);
        offset += length;
    }
    ASSERT_TRUE(runs.Packable());
    std::string packed;
    runs.Pack(packed);
    EXPECT_EQ(PackedRuns::Count(packed), 40u);
    SegmentList list;
    list.SetPacked(std::move(packed));
    EXPECT_TRUE(list.IsPacked());
    EXPECT_EQ(list.size(), 40u);
    std::vector<SegTuple> got;
    for (const TextSegmentPtr& s : list)
        got.push_back(Tuple(*s));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(list.IsPacked());
    // Once made, the objects stay: what is changed on one is kept.
    list[3]->Width = 42;
    EXPECT_EQ(list[3]->Width, 42);
    EXPECT_EQ(list.size(), 40u);
}

TEST(LineRunsTest, TheColourTableGivesBackTheRunsAndSymbolsItWasGiven) {
    // The table keeps runs in a form of its own (a single space after a run
    // carried by that run, styles numbered per table): every shape of line
    // comes back as given, beside lines that share its styles.
    const SegmentStyle text{TextSegment::kTypeText, Color(1, 2, 3), Color(), false, false, false};
    const SegmentStyle space{TextSegment::kTypeSpace, Color(4, 5, 6), Color(), false, false, false};
    const SegmentStyle end{TextSegment::kTypeLineEnd, Color(), Color(), false, false, false};
    struct Piece {
        int64_t gap, length;
        const SegmentStyle* style;
        int shade; // >0: a style of its own (more than a byte's worth of them)
    };
    const std::vector<std::vector<Piece>> lines = {
        {},
        {{0, 1, &space, 0}},                                       // a space alone
        {{0, 6, &text, 0}, {0, 1, &space, 0}, {0, 4, &text, 0}},   // word space word
        {{0, 3, &text, 0}, {0, 1, &space, 0}, {0, 1, &space, 0}},  // two spaces
        {{0, 2, &text, 0}, {0, 2, &space, 0}, {0, 1, &end, 0}},    // a wide space
        {{3, 2, &text, 0}, {0, 1, &space, 0}, {4, 1, &space, 0}},  // gaps before runs
        {{0, 300, &text, 0}, {0, 1, &space, 0}, {0, 0, &text, 0}}, // long, empty
        {{0, 1, &space, 0}, {0, 5, &text, 9}, {0, 1, &space, 0}, {0, 17, &text, 12}},
        {{0, 2, &text, 1},
         {0, 2, &text, 2},
         {0, 2, &text, 3},
         {0, 2, &text, 4},
         {0, 2, &text, 5},
         {0, 2, &text, 6},
         {0, 2, &text, 7},
         {0, 1, &space, 0},
         {0, 2, &text, 8},
         {0, 1, &space, 0},
         {0, 1, &end, 0}},
    };
    LineColourTable table;
    LineRuns runs;
    std::vector<std::vector<SegTuple>> expected;
    for (size_t i = 0; i < lines.size(); ++i) {
        runs.Clear();
        std::vector<SegTuple> want;
        int64_t offset = 0;
        for (const Piece& p : lines[i]) {
            SegmentStyle style = *p.style;
            if (p.shade > 0)
                style.TextColor = Color(uint8_t(p.shade * 20), 7, 7);
            offset += p.gap;
            runs.Add(offset, p.length, style);
            want.emplace_back(offset, p.length, style.Type, style.TextColor.RGB(), false, false);
            offset += p.length;
        }
        DictionaryPtr symbols;
        if (i == 2) {
            symbols = Dictionary::Create();
            for (const char* name : {"one", "two"})
                symbols->SetValue(Variant(std::string(name)),
                                  Variant(ObjectPtr(std::make_shared<DocumentSymbol>(
                                      name, name[0] == 'o' ? 0 : 7, "table"))));
            ASSERT_TRUE(LineColourTable::KeepsSymbols(symbols));
        }
        table.Set(i, nullptr, true, runs, symbols);
        expected.push_back(want);
    }
    EXPECT_TRUE(table.HasSymbols(2));
    EXPECT_FALSE(table.HasSymbols(3));
    std::vector<DocumentSymbolPtr> found;
    table.AppendSymbols(2, 100, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->Name, "two");
    EXPECT_EQ(found[1]->Offset, 107);
    EXPECT_EQ(found[1]->Type, "table");
    // Symbols of another kind stay with a line object.
    auto other = Dictionary::Create();
    other->SetValue("f", Variant(true));
    EXPECT_FALSE(LineColourTable::KeepsSymbols(other));
    for (size_t i = 0; i < lines.size(); ++i) {
        HighlightContextPtr context;
        bool highlighted = false;
        std::string packed;
        DictionaryPtr symbols;
        ASSERT_TRUE(table.Take(i, context, highlighted, packed, symbols)) << i;
        EXPECT_TRUE(highlighted);
        SegmentList list;
        list.SetPacked(std::move(packed));
        std::vector<SegTuple> got;
        for (const TextSegmentPtr& s : list)
            got.push_back(Tuple(*s));
        EXPECT_EQ(got, expected[i]) << i;
        EXPECT_EQ(bool(symbols), i == 2) << i;
        if (i == 2) {
            ASSERT_EQ(symbols->Count(), 2u);
            EXPECT_EQ(symbols->Key(1).StringValue(), "two");
        }
    }
}

TEST_F(TextFixture, LinesColouredThroughTheTableKeepNoObjects) {
    const std::string text = "select a from t\n"
                             "  where b = 1\n"
                             "\n"
                             "f name\n"
                             "x < y\n"
                             "/* open\n"
                             "inside\n"
                             "close */ tail\n"
                             "a very long identifier_with_more_than_twenty chars";
    Load(text);
    Words def;
    ColourAll(*table, *storage, def);
    // Only the symbol line and the placeholder line got their objects.
    for (int64_t i = 0; i < table->Count(); ++i)
        EXPECT_EQ(table->IsLineMade(i), i == 3 || i == 4) << i;
    EXPECT_TRUE(table->IsLineHighlightedAt(2)); // a line end alone
    EXPECT_TRUE(table->IsLineHighlightedAt(6));
    EXPECT_EQ(table->LineContextAt(5), def.block);
    EXPECT_EQ(table->LineContextAt(6), def.block);
    EXPECT_EQ(table->LineContextAt(7), nullptr);

    // The same text coloured as line objects.
    auto refStorage = std::make_shared<GapBuffer>();
    auto ref = std::make_shared<LineManager>(refStorage, 4);
    refStorage->setText(text);
    ref->setText(refStorage->Length());
    HighlightContextPtr context;
    for (int64_t i = 0; i < ref->Count(); ++i) {
        TextLinePtr line = ref->getLine(i);
        const HighlightContextPtr end = line->Highlight(&def, refStorage.get(), context, Color());
        context = line->Length() ? end : line->Context;
    }
    for (int64_t i = 0; i < table->Count(); ++i) {
        TextLinePtr line = table->getLine(i), expected = ref->getLine(i);
        EXPECT_EQ(Tuples(*line), Tuples(*expected)) << i;
        EXPECT_EQ(line->Context, expected->Context) << i;
        EXPECT_EQ(line->highlighted, expected->highlighted) << i;
        EXPECT_EQ(line->placeholders.size(), expected->placeholders.size()) << i;
        EXPECT_EQ(bool(line->LineSymbols), bool(expected->LineSymbols)) << i;
    }
}

TEST_F(TextFixture, ColoursStayWithTheirLinesThroughEdits) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::string(size_t(i % 7 + 1), 'w') + " " + std::to_string(i) + "\n";
    Load(text);
    Words def;
    ColourAll(*table, *storage, def);
    // What the line's text alone, coloured as an object, gives.
    auto expected = [&](int64_t line) {
        auto s = std::make_shared<GapBuffer>();
        auto t = std::make_shared<LineManager>(s, 4);
        s->setText(storage->getText(table->LineOffsetAt(line), table->LineLengthAt(line)));
        t->setText(s->Length());
        t->getLine(0)->Highlight(&def, s.get(), nullptr, Color());
        return Tuples(*t->getLine(0));
    };
    // Lines inserted above, lines removed above, a character typed in a
    // line: every other line keeps its own colours.
    Insert(table->LineOffsetAt(10), "new\nlines\n");
    Remove(table->LineOffsetAt(50), table->LineOffsetAt(53) - table->LineOffsetAt(50));
    Insert(table->LineOffsetAt(100) + 1, "w");
    // The lines the edits made anew or joined wait to be coloured again.
    for (int64_t line : {10, 11, 12})
        EXPECT_FALSE(table->IsLineHighlightedAt(line)) << line;
    EXPECT_TRUE(table->getLine(50)->words.empty());
    EXPECT_TRUE(table->getLine(100)->words.empty());
    for (int64_t line : {0, 9, 13, 49, 51, 99, 101, 1998})
        EXPECT_EQ(Tuples(*table->getLine(line)), expected(line)) << line;
    // Colouring again and again (the pool is compacted on the way) keeps
    // the answers.
    for (int round = 0; round < 5; ++round)
        ColourAll(*table, *storage, def);
    for (int64_t line = 0; line < table->Count(); line += 97)
        EXPECT_EQ(Tuples(*table->getLine(line)), expected(line)) << line;
}

TEST(LineRunsTest, DroppingTheLastRunUndoesItInEveryPackedForm) {
    // Each last run in one of the packed forms: one byte, the long form
    // (long, empty, or a style beyond the one-byte form's), the form with an
    // offset (after a gap, overlapping, negative). Dropping it leaves what
    // the runs before it alone pack to, and a run added then packs as
    // if the dropped one had never been there.
    struct Case {
        const char* name;
        int64_t offset, length;
        uint32_t style;
    };
    const Case cases[] = {
        {"one byte", 10, 3, 1},       {"long", 10, 40, 1},
        {"empty", 10, 0, 1},          {"style 15", 10, 3, 15},
        {"large style", 10, 3, 300},  {"after a gap", 12, 3, 1},
        {"overlapping", 8, 3, 1},     {"negative length", 10, -2, 1},
        {"far offset", 100000, 2, 2},
    };
    auto before = [](LineRuns& runs) {
        runs.Clear();
        runs.AddStyled(0, 4, 2);
        runs.AddStyled(4, 1, 0);
        runs.AddStyled(5, 5, 200);
    };
    auto packed = [](const LineRuns& runs) {
        std::string out;
        runs.Pack(out);
        return out;
    };
    LineRuns reference;
    before(reference);
    const std::string withoutLast = packed(reference);
    reference.AddStyled(10, 2, 3);
    const std::string withNext = packed(reference);
    for (const Case& c : cases) {
        LineRuns runs;
        before(runs);
        runs.AddStyled(c.offset, c.length, c.style);
        EXPECT_EQ(PackedRuns::Count(packed(runs)), 4u) << c.name;
        runs.PopBack();
        EXPECT_EQ(packed(runs), withoutLast) << c.name;
        runs.AddStyled(10, 2, 3);
        EXPECT_EQ(packed(runs), withNext) << c.name;
        // Two dropped in a row: the second finds its run by reading the
        // packed runs.
        runs.PopBack();
        runs.PopBack();
        runs.AddStyled(5, 5, 200);
        EXPECT_EQ(packed(runs), withoutLast) << c.name;
    }
    // Dropping everything, and once more, leaves no run.
    LineRuns runs;
    before(runs);
    for (int k = 0; k < 4; ++k)
        runs.PopBack();
    EXPECT_TRUE(runs.Empty());
    EXPECT_EQ(packed(runs), "");
}

TEST(LineRunsTest, PlaceholdersKeepTheirPlaceAmongTheRuns) {
    SegmentStyle textStyle;
    textStyle.Type = TextSegment::kTypeText;
    const uint32_t text = SegmentStyles::Intern(textStyle);
    auto placeholder = [](int64_t offset) {
        return std::make_shared<TextPlaceholder>(offset, 2, offset, 1, Color(), Color(), false,
                                                 false, false);
    };
    LineRuns runs;
    runs.AddPlaceholder(placeholder(0));
    runs.AddStyled(2, 3, text);
    runs.AddPlaceholder(placeholder(5));
    runs.AddPlaceholder(placeholder(7));
    runs.AddStyled(9, 1, text);
    runs.AddStyled(10, 1, text);
    EXPECT_FALSE(runs.Packable());
    auto offsets = [&] {
        std::vector<TextSegmentPtr> out;
        runs.MakeSegments(out);
        std::vector<std::pair<int64_t, bool>> got;
        for (const TextSegmentPtr& s : out)
            got.emplace_back(s->Offset(), s->Type == TextSegment::kTypePlaceholder);
        return got;
    };
    using P = std::vector<std::pair<int64_t, bool>>;
    EXPECT_EQ(offsets(), (P{{0, true}, {2, false}, {5, true}, {7, true}, {9, false}, {10, false}}));
    // Dropped from the end: the two runs, then the placeholder at 7.
    runs.PopBack();
    runs.PopBack();
    runs.PopBack();
    EXPECT_EQ(offsets(), (P{{0, true}, {2, false}, {5, true}}));
    EXPECT_EQ(runs.Placeholders.size(), 2u);
    runs.PopBack();
    runs.PopBack();
    EXPECT_EQ(offsets(), (P{{0, true}}));
}
