// Editor helpers and the drawing, measuring and printing of one line, on an
// off-screen picture with the bundled font.
#include "editor/text/EditorHelpers.h"
#include "editor/view/EditorDrawing.h"
#include "editor/view/TextLinePaint.h"
#include "editor_text/EditorTextTestSupport.h"
#include "platform/gui/Graphics.h"

#include <gtest/gtest.h>

// The amount is added to or taken from each channel and held within 0 to 255: 10 - 30 stops at 0
// and 250 + 10 at 255. Inverting takes each channel from 255, so 128 becomes 127.
TEST(EditorHelpersTest, ColourArithmetic) {
    EXPECT_EQ(EditorHelpers::DarkerColor(Color(10, 200, 255), 30), Color(0, 170, 225));
    EXPECT_EQ(EditorHelpers::LighterColor(Color(250, 100, 0), 10), Color(255, 110, 10));
    EXPECT_EQ(EditorHelpers::InvertColor(Color(0, 128, 255)), Color(255, 127, 0));
    EXPECT_EQ(EditorHelpers::DarkerColor(Color(1, 2, 3), 0), Color(1, 2, 3));
}

// The comparison ignores case, also beyond ASCII, and counts characters rather than bytes. In the
// last case the accented first letters match across case, then t and T, and the third pair
// differs: 2 characters, though they take 3 bytes.
TEST(EditorHelpersTest, CommonPrefixLength) {
    struct Case {
        std::string a, b;
        int64_t n;
    } cases[] = {{"abc", "ABD", 2},
                 {"abc", "abc", 3},
                 {"", "xyz", 0},
                 {"abc", "abcdef", 3},
                 {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\xA0", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(EditorHelpers::CommonPrefixLength(c.a, c.b), c.n) << c.a << "/" << c.b;
}

TEST(EditorHelpersTest, PictureFromMaskStrip) {
    EXPECT_EQ(EditorHelpers::PictureFromMaskStrip(nullptr), nullptr);
    // The strip holds the picture in its left half and the mask in its right, so a strip of 32 by
    // 16 gives a picture of 16 by 16.
    auto strip = std::make_shared<Picture>(32, 16);
    Graphics& g = strip->GetGraphics();
    g.ForeColor = Color(255, 0, 0);
    g.FillRect(0, 0, 16, 16);
    g.ForeColor = Color(0, 0, 0);
    g.FillRect(16, 0, 8, 16); // left half of the mask opaque, right half transparent
    PicturePtr p = EditorHelpers::PictureFromMaskStrip(strip);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 16);
    EXPECT_EQ(p->Height(), 16);
    EXPECT_EQ(p->Pixel(3, 3), Color(255, 0, 0));
    ASSERT_TRUE(p->HasMask());
    // Mask column 2 is strip column 18, inside the black band from 16 to 24; column 12 is strip
    // column 28, which was left white.
    EXPECT_EQ(p->Mask(false)->Pixel(2, 5), Color(0, 0, 0));
    EXPECT_EQ(p->Mask(false)->Pixel(12, 5), Color(255, 255, 255));
    // An odd width is halved downwards: 31 columns give a picture of 15.
    EXPECT_EQ(EditorHelpers::PictureFromMaskStrip(std::make_shared<Picture>(31, 4))->Width(), 15);
    PicturePtr marker = EditorHelpers::FoldedTrailMarker();
    ASSERT_TRUE(marker);
    // The same object comes back on each call, so the marker is shared and a change to it would
    // show wherever it is drawn.
    EXPECT_EQ(EditorHelpers::FoldedTrailMarker(), marker);
}

namespace {
// Whether a pixel of the columns [x0, x1) is close to c (text is
// antialiased, so a glyph reaches its colour only where it covers a pixel).
bool AnyPixel(Picture& p, int x0, int x1, Color c) {
    auto near = [](int a, int b) { return std::abs(a - b) < 60; };
    for (int x = std::max(x0, 0); x < std::min(x1, p.Width()); ++x)
        for (int y = 0; y < p.Height(); ++y) {
            Color q = p.Pixel(x, y);
            if (near(q.Red, c.Red) && near(q.Green, c.Green) && near(q.Blue, c.Blue))
                return true;
        }
    return false;
}
} // namespace

// Each test gets a fresh white picture of 400 by 30, so pixels that are not white were drawn by
// the test itself.
class DrawingTest : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        picture = std::make_shared<Picture>(400, 30);
    }
    Graphics& G() { return picture->GetGraphics(); }
    // Each call loads a new text into the fixture, so finish painting and measuring one line
    // before asking for the next.
    TextLinePtr Line(const std::string& text) {
        Load(text);
        return table->getLine(0);
    }
    // Text starts at x = 10 in a dark red; the pixel checks below count their columns from there.
    void PaintLine(const TextLinePtr& line, int64_t selStart = 0, int64_t selLength = 0,
                   bool invisible = false, bool leading = true) {
        PaintTextLine(*line, storage.get(), G(), 10, 20, Color(200, 0, 0), invisible, selStart,
                      selLength, leading, false);
    }
    PicturePtr picture;
};

