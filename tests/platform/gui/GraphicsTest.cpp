/*
 * Draws on small in-memory pictures through their graphics contexts and checks the pixels that
 * result, often as rows of '#' and '.' that can be read as a sketch. Tests build their own
 * pictures, so no drawing carries over from one test to the next. A context is taken from a
 * picture, given its colour and pen or text settings, and then drawn with; the picture is read
 * back afterwards through Rows, InkColumns, Pixel or Opacity. The text test needs the bundled
 * font, and the loading test first writes a tiny PNG into a temporary folder.
 */
#include "platform/gui/Graphics.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Picture.h"
#include "testkit/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {
const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);
const Color kRed(255, 0, 0);

// The picture's pixels as rows of '#' (the given colour) and '.' (anything else).
std::vector<std::string> Rows(const PicturePtr& p, Color ink) {
    // The comparison is exact, so a pixel blended with its background counts as '.'. A softened
    // edge therefore fails a test just as a missing one does.
    std::vector<std::string> rows;
    for (int y = 0; y < p->Height(); ++y) {
        std::string r;
        for (int x = 0; x < p->Width(); ++x)
            r += p->Pixel(x, y) == ink ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

// The columns where any row holds a pixel darker than mid-grey.
std::pair<int, int> InkColumns(const PicturePtr& p) {
    // A blank picture leaves both start values in place and returns {Width, -1}. The check that
    // text with no width draws nothing relies on that -1. Looking at red alone is enough for dark
    // text on white.
    int lo = p->Width(), hi = -1;
    for (int y = 0; y < p->Height(); ++y)
        for (int x = 0; x < p->Width(); ++x)
            if (p->Pixel(x, y).Red < 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}
} // namespace

TEST(Graphics, LinesRectanglesAndPensCoverTheDocumentedPixels) {
    // Each case draws in red on a picture of its own, 6 wide and 4 high, so rows holds four
    // strings of six characters.
    struct Case {
        const char* what;
        std::function<void(Graphics&)> draw;
        std::vector<std::string> rows;
    };
    std::vector<Case> cases = {
        {"horizontal line includes both ends",
         [](Graphics& g) { g.DrawLine(1, 1, 4, 1); },
         {"......", ".####.", "......", "......"}},
        {"reversed vertical line",
         [](Graphics& g) { g.DrawLine(2, 3, 2, 0); },
         {"..#...", "..#...", "..#...", "..#..."}},
        {"diagonal line",
         [](Graphics& g) { g.DrawLine(0, 0, 3, 3); },
         {"#.....", ".#....", "..#...", "...#.."}},
        {"a point is one pixel",
         [](Graphics& g) { g.DrawLine(5, 3, 5, 3); },
         {"......", "......", "......", ".....#"}},
        {"pen 2 x 2 hangs right and below",
         [](Graphics& g) {
             // The line alone would cover columns 1 to 3 of row 1. The pen adds one column to the
             // right and one row below, which gives columns 1 to 4 of rows 1 and 2.
             g.PenWidth = 2;
             g.PenHeight = 2;
             g.DrawLine(1, 1, 3, 1);
         },
         {"......", ".####.", ".####.", "......"}},
        {"polyline passes through its points, ends included",
         [](Graphics& g) {
             g.DrawPolyline({{1, 1}, {4, 1}, {4, 3}});
         },
         {"......", ".####.", "....#.", "....#."}},
        {"polyline drawn where it shows of a long line",
         [](Graphics& g) {
             // Both ends lie far outside the picture, and only columns 0 to 5 can show, so row 2
             // is filled from edge to edge.
             g.DrawPolyline({{-100000, 2}, {100000, 2}});
         },
         {"......", "......", "######", "......"}},
        {"fill covers x .. x+w-1",
         [](Graphics& g) { g.FillRect(1, 1, 3, 2); },
         {"......", ".###..", ".###..", "......"}},
        {"frame lies inside",
         [](Graphics& g) { g.DrawRect(0, 0, 5, 4); },
         {"#####.", "#...#.", "#...#.", "#####."}},
        {"empty sizes draw nothing",
         [](Graphics& g) {
             // A zero width and a negative height are both accepted and leave the picture
             // untouched, so callers may pass computed sizes that have shrunk to nothing.
             g.FillRect(1, 1, 0, 3);
             g.DrawRect(1, 1, 3, -1);
         },
         {"......", "......", "......", "......"}},
    };
    for (auto& c : cases) {
        // A new picture for each case keeps the pixels and the changed pen size of one case out of
        // the next.
        auto pic = std::make_shared<Picture>(6, 4);
        Graphics local = pic->GetGraphics();
        local.ForeColor = kRed;
        c.draw(local);
        EXPECT_EQ(Rows(pic, kRed), c.rows) << c.what;
    }
}

TEST(Graphics, DashedPolylinesLeaveGaps) {
    auto pic = std::make_shared<Picture>(20, 1);
    Graphics g = pic->GetGraphics();
    g.ForeColor = kRed;
    // The last argument asks for dashes: five pixels drawn, four left out, starting with a drawn
    // one. Over 20 columns that inks 0 to 4, 9 to 13 and 18 to 19, the last dash being cut by the
    // end of the line.
    g.DrawPolyline({{0, 0}, {19, 0}}, true);
    EXPECT_EQ(Rows(pic, kRed)[0], "#####....#####....##");
}

TEST(Graphics, PolygonsAndOvalsStayInsideTheirPoints) {
    auto pic = std::make_shared<Picture>(7, 5);
    Graphics g = pic->GetGraphics();
    g.ForeColor = kRed;
    // The framework's layout: element 0 unused, then x, y pairs.
    g.FillPolygon(std::vector<int>{0, 1, 0, 5, 0, 3, 2});
    EXPECT_EQ(Rows(pic, kRed),
              (std::vector<std::string>{".#####.", "..###..", "...#...", ".......", "......."}));
    auto outline = std::make_shared<Picture>(5, 5);
    Graphics o = outline->GetGraphics();
    o.ForeColor = kRed;
    // The list ends at (0, 4) and does not repeat its first point, yet the left column is expected
    // in full: the outline closes itself.
    o.DrawPolygon(std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ(Rows(outline, kRed),
              (std::vector<std::string>{"#####", "#...#", "#...#", "#...#", "#####"}));
    auto oval = std::make_shared<Picture>(12, 8);
    Graphics e = oval->GetGraphics();
    e.ForeColor = kRed;
    // The box spans columns 2 to 9 and rows 1 to 6. The checks cover the rows and columns just
    // outside it and one pixel well inside, and leave the exact curve of the edge open.
    e.FillOval(2, 1, 8, 6);
    auto rows = Rows(oval, kRed);
    EXPECT_EQ(rows[0], "............");
    EXPECT_EQ(rows[7], "............");
    EXPECT_EQ(rows[3].substr(0, 2), "..");
    EXPECT_EQ(rows[3].substr(10), "..");
    EXPECT_EQ(rows[3][5], '#');
}

TEST(Graphics, PicturesDrawThroughTheirMasksAndTransparencyMode) {
    auto src = std::make_shared<Picture>(3, 1);
    Graphics& sg = src->GetGraphics();
    sg.ForeColor = kBlack;
    sg.FillRect(0, 0, 3, 1);
    Graphics mg = src->Mask()->GetGraphics();
    mg.ForeColor = kWhite; // transparent
    mg.FillRect(0, 0, 1, 1);
    mg.ForeColor = Color(0x88, 0x88, 0x88); // partly transparent
    mg.FillRect(1, 0, 1, 1);
    // column 2 stays black in the mask: opaque

    auto dst = std::make_shared<Picture>(3, 1);
    dst->GetGraphics().DrawPicture(src, 0, 0);
    EXPECT_EQ(dst->Pixel(0, 0), kWhite);
    // Black drawn through a mask value of 0x88 (136) over white keeps 136/255 of the white, so the
    // red channel ends near 136. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(dst->Pixel(1, 0).Red, 0x88, 2);
    EXPECT_EQ(dst->Pixel(2, 0), kBlack);
    EXPECT_EQ(src->Opacity(0, 0), 0);
    EXPECT_EQ(src->Opacity(2, 0), 255);

    // A change of the mask after a draw is seen by the next draw.
    mg.ForeColor = kBlack;
    // The context taken from the mask earlier still paints into that same mask. The target pixel
    // was white after the first draw, so black can only come from a second draw that used the
    // changed mask.
    mg.FillRect(0, 0, 1, 1);
    dst->GetGraphics().DrawPicture(src, 0, 0);
    EXPECT_EQ(dst->Pixel(0, 0), kBlack);

    // Transparency mode 1: white pixels do not draw.
    auto white = std::make_shared<Picture>(2, 1);
    // The colour set through one GetGraphics call has to hold for the FillRect made through the
    // next, so both calls must reach the same context and not a fresh copy.
    white->GetGraphics().ForeColor = kRed;
    white->GetGraphics().FillRect(1, 0, 1, 1);
    // Column 0 was never painted and is still white, so it is skipped and the black below stays.
    // Column 1 is red and draws as usual.
    white->Transparent = 1;
    auto over = std::make_shared<Picture>(2, 1);
    over->GetGraphics().ForeColor = kBlack;
    over->GetGraphics().FillRect(0, 0, 2, 1);
    over->GetGraphics().DrawPicture(white, 0, 0);
    EXPECT_EQ(over->Pixel(0, 0), kBlack);
    EXPECT_EQ(over->Pixel(1, 0), kRed);
}

TEST(Graphics, ScaledSourceRectanglesAndRotationMapWholePixels) {
    // A 2 x 1 source: red, then black.
    auto src = std::make_shared<Picture>(2, 1);
    Graphics& s = src->GetGraphics();
    s.ForeColor = kRed;
    s.FillRect(0, 0, 1, 1);
    s.ForeColor = kBlack;
    s.FillRect(1, 0, 1, 1);

    auto dst = std::make_shared<Picture>(4, 2);
    // Each source pixel becomes a 2 x 2 block. Because Rows compares exactly, blending red into
    // black at the seam between columns 1 and 2 would fail here.
    dst->GetGraphics().DrawPicture(src, 0, 0, 4, 2);
    EXPECT_EQ(Rows(dst, kRed), (std::vector<std::string>{"##..", "##.."}));
    auto part = std::make_shared<Picture>(4, 2);
    // The first four numbers place the result and the last four choose the source. Source column
    // 1, the black one, is stretched over columns 1 and 2 of both rows.
    part->GetGraphics().DrawPicture(src, 1, 0, 2, 2, 1, 0, 1, 1);
    EXPECT_EQ(Rows(part, kBlack), (std::vector<std::string>{".##.", ".##."}));

    // A 4 x 2 picture with a red left end, turned a quarter clockwise about
    // its centre: the left end goes to the top.
    auto bar = std::make_shared<Picture>(4, 2);
    bar->GetGraphics().ForeColor = kRed;
    bar->GetGraphics().FillRect(0, 0, 1, 2);
    auto turned = std::make_shared<Picture>(2, 4);
    // The point (1, 2) is the middle of the 2 x 4 target, where the turned 4 x 2 bar fits exactly.
    // A positive angle turns clockwise, and the negative one further down sends the red end to the
    // bottom.
    turned->GetGraphics().DrawRotatedPicture(bar, std::numbers::pi / 2, 1, 2);
    EXPECT_EQ(Rows(turned, kRed), (std::vector<std::string>{"##", "..", "..", ".."}));
    auto back = std::make_shared<Picture>(2, 4);
    back->GetGraphics().DrawRotatedPicture(bar, -std::numbers::pi / 2, 1, 2);
    EXPECT_EQ(Rows(back, kRed), (std::vector<std::string>{"..", "..", "..", "##"}));
}

TEST(Graphics, ClippedSubContextHasItsOwnOriginAndBounds) {
    auto pic = std::make_shared<Picture>(6, 4);
    // The sub-context's (0, 0) is the picture's (2, 1), and it reaches columns 2 to 4 of rows 1
    // and 2.
    Graphics sub = pic->GetGraphics().Clip(2, 1, 3, 2);
    EXPECT_EQ(sub.Width(), 3);
    EXPECT_EQ(sub.Height(), 2);
    sub.ForeColor = kRed;
    // The rectangle overshoots on all four sides, so only the clip can be what keeps the
    // surrounding pixels white.
    sub.FillRect(-5, -5, 50, 50);
    EXPECT_EQ(Rows(pic, kRed), (std::vector<std::string>{"......", "..###.", "..###.", "......"}));
    // The origins add up: 2 + 1 and 1 + 1 put the inner origin at (3, 2). Of the 10 x 10 asked
    // for, only columns 3 and 4 of row 2 lie within the outer clip.
    Graphics inner = sub.Clip(1, 1, 10, 10); // cut by the outer clip
    inner.ForeColor = kBlack;
    inner.FillRect(0, 0, 10, 10);
    EXPECT_EQ(Rows(pic, kBlack),
              (std::vector<std::string>{"......", "......", "...##.", "......"}));
}

TEST(Graphics, TextIsMeasuredInTheBundledFaceAndDrawnWithinItsWidth) {
    // The test stops here without the bundled font, because the widths below would be measured in
    // some other face.
    ASSERT_TRUE(Fonts::HasBundledFont()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    EXPECT_EQ(Fonts::ResolveFamily("System"), Fonts::BundledFamily());
    auto pic = std::make_shared<Picture>(300, 40);
    Graphics g = pic->GetGraphics();
    g.TextSize = 11;
    double w = g.StringWidth("Orvane tables");
    EXPECT_GT(w, 60);
    EXPECT_LT(w, 140);
    EXPECT_EQ(g.StringWidth(""), 0);
    EXPECT_GT(g.TextAscent(), 8);
    EXPECT_GT(g.TextHeight(), g.TextAscent());
    g.TextSize = 22;
    // Twice the text size should give about twice the width; the factor of 1.8 leaves room for
    // rounding of the letter widths.
    EXPECT_GT(g.StringWidth("Orvane tables"), 1.8 * w);
    g.TextSize = 11;
    g.Bold = true;
    EXPECT_GT(g.StringWidth("Orvane tables"), w);
    // Size and weight must be back to those w was measured with, since w bounds the drawn text
    // below.
    g.Bold = false;

    g.ForeColor = kBlack;
    g.DrawString("Orvane tables", 10, 25);
    auto [lo, hi] = InkColumns(pic);
    EXPECT_GE(lo, 10);
    EXPECT_LE(hi, 10 + int(std::ceil(w)));

    // Condensed into 50 pixels: one shortened line inside the width.
    auto small = std::make_shared<Picture>(300, 40);
    Graphics s = small->GetGraphics();
    s.TextSize = 11;
    s.DrawString("Orvane tables and views", 5, 25, 50, true);
    auto [slo, shi] = InkColumns(small);
    EXPECT_GE(slo, 5);
    EXPECT_LE(shi, 55);
    // This rules out text cut down to almost nothing. A blank picture would give -1 and fail here,
    // though it would pass the upper bound of 5 + 50.
    EXPECT_GT(shi, 30);
    // Condensed into no width: nothing.
    auto none = std::make_shared<Picture>(50, 40);
    none->GetGraphics().DrawString("abc", 5, 25, -3, true);
    EXPECT_EQ(InkColumns(none).second, -1);
}

TEST(Graphics, ContextOutlivingItsPictureDrawsNothing) {
    Graphics kept;
    {
        auto pic = std::make_shared<Picture>(4, 4);
        // The copied context does not keep the picture alive: pic is its only owner, and the
        // picture goes at the end of this block.
        kept = pic->GetGraphics();
        EXPECT_TRUE(kept.IsValid());
    }
    EXPECT_FALSE(kept.IsValid());
    kept.FillRect(0, 0, 4, 4); // no crash
    EXPECT_EQ(kept.Width(), 0);
    EXPECT_EQ(BitmapForCaching(nullptr, 10, 10), nullptr);
}

TEST(Graphics, LoadedPicturesWithAlphaGetAMask) {
    FolderItem folder = TestSupport::NewTempFolder("pic");
    // A 2 x 1 RGBA PNG: opaque red, then fully transparent blue.
    FolderItem file = folder.Child("two.png");
    ASSERT_TRUE(Files::WriteAtomically(
        file, Text::DecodeBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+"
                                 "KAAAADUlEQVR4nGP4z8AARgAO+gL+9R5MqQAAAABJRU5ErkJggg==")));
    PicturePtr loaded = Picture::Open(file);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->HasMask());
    EXPECT_EQ(loaded->Pixel(0, 0), kRed);
    EXPECT_EQ(loaded->Opacity(0, 0), 255);
    EXPECT_EQ(loaded->Opacity(1, 0), 0);
    // A file that does not exist gives a null picture, not an exception, so callers have to test
    // the result.
    EXPECT_EQ(Picture::Open(folder.Child("missing.png")), nullptr);
}

// A picture at a device pixel ratio: its size, drawing, pixels, mask and
// source rectangles stay in its own units while its image holds more.
TEST(Graphics, AScaledPictureKeepsItsUnitsAndDrawsWithMorePixels) {
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        auto p = std::make_shared<Picture>(11, 7, scale);
        EXPECT_EQ(p->Width(), 11);
        EXPECT_EQ(p->Height(), 7);
        EXPECT_EQ(p->Scale(), scale);
        // Partial device pixels round up: 11 units at a scale of 1.5 are 16.5, so the image is 17
        // wide.
        EXPECT_EQ(p->Image().width(), int(std::ceil(11 * scale)));
        Graphics& g = p->GetGraphics();
        EXPECT_EQ(g.Width(), 11);
        g.ForeColor = Color(255, 0, 0);
        g.FillRect(2, 1, 3, 2);
        // The fill covers columns 2 to 4 and rows 1 to 2. The first two points are its opposite
        // corners, the other two lie just past its right and bottom edges.
        EXPECT_EQ(p->Pixel(2, 1).RGB(), 0xFF0000u);
        EXPECT_EQ(p->Pixel(4, 2).RGB(), 0xFF0000u);
        EXPECT_EQ(p->Pixel(5, 2).RGB(), 0xFFFFFFu);
        EXPECT_EQ(p->Pixel(2, 3).RGB(), 0xFFFFFFu);
        // Every device pixel of the rectangle is red: drawn at full
        // resolution, not enlarged afterwards.
        const QImage& image = p->Image();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        // At 1.5 the sides are 4.5 and 3 device pixels, which round to 5 and 3, so 15 red pixels;
        // at 2 they are 6 and 4, so 24.
        EXPECT_EQ(red, int(std::lround(3 * scale) * std::lround(2 * scale)));
        EXPECT_EQ(p->Mask()->Scale(), scale);
        EXPECT_EQ(p->Opacity(3, 1), 255);

        // Drawn into a plain picture, part of it by a source rectangle.
        auto out = std::make_shared<Picture>(20, 10);
        // The copy must have the size in units, not device pixels. Copied one to one at a scale of
        // 2, the red would start at column 4, leaving (3, 2) white and (6, 2) red.
        out->GetGraphics().DrawPicture(p, 0, 0);
        EXPECT_EQ(out->Pixel(3, 2).RGB(), 0xFF0000u);
        EXPECT_EQ(out->Pixel(6, 2).RGB(), 0xFFFFFFu);
        // The source rectangle is in p's own units at any scale and picks exactly the red area,
        // which lands on columns 10 to 12 of rows 0 and 1.
        out->GetGraphics().DrawPicture(p, 10, 0, 3, 2, 2, 1, 3, 2);
        EXPECT_EQ(out->Pixel(10, 0).RGB(), 0xFF0000u);
        EXPECT_EQ(out->Pixel(12, 1).RGB(), 0xFF0000u);
        EXPECT_EQ(out->Pixel(13, 1).RGB(), 0xFFFFFFu);
    }
}
