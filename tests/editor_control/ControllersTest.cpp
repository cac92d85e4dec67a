// The key and mouse controllers on their own: what a key means, how typed
// keys group for undo, the mouse gestures, and what each asks of the editor
// (a fake EditorCommands records it), without a control.
#include "editor/control/EditorKeyController.h"
#include "editor/control/EditorMouseController.h"
#include "platform/Ticks.h"
#include "platform/gui/Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A clock the test sets, given back to the real one at the end.
struct TestClock {
    int64_t now = 1000;
    TestClock() {
        Ticks::SetClockForTesting([this] { return now; });
    }
    ~TestClock() { Ticks::SetClockForTesting(nullptr); }
};

std::string K(char code) {
    return std::string(1, code);
}
} // namespace

TEST(EditorKeyController, ClassifiesKeys) {
    using C = EditorKeyController::Command;
    const struct {
        std::string key;
        bool ctrl, alt, tabIsText;
        C want;
    } cases[] = {
        {K(Keys::Backspace), false, false, true, C::DeleteBackward},
        {K(Keys::Delete), true, false, true, C::DeleteForward}, // modifiers do not matter
        {K(Keys::Left), false, true, true, C::CaretLeft},
        {K(Keys::Right), false, false, true, C::CaretRight},
        {K(Keys::Up), true, false, true, C::CaretUp},
        {K(Keys::Down), false, false, true, C::CaretDown},
        {K(Keys::PageUp), false, false, true, C::PageUp},
        {K(Keys::PageDown), false, false, true, C::PageDown},
        {K(Keys::Home), false, false, true, C::Home},
        {K(Keys::End), true, false, true, C::End},
        {"s", true, false, true, C::Shortcut},
        {"S", true, true, true, C::Type}, // Ctrl+Alt is no shortcut (AltGr)
        {"a", false, false, true, C::Type},
        {"\xC3\xA9", false, false, true, C::Type},
        {K(Keys::Return), false, false, false, C::Type},
        {K(Keys::Enter), false, false, false, C::Type},
        {K(Keys::Tab), false, false, true, C::Type},
        {K(Keys::Tab), false, false, false, C::Ignored},
        {K(Keys::Escape), false, false, true, C::Ignored},
        {K(Keys::F1), false, false, true, C::Ignored},
        {"", false, false, true, C::Ignored},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorKeyController::Classify(c.key, c.ctrl, c.alt, c.tabIsText), c.want)
            << int(c.key.empty() ? 0 : c.key[0]) << " ctrl " << c.ctrl << " alt " << c.alt;
}

TEST(EditorKeyController, TypedKeysGroupUntilTheRunChangesOrLasts) {
    TestClock clock;
    TextDocumentPtr d = TextDocument::Create();
    EditorKeyController keys(*d);
    keys.StartTyping();
    const int64_t first = d->CurrentEventID;
    EXPECT_EQ(first, 1000);
    clock.now += 10;
    keys.StartTyping(); // the same run
    EXPECT_EQ(d->CurrentEventID, first);
    clock.now += 1;
    keys.StartDeleting(); // deleting starts a run of its own
    EXPECT_EQ(d->CurrentEventID, 1011);
    EXPECT_FALSE(keys.Typing());
    clock.now += EditorKeyController::kGroupTicks + 1;
    keys.StartDeleting(); // a run that lasted too long ends
    EXPECT_EQ(d->CurrentEventID, clock.now);
    keys.EndRun(); // a caret move or a history step
    EXPECT_EQ(d->CurrentEventID, 0);
    clock.now += 1;
    keys.StartDeleting();
    EXPECT_EQ(d->CurrentEventID, clock.now);
}

TEST(EditorMouseController, TellsDragsAndClickSeries) {
    EditorMouseController m;
    m.Pressed(100, 50);
    EXPECT_FALSE(m.IsDrag(103, 53));
    EXPECT_TRUE(m.IsDrag(104, 50));
    EXPECT_TRUE(m.IsDrag(100, 46));

    const int64_t interval = 30;
    // The first release is no double click; one soon after, near it, is;
    // a third one, soon and near, is a triple click.
    EXPECT_FALSE(m.TripleClick(10, 10, 100, interval));
    EXPECT_FALSE(m.DoubleClick(10, 10, 100, interval));
    EXPECT_FALSE(m.TripleClick(12, 12, 110, interval));
    EXPECT_TRUE(m.DoubleClick(12, 12, 110, interval));
    EXPECT_TRUE(m.TripleClick(14, 14, 120, interval));
    // After a triple click the series starts over.
    EXPECT_FALSE(m.TripleClick(14, 14, 121, interval));

    // Too far away, or too late, is no double click.
    EXPECT_FALSE(m.DoubleClick(100, 100, 200, interval));
    EXPECT_FALSE(m.DoubleClick(105, 100, 201, interval));
    EXPECT_FALSE(m.DoubleClick(105, 100, 300, interval));
    // A release that was no click of the series ends it.
    EXPECT_TRUE(m.DoubleClick(105, 100, 301, interval));
    m.EndClickSeries();
    EXPECT_FALSE(m.TripleClick(105, 100, 302, interval));

    // Scroll steps of a drag beyond the edges come at most every few ticks.
    EXPECT_TRUE(m.ScrollStepDue(100));
    EXPECT_FALSE(m.ScrollStepDue(100 + EditorMouseController::kScrollStepTicks));
    EXPECT_TRUE(m.ScrollStepDue(101 + EditorMouseController::kScrollStepTicks));
}

