// Painting: row tops, triangles, the selection band, text lines, badges and
// the extras width, read from the list's rows and its painted picture.
#include "SourceListTestSupport.h"

#include "platform/gui/Graphics.h"
#include "widgets/SourceListBadge.h"

#include <gtest/gtest.h>

using namespace SourceListTest;

namespace {
std::vector<int64_t> PointsOf(const std::shared_ptr<Polygon>& p) {
    if (!p)
        return {};
    return std::vector<int64_t>(p->Points.begin() + 1, p->Points.end());
}

// The width of a badge's capsule: its text measured bold in the list's
// default face, plus 14, truncated.
int64_t CapsuleWidth(const std::string& text) {
    Picture scratch(10, 10);
    Graphics& g = scratch.GetGraphics();
    g.TextFont = "System";
    g.TextSize = 0;
    g.Bold = true;
    return int64_t(g.StringWidth(text) + 14);
}
} // namespace

TEST(SourceListPaint, RowTopsFollowTheTreeThroughExpandedParentsOnly) {
    ListInWindow f;
    SourceListTitlePtr tables = f.AddTitle("Tables", {"a", "b", "c"});
    SourceListTitlePtr views = f.AddTitle("Views", {"v1", "v2"}, false);
    f.list->AddDivider();
    auto folder = std::make_shared<SourceListFolder>(f.list, "reports", nullptr, Variant());
    folder->AddItem("r1", nullptr, Variant());
    f.list->AddFolder(folder);
    // A plain element among a title's rows is neither drawn nor given a top.
    auto element = std::make_shared<SourceListElement>();
    element->rowTop = 77;
    tables->Rows().insert(tables->Rows().begin() + 1, element);
    f.Paint();

    auto top = [&](const SourceListElementPtr& r) { return r->rowTop; };
    EXPECT_EQ(top(tables), 0);
    EXPECT_EQ(top(tables->Child(0)), 20);
    EXPECT_EQ(top(tables->Child(3)), 60);
    EXPECT_EQ(top(views), 80);
    EXPECT_EQ(top(views->Child(0)), -1);  // under a collapsed title
    EXPECT_EQ(top(f.list->Item(2)), 120); // a divider records its band's bottom
    EXPECT_EQ(top(folder), 120);
    EXPECT_EQ(top(folder->Child(0)), -1); // the folder starts collapsed

    views->SetExpanded(true);
    folder->SetExpanded(true);
    EXPECT_EQ(top(views->Child(1)), 120);
    EXPECT_EQ(top(folder), 160);
    EXPECT_EQ(top(folder->Child(0)), 180);

    // Scrolled: every row moves up by the offset, also off the canvas.
    f.list->SetScrollY(30);
    EXPECT_EQ(top(tables), -30);
    EXPECT_EQ(top(folder->Child(0)), 150);
    EXPECT_EQ(element->rowTop, 77);
}

TEST(SourceListPaint, TitleTrianglesAndTextPositions) {
    ListInWindow f({.withBar = false});
    SourceListTitlePtr title = f.AddTitle("Tables", {"a"});
    f.Paint();
    EXPECT_EQ(PointsOf(title->DisclosureArrow), (std::vector<int64_t>{11, 7, 21, 7, 16, 15}));
    title->SetExpanded(false);
    EXPECT_EQ(PointsOf(title->DisclosureArrow), (std::vector<int64_t>{11, 5, 19, 10, 11, 15}));
    EXPECT_EQ(title->Child(0)->rowTop, -1);

    // The triangle is filled in its colour.
    PicturePtr pic = f.list->BufferPicture();
    EXPECT_EQ(pic->Pixel(13, 10).RGB(), 0x939BA4u);

    // A title that is not expandable has no triangle and its children show.
    SourceListTitlePtr plain = f.AddTitle("Plain", {"p"}, false, false);
    f.Paint();
    EXPECT_EQ(plain->DisclosureArrow, nullptr);
    EXPECT_EQ(plain->rowTop, 20);
    EXPECT_EQ(plain->Child(0)->rowTop, 40);

    // With R = 21 the real halves truncate toward zero.
    f.list->SetRowHeight(21);
    f.list->SetScrollY(1);
    // Title 2 starts at content y 21: 21 + 10.5 - 5 - 1 = 25.5 -> 25.
    auto second = std::make_shared<SourceListTitle>(f.list, "Second", true);
    f.list->InsertTitle(1, second);
    EXPECT_EQ(PointsOf(second->DisclosureArrow)[1], 25);
    f.list->SetScrollY(15); // the first title: 10.5 - 5 - 15 = -9.5 -> -9
    EXPECT_EQ(PointsOf(title->DisclosureArrow)[1], -9);
}

