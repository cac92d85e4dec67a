// The one selection operation and the edit funnel.
#include "KeysFixture.h"

#include "editor/text/UndoManager.h"

#include <tuple>

namespace {
struct SelEvent {
    int64_t line, column, length;
    bool operator==(const SelEvent&) const = default;
};
} // namespace

TEST(EditorSelection, RangesAreNormalisedClampedAndTheCaretFollowsTheRules) {
    const struct {
        const char* text;
        int64_t caret;
        int64_t start, length;
        int64_t wantStart, wantLength, wantCaret;
    } cases[] = {
        {"0123456789abcdefghij", 0, 10, -4, 6, 4, 6},   // backwards
        {"0123456789", 0, 8, 5, 8, 2, 8},               // past the end
        {"0123456789", 4, -3, 0, 0, 0, 0},              // before the start
        {"0123456789abcdefghij", 10, 5, 10, 5, 10, 10}, // caret inside stays
        {"0123456789abcdefghij", 10, 12, 3, 12, 3, 12}, // caret outside moves
        {"ab\r\ncd", 0, 3, 0, 4, 0, 4},                 // into CR LF forwards
        {"ab\r\ncd", 5, 3, 0, 2, 0, 2},                 // into CR LF backwards
    };
    for (const auto& c : cases) {
        KeyEditor e(c.text);
        e->changeSelection(c.caret, 0, false);
        e->changeSelection(c.start, c.length, false);
        EXPECT_EQ(e.Sel(), (std::vector<int64_t>{c.wantStart, c.wantLength, c.wantCaret}))
            << c.text << " " << c.start << "," << c.length;
    }
}

TEST(EditorSelection, EventsAreRaisedOnlyForChangesAndNotWhileUndoing) {
    KeyEditor e("abc\ndefg");
    std::vector<SelEvent> events;
    e->SelChanged = [&](int64_t l, int64_t c, int64_t n) { events.push_back({l, c, n}); };
    e->changeSelection(5, 0, false);
    EXPECT_EQ(events, (std::vector<SelEvent>{{2, 1, 0}}));
    e->changeSelection(5, 0, false); // the same request: nothing
    EXPECT_EQ(events.size(), 1u);
    // The comparison is with the arguments as passed: one past the end is
    // clamped to the same selection and still reported.
    e->changeSelection(8, 0, false);
    e->changeSelection(9, 0, false);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(e->CaretLine(), 1);

    e->Document()->CurrentEventID = 7;
    e->Insert(0, "x");
    events.clear();
    e->Undo(); // one report after the step, none from inside it
    EXPECT_EQ(events.size(), 1u);
}

TEST(EditorSelection, APlaceholderIsSelectedWholeAndStepsOverAsOne) {
    KeyEditor e("abcd<#label#>xyz");
    TextLinePtr line = e->lines()->getLine(0);
    line->placeholders.push_back(
        std::make_shared<TextPlaceholder>(4, 9, 6, 5, Color(), Color(), false, false, false));
    std::vector<std::string> labels;
    e->PlaceholderSelected = [&](const std::string& label, int64_t lineIndex, const TextLinePtr&,
                                 const TextPlaceholderPtr&, bool fromDoubleClick) {
        EXPECT_EQ(lineIndex, 0);
        EXPECT_FALSE(fromDoubleClick);
        labels.push_back(label);
    };
    e->changeSelection(4, 0, false);
    e->changeSelection(5, 0, false); // one step into it
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{4, 9, 4}));
    EXPECT_EQ(labels, std::vector<std::string>{"label"});
    e->changeSelection(2, 0, false);
    e->changeSelection(4, 0, false); // its edge is no inside
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{4, 0, 4}));

    // Extending over the placeholder takes it whole; shrinking gives it back.
    e->changeSelection(0, 4, false);
    e->changeSelection(0, 5, false);
    EXPECT_EQ(e.Sel()[1], 13);
    e->changeSelection(0, 12, false);
    EXPECT_EQ(e.Sel()[1], 4);

    // Keys go over it the same way.
    e->changeSelection(4, 0, false);
    e.Key(Keys::Right);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{4, 9, 4}));
    e.Key(Keys::Right);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{13, 0, 13}));
    // Backspace right after it deletes it whole, as one step.
    e.Key(Keys::Backspace);
    EXPECT_EQ(e->Text(), "abcdxyz");
}