TEST_F(DrawingTest, PaintMeasuresEverySegmentAndKeepsTheTotal) {
    TextLinePtr line = Line("ab  c\td");
    // Done before painting, so that the last check finds the font unchanged and the painted total
    // still valid.
    TextLineWidth(*line, storage.get(), G(), false, -1); // records the font in the line
    PaintLine(line);
    ASSERT_EQ(line->words.size(), 6u);
    double sum = 0;
    for (const TextSegmentPtr& s : line->words) {
        EXPECT_GE(s->Width, 0);
        EXPECT_EQ(s->lastFont, G().TextFont);
        sum += s->Width;
    }
    EXPECT_DOUBLE_EQ(line->Width, sum);
    // The total is the sum with its fraction cut off, which is why the last check compares with
    // TotalWidth and not with Width.
    EXPECT_EQ(line->TotalWidth(), int64_t(sum));
    // The segments are "ab", two single spaces, "c", the tab and "d", so the tab has index 4; it
    // is as wide as four spaces.
    EXPECT_DOUBLE_EQ(line->words[4]->Width, G().StringWidth("    ")); // the tab
    EXPECT_TRUE(AnyPixel(*picture, 10, 10 + int(sum), Color(200, 0, 0)));
    // The total is reused for the whole line while the font stays.
    EXPECT_EQ(TextLineWidth(*line, storage.get(), G(), false, -1), double(line->TotalWidth()));
}

TEST_F(DrawingTest, SelectedCharactersKeepTheirColourOverTheSelectionBand) {
    // The editor paints the band behind; the text stays readable on it
    // whatever the band's colour (also the dimmed one of an unfocused editor).
    TextLinePtr line = Line("WWWW");
    // Black stands in for the band. It is too far from the text's red to pass for it in AnyPixel,
    // so a match can only come from glyphs.
    G().ForeColor = Color(0, 0, 0);
    G().FillRect(0, 0, 400, 30);
    PaintLine(line, 2, 2);
    const int half = 10 + int(G().StringWidth("WW"));
    // No white anywhere: selected characters are not switched to a light colour. The two checks
    // after it find the red in both the plain and the selected half.
    EXPECT_FALSE(AnyPixel(*picture, 0, 10 + line->TotalWidth(), Color(255, 255, 255)));
    EXPECT_TRUE(AnyPixel(*picture, 0, half, Color(200, 0, 0)));
    EXPECT_TRUE(AnyPixel(*picture, half, 10 + line->TotalWidth(), Color(200, 0, 0)));
}