TEST(SourceListPaint, SelectionBandShadesFromStartToFinish) {
    struct Case {
        int active;
        std::vector<std::pair<int, uint32_t>> lines; // line of the band, colour
    };
    const Case cases[] = {
        {1, {{0, 0x2755A0}, {1, 0x658FCA}, {10, 0x4874B6}, {19, 0x2A58A2}, {20, 0x2755A0}}},
        {0, {{0, 0x8A8A8A}, {1, 0xB2B2B2}, {10, 0x9F9F9F}, {20, 0x8A8A8A}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        ListInWindow f({.withBar = false});
        Canvas::SetActiveForTesting(c.active);
        SourceListTitlePtr title = f.AddTitle("Tables", {"a", "b", "c"});
        auto b = ListInWindow::ItemOf(title, 1);
        b->SetSelected(true);
        PicturePtr pic = f.Paint();
        ASSERT_EQ(b->rowTop, 40);
        for (auto [line, colour] : c.lines)
            EXPECT_EQ(pic->Pixel(150, 40 + line).RGB(), colour) << "line " << line;
        // The band spans from x 1 to the border; the background around it.
        EXPECT_EQ(pic->Pixel(1, 45).RGB(), pic->Pixel(150, 45).RGB());
        EXPECT_EQ(pic->Pixel(0, 45).RGB(), 0xA5A5A5u);
        uint32_t background = c.active ? 0xE6EDF5 : 0xE8E8E8;
        EXPECT_EQ(pic->Pixel(150, 30).RGB(), background);
        EXPECT_EQ(f.list->selectedRow, b);
    }
}

TEST(SourceListPaint, EmptyListShowsBackgroundAndBorderOnly) {
    ListInWindow f({.withBar = false});
    f.list->SetBackgroundColor(Color::FromRGB(0x123456));
    PicturePtr pic = f.Paint();
    EXPECT_EQ(pic->Pixel(0, 0).RGB(), 0xA5A5A5u);
    EXPECT_EQ(pic->Pixel(199, 459).RGB(), 0xA5A5A5u);
    EXPECT_EQ(pic->Pixel(100, 200).RGB(), 0x123456u);
}

TEST(SourceListPaint, TwoLineRowsDrawTheirNoteInRed) {
    auto reddish = [](const PicturePtr& pic, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 40; x < 150; ++x) {
                Color c = pic->Pixel(x, y);
                if (c.Red > 200 && c.Green < 120 && c.Blue < 120)
                    return true;
            }
        return false;
    };
    ListInWindow f({.withBar = false, .rowHeight = 40});
    SourceListTitlePtr title = f.AddTitle("T", {"Orders|(12 rows)", "Plain|note"});
    PicturePtr pic = f.Paint();
    // The second line sits 7 pixels below the one-line baseline.
    EXPECT_TRUE(reddish(pic, 40, 80));
    EXPECT_FALSE(reddish(pic, 80, 120));
    ListInWindow::ItemOf(title, 0)->SetSelected(true);
    pic = f.list->BufferPicture();
    EXPECT_TRUE(reddish(pic, 40, 80)); // #FF6666 on the band
}

TEST(SourceListPaint, BadgesStandAtTheRightEndAndReserveTheirWidth) {
    ListInWindow f({.withBar = false, .width = 204});
    SourceListTitlePtr title = f.AddTitle("T", {"a", "b"});
    auto a = ListInWindow::ItemOf(title, 0);
    auto b = ListInWindow::ItemOf(title, 1);
    a->AddBadge("A", Color::FromRGB(0x00AA00), Variant(7));
    a->AddBadge("B", Color::FromRGB(0x0000CC), Variant("new"));
    EXPECT_EQ(title->extrasWidths, 0);
    f.Paint();
    int64_t wA = CapsuleWidth("7"), wB = CapsuleWidth("new");
    EXPECT_EQ(a->extrasWidths, 4 + wB + 4 + wA + 4);
    EXPECT_EQ(b->extrasWidths, 4);     // no badges
    EXPECT_EQ(title->extrasWidths, 0); // titles have no extras

    // B, added last, stands rightmost and ends 4 pixels from the edge;
    // rowTop 20, RowHeight 20: the capsules span y 23 to 36.
    PicturePtr pic = f.list->BufferPicture();
    int bLeft = int(204 - 4 - wB), aLeft = int(bLeft - 4 - wA);
    EXPECT_EQ(pic->Pixel(bLeft + 3, 30).RGB(), 0x0000CCu);
    EXPECT_EQ(pic->Pixel(204 - 4 - 3, 30).RGB(), 0x0000CCu);
    EXPECT_EQ(pic->Pixel(204 - 3, 30).RGB(), 0xE6EDF5u);
    EXPECT_EQ(pic->Pixel(aLeft + 3, 30).RGB(), 0x00AA00u);
    EXPECT_EQ(pic->Pixel(aLeft + int(wA) + 2, 30).RGB(), 0xE6EDF5u); // the 4-pixel gap
    EXPECT_EQ(pic->Pixel(bLeft + 3, 23).RGB(), 0xE6EDF5u);           // a round end
    EXPECT_EQ(pic->Pixel(bLeft + int(wB) / 2, 23).RGB(), 0x0000CCu);
    EXPECT_EQ(pic->Pixel(bLeft + int(wB) / 2, 22).RGB(), 0xE6EDF5u);

    // Selected: white capsules (the stored start colour of 0 writes black).
    a->SetSelected(true);
    pic = f.list->BufferPicture();
    EXPECT_EQ(pic->Pixel(bLeft + 3, 30).RGB(), 0xFFFFFFu);

    // An empty display draws a 14 x 14 circle.
    b->AddBadge("e", Color::FromRGB(0xCC0000), Variant(""));
    pic = f.Paint();
    EXPECT_EQ(b->extrasWidths, 4 + 14 + 4);
    EXPECT_EQ(pic->Pixel(204 - 4 - 7, 40 + 3 + 7).RGB(), 0xCC0000u);
}

TEST(SourceListPaint, RowsOffTheCanvasAreLaidOutAndTheVisibleOnesDrawnAsInAFullPaint) {
    // The same rows in a short list scrolled by s and in a tall list that
    // draws them all: the short list's pixels are the tall one's, s lower.
    auto fill = [](ListInWindow& f) {
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i)
            names.push_back(i % 3 == 1 ? "Item " + std::to_string(i) + "|(note)"
                                       : "item " + std::to_string(i));
        SourceListTitlePtr title = f.AddTitle("Tables", names);
        for (int i = 0; i < 40; i += 4)
            title->Child(i)->AddBadge("n", Color::FromRGB(0x3366CC), Variant(i));
        ListInWindow::ItemOf(title, 17)->SetSelected(true);
        f.Paint(); // a second paint: text limits use the recorded extras
        return title;
    };
    ListInWindow tall({.withBar = false, .height = 1000});
    SourceListTitlePtr tallTitle = fill(tall);
    PicturePtr full = tall.Paint();
    for (int s : {200, 400}) {
        SCOPED_TRACE(s);
        ListInWindow small({.withBar = false, .height = 200});
        SourceListTitlePtr title = fill(small);
        small.list->SetScrollY(s);
        PicturePtr part = small.list->BufferPicture();
        EXPECT_EQ(title->Child(39)->rowTop, tallTitle->Child(39)->rowTop - s);
        EXPECT_EQ(title->Child(36)->extrasWidths, tallTitle->Child(36)->extrasWidths); // culled
        EXPECT_EQ(small.list->selectedRow, title->Child(17));
        int differing = 0;
        for (int y = 1; y < 199; ++y)
            for (int x = 1; x < 199; ++x)
                differing += part->Pixel(x, y).RGB() != full->Pixel(x, y + s).RGB();
        EXPECT_EQ(differing, 0);
    }
}

