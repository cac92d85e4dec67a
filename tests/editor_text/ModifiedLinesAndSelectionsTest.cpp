// The modified-line record and the highlighted character ranges.
#include "editor/text/CharSelection.h"
#include "editor/text/ModifiedLineRangeManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
using LineRun = std::pair<int64_t, int64_t>; // first line, last line

// Ranges store a start and a length with an exclusive end, so one is taken off to get the
// inclusive last line: offset 10 and length 3 give {10, 12}.
std::vector<LineRun> Runs(const ModifiedLineRangeManager& m) {
    std::vector<LineRun> out;
    for (const DataRange& r : m.Ranges())
        out.emplace_back(r.Offset(), r.EndOffset() - 1);
    return out;
}

// Fills the record through AddRange itself, so runs in a case that touch or overlap would already
// be joined here; {10, 12} adds three lines from 10.
ModifiedLineRangeManagerPtr With(const std::vector<LineRun>& runs) {
    auto m = std::make_shared<ModifiedLineRangeManager>();
    for (auto [a, b] : runs)
        m->AddRange(a, b - a + 1);
    return m;
}
} // namespace

TEST(ModifiedLinesTest, AddRangeCoalesces) {
    struct Case {
        std::vector<LineRun> before;
        int64_t first, count;
        std::vector<LineRun> after;
    } cases[] = {
        {{}, 10, 0, {}},
        {{}, 10, 3, {{10, 12}}},
        {{{10, 12}}, 13, 2, {{10, 14}}},
        {{{10, 14}}, 8, 2, {{8, 14}}},
        {{{10, 14}, {20, 24}, {30, 34}}, 12, 10, {{10, 24}, {30, 34}}},
        {{{10, 14}}, 5, 2, {{5, 6}, {10, 14}}},
        {{{10, 14}}, 16, 1, {{10, 14}, {16, 16}}},
        {{{10, 14}, {20, 20}}, 14, 7, {{10, 20}}},
        {{{10, 14}, {20, 24}}, 0, 100, {{0, 99}}},
        {{{10, 14}}, 11, 2, {{10, 14}}},
    };
    for (const Case& c : cases) {
        ModifiedLineRangeManagerPtr m = With(c.before);
        m->AddRange(c.first, c.count);
        EXPECT_EQ(Runs(*m), c.after) << c.first << "+" << c.count;
        EXPECT_EQ(m->RangeCount(), int64_t(c.after.size()));
    }
}

// RemoveNextLine takes out the lowest line and hands it back through its argument; once the record
// is empty it returns false and leaves the argument as it was.
TEST(ModifiedLinesTest, RemovingLines) {
    ModifiedLineRangeManagerPtr m = With({{10, 11}});
    int64_t line = -1;
    EXPECT_TRUE(m->RemoveNextLine(line));
    EXPECT_EQ(line, 10);
    EXPECT_TRUE(m->RemoveNextLine(line));
    EXPECT_EQ(line, 11);
    EXPECT_FALSE(m->RemoveNextLine(line));
    EXPECT_EQ(line, 11);

    ModifiedLineRangeManagerPtr n = With({{10, 12}});
    for (int64_t l : {9, 10, 11, 12, 13})
        EXPECT_EQ(n->HoldsLine(l), l >= 10 && l <= 12) << l;
    // Taking 11 out of 10-12 splits the run in two; taking 10 out afterwards uses up a whole run,
    // so the count drops to one.
    EXPECT_TRUE(n->RemoveLine(11));
    EXPECT_FALSE(n->HoldsLine(11));
    EXPECT_TRUE(n->HoldsLine(12));
    EXPECT_EQ(Runs(*n), (std::vector<LineRun>{{10, 10}, {12, 12}}));
    EXPECT_FALSE(n->RemoveLine(9));
    EXPECT_FALSE(n->RemoveLine(13));
    EXPECT_TRUE(n->RemoveLine(10));
    EXPECT_EQ(n->RangeCount(), 1);
    n->Clear();
    EXPECT_EQ(n->RangeCount(), 0);
    EXPECT_FALSE(n->RemoveNextLine(line));
}

