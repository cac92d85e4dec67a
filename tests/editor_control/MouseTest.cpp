// The editor's mouse handling through the real dispatch: clicks, Shift
// clicks, double and triple clicks, the gutter, drags, the wheel, and text
// dragged and dropped within and between editors.
#include "MouseFixture.h"

#include "editor/text/UndoManager.h"
#include "platform/gui/Beep.h"

TEST(EditorMouse, AClickPlacesTheCaretAndAShiftClickSelectsToIt) {
    WindowEditor e("select name from t\nsecond line");
    std::vector<std::string> log;
    e->MouseUp = [&](int, int) { log.push_back("up"); };
    e.ClickAt(7);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{7, 0, 7}));
    e.ClickAt(21);
    EXPECT_EQ(e->CaretLine(), 1);
    {
        SimulatedInput::HeldModifiers shift(true);
        e.ClickAt(12); // before the caret
    }
    EXPECT_EQ(e->SelStart(), 12);
    EXPECT_EQ(e->SelLength(), 9);
    e.ClickAt(2);
    {
        SimulatedInput::HeldModifiers shift(true);
        e.ClickAt(5); // after it
    }
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 3);
    EXPECT_EQ(log.size(), 5u) << "every plain release over the text reaches the owner";
    EXPECT_TRUE(e->HasFocus());

    // The owner's MouseDown that takes the press: only the bookkeeping runs.
    e->MouseDown = [](int, int) { return true; };
    e.ClickAt(15);
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->Document()->CurrentEventID, 0);
}

TEST(EditorMouse, DoubleClicksSelectTheUnitAtTheCaret) {
    const struct {
        std::string text;
        int64_t at;
        int64_t start, length;
    } cases[] = {
        {"select name from t", 8, 7, 4}, // inside a word
        {"select name from t", 7, 7, 4}, // just before it
        {"select name from t", 6, 0, 6}, // on the space after a word: that word
        {"abc\ndef", 3, 0, 3},           // at a line's end: the word, not the next line
        {"a    b", 3, 1, 4},             // white space
        {"f(a, b)", 1, 2, 4},            // an opening bracket: what it holds
        {"f(a, b)", 6, 2, 4},            // a closing one
        {"f(a) x", 4, 2, 1},             // on the space after a closing bracket
        {"f(a b", 1, 1, 1},              // no partner: the bracket alone
        {"x := y", 2, 1, 4},             // other characters, with the spaces among them
    };
    for (const auto& c : cases) {
        WindowEditor e(c.text);
        e.ClickAt(c.at);
        e.ClickAt(c.at);
        EXPECT_EQ(e->SelStart(), c.start) << c.text << " at " << c.at;
        EXPECT_EQ(e->SelLength(), c.length) << c.text << " at " << c.at;
    }
}

TEST(EditorMouse, TheDoubleClickIntervalAndDistance) {
    // 500 ms are 30 ticks; 4 pixels along each axis count as the same place.
    const struct {
        int64_t ticks;
        int dx, dy;
        bool isDouble;
    } cases[] = {
        {30, 4, 4, true},
        {31, 0, 0, false},
        {0, 5, 0, false},
        {0, 0, 5, false},
    };
    for (const auto& c : cases) {
        WindowEditor e("select name");
        const WindowEditor::Point p = e.At(9);
        SimulatedInput::Click(*e.editor, p.x, p.y);
        e.ticks += c.ticks;
        SimulatedInput::Click(*e.editor, p.x + c.dx, p.y + c.dy);
        EXPECT_EQ(e->SelLength() > 0, c.isDouble) << c.ticks << " " << c.dx << " " << c.dy;
    }
}

