// Characters to pixels and back, and scrolling: both directions of the
// mapping over tabs, wide characters, visual indent, folding and scrolled
// views; the scroll limits, bars and page moves.
#include "PaintFixture.h"
#include "editor/view/LineGeometry.h"

#include <QWidget>
#include <cmath>

namespace {
double X(CodeEditField& e, int64_t offset) {
    double x = -1, y = -1;
    e.XYAtCharPos(offset, x, y);
    return x;
}
double Y(CodeEditField& e, int64_t offset) {
    double x = -1, y = -1;
    e.XYAtCharPos(offset, x, y);
    return y;
}
} // namespace

TEST(EditorMapping, AClickGoesToTheNearestBoundaryTheMiddleBelongingToTheRight) {
    MonoEditor e;
    e->SetText("abc\ndef");
    const double w = e.CharWidth();
    TextLinePtr line = e->lines()->getLine(0);
    const int cw = int(w);
    // The boundary after b lies at trunc(2w); its middle point is that
    // minus half of b's whole-pixel width.
    const double middle = std::trunc(2 * w) - cw / 2.0;
    const int atMiddle = int(std::ceil(middle));
    EXPECT_EQ(e->offsetForXPos(line, atMiddle), 2);
    EXPECT_EQ(e->offsetForXPos(line, atMiddle - 1), 1);
    struct Case {
        int x;
        int64_t offset;
    } cases[] = {{0, 0}, {-20, 0}, {1, 0}, {int(w), 1}, {int(3 * w), 3}, {5000, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(e->offsetForXPos(line, c.x), c.offset) << c.x;
    // Right of the last line: its end (there is no delimiter).
    EXPECT_EQ(e->offsetForXPos(e->lines()->getLine(1), 5000), 7);
}

TEST(EditorMapping, OffsetsAndPointsMapBothWaysOverTabsWideCharactersIndentAndScrolling) {
    struct Case {
        const char* name;
        const char* text;
        bool numbers;
        bool indentVisually;
        int64_t scrollY, scrollX;
    } cases[] = {
        {"plain", "select a, b\nfrom t;\n", false, false, 0, 0},
        {"tabs", "\tselect\t1\n\t\tfrom\tx", false, false, 0, 0},
        {"wide", "x\xE6\x97\xA5\xE6\x9C\xAC y\n\xC3\xA9t\xC3\xA9", true, false, 0, 0},
        {"indented", "abc\ndef ghi\n", true, true, 0, 0},
        {"scrolled", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13 long enough to scroll sideways",
         true, false, 3, 0},
    };
    for (const Case& c : cases) {
        MonoEditor e(200, 10);
        e->SetDisplayLineNumbers(c.numbers);
        e->SetLeftMarginOffset(4);
        e->SetText(c.text);
        if (c.indentVisually) {
            e->SetIndentVisually(true);
            e->lines()->getLine(1)->setIndent(32);
        }
        e->changeScrollValues(c.scrollX, c.scrollY);
        const int h = e.LineHeight();
        for (int64_t i = 0; i <= e->TextLength(); ++i) {
            const int64_t line = e->LineNumAtCharPos(i);
            TextLinePtr l = e->lines()->getLine(line);
            if (!l || i == l->Offset() + l->Length() - l->delimiterLength + 1)
                continue; // between the two characters of a CR LF
            double x = 0, y = 0;
            e->XYAtCharPos(i, x, y);
            EXPECT_EQ(y, double((line - c.scrollY) * h + h)) << c.name << " " << i;
            if (i < l->Offset() + l->Length() - l->delimiterLength || l->delimiterLength == 0) {
                EXPECT_EQ(e->CharPosAtXY(int(x), int(y) - 2), i) << c.name << " " << i;
            }
        }
    }
}

TEST(EditorMapping, TabsIndentGutterAndRowsMapAsTheyAreDrawn) {
    MonoEditor e;
    e->SetText("\tb\nxyz\nlast");
    const double w = e.CharWidth();
    TextLinePtr tabLine = e->lines()->getLine(0);
    // A tab is TabWidth (4) spaces wide wherever it stands.
    EXPECT_NEAR(e->XposForOffset(tabLine, 1), 4 * w, 0.01);
    EXPECT_EQ(e->offsetForXPos(tabLine, int(3 * w)), 1); // right half of the tab
    EXPECT_EQ(e->offsetForXPos(tabLine, int(w)), 0);
    // Visual indent: the first offset lies at the indent; clicks inside it
    // give the line's first offset.
    e->SetIndentVisually(true);
    TextLinePtr second = e->lines()->getLine(1);
    second->setIndent(40);
    EXPECT_NEAR(e->XposForOffset(second, second->Offset()), 40, 0.01);
    EXPECT_EQ(e->offsetForXPos(second, 20), second->Offset());
    e->SetIndentVisually(false);
    // The gutter and left margin map to the first offset of the line there.
    e->SetDisplayLineNumbers(true);
    e->SetLeftMarginOffset(6);
    const int h = e.LineHeight();
    EXPECT_EQ(e->CharPosAtXY(2, h + 1), second->Offset());
    // Rows: below the last line the last line; just above the view the line
    // above the first shown (never above line 0).
    EXPECT_EQ(e->LineNumAtCharPos(e->CharPosAtXY(500, 50 * h)), 2);
    EXPECT_EQ(e->LineNumAtCharPos(e->CharPosAtXY(500, -2)), 0);
    // A line outside the table leaves x and y as they were.
    double x = 7, y = 9;
    e->XYAtCharPos(0, 12, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST(EditorMapping, FoldedLinesTakeNoRowsAndHiddenLinesShareTheFoldsRow) {
    MonoEditor e;
    e->SetEnableLineFoldings(true);
    e->SetText("a\nBEGIN\n  b\n  c\nEND\nafter");
    MarkBlocks(*e.editor);
    ASSERT_TRUE(e->lines()->getLine(1)->isBlockStart(nullptr));
    ASSERT_EQ(e->lines()->toggleLineFolding(1), 1);
    const int h = e.LineHeight();
    const int64_t after = e->CharPosAtLineNum(5);
    EXPECT_EQ(Y(*e.editor, after), 3 * h); // row 2
    EXPECT_EQ(Y(*e.editor, e->CharPosAtLineNum(3)), 2 * h);
    EXPECT_EQ(e->CharPosAtXY(0, 2 * h + 1), after);
}

TEST(EditorMapping, LongLinesMapByPrefixWidthsKeptUntilTheLineChanges) {
    MonoEditor e(400, 5);
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "word ";
    e->SetText(text);
    const double w = e.CharWidth();
    const int64_t far = 99990;
    EXPECT_EQ(X(*e.editor, far), std::trunc(far * w));
    TextLinePtr line = e->lines()->getLine(0);
    EXPECT_EQ(e->offsetForXPos(line, int(std::trunc(far * w)) + 1), far);
    EXPECT_EQ(e->lineGeometry().CachedLines(), 1u);
    // A change of the line is seen: the next measure is of the new text.
    e->Insert(0, "xx");
    EXPECT_EQ(X(*e.editor, far + 2), std::trunc((far + 2) * w));
    e->SetTextSize(20);
    EXPECT_GT(X(*e.editor, 10), 10 * w + 1);
}

TEST(EditorScrolling, PositionsAreClampedAndEventsFollowTheRules) {
    MonoEditor e(200, 10);
    std::string text;
    for (int i = 0; i < 99; ++i)
        text += "line " + std::to_string(i) + "\n";
    e->SetText(text + std::string(300, 'x')); // 100 lines, one long
    auto v = std::make_shared<ScrollBar>(true);
    auto hbar = std::make_shared<ScrollBar>(false);
    e->SetScrollbars(hbar, v);
    e->CalculateMaxVerticalSB();
    e->CalculateMaxHorizontalSB();
    EXPECT_EQ(e->MaxVisibleLines(), 10);
    EXPECT_EQ(v->Maximum(), 90);
    EXPECT_EQ(v->PageStep(), 9);
    const int64_t maxX = e->maxScrollX();
    EXPECT_EQ(maxX, int64_t(e->View().LongestLinePixels() + 150) - 200);
    EXPECT_TRUE(hbar->Enabled());
    EXPECT_EQ(hbar->Maximum(), maxX);
    EXPECT_EQ(hbar->PageStep(), 200);

    std::vector<std::string> log;
    e->HorizontalScrollValueChanged = [&] { log.push_back("h"); };
    e->VerticalScrollValueChanged = [&] { log.push_back("v"); };
    e->ScrollValuesChanged = [&] { log.push_back("both"); };
    struct Case {
        int64_t x, y, wantX, wantY;
        std::vector<std::string> events;
        bool invalidates;
    } cases[] = {
        {-5, 0, 0, 0, {"h", "both"}, false}, // clamps back to the current value
        {0, 0, 0, 0, {}, false},
        {10, 5, 10, 5, {"h", "v", "both"}, true},
        {100000, 500, maxX, 90, {"h", "v", "both"}, true},
        {maxX, 90, maxX, 90, {}, false},
    };
    for (const Case& c : cases) {
        log.clear();
        e->View().SetFullRefresh(false);
        e->changeScrollValues(c.x, c.y);
        EXPECT_EQ(e->ScrollPositionX(), c.wantX) << c.x;
        EXPECT_EQ(e->ScrollPosition(), c.wantY) << c.y;
        EXPECT_EQ(v->Value(), c.wantY);
        EXPECT_EQ(hbar->Value(), c.wantX);
        EXPECT_EQ(log, c.events) << c.x << "," << c.y;
        EXPECT_EQ(e->View().FullRefresh(), c.invalidates) << c.x << "," << c.y;
    }
    // Page moves stop at the ends; home and end.
    e->PageDown();
    EXPECT_EQ(e->ScrollPosition(), 90);
    e->PageUp();
    EXPECT_EQ(e->ScrollPosition(), 80);
    e->ScrollHome();
    EXPECT_EQ(e->ScrollPosition(), 0);
    e->PageUp();
    EXPECT_EQ(e->ScrollPosition(), 0);
    e->ScrollEnd();
    EXPECT_EQ(e->ScrollPosition(), 90);
    // More lines: the bar follows the count.
    e->AppendText("\nmore\nmore");
    EXPECT_EQ(v->Maximum(), 92);
}

TEST(EditorScrolling, AShortTextDoesNotScrollAndTheSidewaysBarIsOff) {
    MonoEditor e(400, 10);
    auto v = std::make_shared<ScrollBar>(true);
    auto hbar = std::make_shared<ScrollBar>(false);
    e->SetScrollbars(hbar, v);
    e->SetText("a\nb\nc");
    e->CalculateMaxHorizontalSB();
    e->ScrollEnd();
    e->PageDown();
    e->changeScrollValues(50, 50);
    EXPECT_EQ(e->ScrollPosition(), 0);
    EXPECT_EQ(e->ScrollPositionX(), 0);
    EXPECT_FALSE(hbar->Enabled());
    EXPECT_EQ(hbar->Maximum(), 0);
    EXPECT_EQ(hbar->PageStep(), 0);
}

TEST(EditorScrolling, ViewToCharPosBringsTheOffsetIntoView) {
    MonoEditor e(200, 10);
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::to_string(i) + (i == 30 ? std::string(200, 'x') : "") + "\n";
    e->SetText(text);
    int scrolls = 0;
    e->ScrollValuesChanged = [&] { ++scrolls; };
    e->ViewToCharPos(e->CharPosAtLineNum(5));
    EXPECT_EQ(scrolls, 0); // already in view
    e->ViewToCharPos(e->CharPosAtLineNum(25));
    EXPECT_EQ(e->ScrollPosition(), 16); // the last whole line shown
    e->ViewToCharPos(e->CharPosAtLineNum(3));
    EXPECT_EQ(e->ScrollPosition(), 3); // the first line shown
    // Sideways: beyond the right edge it lands RightScrollMargin from it.
    const int64_t far = e->CharPosAtLineNum(30) + 150;
    const double before = X(*e.editor, far);
    e->ViewToCharPos(far);
    EXPECT_EQ(e->ScrollPositionX(), int64_t(before) - (200 - 150));
    e->ViewToCharPos(e->CharPosAtLineNum(31));
    EXPECT_EQ(e->ScrollPositionX(), 0); // back to the left end
}

// An input method's candidate window goes below the caret: the canvas
// answers Qt's question with the caret's band.
TEST(EditorMapping, TheInputMethodIsToldWhereTheCaretIs) {
    MonoEditor e(300, 10);
    e->SetText("select\nfrom t");
    e->SetCaretPos(e->CharPosAtLineNum(1) + 4);
    double x = 0, y = 0;
    e->XYAtCharPos(e->CaretPos(), x, y);
    const QRect r = e->NativeWidget()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(r.left(), int(x));
    EXPECT_EQ(r.top(), int(y) - e.LineHeight());
    EXPECT_EQ(r.height(), e.LineHeight());
    EXPECT_GT(r.left(), int(4 * e.CharWidth()) - 1);
}

// A new editor's line table holds its one empty line before any text was
// set, so typing into it makes lines the painter can draw.
TEST(EditorMapping, ANewEditorTypedIntoHasItsLines) {
    for (bool opened : {false, true}) {
        auto e = std::make_shared<CodeEditField>();
        if (opened)
            e->Event_Open();
        e->Insert(0, "SELECT 1");
        EXPECT_EQ(e->lines()->Count(), 1) << opened;
        EXPECT_EQ(e->LineCount(), 1) << opened;
        e->Event_Close();
    }
}
