// Repaint scheduling: the suppression counter, the marks of invalid lines,
// the caret's repaint only while on screen, many requests giving one paint,
// and requests from the highlighter's thread reaching the window through
// the main thread; the caret line as shown after every move.
#include "KeysFixture.h"
#include "PaintFixture.h"
#include "editor/view/CodeEditFieldPrinter.h"
#include "platform/Thread.h"

TEST(EditorRepaint, RequestsAreDroppedWhileSuppressedAndLinesStayMarked) {
    OpenEditor e;
    e->SetText("a\nb");
    e->SetIgnoreRepaint(true);
    e->SetIgnoreRepaint(true);
    e->View().SetRepaintAsked(false);
    e->InvalidateLine(1);
    e->Redraw(false);
    EXPECT_FALSE(e->View().RepaintAsked());
    EXPECT_EQ(e->IgnoreRepaintCount(), 2);
    e->Redraw(true);
    EXPECT_TRUE(e->View().RepaintAsked());
    EXPECT_EQ(e->IgnoreRepaintCount(), 1);
    EXPECT_TRUE(e->invalidLines()->HasKey(Variant(int64_t(1))));
    e->ForceHonorRepaint();
    EXPECT_EQ(e->IgnoreRepaintCount(), 0);
    e->invalidLines()->Clear();
    e->View().SetFullRefresh(false);
    e->InvalidateLine(7);
    e->InvalidateLine(7);
    EXPECT_EQ(e->invalidLines()->Count(), 1u);
    EXPECT_FALSE(e->View().FullRefresh());
    e->InvalidateAllLines();
    EXPECT_TRUE(e->View().FullRefresh());
}

TEST(EditorRepaint, TheCaretIsRepaintedOnlyWhileItsLineIsOnScreen) {
    MonoEditor e(200, 5);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line\n";
    e->SetText(text);
    e->changeScrollValues(0, 10);
    ASSERT_EQ(e->ScrollPosition(), 10);
    e->VisibleLineRange()->SetLength(20);
    struct Case {
        int64_t line;
        bool repaints;
    } cases[] = {{30, true}, {31, false}, {9, false}, {10, true}};
    for (const Case& c : cases) {
        e->SetCaretPos(e->CharPosAtLineNum(c.line));
        e->changeScrollValues(0, 10);
        e->View().SetCaretRepaintAsked(false);
        e->RedrawCaret();
        EXPECT_EQ(e->View().CaretRepaintAsked(), c.repaints) << c.line;
    }
}

TEST(EditorRepaint, ManyRequestsGiveOnePaint) {
    ShownEditor s;
    s->SetText("select 1;");
    SimulatedInput::ProcessEvents();
    const int64_t before = s->PaintCount();
    for (int i = 0; i < 50; ++i) {
        s->InvalidateLine(0);
        s->Redraw(false);
    }
    EXPECT_EQ(s->PaintCount(), before); // nothing painted inside the requests
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(s->PaintCount(), before + 1);
    EXPECT_FALSE(s->View().RepaintAsked());
    EXPECT_EQ(s->invalidLines()->Count(), 0u);
}

TEST(EditorRepaint, ARequestFromAFiberReachesTheWindowOnTheMainThread) {
    ShownEditor s;
    s->SetText("select 1;");
    SimulatedInput::ProcessEvents();
    const int64_t before = s->PaintCount();
    auto worker = std::make_shared<Thread>();
    int64_t paintsInside = -1;
    CodeEditField* editor = s.e.editor.get();
    worker->RunEvent = [&] {
        for (int i = 0; i < 5; ++i)
            editor->Redraw(false);
        paintsInside = editor->PaintCount();
    };
    worker->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(paintsInside, before);
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(s->PaintCount(), before + 1);

    // The highlighter's own request when it has coloured the visible lines.
    s->SetSyntaxDefinition(LoadSqlDefinition());
    s->SetText("select 1 from t;\nselect 2;");
    SimulatedInput::ProcessEvents();
    s.e.FinishHighlighting();
    SimulatedInput::ProcessEvents();
    const int64_t beforeColouring = s->PaintCount();
    s->ReHighlight();
    s.e.FinishHighlighting();
    EXPECT_EQ(s->PaintCount(), beforeColouring);
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(s->PaintCount(), beforeColouring + 1);
    EXPECT_TRUE(s->lines()->getLine(0)->highlighted);
}

TEST(EditorRepaint, PrinterEntryTakesTheEditorsFontAndSharesItsText) {
    OpenEditor e;
    e->SetTextFont("Monospace");
    e->SetTextSize(14);
    e->SetText("first");
    auto page = std::make_shared<Picture>(300, 100);
    Graphics& g = page->GetGraphics();
    g.Bold = g.Italic = g.Underline = true;
    g.TextFont = "System";
    auto printer = e->MakePrinter(g);
    EXPECT_FALSE(g.Bold || g.Italic || g.Underline);
    EXPECT_EQ(g.TextFont, "Monospace");
    EXPECT_EQ(g.TextSize, 14);
    e->SetText("changed\nlater");
    EXPECT_EQ(printer->DrawBlock(0, 0, 300, 100, nullptr, false, false), 1);
}

