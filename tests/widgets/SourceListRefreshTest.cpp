// When the list repaints: at once while shown, once after a batch, not at
// all while hidden and never painted (the row tops are still laid out on
// demand), and always when it holds a picture that would go stale.
#include "SourceListTestSupport.h"

#include <gtest/gtest.h>

using namespace SourceListTest;

namespace {
// A window that has opened its controls but is not shown.
struct HiddenList {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    SourceListPtr list = std::make_shared<SourceList>();
    std::shared_ptr<SourceListScroller> bar = std::make_shared<SourceListScroller>();
    HiddenList() {
        window->SetBounds(50, 50, 260, 240);
        window->AddControl(list);
        list->SetBounds(10, 10, 200, 200);
        list->SetRowHeight(20);
        list->AddControl(bar);
        bar->SetBounds(0, 0, 16, 100);
        window->OpenOnce();
    }
    ~HiddenList() {
        window->CloseWindow();
        SimulatedInput::ProcessEvents();
    }
};
} // namespace

TEST(SourceListRefresh, AHiddenListPaintsNothingUntilShownButLaysOutOnDemand) {
    HiddenList h;
    auto title = std::make_shared<SourceListTitle>(h.list, "Tables", true);
    title->SetExpanded(true);
    for (int i = 0; i < 30; ++i)
        title->AddItem("t" + std::to_string(i), nullptr, Variant());
    h.list->AddTitle(title);
    EXPECT_EQ(h.list->BufferPicture(), nullptr);
    EXPECT_EQ(title->Child(29)->rowTop, 0); // never laid out yet

    // Selecting needs the row tops: they are laid out, and the row scrolled
    // into view, still without a picture.
    std::static_pointer_cast<SourceListItem>(title->Child(29))->SetSelected(true);
    EXPECT_EQ(h.list->BufferPicture(), nullptr);
    EXPECT_TRUE(h.bar->Visible());
    EXPECT_EQ(h.bar->Maximum(), 620 - 200);
    EXPECT_EQ(h.list->scrollY(), 420);
    EXPECT_EQ(title->Child(29)->rowTop, 600); // laid out before the scroll
    h.list->BringRowTopsUpToDate();
    EXPECT_EQ(title->Child(29)->rowTop, 180);
    EXPECT_EQ(h.list->BufferPicture(), nullptr);

    h.window->Show();
    SimulatedInput::ProcessEvents();
    PicturePtr pic = h.list->BufferPicture();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Pixel(100, 185).RGB(), 0x5883C1u); // the selected row's band, line 5
    EXPECT_EQ(h.list->selectedRow, title->Child(29));
}

TEST(SourceListRefresh, ABatchRepaintsOnceAtItsEnd) {
    ListInWindow f;
    SourceListTitlePtr title = f.AddTitle("Tables", {"a"});
    PicturePtr before = f.list->BufferPicture();
    {
        SourceList::DeferredRefresh outer(*f.list);
        {
            SourceList::DeferredRefresh inner(*f.list);
            title->AddItem("b", nullptr, Variant());
        }
        title->AddItem("c", nullptr, Variant());
        EXPECT_EQ(f.list->BufferPicture(), before);
        EXPECT_EQ(title->Child(2)->rowTop, 0);
    }
    EXPECT_NE(f.list->BufferPicture(), before);
    EXPECT_EQ(title->Child(2)->rowTop, 60);
}

// Rows made for the list but not yet in it repaint nothing; a repaint asked
// for by the shown rows before stays pending and is done when the batch
// ends; the rows show once added.
TEST(SourceListRefresh, RowsMadeOffTheListRepaintNothing) {
    ListInWindow f;
    SourceListTitlePtr shown = f.AddTitle("Tables", {"a"});
    PicturePtr before = f.list->BufferPicture();
    SourceListTitlePtr made;
    {
        SourceList::RowsOffTheList making(*f.list);
        made = std::make_shared<SourceListTitle>(f.list, "Views", true);
        made->SetExpanded(true);
        for (int i = 0; i < 50; ++i)
            made->AddItem("v" + std::to_string(i), nullptr, Variant());
    }
    EXPECT_EQ(f.list->BufferPicture(), before);
    {
        SourceList::DeferredRefresh batch(*f.list);
        shown->AddItem("b", nullptr, Variant());
        {
            SourceList::RowsOffTheList making(*f.list);
            made->AddItem("v50", nullptr, Variant());
        }
        EXPECT_EQ(f.list->BufferPicture(), before);
    }
    EXPECT_NE(f.list->BufferPicture(), before);
    EXPECT_EQ(shown->Child(1)->rowTop, 40);
    f.list->AddTitle(made);
    EXPECT_EQ(made->Child(50)->rowTop, 60 + 20 + 50 * 20);
}

TEST(SourceListRefresh, AListThatHasPaintedRepaintsWhileHidden) {
    ListInWindow f;
    SourceListTitlePtr title = f.AddTitle("Tables", {"a"});
    f.window->Hide();
    PicturePtr before = f.list->BufferPicture();
    title->AddItem("b", nullptr, Variant());
    EXPECT_NE(f.list->BufferPicture(), before);
    EXPECT_EQ(title->Child(1)->rowTop, 40);
}
