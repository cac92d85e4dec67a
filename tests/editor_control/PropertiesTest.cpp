/*
 * Exercises the editor's properties without simulated input, reading results back through getters,
 * the view's repaint flag and the line table. A table-driven test runs setters on freshly opened
 * editors, and the tests after it each follow one rule through a short sequence of calls. Two of
 * them construct a bare CodeEditField to see its state before and during opening, while the others
 * use the OpenEditor fixture. Repaint checks depend on order: the flag is cleared before the
 * setter runs and read straight after.
 */
#include "EditorFixture.h"

#include "editor/view/CaretBlinker.h"
#include "platform/gui/SystemColors.h"

#include <functional>

// Each setter: what it stores and whether it asks for a repaint (a
// repaint request marks everything for redrawing).
TEST(EditorProperties, SettersNormaliseAndRepaintAsTabled) {
    struct Case {
        const char* name;
        std::function<void(CodeEditField&)> set;
        std::function<bool(CodeEditField&)> check;
        bool repaints;
    };
    const Case cases[] = {
        {"BackColor", [](auto& e) { e.SetBackColor(Color::FromRGB(0x102030)); },
         [](auto& e) { return e.BackColor().RGB() == 0x102030; }, true},
        {"TabWidth 0 becomes 1", [](auto& e) { e.SetTabWidth(0); },
         [](auto& e) { return e.TabWidth() == 1 && e.lines()->TabWidth() == 1; }, true},
        {"TabWidth -3 becomes 1", [](auto& e) { e.SetTabWidth(-3); },
         [](auto& e) { return e.TabWidth() == 1; }, true},
        {"TextHeight 15 reads 16", [](auto& e) { e.SetTextHeight(15); },
         [](auto& e) { return e.TextHeight() == 16; }, false},
        {"TextSelectionColor 0 is the highlight colour",
         [](auto& e) { e.SetTextSelectionColor(Color()); },
         [](auto& e) { return e.TextSelectionColor() == SystemColors::Highlight(); }, false},
        {"TextFont in other case changes nothing", [](auto& e) { e.SetTextFont("SYSTEM"); },
         [](auto& e) { return e.TextFont() == "System"; }, false},
        {"TextSize unchanged does nothing", [](auto& e) { e.SetTextSize(12); },
         [](auto& e) { return e.TextSize() == 12; }, false},
        {"TextSize", [](auto& e) { e.SetTextSize(20); }, [](auto& e) { return e.TextSize() == 20; },
         true},
        {"BorderColor", [](auto& e) { e.SetBorderColor(Color::FromRGB(1)); },
         [](auto& e) { return e.BorderColor().RGB() == 1; }, true},
        {"RightScrollMargin is stored only", [](auto& e) { e.SetRightScrollMargin(9); },
         [](auto& e) { return e.RightScrollMargin() == 9; }, false},
        {"ThickInsertionPoint is stored only", [](auto& e) { e.SetThickInsertionPoint(false); },
         [](auto& e) { return !e.ThickInsertionPoint(); }, false},
        {"DisplayLineNumbers", [](auto& e) { e.SetDisplayLineNumbers(true); },
         [](auto& e) { return e.DisplayLineNumbers(); }, true},
    };
    for (const Case& c : cases) {
        // A fresh editor for each row keeps one row's value from affecting the next: the row
        // setting TextSize to 12 expects no repaint only because 12 is already the size.
        OpenEditor e;
        e->View().SetRepaintAsked(false);
        c.set(*e.editor);
        EXPECT_TRUE(c.check(*e.editor)) << c.name;
        EXPECT_EQ(e->View().RepaintAsked(), c.repaints) << c.name;
        // While suppressed, no setter repaints.
        e->SetIgnoreRepaint(true);
        // The first call may have raised the flag, so it is cleared again before the suppressed
        // one.
        e->View().SetRepaintAsked(false);
        c.set(*e.editor);
        EXPECT_FALSE(e->View().RepaintAsked()) << c.name;
    }
}