TEST(EditorMouse, ATripleClickSelectsTheLineAndAFourthTheWordAgain) {
    WindowEditor e("first line\nselect name from t\nlast");
    e.ClickAt(13);
    e.ClickAt(13);
    EXPECT_EQ(e.Sel()[1], 6);
    e.ClickAt(13);
    EXPECT_EQ(e->SelStart(), 11);
    EXPECT_EQ(e->SelLength(), 18) << "the line without its delimiter";
    e.ClickAt(13);
    EXPECT_EQ(e->SelStart(), 11);
    EXPECT_EQ(e->SelLength(), 6) << "measured from the second click in time";
    // The last line, which has no delimiter.
    e.ticks += 100;
    for (int i = 0; i < 3; ++i)
        e.ClickAt(32);
    EXPECT_EQ(e->SelStart(), 30);
    EXPECT_EQ(e->SelLength(), 4);
}

TEST(EditorMouse, PressesAndDragsInTheGutterSelectWholeLines) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "line " + std::to_string(i) + "\n";
    WindowEditor e(text, 400, 300);
    e->SetDisplayLineNumbers(true);
    const int gutter = int(e->LineNumOffset());
    ASSERT_GT(gutter, 5);
    std::vector<int64_t> clicked;
    int ups = 0;
    e->GutterClicked = [&](int64_t line, int, int) { clicked.push_back(line); };
    e->MouseUp = [&](int, int) { ++ups; };
    auto lineY = [&](int line) { return e.At(e->CharPosAtLineNum(line)).y; };

    SimulatedInput::MouseDown(*e.editor, 2, lineY(3));
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{21, 6, 21}));
    SimulatedInput::MouseDrag(*e.editor, 2, lineY(7));
    EXPECT_EQ(e->SelStart(), 21);
    EXPECT_EQ(e->SelLength(), 7 * 7 + 6 - 21) << "lines 3 to 7 without 7's delimiter";
    SimulatedInput::MouseDrag(*e.editor, 2, lineY(1));
    EXPECT_EQ(e->SelStart(), 7);
    EXPECT_EQ(e->SelLength(), 20) << "lines 1 to 3";
    SimulatedInput::MouseUp(*e.editor, 2, lineY(1));
    EXPECT_EQ(clicked, std::vector<int64_t>{3});
    EXPECT_EQ(ups, 0) << "a release over the gutter is no release for the owner";

    // Releases over the gutter never make double clicks.
    for (int i = 0; i < 3; ++i) {
        SimulatedInput::MouseDown(*e.editor, 2, lineY(5));
        SimulatedInput::MouseUp(*e.editor, gutter, lineY(5));
    }
    EXPECT_EQ(e->SelStart(), e->CharPosAtLineNum(5));
    EXPECT_EQ(e->SelLength(), 6);
    // A press exactly on the gutter's edge is a text press.
    SimulatedInput::MouseDown(*e.editor, gutter, lineY(6));
    SimulatedInput::MouseUp(*e.editor, gutter + 1, lineY(6));
    EXPECT_EQ(e->SelLength(), 0);
    EXPECT_EQ(e->CaretPos(), e->CharPosAtLineNum(6));
    EXPECT_EQ(ups, 1);
}

TEST(EditorMouse, ADragSelectsFromTheCaretOnlyPastItsThreshold) {
    WindowEditor e("select name from t");
    const WindowEditor::Point p = e.At(7);
    SimulatedInput::MouseDown(*e.editor, p.x, p.y);
    const WindowEditor::Point far = e.At(16);
    SimulatedInput::MouseDrag(*e.editor, p.x + 3, p.y + 3);
    EXPECT_FALSE(e->Dragging());
    EXPECT_EQ(e->SelLength(), 0);
    SimulatedInput::MouseDrag(*e.editor, far.x, p.y);
    EXPECT_TRUE(e->Dragging());
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{7, 9, 7}));
    const WindowEditor::Point back = e.At(2);
    SimulatedInput::MouseDrag(*e.editor, back.x, p.y);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 5, 7})) << "back across the anchor";
    SimulatedInput::MouseUp(*e.editor, back.x, p.y);
    EXPECT_FALSE(e->Dragging());
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 5, 7}));
}

