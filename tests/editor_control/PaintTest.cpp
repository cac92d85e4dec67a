// The paint pass, checked on the pixels it leaves: the gutter with its
// numbers, colours, bookmark and fold marker, the selection band, the caret
// (thick and thin), the bracket oval, the right margin, highlighted ranges,
// which lines a pass repaints from the kept back buffer, and the contrast
// of selected text on the band.
#include "PaintFixture.h"
#include "editor/text/EditorHelpers.h"
#include "editor/view/CaretBlinker.h"

#include <map>

namespace {
constexpr uint32_t kGutter = 0xE0E0E0, kSeparator = 0x808080, kNumbers = 0x0000FF;

void GutterColours(CodeEditField& e) {
    e.SetGutterBackgroundColor(Color::FromRGB(kGutter));
    e.SetGutterSeparationLineColor(Color::FromRGB(kSeparator));
    e.SetLineNumbersColor(Color::FromRGB(kNumbers));
    e.SetDisplayLineNumbers(true);
}

PicturePtr Solid(int w, int h, uint32_t rgb) {
    auto p = std::make_shared<Picture>(w, h);
    p->GetGraphics().ForeColor = Color::FromRGB(rgb);
    p->GetGraphics().FillRect(0, 0, w, h);
    return p;
}

// Pixels of the row band [top, top + h) in columns [x0, x1) not of colour.
int Others(const PicturePtr& p, uint32_t rgb, int x0, int x1, int top, int h) {
    return (x1 - x0) * h - CountColour(p, rgb, x0, top, x1, top + h);
}
} // namespace

TEST(EditorPaint, GutterShowsNumbersOnItsColoursWithTheCaretLineBold) {
    MonoEditor e(300, 6);
    GutterColours(*e.editor);
    e->SetText("one\ntwo\nthree");
    e->SetCaretPos(e->CharPosAtLineNum(1));
    PicturePtr shot = e->Snapshot();
    const int w = int(e->LineNumOffset()), h = e.LineHeight();
    ASSERT_GT(w, 10);
    EXPECT_EQ(Px(shot, w - 1, 3 * h + 5), kSeparator); // below the text too
    EXPECT_EQ(Px(shot, 1, 4 * h), kGutter);
    // Line 1 (caret line): background 20 darker, its number drawn in black.
    const uint32_t caretBg = 0xCCCCCC;
    EXPECT_EQ(Px(shot, 1, h + h / 2), caretBg);
    EXPECT_GT(CountColour(shot, 0x000000, 0, h, w - 1, 2 * h), 3);
    EXPECT_EQ(CountColour(shot, kNumbers, 0, h, w - 1, 2 * h), 0);
    // Other lines: numbers in the numbers' colour, right-aligned.
    EXPECT_GT(CountColour(shot, kNumbers, 0, 0, w - 1, h), 3);
    EXPECT_GT(Others(shot, kGutter, w / 2, w - 1, 2 * h, h), 3);
    EXPECT_EQ(Others(shot, kGutter, 0, 2, 2 * h, h), 0);
    // Text starts right of the gutter.
    EXPECT_GT(Others(shot, 0xFFFFFF, w, 300, 0, h), 10);
}