TEST(ModifiedLinesTest, TakingSeveralLinesAtOnce) {
    // Up to `most` lines from the lowest on, never past the end of the lowest
    // run (the lines after a gap wait for the next call).
    struct Case {
        std::vector<LineRun> before;
        int64_t most;
        int64_t taken, first;
        std::vector<LineRun> after;
    };
    // In the second case eight lines are asked for but the lowest run, 10-14, has five, so five
    // are taken and 20-30 is untouched.
    const std::vector<Case> cases = {
        {{{10, 30}}, 8, 8, 10, {{18, 30}}},
        {{{10, 14}, {20, 30}}, 8, 5, 10, {{20, 30}}},
        {{{10, 17}, {20, 30}}, 8, 8, 10, {{20, 30}}},
        {{{10, 10}, {12, 12}}, 8, 1, 10, {{12, 12}}},
        {{{10, 30}}, 1, 1, 10, {{11, 30}}},
        {{{10, 30}}, 0, 0, -1, {{10, 30}}},
        {{}, 8, 0, -1, {}},
    };
    for (const Case& c : cases) {
        ModifiedLineRangeManagerPtr m = With(c.before);
        // first starts at -1 so that the cases which take nothing show that it is not written.
        int64_t first = -1;
        EXPECT_EQ(m->RemoveNextLines(first, c.most), c.taken) << c.most;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(Runs(*m), c.after);
    }
    // Taken until empty, every line comes out once, lowest first.
    ModifiedLineRangeManagerPtr m = With({{3, 5}, {7, 25}, {40, 40}});
    std::vector<int64_t> out;
    int64_t first = 0;
    for (int64_t n; (n = m->RemoveNextLines(first, 8)) > 0;)
        for (int64_t k = 0; k < n; ++k)
            out.push_back(first + k);
    std::vector<int64_t> expected = {3, 4, 5};
    for (int64_t l = 7; l <= 25; ++l)
        expected.push_back(l);
    expected.push_back(40);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(m->RangeCount(), 0);
}

TEST(ModifiedLinesTest, RecordedLinesMoveWithInsertedAndErasedLines) {
    // Every recorded line keeps naming its line: lines after an insertion
    // move down, lines after an erasure move up, erased ones go, and runs
    // that come to touch are one run.
    struct Case {
        std::vector<LineRun> before;
        bool insert;
        int64_t at, count; // inserted at at, or erased at .. at + count - 1
        std::vector<LineRun> after;
    };
    const std::vector<Case> cases = {
        {{{10, 14}, {20, 24}}, true, 0, 3, {{13, 17}, {23, 27}}},
        {{{10, 14}, {20, 24}}, true, 10, 3, {{13, 17}, {23, 27}}},
        {{{10, 14}, {20, 24}}, true, 15, 3, {{10, 14}, {23, 27}}},
        {{{10, 14}, {20, 24}}, true, 12, 3, {{10, 17}, {23, 27}}}, // inside: taken in
        {{{10, 14}}, true, 30, 3, {{10, 14}}},
        {{{10, 14}}, true, 5, 0, {{10, 14}}},
        {{{10, 14}, {20, 24}}, false, 0, 3, {{7, 11}, {17, 21}}},
        {{{10, 14}, {20, 24}}, false, 12, 2, {{10, 12}, {18, 22}}},
        {{{10, 14}, {20, 24}}, false, 10, 5, {{15, 19}}},
        {{{10, 14}, {20, 24}}, false, 15, 5, {{10, 19}}}, // the gap erased: one run
        {{{10, 14}, {20, 24}}, false, 12, 10, {{10, 14}}},
        {{{10, 14}, {16, 16}, {20, 24}}, false, 8, 14, {{8, 10}}},
        {{{10, 14}}, false, 15, 100, {{10, 14}}},
        {{{10, 14}}, false, 0, 100, {}},
        {{{10, 14}}, false, 3, 0, {{10, 14}}},
    };
    for (const Case& c : cases) {
        ModifiedLineRangeManagerPtr m = With(c.before);
        // LinesInserted takes a count, but LinesErased takes the line just past the last erased
        // one.
        if (c.insert)
            m->LinesInserted(c.at, c.count);
        else
            m->LinesErased(c.at, c.at + c.count);
        EXPECT_EQ(Runs(*m), c.after) << (c.insert ? "insert " : "erase ") << c.at << "+" << c.count;
        EXPECT_EQ(m->RangeCount(), int64_t(c.after.size()));
    }
}

TEST(ModifiedLinesTest, LowestLineFirstWhateverTheOrderOfAdding) {
    ModifiedLineRangeManager m;
    for (int64_t l : {40, 3, 17, 3, 4, 41, 16})
        m.AddRange(l, 1);
    std::vector<int64_t> out;
    int64_t line = 0;
    while (m.RemoveNextLine(line))
        out.push_back(line);
    EXPECT_EQ(out, (std::vector<int64_t>{3, 4, 16, 17, 40, 41}));
}

namespace {
const Color kRed(200, 0, 0), kBlue(0, 0, 200);

// Takes an exclusive end and turns it into the length the constructor wants; the line numbers
// matter only to tests that pass them.
CharSelectionPtr Sel(int64_t start, int64_t end, Color c, int64_t line0 = 0, int64_t line1 = 0) {
    return std::make_shared<CharSelection>(start, end - start, line0, line1, c);
}

using Span = std::tuple<int64_t, int64_t, uint32_t>;
// Keeps the manager's own order without sorting, so the expected lists below also fix where each
// piece is stored.
std::vector<Span> Spans(const CharSelectionManager& m) {
    std::vector<Span> out;
    for (const CharSelectionPtr& s : m.Selections)
        out.emplace_back(s->Offset(), s->EndOffset(), s->SelectionColor.RGB());
    return out;
}
} // namespace