// An edit, a selection or a colouring repaints the bands of the lines it
// changed, not the whole control; after each the window shows exactly what
// the editor's buffer holds, so no partial repaint leaves a stale line (the
// editor has no focus: no caret is drawn over the buffer).
TEST(EditorRepaint, PartialRepaintsLeaveTheWindowShowingTheBuffer) {
    ShownEditor s(300, 150);
    s->SetTextFont("Monospace");
    s->SetSyntaxDefinition(LoadSqlDefinition());
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "select " + std::to_string(i) + " from t;\n";
    s->SetText(text);
    SimulatedInput::ProcessEvents();
    s.e.FinishHighlighting();
    s->Event_LostFocus(); // no caret over the buffer
    const double band = s->View().LineHeight();
    auto shows = [&](const std::string& step, int maxBands) {
        if (maxBands > 0) {
            const std::vector<Rect> areas = s->View().RepaintAreas();
            ASSERT_FALSE(areas.empty()) << step;
            double height = 0;
            for (const Rect& r : areas)
                height += r.Height;
            EXPECT_LE(height, maxBands * (band + 2)) << step;
        }
        s.e.FinishHighlighting();
        SimulatedInput::ProcessEvents();
        PicturePtr shown = SimulatedInput::ShownImage(*s.e.editor);
        PicturePtr buffer = s->View().Painter().BackBuffer();
        ASSERT_TRUE(shown && buffer) << step;
        int differ = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 300; ++x)
                differ += Px(shown, x, y) != Px(buffer, x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << step;
    };
    shows("after the load", 0);
    const int64_t at = s->CharPosAtLineNum(2) + 3;
    // The caret goes with the edit from the first line to the third: the
    // line it left is repainted too.
    s->Insert(at, "x");
    shows("a character typed", 2);
    s->private_remove(at, 1, true);
    shows("and taken back", 2);
    s->SetSelStart(s->CharPosAtLineNum(1) + 2);
    s->SetSelLength(s->CharPosAtLineNum(3) - s->CharPosAtLineNum(1));
    shows("a selection over three lines", 4);
    s->SetSelStart(s->CharPosAtLineNum(6));
    shows("the selection dropped far below", 0);
    s->Insert(s->CharPosAtLineNum(4), "'open ");
    shows("a string opened", 0);
    s->Insert(s->CharPosAtLineNum(5), "line\n");
    shows("a line added", 0);
}

// The caret line carries marks of its own (its owner's background, its
// gutter cell): however the caret leaves a line, by a key or a click, the
// window shows exactly one line so marked, the caret's.
TEST(EditorRepaint, OnlyTheCaretsLineIsShownAsTheCaretLineAfterEveryMove) {
    KeyEditor e("select 1\nfrom t\nwhere a\n  and b\norder by a", 400, 160);
    e->SetDisplayLineNumbers(true);
    e->SetGutterBackgroundColor(Color::FromRGB(0xEEEEEE));
    e->UseBackgroundColorForLine = [&](int64_t line, Color& c) {
        if (line == e->CaretLine())
            c = Color::FromRGB(0xFFFEE4);
        return true;
    };
    e->SetCaretPos(e->TextLength());
    e->Redraw(false);
    const int h = int(e->View().LineHeight());
    const int right = int(e->Width()) - 20;
    // The lines shown tinted, and those whose gutter cell is the caret's.
    auto marked = [&](const std::string& step) {
        SimulatedInput::ProcessEvents();
        PicturePtr shown = SimulatedInput::ShownImage(*e.editor);
        EXPECT_TRUE(shown) << step;
        if (!shown)
            return;
        std::vector<int64_t> tinted, gutter;
        for (int64_t line = 0; line < e->LineCount(); ++line) {
            const int y = int(line) * h + h / 2;
            if (Px(shown, right, y) == 0xFFFEE4u)
                tinted.push_back(line);
            if (Px(shown, 1, y) == 0xDADADAu) // the gutter 20 darker
                gutter.push_back(line);
        }
        const std::vector<int64_t> caret = {e->CaretLine()};
        EXPECT_EQ(tinted, caret) << step;
        EXPECT_EQ(gutter, caret) << step;
    };
    marked("at the start");
    const struct {
        const char* step;
        char key;
        bool shift, ctrl;
    } moves[] = {
        {"Up", Keys::Up, false, false},
        {"Up again", Keys::Up, false, false},
        {"Down", Keys::Down, false, false},
        {"Home", Keys::Home, false, false},
        {"Left from a line's start", Keys::Left, false, false},
        {"Right from a line's end", Keys::Right, false, false},
        {"Ctrl+Home", Keys::Home, false, true},
        {"Page Down", Keys::PageDown, false, false},
        {"Page Up", Keys::PageUp, false, false},
        {"Ctrl+End", Keys::End, false, true},
        {"Shift+Up", Keys::Up, true, false},
        {"Up, dropping the selection", Keys::Up, false, false},
        {"Backspace at a line's start", Keys::Backspace, false, false},
    };
    for (const auto& m : moves) {
        if (m.key == Keys::Backspace)
            e.Key(Keys::Home);
        e.Key(m.key, m.shift, m.ctrl);
        marked(m.step);
    }
    SimulatedInput::Click(*e.editor, 200, h / 2);
    marked("a click on the first line");
}
