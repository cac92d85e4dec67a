#include "EditorFixture.h"

#include "editor/view/CodeEditFieldPrinter.h"

namespace {
bool HasInk(const PicturePtr& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p->Pixel(x, y).RGB() != 0xFFFFFF)
                return true;
    return false;
}
} // namespace

TEST(EditorPrinter, DrawsPagesAndReportsTheLastLineDrawn) {
    OpenEditor e;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "select " + std::to_string(i) + ";\n";
    text += "end";
    e->SetText(text); // 41 lines
    auto page = std::make_shared<Picture>(300, 200);
    Graphics& g = page->GetGraphics();
    auto printer = e->MakePrinter(g);
    // Page by page, as a print loop would call it.
    int64_t next = 0, pages = 0, perPage = 0;
    while (next < e->LineCount()) {
        auto pic = std::make_shared<Picture>(300, 200);
        Graphics& pg = pic->GetGraphics();
        auto p = e->MakePrinter(pg);
        const int64_t last = p->DrawBlock(
            0, 0, 300, 200, std::make_shared<DataRange>(next, e->LineCount() - next), false, true);
        ASSERT_GE(last, next);
        EXPECT_TRUE(HasInk(pic, 0, 0, 300, 200)) << "page " << pages;
        if (pages == 0) {
            perPage = last + 1;
        } else if (last + 1 < e->LineCount()) {
            EXPECT_EQ(last + 1 - next, perPage); // every full page holds as many
        }
        next = last + 1;
        ++pages;
    }
    // A page is full when the next baseline would pass its bottom.
    EXPECT_GE(perPage, int64_t(200 / g.TextHeight()));
    EXPECT_LE(perPage, int64_t(200 / g.TextHeight()) + 1);
    EXPECT_EQ(pages, (41 + perPage - 1) / perPage);
    // A block that fits: its last index.
    EXPECT_EQ(printer->DrawBlock(0, 0, 300, 200, std::make_shared<DataRange>(5, 3), false, false),
              7);
    // An empty block draws nothing and gives its offset less one.
    EXPECT_EQ(printer->DrawBlock(0, 0, 300, 200, std::make_shared<DataRange>(5, 0), false, false),
              4);
    EXPECT_EQ(CodeEditFieldPrinter(nullptr, e->TextStorage(), e->lines(), Color(), false, false)
                  .DrawBlock(0, 0, 10, 10, nullptr, false, false),
              -1);
}

TEST(EditorPrinter, LineNumbersTakeAGutterAndTextStartsAfterIt) {
    OpenEditor e;
    e->SetText("abc\ndef");
    auto plain = std::make_shared<Picture>(200, 60);
    auto numbered = std::make_shared<Picture>(200, 60);
    e->MakePrinter(plain->GetGraphics())->DrawBlock(0, 0, 200, 60, nullptr, false, false);
    e->MakePrinter(numbered->GetGraphics())->DrawBlock(0, 0, 200, 60, nullptr, false, true);
    Graphics& g = numbered->GetGraphics();
    const int gutter = int(g.StringWidth("2.") + 4);
    EXPECT_TRUE(HasInk(plain, 0, 0, gutter - 3, 60));    // text at x 0
    EXPECT_TRUE(HasInk(numbered, 0, 0, gutter - 3, 60)); // the numbers
    EXPECT_TRUE(HasInk(numbered, gutter, 0, 200, 60));   // the text after them
}