TEST(EditorPaint, BookmarksIconsAndFoldMarkersSitInTheirGutterColumns) {
    MonoEditor e(300, 8);
    GutterColours(*e.editor);
    e->SetEnableLineFoldings(true);
    e->SetText("BEGIN\n  a;\nEND\nplain\nx");
    MarkBlocks(*e.editor);
    e->AddBookmark(3);
    e->UseBookmarkIconForLine = [](int64_t) { return Solid(6, 6, 0x00AA00); };
    e->SetLineIcon(4, Solid(5, 5, 0xAA00AA));
    PicturePtr shot = e->Snapshot();
    const int w = int(e->LineNumOffset()), h = e.LineHeight();
    const int f = int(e->FoldingOffset());
    ASSERT_GT(f, 2);
    // The bookmark at the left edge of its line's cell.
    EXPECT_EQ(CountColour(shot, 0x00AA00, 0, 3 * h, 6, 4 * h), 36);
    // The icon ends 2 pixels left of the fold strip, and replaces the number.
    EXPECT_EQ(CountColour(shot, 0xAA00AA, w - 7 - f, 4 * h, w - 2 - f, 5 * h), 25);
    EXPECT_EQ(CountColour(shot, kNumbers, 0, 4 * h, w - 1, 5 * h), 0);
    // The fold strip is lighter; block start and end lines carry markers.
    const uint32_t strip = 0xEAEAEA;
    EXPECT_EQ(Px(shot, w - 2, 3 * h + 1), strip);
    EXPECT_GT(Others(shot, strip, w - f - 1, w - 1, 0, h), 5);
    EXPECT_GT(Others(shot, strip, w - f - 1, w - 1, 2 * h, h), 5);
    EXPECT_EQ(Others(shot, strip, w - f - 1, w - 1, 3 * h, h), 0);
    // Folded: the start shows another marker, the hidden lines no cells.
    e->ToggleLineFold(0);
    PicturePtr folded = e->Snapshot();
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = w - f - 1; x < w - 1; ++x)
            changed += Px(folded, x, y) != Px(shot, x, y) ? 1 : 0;
    EXPECT_GT(changed, 2);
    EXPECT_EQ(CountColour(folded, 0x00AA00, 0, h, 6, 2 * h), 36); // line 3 now on row 1
    // Without the owner's picture: the shipped bookmark.
    e->UseBookmarkIconForLine = nullptr;
    e->InvalidateAllLines();
    PicturePtr plain = e->Snapshot();
    ASSERT_TRUE(CodeEditField::BookmarkImage());
    EXPECT_GT(Others(plain, kGutter, 0, CodeEditField::BookmarkImage()->Width(), h, h), 10);
}

TEST(EditorPaint, SelectionBandFocusedAndUnfocusedAndEndingAtALineStart) {
    MonoEditor e(300, 6);
    e->SetTextSelectionColor(Color::FromRGB(0x3366FF));
    e->SetText("abcdef\nghijkl\nmnop");
    const double cw = e.CharWidth();
    const int h = e.LineHeight();
    e->Event_GotFocus();
    e->SetSelStart(2);
    e->SetSelLength(5); // to the start of line 1
    PicturePtr shot = e->Snapshot();
    EXPECT_EQ(Px(shot, int(3 * cw) + 1, 1), 0x3366FFu);
    EXPECT_EQ(Px(shot, 250, 1), 0x3366FFu); // the first line's band runs to the edge
    EXPECT_EQ(Px(shot, int(cw), 1), 0xFFFFFFu);
    // The last line of the band: from the gutter edge to the line's start.
    EXPECT_EQ(CountColour(shot, 0x3366FF, 0, h, 300, 2 * h), 0);
    e->Event_LostFocus();
    PicturePtr dim = e->Snapshot();
    EXPECT_EQ(Px(dim, 250, 1), 0xE1E1E1u); // BackColor 30 darker
}

TEST(EditorPaint, CaretThickAndThinInTheColumnLeftOfTheCharacter) {
    for (bool thick : {true, false}) {
        MonoEditor e(200, 4);
        e->SetCaretColor(Color::FromRGB(0xFF0000));
        e->SetThickInsertionPoint(thick);
        e->SetText("abc\ndef");
        e->Event_GotFocus();
        e->SetCaretPos(5);
        double x = 0, y = 0;
        e->XYAtCharPos(5, x, y);
        PicturePtr shot = e->Snapshot();
        const int h = e.LineHeight();
        EXPECT_EQ(Px(shot, int(x) - 1, int(y) - h / 2), 0xFF0000u) << thick;
        EXPECT_EQ(Px(shot, int(x), int(y) - h / 2) == 0xFF0000u, thick);
        EXPECT_EQ(CountColour(shot, 0xFF0000, 0, 0, 200, h), 0) << "only on the caret line";
        // The blink: the blinker's firing hides the caret, the next shows it.
        e->caretBlinker()->Event_Action();
        EXPECT_EQ(CountColour(e->Snapshot(), 0xFF0000, 0, 0, 200, 4 * h), 0);
        e->caretBlinker()->Event_Action();
        EXPECT_GT(CountColour(e->Snapshot(), 0xFF0000, 0, 0, 200, 4 * h), 0);
        // No focus, no caret; a selection hides it as well.
        e->Event_LostFocus();
        EXPECT_EQ(CountColour(e->Snapshot(), 0xFF0000, 0, 0, 200, 4 * h), 0);
    }
}

