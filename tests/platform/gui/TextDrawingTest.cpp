// Text for an editor: prepared runs, all caret positions of a run in one
// call, the monospace face, and a painter whose state is set only when it
// changes, interleaved with shapes, clips and turned pictures.
#include "platform/gui/Fonts.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
bool SamePixels(const PicturePtr& a, const PicturePtr& b) {
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x)
            if (a->Pixel(x, y) != b->Pixel(x, y))
                return false;
    return true;
}
int CountInk(const PicturePtr& p, Color ink, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += p->Pixel(x, y) == ink;
    return n;
}
} // namespace

TEST(TextDrawing, TestModeUsesTheBundledFacesAndMonospaceIsFixedPitch) {
    EXPECT_TRUE(Fonts::TestMode());
    EXPECT_EQ(Fonts::BundledFamily(), "DejaVu Sans");
    EXPECT_EQ(Fonts::MonospaceFamily(), "DejaVu Sans Mono");
    auto pic = std::make_shared<Picture>(10, 10);
    Graphics g = pic->GetGraphics();
    g.TextFont = Fonts::kMonospace;
    g.TextSize = 10;
    EXPECT_DOUBLE_EQ(g.StringWidth("iiii"), g.StringWidth("WWWW"));
    g.TextFont = "System";
    EXPECT_LT(g.StringWidth("iiii"), g.StringWidth("WWWW"));
}

TEST(TextDrawing, CaretPositionsComeInOneCallPerCharacter) {
    auto pic = std::make_shared<Picture>(10, 10);
    Graphics g = pic->GetGraphics();
    g.TextFont = Fonts::kMonospace;
    g.TextSize = 10;
    EXPECT_EQ(g.CaretPositions(""), std::vector<double>{0});
    std::vector<double> abc = g.CaretPositions("abc");
    ASSERT_EQ(abc.size(), 4u);
    double w = g.StringWidth("a");
    for (size_t i = 0; i < abc.size(); ++i)
        EXPECT_NEAR(abc[i], i * w, 0.01) << i;
    EXPECT_NEAR(abc.back(), g.StringWidth("abc"), 0.01);

    // Characters, not bytes nor UTF-16 units: e-acute (2 bytes), the euro
    // sign (3), a musical symbol outside the BMP (4 bytes, two units).
    g.TextFont = "System";
    std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
                        "b";
    std::vector<double> x = g.CaretPositions(mixed);
    ASSERT_EQ(x.size(), 6u);
    for (size_t i = 1; i < x.size(); ++i)
        EXPECT_GT(x[i], x[i - 1]) << i;
    EXPECT_NEAR(x.back(), g.StringWidth(mixed), 0.01);
    EXPECT_NEAR(x[2], g.StringWidth("a\xC3\xA9"), 0.5);

    // A run keeps its positions and prepares again for another size.
    TextRun run("SELECT");
    const std::vector<double>& small = g.CaretPositions(run);
    EXPECT_EQ(small, g.CaretPositions("SELECT"));
    double smallWidth = g.TextRunWidth(run);
    g.TextSize = 20;
    EXPECT_GT(g.TextRunWidth(run), 1.5 * smallWidth);
    EXPECT_NEAR(g.CaretPositions(run).back(), g.StringWidth("SELECT"), 0.01);
}

TEST(TextDrawing, ARunDrawsAsTheSameStringDoes) {
    auto a = std::make_shared<Picture>(200, 30);
    auto b = std::make_shared<Picture>(200, 30);
    Graphics ga = a->GetGraphics(), gb = b->GetGraphics();
    for (Graphics* g : {&ga, &gb}) {
        g->TextFont = Fonts::kMonospace;
        g->TextSize = 11;
        g->ForeColor = Color(200, 0, 0);
    }
    TextRun run("FROM tbl WHERE x = 1");
    ga.DrawString("FROM tbl WHERE x = 1", 5.5, 20);
    gb.DrawTextRun(run, 5.5, 20);
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_GT(CountInk(b, Color(200, 0, 0), 0, 0, 200, 30), 0);
    EXPECT_NEAR(gb.TextRunWidth(run), gb.StringWidth(run.Text()), 0.01);
    gb.DrawTextRun(TextRun(), 0, 0); // draws nothing, no error
}

TEST(TextDrawing, PainterStateFollowsEachContextAcrossShapesClipsAndTurns) {
    const Color red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0);
    auto pic = std::make_shared<Picture>(120, 60);
    auto dot = std::make_shared<Picture>(4, 4);
    {
        Graphics d = dot->GetGraphics();
        d.ForeColor = green;
        d.FillRect(0, 0, 4, 4);
    }
    Graphics g = pic->GetGraphics();
    g.TextSize = 12;
    g.ForeColor = red;
    g.DrawString("WWW", 2, 14);
    // A clipped context: its text is cut to its rectangle and its origin.
    Graphics clip = g.Clip(60, 0, 20, 20);
    clip.TextSize = 12;
    clip.ForeColor = blue;
    clip.DrawString("WWWWWW", 0, 14);
    // Back on the whole context: no clip, no offset, its own colour.
    g.DrawString("WWW", 2, 34);
    g.FillOval(90, 40, 10, 10);
    g.DrawRotatedPicture(dot, 0.5, 10, 50);
    g.DrawString("WWW", 40, 54);

    EXPECT_GT(CountInk(pic, red, 0, 0, 40, 20), 10);
    EXPECT_GT(CountInk(pic, blue, 60, 0, 80, 20), 10);
    EXPECT_EQ(CountInk(pic, blue, 80, 0, 120, 60), 0) << "the clip held";
    EXPECT_GT(CountInk(pic, red, 0, 20, 40, 40), 10) << "the clip was lifted";
    EXPECT_GT(CountInk(pic, red, 88, 38, 102, 52), 20) << "the oval in its own colour";
    EXPECT_GT(CountInk(pic, green, 5, 45, 15, 55), 4);
    EXPECT_GT(CountInk(pic, red, 40, 40, 80, 60), 10) << "the turn did not stay";
}