// A name from the file that would draw as another ("rtl\u202Egnp.exe" as
// "rtlexe.png") or lose its line break shows its escapes, in their colour
// on the light rows and on the selection band; plain names have none.
TEST(SourceListPaint, NamesShowTheirHiddenCharactersAsEscapesInAColourOfTheirOwn) {
    // Pixels of the escapes' colours (or blends of them with the row).
    auto escapeColoured = [](const PicturePtr& pic, int top, int bottom, bool onBand) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 30; x < pic->Width() - 10; ++x) {
                Color c = pic->Pixel(x, y);
                if (onBand ? c.Red > 230 && c.Blue > 200 && c.Green < c.Blue - 20
                           : c.Red > c.Green + 80 && c.Blue > c.Green + 40)
                    ++n;
            }
        return n;
    };
    ListInWindow f({.withBar = false, .width = 260});
    SourceListTitlePtr title = f.AddTitle("T", {"rtl\u202Egnp.exe", "Plain", "line\nbreak"});
    PicturePtr pic = f.Paint();
    EXPECT_GT(escapeColoured(pic, 20, 40, false), 5);
    EXPECT_EQ(escapeColoured(pic, 40, 60, false), 0);
    EXPECT_GT(escapeColoured(pic, 60, 80, false), 5);
    ListInWindow::ItemOf(title, 0)->SetSelected(true);
    pic = f.list->BufferPicture();
    EXPECT_GT(escapeColoured(pic, 20, 40, true), 5);
    // The row keeps the name itself.
    EXPECT_EQ(ListInWindow::ItemOf(title, 0)->text(), "rtl\u202Egnp.exe");
}