TEST(EditorPaint, OvalRightMarginAndHighlightedRangeLastTheirTurn) {
    MonoEditor e(300, 4);
    e->SetText("(a + b) * c\nsecond line");
    const int h = e.LineHeight();
    double x = 0, y = 0;
    e->XYAtCharPos(6, x, y);
    e->View().SetBracketOval(x, y);
    PicturePtr shot = e->Snapshot();
    EXPECT_GT(CountColour(shot, 0x4444FF, 0, 0, 300, 2 * h), 10);
    EXPECT_EQ(e->View().BracketOvalX(), -1);
    EXPECT_EQ(CountColour(e->Snapshot(), 0x4444FF, 0, 0, 300, 2 * h), 0); // one pass only

    e->SetDisplayRightMarginMarker(true);
    e->SetRightMarginAtPixel(120);
    shot = e->Snapshot();
    // Red at a third of its strength over white, the full height.
    EXPECT_EQ(Px(shot, 120, 2), 0xFFAAAAu);
    EXPECT_EQ(Px(shot, 120, 4 * h - 1), 0xFFAAAAu);
    EXPECT_EQ(Px(shot, 121, 2), 0xFFFFFFu);

    e->HighlightCharacterRange(2, 3, Color::FromRGB(0x99FF99), false);
    e->SetDisplayRightMarginMarker(false);
    shot = e->Snapshot();
    const double cw = e.CharWidth();
    EXPECT_GT(CountColour(shot, 0x99FF99, int(2 * cw), 0, int(5 * cw), h), int(cw * h));
    EXPECT_EQ(CountColour(shot, 0x99FF99, int(5 * cw) + 1, 0, 300, 4 * h), 0);
    // Ranges keep their colour without the focus.
    e->Event_LostFocus();
    EXPECT_GT(CountColour(e->Snapshot(), 0x99FF99, 0, 0, 300, h), int(cw * h));
}

TEST(EditorPaint, APassRepaintsOnlyInvalidAndSelectedLinesFromTheKeptBuffer) {
    MonoEditor e(300, 6);
    e->SetText("l0\nl1\nl2\nl3\nl4");
    std::vector<int64_t> painted;
    uint32_t colour = 0xFFFFFF;
    e->UseBackgroundColorForLine = [&](int64_t line, Color& c) {
        painted.push_back(line);
        c = Color::FromRGB(colour);
        return true;
    };
    e->Snapshot();
    EXPECT_EQ(painted.size(), 5u); // the first pass makes the buffer: every line
    painted.clear();
    e->Event_GotFocus();
    e->Snapshot(); // a caret blink: no line
    EXPECT_TRUE(painted.empty());
    colour = 0x00FFFF;
    e->InvalidateLine(2);
    const int h = e.LineHeight();
    PicturePtr shot = e->Snapshot();
    EXPECT_EQ(painted, std::vector<int64_t>{2});
    EXPECT_EQ(Px(shot, 250, 2 * h + 2), 0x00FFFFu);
    EXPECT_EQ(Px(shot, 250, 3 * h + 2), 0xFFFFFFu); // kept from the buffer
    // A selection's lines, and once more after it moved away.
    painted.clear();
    e->SetSelStart(e->CharPosAtLineNum(3));
    e->SetSelLength(4);
    e->Snapshot(); // the selection's lines (and the old caret line, marked by the move)
    for (int64_t line : {3, 4})
        EXPECT_NE(std::find(painted.begin(), painted.end(), line), painted.end()) << line;
    for (int64_t line : {1, 2})
        EXPECT_EQ(std::find(painted.begin(), painted.end(), line), painted.end()) << line;
    painted.clear();
    e->SetCaretPos(0);
    e->Snapshot(); // the old selection's lines once more
    EXPECT_NE(std::find(painted.begin(), painted.end(), 3), painted.end());
    EXPECT_NE(std::find(painted.begin(), painted.end(), 4), painted.end());
    EXPECT_EQ(std::find(painted.begin(), painted.end(), 2), painted.end());
    painted.clear();
    e->Snapshot();
    EXPECT_TRUE(painted.empty());
    // A new size repaints everything.
    painted.clear();
    e->SetBounds(0, 0, 310, 6 * h);
    e->Snapshot();
    EXPECT_EQ(painted.size(), 5u);
}