TEST_F(DrawingTest, LeadingWhitespaceAndInvisibleCharacters) {
    TextLinePtr line = Line("  \tx\r\n");
    PaintLine(line, 0, 0, false, false);
    // With leading whitespace off, the two spaces and the tab add nothing, and a hidden line end
    // has no width, so "x" alone remains.
    EXPECT_DOUBLE_EQ(line->Width, G().StringWidth("x"));
    TextLinePtr again = Line("x\r\n");
    PaintLine(again);
    EXPECT_EQ(again->words.back()->Width, 0);
    PaintLine(again, 0, 0, true);
    // A shown line end is drawn as one pilcrow, even for the two characters of CR LF, and takes
    // that sign's width.
    EXPECT_DOUBLE_EQ(again->words.back()->Width, G().StringWidth("\xC2\xB6"));
    EXPECT_TRUE(again->showInvisible);
}

TEST_F(DrawingTest, AFoldedEmptyLineStillDrawsItsMarker) {
    Load("");
    TextLinePtr line = table->getLine(0);
    line->folded = true;
    PaintLine(line);
    EXPECT_EQ(line->Width, 0);
    PicturePtr marker = EditorHelpers::FoldedTrailMarker();
    ASSERT_TRUE(marker);
    bool drawn = false;
    // The line starts at 10 and has no width, so the marker is looked for three pixels further on.
    // With no text to draw, any pixel that is not white belongs to it.
    for (int x = 13; x < 13 + marker->Width() && !drawn; ++x)
        for (int y = 0; y < 30 && !drawn; ++y)
            drawn = !(picture->Pixel(x, y) == Color(255, 255, 255));
    EXPECT_TRUE(drawn);
}

// The last argument is the number of characters to measure: 0 gives no width, -1 the whole line.
// In "ab\tcd", 3 ends after the tab and 4 adds the "c". The small tolerance allows for widths
// summed in pieces.
TEST_F(DrawingTest, TextWidthOfPrefixes) {
    TextLinePtr line = Line("ab\tcd");
    EXPECT_EQ(TextLineWidth(*line, storage.get(), G(), false, 0), 0);
    const double ab = G().StringWidth("ab"), tab = G().StringWidth("    ");
    EXPECT_NEAR(TextLineWidth(*line, storage.get(), G(), false, 1), G().StringWidth("a"), 0.01);
    EXPECT_NEAR(TextLineWidth(*line, storage.get(), G(), false, 3), ab + tab, 0.01);
    EXPECT_NEAR(TextLineWidth(*line, storage.get(), G(), false, 4), ab + tab + G().StringWidth("c"),
                0.01);
    // A font change clears the total and measures again.
    PaintLine(line);
    G().TextSize = 20;
    double bigger = TextLineWidth(*line, storage.get(), G(), false, -1);
    EXPECT_GT(bigger, double(line->TotalWidth()));
    // The new width goes to the caller only; the stored total, cleared by the font change, stays
    // at 0.
    EXPECT_EQ(line->TotalWidth(), 0);
}

TEST_F(DrawingTest, SegmentUnderAPositionAndDisplayedCharacters) {
    TextLinePtr line = Line("ab cd\r\n");
    // Nothing has been painted yet, so there is no measured segment to find.
    EXPECT_EQ(line->LocalSegmentForXPos(5), nullptr);
    PaintLine(line);
    // The width is cut to a whole number so that a position can fall exactly on the border, which
    // belongs to the segment on its left. A position far past the end gives the last segment.
    const int64_t border = int64_t(line->words[0]->Width);
    line->words[0]->Width = double(border); // an exact border
    EXPECT_EQ(line->LocalSegmentForXPos(border), line->words[0]);
    EXPECT_EQ(line->LocalSegmentForXPos(100000), line->words.back());
    EXPECT_EQ(line->CharToDisplayAt(storage.get(), 5, true), "\xC2\xB6");
    EXPECT_EQ(line->CharToDisplayAt(storage.get(), 6, true), "\xC2\xB6");
    EXPECT_EQ(line->CharToDisplayAt(storage.get(), 6, false), "");
    EXPECT_EQ(line->CharToDisplayAt(storage.get(), 2, false), " ");
    EXPECT_EQ(line->CharToDisplayAt(storage.get(), 0, false), "a");
}