TEST(EditorMouse, DraggingBeyondTheEdgesScrolls) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " " + std::string(200, 'x') + "\n";
    WindowEditor e(text, 300, 160);
    const int h = int(e->TextHeight());
    SimulatedInput::MouseDown(*e.editor, 50, 10);
    // Below the control: one step per 6 ticks, whole lines per line height.
    SimulatedInput::MouseDrag(*e.editor, 50, 160 + 3 * h + 2);
    EXPECT_EQ(e->ScrollPosition(), 3);
    e.ticks += 3;
    SimulatedInput::MouseDrag(*e.editor, 50, 160 + 3 * h + 2);
    EXPECT_EQ(e->ScrollPosition(), 3) << "too soon for another step";
    e.ticks += 3;
    SimulatedInput::MouseDrag(*e.editor, 50, 160 + 3 * h + 2);
    EXPECT_EQ(e->ScrollPosition(), 6);
    e.ticks += 6;
    SimulatedInput::MouseDrag(*e.editor, 50, 160 + h / 2);
    EXPECT_EQ(e->ScrollPosition(), 6) << "less than a line beyond";
    // Right of the control: the pixels beyond, at every drag event.
    SimulatedInput::MouseDrag(*e.editor, 300 + 12, 50);
    SimulatedInput::MouseDrag(*e.editor, 300 + 12, 50);
    EXPECT_EQ(e->ScrollPositionX(), 24);
    SimulatedInput::MouseDrag(*e.editor, -10, 50);
    EXPECT_EQ(e->ScrollPositionX(), 14);
    SimulatedInput::MouseUp(*e.editor, 50, 50);

    // The wheel: 5 pixels per sideways step, a line per step down.
    e->SetScrollPositionX(0);
    SimulatedInput::Wheel(*e.editor, 50, 50, 2, 0);
    EXPECT_EQ(e->ScrollPositionX(), 10);
    EXPECT_EQ(e->ScrollPosition(), 6);
    SimulatedInput::Wheel(*e.editor, 50, 50, 0, 3);
    EXPECT_EQ(e->ScrollPosition(), 9);
}

TEST(EditorMouse, SelectedTextDraggedWithinTheEditorMovesInOneUndoStep) {
    WindowEditor e("abc def ghi");
    e->changeSelection(0, 3, false);
    int dropped = 0;
    DragItem::SetDragScriptForTesting([&](DragItem& item) {
        EXPECT_EQ(item.Text(), "abc");
        EXPECT_EQ(CodeEditField::DragSource(), e.editor.get());
        const WindowEditor::Point to = e.At(11);
        EXPECT_TRUE(SimulatedInput::DragTo(*e.editor, to.x - 10, to.y, item));
        EXPECT_EQ(e->SelStart(), 0) << "the selection stays while its text is dragged";
        dropped += SimulatedInput::DropAt(*e.editor, to.x + 2, to.y, item) ? 1 : 0;
        return DragItem::kActionCopy;
    });
    const WindowEditor::Point from = e.At(1);
    SimulatedInput::MouseDown(*e.editor, from.x, from.y);
    SimulatedInput::MouseDrag(*e.editor, from.x + 10, from.y);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(e->Text(), " def ghiabc");
    EXPECT_EQ(e->SelStart(), 8);
    EXPECT_EQ(e->SelLength(), 3);
    EXPECT_EQ(CodeEditField::DragSource(), nullptr) << "the drag state ends with the drag";
    EXPECT_EQ(e->DragTextSelection(), nullptr);
    EXPECT_FALSE(e->DragTextOnDrag());
    e->Undo();
    EXPECT_EQ(e->Text(), "abc def ghi");

    // Dropped onto itself (inside or at either end): nothing changes.
    for (int64_t at : {0, 2, 3}) {
        e->changeSelection(0, 3, false);
        DragItem::SetDragScriptForTesting([&](DragItem& item) {
            const WindowEditor::Point to = e.At(at);
            SimulatedInput::DropAt(*e.editor, to.x, to.y, item);
            return DragItem::kActionCopy;
        });
        SimulatedInput::MouseDown(*e.editor, from.x, from.y);
        SimulatedInput::MouseDrag(*e.editor, from.x + 10, from.y);
        EXPECT_EQ(e->Text(), "abc def ghi") << at;
    }

    // Pressed inside the selection and released without a drag: the caret
    // goes where the button came up.
    e->changeSelection(0, 3, false);
    e.ClickAt(2);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{2, 0, 2}));
}