TEST(EditorPaint, FoldedBlockShowsItsClosingLineAfterTheMarker) {
    MonoEditor e(400, 6);
    e->SetEnableLineFoldings(true);
    e->SetText("BEGIN\n  x;\nEND;\nnext");
    MarkBlocks(*e.editor);
    e->ToggleLineFold(0);
    PicturePtr shot = e->Snapshot();
    const int h = e.LineHeight();
    const double cw = e.CharWidth();
    // "END;" drawn on row 0 after "BEGIN", the marker and 6 pixels.
    EXPECT_GT(Others(shot, 0xFFFFFF, int(5 * cw) + 10, 400, 0, h), 10);
    // Row 1 shows "next".
    EXPECT_GT(Others(shot, 0xFFFFFF, 0, 400, h, h), 5);
    EXPECT_EQ(e->VisibleLineRange()->Length(), 4);
}

TEST(EditorPaint, TrailingSuggestionOnlyOnTheCaretLineWithoutASelection) {
    MonoEditor e(300, 4);
    e->SetText("SEL\nnext");
    e->SetCaretPos(3);
    double x = 0, y = 0;
    e->XYAtCharPos(3, x, y);
    e->SetTrailingSuggestion("ECT", x);
    const int h = e.LineHeight();
    PicturePtr shot = e->Snapshot();
    EXPECT_GT(CountColour(shot, 0xAAAAAA, int(x), 0, 300, h), 5);
    EXPECT_EQ(CountColour(shot, 0xAAAAAA, 0, h, 300, 4 * h), 0);
    e->SetSelStart(0);
    e->SetSelLength(2);
    e->InvalidateAllLines();
    EXPECT_EQ(CountColour(e->Snapshot(), 0xAAAAAA, int(x) + 1, 0, 300, h), 0);
}

TEST(EditorPaint, ALongLineDrawsTheSameFromItsCheckpointsAsWalkedWhole) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "ab" + std::to_string(i % 10) + " ";
    text += "\nsecond";
    auto shotAt = [&](MonoEditor& e, int64_t scrollX) {
        e->changeScrollValues(scrollX, 0);
        e->InvalidateAllLines();
        return e->Snapshot();
    };
    auto same = [](const PicturePtr& a, const PicturePtr& b) {
        for (int y = 0; y < a->Height(); ++y)
            for (int x = 0; x < a->Width(); ++x)
                if (a->Pixel(x, y) != b->Pixel(x, y))
                    return false;
        return true;
    };
    MonoEditor kept(300, 3);
    kept->SetText(text);
    kept->View().SetLongestLinePixels(1e6); // room to scroll
    shotAt(kept, 0);
    for (int64_t scrollX : {40000, 12345, 70000, 3}) {
        PicturePtr hinted = shotAt(kept, scrollX);
        MonoEditor fresh(300, 3);
        fresh->SetText(text);
        fresh->View().SetLongestLinePixels(1e6);
        EXPECT_TRUE(same(hinted, shotAt(fresh, scrollX))) << scrollX;
    }
    // After an edit the line is walked whole again.
    kept->Insert(5, "zz");
    PicturePtr edited = shotAt(kept, 12345);
    MonoEditor fresh(300, 3);
    fresh->SetText(kept->Text());
    fresh->View().SetLongestLinePixels(1e6);
    EXPECT_TRUE(same(edited, shotAt(fresh, 12345)));
}

