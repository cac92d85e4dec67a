/*
 * Takes snapshots of an opened editor and checks them by pixel colour and by the order of the
 * owner's paint callbacks. The highlighter runs in cooperative threads and queues its results, so
 * the colour test calls FinishHighlighting between setting the text and taking the snapshot.
 */
#include "EditorFixture.h"

namespace {
int CountColour(const PicturePtr& p, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < p->Height(); ++y)
        for (int x = 0; x < p->Width(); ++x)
            n += p->Pixel(x, y).RGB() == rgb ? 1 : 0;
    return n;
}
} // namespace

TEST(EditorDrawing, VisibleLinesAreDrawnInTheirHighlightColours) {
    OpenEditor e(400, 120);
    e->SetSyntaxDefinition(LoadSqlDefinition());
    // The 200 line breaks put the second select far below the 120-pixel view, so the colour counts
    // come from the first line.
    e->SetText("select 'text' from t; -- comment\n" + std::string(200, '\n') + "select 2;");
    e.FinishHighlighting();
    PicturePtr shot = e->Snapshot();
    ASSERT_TRUE(shot);
    EXPECT_GT(CountColour(shot, 0x0000C0), 10); // the keyword
    // Strings and comments in colours of their own.
    std::map<uint32_t, int> colours;
    for (int y = 0; y < shot->Height(); ++y)
        for (int x = 0; x < shot->Width(); ++x)
            ++colours[shot->Pixel(x, y).RGB()];
    EXPECT_GT(colours[0x808080], 5);
    DataRangePtr visible = e->VisibleLineRange();
    EXPECT_EQ(visible->Offset(), 0);
    // Rounded up because a line cut off by the lower edge still counts: with 16-pixel lines, 7.5
    // would give 8.
    EXPECT_EQ(visible->Length(), int64_t(std::ceil(120.0 / e->TextHeight())));
}

TEST(EditorDrawing, PaintEventsPerLineAndTheOwnersBackground) {
    OpenEditor e(200, 60);
    e->SetText("a\nb");
    std::vector<std::string> log;
    e->UseBackgroundColorForLine = [&](int64_t line, Color& c) {
        log.push_back("bg " + std::to_string(line));
        c = Color::FromRGB(0x00FF00);
        return line == 0; // line 1 writes a colour but answers False
    };
    e->PaintBelowLine = [&](int64_t line, Graphics&, int, int, int, int) {
        log.push_back("below " + std::to_string(line));
    };
    e->PaintAboveLine = [&](int64_t line, Graphics&, int, int, int, int) {
        log.push_back("above " + std::to_string(line));
    };
    e->PaintOver = [&](Graphics&, int) { log.push_back("over"); };
    PicturePtr shot = e->Snapshot();
    EXPECT_EQ(log, (std::vector<std::string>{"bg 0", "below 0", "above 0", "bg 1", "below 1",
                                             "above 1", "over"}));
    const int h = int(e->TextHeight());
    // x = 150 lies well right of the one-letter text, so the sample hits bare background, halfway
    // down the line.
    EXPECT_EQ(shot->Pixel(150, h / 2).RGB(), 0x00FF00u);
    EXPECT_EQ(shot->Pixel(150, h + h / 2).RGB(), 0xFFFFFFu);
}