TEST_F(DrawingTest, PrintingWrapsAndAlwaysEnds) {
    TextLinePtr line = Line("aaaa bbbb");
    PaintLine(line);
    std::vector<double> widths;
    for (const TextSegmentPtr& s : line->words)
        widths.push_back(s->Width);
    const int64_t whole = line->TotalWidth() + 5;
    EXPECT_EQ(
        PrinterPaintTextLine(*line, storage.get(), G(), 0, 20, whole, Color(), false, true, false),
        1);
    // Room for the first word and its space with 2 to spare, so "bbbb" moves to a second row. With
    // wrapping off the same width gives a single row.
    const int64_t narrow = int64_t(G().StringWidth("aaaa ")) + 2;
    EXPECT_EQ(
        PrinterPaintTextLine(*line, storage.get(), G(), 0, 20, narrow, Color(), false, true, false),
        2);
    EXPECT_EQ(PrinterPaintTextLine(*line, storage.get(), G(), 0, 20, narrow, Color(), false, false,
                                   false),
              1);
    // A word much wider than the page is cut into pieces.
    TextLinePtr word = Line("abcdefghijklmnopqrstuvwxyz");
    const int64_t page = int64_t(G().StringWidth("abcde"));
    const int64_t rows =
        PrinterPaintTextLine(*word, storage.get(), G(), 0, 20, page, Color(), false, true, false);
    // Only a lower bound, since letters differ in width: 26 letters at about five a row need at
    // least 5 rows.
    EXPECT_GE(rows, 5);
    EXPECT_EQ(
        PrinterPaintTextLine(*word, storage.get(), G(), 0, 20, page, Color(), false, false, false),
        1);
    // Nothing fits: one character per row, and printing ends.
    EXPECT_EQ(
        PrinterPaintTextLine(*word, storage.get(), G(), 0, 20, 1, Color(), false, true, false), 26);
    // A tab wider than the page also gets a row of its own instead of being tried again forever:
    // two tabs and the "x" make 3 rows.
    TextLinePtr tabs = Line("\t\tx");
    EXPECT_EQ(
        PrinterPaintTextLine(*tabs, storage.get(), G(), 0, 20, 2, Color(), false, true, false), 3);
    // The line's own segments keep their widths, the line its screen total
    // and its invisible-characters key.
    TextLinePtr again = Line("aaaa bbbb");
    PaintLine(again);
    const double screenTotal = again->Width;
    // Printed with invisible characters shown, after a painting without them, so a flag or width
    // leaking from print to screen would be noticed. The segment widths are compared with those of
    // the first line, which had the same text.
    PrinterPaintTextLine(*again, storage.get(), G(), 0, 20, narrow, Color(), true, true, false);
    EXPECT_EQ(again->Width, screenTotal);
    EXPECT_FALSE(again->showInvisible);
    EXPECT_GT(again->PrintedWidth, 0);
    ASSERT_EQ(again->words.size(), widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(again->words[i]->Width, widths[i]);
}

TEST_F(DrawingTest, PrintingFillsSegmentBackgrounds) {
    TextLinePtr line = Line("ab cd");
    // The line is split first so that there is a segment to colour; printing then has to work from
    // these segments, or the background would be lost.
    line->ParseLine(storage.get(), Color());
    line->words[1]->BackgroundColor = Color(0, 200, 0);
    line->words[1]->HasBackgroundColor = true; // a space with a background
    PrinterPaintTextLine(*line, storage.get(), G(), 10, 20, 390, Color(), false, true, false);
    // Neither the black text nor the white paper comes within 60 of this green in each channel, so
    // a match proves that the background was filled.
    EXPECT_TRUE(AnyPixel(*picture, 10, 10 + int(line->PrintedWidth), Color(0, 200, 0)));
}