// Selected text stands out on the selection band in every style of the SQL
// definition (a contrast of 4.5:1 at least, on a light and a dark band):
// some pixel of each selected line's glyphs has it. Unselected text keeps
// its style's own colour, also in a segment only partly selected.
TEST(EditorPaint, SelectedTextOfEveryStyleKeepsItsContrastOnTheBand) {
    // A line for each context of the definition, in the context's style.
    const std::map<std::string, std::string> samples = {
        {"BlockComment", "/* a block comment */"},
        {"LineComment", "-- a line comment"},
        {"Blob", "X'00FF00FF'"},
        {"String", "'a long string'"},
        {"QuotedIdentifier", "\"Quoted Name\""},
        {"BracketIdentifier", "[Bracket Name]"},
        {"BacktickIdentifier", "`Backtick Name`"},
        {"Number", "1234567890"},
        {"Parameter", ":parameter"},
        {"Function", "group_concat("},
        {"Keyword", "SELECT"},
        {"DataType", "INTEGER"},
        {"", "plain_identifier"},
        {"Placeholders", "<#placeholder#>"},
    };
    const HighlightDefinitionPtr definition = LoadSqlDefinition();
    std::vector<std::string> names = {""};
    for (const HighlightContextPtr& context : definition->Contexts()) {
        names.push_back(context->Name());
        EXPECT_TRUE(samples.count(context->Name())) << "a sample line for " << context->Name();
    }
    for (const uint32_t band : {0x308CC6u, 0x1A237Eu}) {
        MonoEditor e(500, int(names.size()) + 1);
        e->SetTextSize(16);
        e->SetBounds(0, 0, 500, int(e->TextHeight()) * int(names.size() + 1));
        e->SetSyntaxDefinition(definition);
        e->SetTextSelectionColor(Color::FromRGB(band));
        std::string text;
        for (const std::string& name : names)
            text += (samples.count(name) ? samples.at(name) : name) + "\n";
        e->SetText(text);
        e.FinishHighlighting();
        e->Event_GotFocus();
        e->SelectAll();
        e->Event_LostFocus(); // no caret over the text
        e->Event_GotFocus();
        PicturePtr shot = e->Snapshot();
        const int h = e.LineHeight();
        for (size_t i = 0; i < names.size(); ++i) {
            // A placeholder's label is drawn on the placeholder's own
            // background (the definition's, 50 darker while selected).
            const bool placeholder = names[i] == "Placeholders";
            const Color back = Color::FromRGB(placeholder ? 0xA6B2C6 : band);
            double best = 1;
            for (int y = int(i) * h; y < int(i + 1) * h; ++y)
                for (int x = int(e->LineNumOffset()); x < 480; ++x)
                    if (!placeholder || Px(shot, x, y) != band)
                        best =
                            std::max(best, EditorHelpers::ContrastRatio(shot->Pixel(x, y), back));
            EXPECT_GE(best, 4.5) << "band " << std::hex << band << ", style '" << names[i] << "'";
        }
    }

    // A comment half selected: its unselected half keeps the comment's grey.
    MonoEditor e(500, 3);
    e->SetTextSize(16);
    e->SetSyntaxDefinition(definition);
    e->SetTextSelectionColor(Color::FromRGB(0x308CC6));
    e->SetText("-- llllllll llllllll\nx");
    e.FinishHighlighting();
    e->Event_GotFocus();
    e->SetSelStart(11);
    e->SetSelLength(9);
    PicturePtr shot = e->Snapshot();
    double x11 = 0, y11 = 0;
    e->XYAtCharPos(11, x11, y11);
    const int h = e.LineHeight();
    EXPECT_GT(CountColour(shot, 0x808080, 0, 0, int(x11) - 2, h), 10);
    EXPECT_EQ(CountColour(shot, 0x808080, int(x11) + 2, 0, 500, h), 0);
    double best = 1;
    for (int y = 0; y < h; ++y)
        for (int x = int(x11) + 2; x < 480; ++x)
            best = std::max(
                best, EditorHelpers::ContrastRatio(shot->Pixel(x, y), Color::FromRGB(0x308CC6)));
    EXPECT_GE(best, 4.5);
}