TEST(EditorProperties, RepaintCounterNeverGoesBelowZero) {
    auto e = std::make_shared<CodeEditField>();
    EXPECT_TRUE(e->IgnoreRepaint()); // the constructor suppresses repaints
    e->SetIgnoreRepaint(false);
    // The surplus release must leave the count at 0. At -1, a later SetIgnoreRepaint(true) would
    // only bring it back to 0 and suppress nothing.
    e->SetIgnoreRepaint(false);
    EXPECT_EQ(e->IgnoreRepaintCount(), 0);
    e->SetIgnoreRepaint(true);
    e->SetIgnoreRepaint(true);
    // Suppression nests: two requests and one release leave a count of 1, which the forced Redraw
    // below takes to 0.
    e->SetIgnoreRepaint(false);
    EXPECT_TRUE(e->IgnoreRepaint());
    e->Redraw(true); // a forced repaint gives back one level
    EXPECT_FALSE(e->IgnoreRepaint());
}

TEST(EditorProperties, OpenFillsInFontSizeAndSelectionColourOnly) {
    auto e = std::make_shared<CodeEditField>();
    // The handler captures the shared pointer by reference, so the editor does not hold a counted
    // reference to itself. It sets only the font, which opening must keep while filling in the
    // rest.
    e->Open = [&] { e->SetTextFont("Monospace"); };
    e->Event_Open();
    EXPECT_EQ(e->TextFont(), "Monospace");
    EXPECT_EQ(e->TextSize(), 12);
    EXPECT_EQ(e->TextSelectionColor(), SystemColors::Highlight());
    EXPECT_EQ(e->View().BracketOvalX(), -1.0);
    EXPECT_TRUE(e->AcceptTabs);
    e->Event_Close();
}

TEST(EditorProperties, GutterWidthFollowsLineNumbersAndTheDigitCount) {
    OpenEditor e;
    e->SetText("a");
    EXPECT_EQ(e->GutterWidth(), 0);
    e->SetEnableLineFoldings(true);
    EXPECT_EQ(e->GutterWidth(), 0); // no line numbers: no gutter, folding or not
    e->SetEnableLineFoldings(false);
    e->SetDisplayLineNumbers(true);
    // The expected width is measured with the line number font, its size and bold, then truncated
    // to a whole number: a text width of 7.5 would give 17.
    Graphics& g = e->tmpPicture()->GetGraphics();
    g.TextFont = e->LineNumbersTextFont();
    g.TextSize = double(e->LineNumbersTextSize());
    g.Bold = true;
    const int64_t one = int64_t(g.StringWidth("1") + 10.0);
    const int64_t ten = int64_t(g.StringWidth("10") + 10.0);
    EXPECT_EQ(e->GutterWidth(), one);
    e->SetText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    // The leading newline makes this a tenth line, so the widest number grows from one digit to
    // two.
    e->AppendText("\n10"); // 9 lines become 10: measured again
    EXPECT_EQ(e->LineCount(), 10);
    EXPECT_EQ(e->GutterWidth(), ten);
}

TEST(EditorProperties, CaretPosSetToItsValueRaisesNothing) {
    OpenEditor e;
    e->SetText("hello");
    int changes = 0;
    // Attached after SetText, so the counter sees only the caret calls.
    e->SelChanged = [&](int64_t, int64_t, int64_t) { ++changes; };
    e->SetCaretPos(0);
    EXPECT_EQ(changes, 0);
    e->SetCaretPos(3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e->SelStart(), 3);
}

TEST(EditorProperties, FoldingSwitchedOffUnfoldsEveryLine) {
    OpenEditor e;
    e->SetEnableLineFoldings(true);
    e->SetText("a\nb\nc");
    e->lines()->getLine(1)->visible = false;
    e->lines()->getLine(0)->folded = true;
    e->SetEnableLineFoldings(false);
    EXPECT_TRUE(e->lines()->getLine(1)->visible);
    EXPECT_FALSE(e->lines()->getLine(0)->folded);
}

TEST(EditorProperties, MaxVisibleLinesIsTheHeightOverTheLineHeight) {
    OpenEditor e(300, 100);
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "line\n";
    e->SetText(text);
    // The text has 51 lines, counting the empty last one, so the height is the limit. The cast
    // drops a partly shown line: at a line height of 16, 100 / 16 = 6.25 gives 6.
    EXPECT_EQ(e->MaxVisibleLines(), int64_t(100.0 / e->TextHeight()));
    e->SetText("one");
    // With fewer lines than would fit, the line count is the limit instead.
    EXPECT_EQ(e->MaxVisibleLines(), 1);
}