TEST(EditorMouse, DroppedTextFromElsewhereIsCopiedInWithNulTranslated) {
    WindowEditor e("one two");
    auto other = std::make_shared<MouseProbeField>();
    e.window->AddControl(other);
    other->SetBounds(0, 100, 400, 100);
    other->SetIgnoreRepaint(false);
    other->Event_Open();
    other->SetText("dragged");

    // From another program: a U+0000 becomes the editor's U+0001.
    DragItem outside;
    outside.SetText(std::string("x\0y", 3));
    const WindowEditor::Point at = e.At(4);
    ASSERT_TRUE(SimulatedInput::DropAt(*e.editor, at.x, at.y, outside));
    EXPECT_EQ(e->Text(), "one x\x01ytwo");
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{4, 3, 7})) << "selected back from the caret";
    EXPECT_TRUE(e->HasFocus());

    // From another editor: the source keeps its text.
    other->changeSelection(0, 4, false);
    DragItem::SetDragScriptForTesting([&](DragItem& item) {
        const WindowEditor::Point to = e.At(0);
        SimulatedInput::DropAt(*e.editor, to.x, to.y, item);
        EXPECT_EQ(CodeEditField::DragSource(), nullptr) << "the target ends the shared state";
        return DragItem::kActionCopy;
    });
    double x = 0, y = 0;
    other->XYAtCharPos(1, 0, x, y);
    SimulatedInput::MouseDown(*other, int(x), int(y) - 3);
    SimulatedInput::MouseDrag(*other, int(x) + 10, int(y) - 3);
    EXPECT_EQ(e->Text(), "dragone x\x01ytwo");
    EXPECT_EQ(other->Text(), "dragged");
    EXPECT_EQ(other->DragTextSelection(), nullptr);

    // An item without text, and a read-only editor, change nothing.
    DragItem raw;
    raw.SetRawData("objectID", "7");
    EXPECT_TRUE(SimulatedInput::DropAt(*e.editor, at.x, at.y, raw));
    e->SetReadOnly(true);
    EXPECT_TRUE(SimulatedInput::DropAt(*e.editor, at.x, at.y, outside));
    EXPECT_EQ(e->Text(), "dragone x\x01ytwo");
    other->Event_Close();
}

TEST(EditorMouse, ThePointerShapeTheFoldStripAndSelectLinesLimits) {
    WindowEditor e("begin\n  x\nend\n", 400, 200);
    e->SetDisplayLineNumbers(true);
    const int gutter = int(e->LineNumOffset());
    int exits = 0;
    std::vector<int64_t> clicked;
    e->MouseExit = [&] { ++exits; };
    e->GutterClicked = [&](int64_t line, int, int) { clicked.push_back(line); };
    SimulatedInput::MouseMove(*e.editor, gutter, 5);
    EXPECT_FALSE(e->cursorIsIbeam()) << "the gutter's edge shows the arrow";
    SimulatedInput::MouseMove(*e.editor, gutter + 1, 5);
    EXPECT_TRUE(e->cursorIsIbeam());
    SimulatedInput::MouseExit(*e.editor);
    EXPECT_EQ(exits, 1);

    // With folding on, a press in the fold strip is no gutter click.
    e->SetEnableLineFoldings(true);
    const int strip = int(e->LineNumOffset()) - 2;
    SimulatedInput::Click(*e.editor, strip, 5);
    EXPECT_TRUE(clicked.empty());
    SimulatedInput::Click(*e.editor, 1, 5);
    EXPECT_EQ(clicked, std::vector<int64_t>{0});

    const int64_t beeps = SystemSound::BeepCount();
    e->changeSelection(1, 0, false);
    e->SelectLine(-1, false);
    e->SelectLine(e->LineCount(), false);
    EXPECT_EQ(SystemSound::BeepCount(), beeps + 2);
    EXPECT_EQ(e.Sel(), (std::vector<int64_t>{1, 0, 1}));
}