namespace {
// An editor that records what the key controller asked of it.
struct RecordingEditor : EditorCommands {
    std::vector<std::string> log;
    int64_t selectionLength = 0;
    bool completes = false;

    int64_t selectionStart = 0, caret = 0;
    int64_t offsetAt = 0;          // what every point maps to
    int gutter = 0, foldStrip = 0; // x below: the gutter; from foldStrip on: its fold strip

    int64_t SelectionStart() override { return selectionStart; }
    int64_t SelectionLength() override { return selectionLength; }
    int64_t CaretPos() override { return caret; }
    void DeleteChars(bool forward) override { log.push_back(forward ? "delete" : "backspace"); }
    void MoveCaretLeft(bool toStart) override { log.push_back(Flag("left", toStart)); }
    void MoveCaretRight(bool toEnd) override { log.push_back(Flag("right", toEnd)); }
    void MoveCaretUp(bool byPage, bool toStart) override {
        log.push_back(Flag(Flag("up", byPage), toStart));
    }
    void MoveCaretDown(bool byPage, bool toEnd) override {
        log.push_back(Flag(Flag("down", byPage), toEnd));
    }
    void ForgetDesiredColumn() override { log.push_back("column"); }
    void Undo() override { log.push_back("undo"); }
    void Redo() override { log.push_back("redo"); }
    void Cut() override { log.push_back("cut"); }
    void Copy() override { log.push_back("copy"); }
    void Paste() override { log.push_back("paste"); }
    void SelectAll() override { log.push_back("select all"); }
    bool CompleteOnKey(const std::string& key) override {
        if (completes)
            log.push_back("complete " + key);
        return completes;
    }
    bool CompleteOnRequest() override {
        log.push_back("complete on request");
        return true;
    }
    void ReplaceSelection(const std::string& text) override { log.push_back("replace " + text); }
    void InsertAtCaret(const std::string& text, int64_t back) override {
        log.push_back("insert " + text + " back " + std::to_string(back));
    }
    void IndentSelectedLines(bool indent) override { log.push_back(Flag("indent lines", indent)); }
    void IndentTypedLine(bool lineBreak) override { log.push_back(Flag("indent line", lineBreak)); }

    void SelectWordAtCaret() override { log.push_back("select word"); }
    void SelectCaretLine() override { log.push_back("select caret line"); }
    void ScrollBy(int64_t pixels, int64_t lines) override {
        log.push_back("scroll " + std::to_string(pixels) + " " + std::to_string(lines));
    }
    Area ViewArea() override { return area; }
    Area area;

    int64_t OffsetAt(int, int) override { return offsetAt; }
    int64_t LineOfOffset(int64_t offset) override { return offset / 10; }
    bool InGutter(int x) override { return x < gutter; }
    bool InFoldStrip(int x) override { return x < gutter && x >= foldStrip; }
    void Select(int64_t start, int64_t length) override {
        log.push_back("select " + std::to_string(start) + "," + std::to_string(length));
    }
    void SelectLines(int64_t from, int64_t to) override {
        log.push_back("lines " + std::to_string(from) + "-" + std::to_string(to));
    }
    void ToggleFold(int64_t line) override { log.push_back("fold " + std::to_string(line)); }
    void GutterLineClicked(int64_t line, int, int) override {
        log.push_back("gutter " + std::to_string(line));
    }

    static std::string Flag(const std::string& s, bool on) { return s + (on ? "+" : "-"); }
};
} // namespace

