// Repaint scheduling: the suppression counter, the marks of invalid lines,
// the caret's repaint only while on screen, many requests giving one paint,
// and requests from the highlighter's thread reaching the window through
// the main thread.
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