TEST(EditorFunnel, AnInvalidRangeChangesNothingAndLeavesNoRecord) {
    KeyEditor e("hello");
    int changes = 0;
    e->TextChanged = [&] { ++changes; };
    const size_t records = e->UndoMgr()->UndoCount();
    for (auto [offset, length] : {std::pair<int64_t, int64_t>{-1, 1}, {3, 5}, {6, 0}, {2, -1}}) {
        e->private_replace(offset, length, "X", {});
        e->internalReplace(offset, length, "X");
    }
    e->private_remove(-1, 2, true);
    e->private_remove(5, 1, true);
    EXPECT_EQ(e->Text(), "hello");
    EXPECT_EQ(e->UndoMgr()->UndoCount(), records);
    EXPECT_EQ(changes, 0);
}

TEST(EditorFunnel, LineEndsAreConvertedAndEventsComeInOrderWithConsistentLines) {
    KeyEditor e("one\rtwo"); // CR is the document's delimiter
    std::vector<std::string> log;
    e->TextChanged = [&] { log.push_back("changed"); };
    e->TextRemoved = [&](int64_t offset, const std::string& text) {
        // The line table already describes the text after the removal.
        EXPECT_EQ(e->lines()->TextLength(), e->TextLength());
        const std::string now = e->Text();
        EXPECT_EQ(e->LineCount(), int64_t(std::count(now.begin(), now.end(), '\r')) + 1);
        log.push_back("removed " + std::to_string(offset) + " " + text);
    };
    e->TextInserted = [&](int64_t offset, const std::string& text) {
        log.push_back("inserted " + std::to_string(offset) + " " + text);
    };
    e->private_replace(3, 1, "a\r\nb\nc\x03", {});
    EXPECT_EQ(e->Text(), "onea\rb\rc\rtwo");
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "removed 3 \r", "inserted 3 a\rb\rc\r"}));
    log.clear();
    e->private_remove(0, 4, false);
    EXPECT_EQ(log, (std::vector<std::string>{"removed 0 onea", "changed"}));
    // internalReplace converts only a lone line break.
    e->internalReplace(0, 0, "\x03");
    e->internalReplace(0, 0, "x\n");
    EXPECT_EQ(e->Text(), "x\n\r\rb\rc\rtwo");
}

TEST(EditorFunnel, AKeptSelectionShiftsOverTheChange) {
    const struct {
        int64_t offset, length;
        const char* text;
        int64_t selStart, selLength, wantStart, wantLength;
    } cases[] = {
        {10, 3, "12345", 14, 2, 16, 2},
        {10, 3, "12345", 11, 1, 11, 1},
        {10, 5, "1", 12, 8, 10, 6},
        {10, 3, "abc", 14, 2, 14, 2},
    };
    for (const auto& c : cases) {
        KeyEditor e("0123456789abcdefghijklmnop");
        e->changeSelection(c.selStart, c.selLength, false);
        e->private_replace(
            c.offset, c.length, c.text,
            {.markLinesChanged = false, .keepSelection = true, .matchBrackets = false});
        EXPECT_EQ(e->SelStart(), c.wantStart) << c.offset << " " << c.text;
        EXPECT_EQ(e->SelLength(), c.wantLength) << c.offset << " " << c.text;
    }
}

TEST(EditorFunnel, TheSelectionNeverLiesPastTheEnd) {
    KeyEditor e("abcdef");
    e->changeSelection(2, 4, false);
    // An owner's removal under the selection, with the caret left alone.
    e->private_remove(1, 5, false);
    EXPECT_EQ(e->Text(), "a");
    EXPECT_LE(e->SelStart() + e->SelLength(), e->TextLength());
    EXPECT_LE(e->CaretPos(), e->TextLength());
}

TEST(EditorFunnel, ReadOnlyRefusesEveryEditAndRemovalBeeps) {
    KeyEditor e("abc");
    e->SetReadOnly(true);
    e->Insert(0, "x");
    e->private_remove(0, 1, false);
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_EQ(e->BeepCount(), 1);
    // Keys are still taken, they only change nothing.
    EXPECT_TRUE(e.Key("z"));
    EXPECT_EQ(e->Text(), "abc");
}