// The code describes the first range as seen against the second. For instance 3-6 within 0-10
// gives 2, and 0-10 around 3-6 gives 5; sharing only a start or only an end has codes of its own,
// and equal ranges give 7. Ranges that merely touch, such as 0-5 and 5-10, count as no overlap and
// give 0.
TEST(CharSelectionTest, OverlapCodes) {
    struct Case {
        int64_t s0, s1, o0, o1, code;
    } cases[] = {{0, 10, 0, 5, 4}, {0, 10, 5, 10, 1}, {3, 6, 0, 10, 2}, {5, 10, 0, 10, 3},
                 {0, 5, 0, 10, 6}, {0, 10, 3, 6, 5},  {0, 5, 5, 10, 0}, {2, 8, 2, 8, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Sel(c.s0, c.s1, kRed)->OverlapsSelection(*Sel(c.o0, c.o1, kRed)), c.code)
            << c.s0 << "-" << c.s1 << " vs " << c.o0 << "-" << c.o1;
    // Line bounds are inclusive at both ends, unlike the character end: 3 and 5 are both in.
    auto s = Sel(0, 1, kRed, 3, 5);
    EXPECT_TRUE(s->IsLineIndexInRange(3) && s->IsLineIndexInRange(5));
    EXPECT_FALSE(s->IsLineIndexInRange(2) || s->IsLineIndexInRange(6));
}

// A new range of the same colour absorbs one it overlaps, but not one it only touches. With
// another colour the new range wins: the old one is trimmed, split or dropped, and the new one
// goes to the end of the list. Blue 3-6 on red 0-10 therefore leaves red 0-3, red 6-10, then blue
// 3-6.
TEST(CharSelectionTest, AddingReshapesTheStoredRanges) {
    struct Case {
        std::vector<std::tuple<int64_t, int64_t, Color>> adds;
        std::vector<Span> result;
    } cases[] = {
        {{{0, 10, kRed}, {5, 15, kRed}}, {{0, 15, kRed.RGB()}}},
        {{{0, 5, kRed}, {5, 10, kRed}}, {{0, 5, kRed.RGB()}, {5, 10, kRed.RGB()}}},
        {{{0, 10, kRed}, {3, 6, kBlue}},
         {{0, 3, kRed.RGB()}, {6, 10, kRed.RGB()}, {3, 6, kBlue.RGB()}}},
        {{{0, 10, kRed}, {5, 15, kBlue}}, {{0, 5, kRed.RGB()}, {5, 15, kBlue.RGB()}}},
        {{{5, 15, kRed}, {0, 10, kBlue}}, {{10, 15, kRed.RGB()}, {0, 10, kBlue.RGB()}}},
        {{{2, 4, kRed}, {0, 10, kBlue}}, {{0, 10, kBlue.RGB()}}},
        {{{0, 10, kRed}, {0, 10, kBlue}}, {{0, 10, kBlue.RGB()}}},
    };
    for (const Case& c : cases) {
        CharSelectionManager m;
        for (auto [a, b, color] : c.adds)
            m.AddSelection(Sel(a, b, color));
        EXPECT_EQ(Spans(m), c.result);
        EXPECT_EQ(m.SelectionCount(), int64_t(c.result.size()));
    }
}

TEST(CharSelectionTest, MergedAndSplitRangesKeepLinesAndFlags) {
    CharSelectionManager m;
    auto first = Sel(0, 10, kRed, 1, 2);
    // Both flags are set here so that the piece cut off further down can be checked for having
    // inherited them.
    first->Rounded = true;
    first->LosesFocus = false;
    m.AddSelection(first);
    // The returned selection is the merged one that the manager stores, and its lines are the
    // union of 1-2 and 2-4.
    auto grown = m.AddSelection(Sel(5, 15, kRed, 2, 4));
    EXPECT_EQ(m.Selections.size(), 1u);
    EXPECT_EQ(m.Selections[0], grown);
    EXPECT_EQ(grown->StartLine, 1);
    EXPECT_EQ(grown->EndLine, 4);
    // An empty range is not stored, and the caller gets null, so the result needs a check before
    // use.
    EXPECT_EQ(m.AddSelection(Sel(3, 3, kRed)), nullptr);
    EXPECT_EQ(m.SelectionCount(), 1);

    CharSelectionManager n;
    n.AddSelection(first);
    n.AddSelection(Sel(3, 6, kBlue, 1, 1));
    ASSERT_EQ(n.Selections.size(), 3u);
    // Index 1 is the red part after the blue span; without the flags copied, one highlight would
    // look and behave differently on its two sides.
    EXPECT_TRUE(n.Selections[1]->Rounded);
    EXPECT_FALSE(n.Selections[1]->LosesFocus);
    EXPECT_EQ(n.SelectionsForLine(1).size(), 3u);
    EXPECT_EQ(n.SelectionsForLine(9).size(), 0u);
    n.Clear();
    EXPECT_EQ(n.SelectionCount(), 0);
    EXPECT_TRUE(n.SelectionsForLine(1).empty());
}