TEST(EditorKeyController, CarriesOutKeysThroughTheEditorsCommands) {
    using Log = std::vector<std::string>;
    using Context = EditorKeyController::KeyContext;
    const Context plain;
    Context ctrl;
    ctrl.ctrl = true;
    Context alt;
    alt.alt = true;
    Context brackets;
    brackets.autoCloseBrackets = true;
    Context shift;
    shift.shift = true;
    Context ctrlShift = ctrl;
    ctrlShift.shift = true;
    const struct {
        std::string key;
        Context context;
        int64_t selected;
        bool handled;
        Log want;
    } cases[] = {
        {K(Keys::Backspace), plain, 0, true, {"backspace", "column"}},
        {K(Keys::Delete), plain, 0, true, {"delete", "column"}},
        {K(Keys::Left), ctrl, 0, true, {"left+"}},
        {K(Keys::Right), plain, 0, true, {"right-"}},
        {K(Keys::Up), alt, 0, true, {"up+-"}},
        {K(Keys::Down), ctrl, 0, true, {"down-+"}},
        {K(Keys::PageUp), plain, 0, true, {"up+-"}},
        {K(Keys::PageDown), ctrl, 0, true, {"down++"}},
        {K(Keys::Home), plain, 0, true, {"left+"}},
        {K(Keys::Home), ctrl, 0, true, {"up-+"}},
        {K(Keys::End), plain, 0, true, {"right+"}},
        {K(Keys::End), ctrl, 0, true, {"down-+"}},
        {"z", ctrl, 0, true, {"undo"}},
        {"Z", ctrlShift, 0, true, {"redo"}},
        {"y", ctrl, 0, true, {"redo"}},
        {"x", ctrl, 0, true, {"cut"}},
        {"c", ctrl, 0, true, {"copy"}},
        {"V", ctrl, 0, true, {"paste"}},
        {"a", ctrl, 0, true, {"select all"}},
        {" ", ctrl, 0, true, {"complete on request"}},
        {"s", ctrl, 0, false, {}}, // a shortcut no editing key takes
        {"h", alt, 0, false, {}},  // an Alt chord types nothing
        {K(Keys::Escape), plain, 0, false, {}},
        {"a", plain, 0, true, {"insert a back 0", "indent line-", "column"}},
        {"(", plain, 0, true, {"insert ( back 0", "indent line-", "column"}},
        {"(", brackets, 0, true, {"insert () back 1", "indent line-", "column"}},
        {"{", brackets, 2, true, {"replace {", "indent line-", "column"}},
        {K(Keys::Return), plain, 0, true, {"insert \r back 0", "indent line+", "column"}},
        {K(Keys::Tab), plain, 3, true, {"indent lines+", "indent line-", "column"}},
        {K(Keys::Tab), shift, 3, true, {"indent lines-", "indent line-", "column"}},
    };
    for (const auto& c : cases) {
        auto document = TextDocument::Create();
        EditorKeyController keys(*document);
        RecordingEditor editor;
        editor.selectionLength = c.selected;
        EXPECT_EQ(keys.KeyDown(c.key, c.context, editor), c.handled) << int(c.key[0]);
        EXPECT_EQ(editor.log, c.want) << int(c.key[0]);
    }

    // A key the owner takes for completion completes and types nothing; a
    // key that types nothing is still offered first.
    auto document = TextDocument::Create();
    EditorKeyController keys(*document);
    RecordingEditor editor;
    editor.completes = true;
    EXPECT_TRUE(keys.KeyDown(".", plain, editor));
    EXPECT_TRUE(keys.KeyDown(K(Keys::Escape), plain, editor));
    EXPECT_EQ(editor.log, (Log{"complete .", "complete " + K(Keys::Escape)}));
    // With a Tab that indents no lines, a selected Tab replaces the selection.
    Context typedTab;
    typedTab.tabIndents = false;
    RecordingEditor replacing;
    replacing.selectionLength = 1;
    EXPECT_TRUE(keys.KeyDown(K(Keys::Tab), typedTab, replacing));
    EXPECT_EQ(replacing.log.front(), "replace " + K(Keys::Tab));
}

TEST(EditorKeyController, ACaretMoveOrAHistoryStepEndsTheTypingGroup) {
    TestClock clock;
    auto document = TextDocument::Create();
    EditorKeyController keys(*document);
    RecordingEditor editor;
    const EditorKeyController::KeyContext plain;
    EditorKeyController::KeyContext ctrl;
    ctrl.ctrl = true;
    keys.KeyDown("a", plain, editor);
    const int64_t group = document->CurrentEventID;
    EXPECT_GT(group, 0);
    keys.KeyDown("b", plain, editor);
    EXPECT_EQ(document->CurrentEventID, group);
    keys.KeyDown(K(Keys::Left), plain, editor);
    EXPECT_EQ(document->CurrentEventID, 0);
    keys.KeyDown("c", plain, editor);
    EXPECT_GT(document->CurrentEventID, 0);
    keys.KeyDown("z", ctrl, editor);
    EXPECT_EQ(document->CurrentEventID, 0);
    // Page keys move the caret inside the run.
    keys.KeyDown("d", plain, editor);
    const int64_t typing = document->CurrentEventID;
    keys.KeyDown(K(Keys::PageDown), plain, editor);
    EXPECT_EQ(document->CurrentEventID, typing);
}

TEST(EditorMouseController, CarriesOutPressesAndSelectingDragsThroughTheEditorsCommands) {
    using Log = std::vector<std::string>;
    // Lines are 10 characters long; the gutter is 30 pixels wide, its fold
    // strip from 20 on; the caret at 15, the selection 12..18 when set.
    const struct {
        int x;
        bool shift;
        int64_t selected, offset;
        Log want;
        int64_t line;
        bool textDrag;
    } cases[] = {
        {50, true, 6, 42, {"select 15,27", "column"}, -1, false}, // Shift: caret to point
        {50, true, 0, 3, {"select 3,12", "column"}, -1, false},   // Shift: backwards
        {25, false, 0, 42, {"fold 4", "column"}, 4, false},       // the fold strip
        {5, false, 0, 42, {"gutter 4", "column"}, 4, false},      // the gutter
        {50, false, 6, 12, {"column"}, 7, true},                  // inside the selection
        {50, false, 6, 18, {"column"}, 7, true},                  // at its end still
        {50, false, 6, 19, {"select 19,0", "column"}, -1, false}, // past it: the caret
        {50, false, 0, 15, {"select 15,0", "column"}, -1, false}, // no selection
    };
    for (const auto& c : cases) {
        EditorMouseController mouse;
        mouse.selectedLine = 7;
        RecordingEditor editor;
        editor.gutter = 30;
        editor.foldStrip = 20;
        editor.caret = 15;
        editor.selectionStart = c.selected > 0 ? 12 : 15;
        editor.selectionLength = c.selected;
        editor.offsetAt = c.offset;
        mouse.Press(c.x, 3, c.shift, editor);
        EXPECT_EQ(editor.log, c.want) << c.x << " " << c.offset;
        EXPECT_EQ(mouse.dragTextOnDrag, c.textDrag) << c.x << " " << c.offset;
        if (!c.shift) {
            EXPECT_EQ(mouse.selectedLine, c.line) << c.x << " " << c.offset;
        }
        // The press is where a drag is measured from.
        EXPECT_FALSE(mouse.IsDrag(c.x + 3, 6));
        EXPECT_TRUE(mouse.IsDrag(c.x + 4, 3));
    }

    // A drag from a gutter press selects whole lines while it stays in the
    // gutter, else from the caret.
    EditorMouseController mouse;
    RecordingEditor editor;
    editor.gutter = 30;
    editor.caret = 15;
    editor.offsetAt = 42;
    mouse.selectedLine = 1;
    mouse.DragSelect(10, 40, editor);
    mouse.DragSelect(60, 40, editor);
    mouse.selectedLine = -1;
    mouse.DragSelect(10, 40, editor);
    EXPECT_EQ(editor.log, (Log{"lines 1-4", "select 15,27", "select 15,27"}));
}

TEST(EditorMouseController, CarriesOutClicksAndScrollsADragBeyondTheEdges) {
    using Log = std::vector<std::string>;
    // Releases at 1000, 1010 and 1020 ticks at one place: a double click
    // selects the word, the third release the caret's line; a slow release
    // is no click.
    EditorMouseController mouse;
    RecordingEditor editor;
    EXPECT_FALSE(mouse.ClickRelease(50, 5, 1000, 30, editor));
    EXPECT_TRUE(mouse.ClickRelease(51, 6, 1010, 30, editor));
    EXPECT_TRUE(mouse.ClickRelease(51, 6, 1020, 30, editor));
    EXPECT_FALSE(mouse.ClickRelease(51, 6, 1100, 30, editor));
    EXPECT_EQ(editor.log, (Log{"select word", "select caret line"}));

    // A control 200 by 100 with a 30-pixel gutter and 16-pixel lines: above
    // or below by whole lines, once per scroll step; left of the text and
    // right of the control by the pixels beyond.
    editor.log.clear();
    editor.area = {200, 100, 30, 16};
    const struct {
        int x, y;
        int64_t now;
        Log want;
    } cases[] = {
        {100, 50, 2000, {}},
        {100, -40, 2000, {"scroll 0 -2"}},
        {100, -40, 2003, {}}, // within the step: no second scroll
        {100, 140, 2010, {"scroll 0 2"}},
        {10, 50, 2020, {"scroll -20 0"}},
        {230, 150, 2030, {"scroll 0 3", "scroll 30 0"}},
    };
    for (const auto& c : cases) {
        editor.log.clear();
        mouse.ScrollBeyondEdges(c.x, c.y, c.now, editor);
        EXPECT_EQ(editor.log, c.want) << c.x << "," << c.y << " at " << c.now;
    }
}
