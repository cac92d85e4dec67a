// The opening steps of the list and its bar, the fitting of the bar to the
// content, the narrowing of the list while the bar shows, and the
// scrolling of a newly selected row into view.
#include "SourceListTestSupport.h"

#include <gtest/gtest.h>

using namespace SourceListTest;
using Log = std::vector<std::string>;

namespace {
// A title that is not expandable holding n - 1 items: n rows of content.
SourceListTitlePtr FillRows(ListInWindow& f, int rows) {
    std::vector<std::string> names;
    for (int i = 1; i < rows; ++i)
        names.push_back("item" + std::to_string(i));
    return f.AddTitle("All", names, true, false);
}
} // namespace

TEST(SourceListScroller, OpeningBindsThePlacesAndDetachesTheBar) {
    ListInWindow f({.rowHeight = 0});
    EXPECT_EQ(f.TakeLog(), (Log{"Initialise", "Open"}));
    EXPECT_EQ(f.list->Scroller, f.bar);
    EXPECT_EQ(f.bar->target(), f.list);
    EXPECT_EQ(f.bar->Parent(), f.window.get()); // a sibling of the list now
    EXPECT_FALSE(f.bar->Visible());
    EXPECT_EQ(f.bar->Left(), 10 + 200 - 1);
    EXPECT_EQ(f.bar->Top(), 11);
    EXPECT_EQ(f.bar->Height(), 458);
    EXPECT_EQ(f.bar->Width(), 16);
    EXPECT_EQ(f.list->RowHeight(), 22);
    EXPECT_TRUE(f.list->AcceptFocus());
    EXPECT_EQ(f.bar->Maximum(), 0);
    EXPECT_EQ(f.bar->Value(), 0);

    ListInWindow bare({.withBar = false});
    EXPECT_EQ(bare.TakeLog(), (Log{"Initialise", "Open"}));
    EXPECT_EQ(bare.list->Scroller, nullptr);
    EXPECT_EQ(bare.list->RowHeight(), 20);
}

TEST(SourceListScroller, TheBarShowsOnlyWhileTheContentOverflows) {
    ListInWindow f; // 460 high, rows of 20: 23 rows fit
    SourceListTitlePtr title = FillRows(f, 23);
    EXPECT_EQ(f.bar->LineStep(), 20);
    EXPECT_EQ(f.bar->PageStep(), 460);
    EXPECT_FALSE(f.bar->Visible());
    EXPECT_EQ(f.list->Width(), 200);

    title->AddItem("one more", nullptr, Variant());
    EXPECT_TRUE(f.bar->Visible());
    EXPECT_EQ(f.bar->Minimum(), 0);
    EXPECT_EQ(f.bar->Maximum(), 20);
    EXPECT_EQ(f.list->Width(), 184);
    EXPECT_EQ(f.bar->Left(), 10 + 184);
    f.Paint(); // repeated paints in the same state change no width
    EXPECT_EQ(f.list->Width(), 184);

    // Scrolled to the end, the last row's bottom meets the list's bottom.
    f.bar->SetValue(1000);
    EXPECT_EQ(f.list->scrollY(), 20);
    EXPECT_EQ(title->Child(title->ListCount() - 1)->rowTop, 440);

    // Shrinking to fit again: the value, scrollY and the width come back.
    f.list->RemoveAllRows();
    EXPECT_FALSE(f.bar->Visible());
    EXPECT_EQ(f.bar->Value(), 0);
    EXPECT_EQ(f.list->scrollY(), 0);
    EXPECT_EQ(f.list->Width(), 200);

    // Growing again shows the bar at the top.
    FillRows(f, 30);
    EXPECT_TRUE(f.bar->Visible());
    EXPECT_EQ(f.bar->Value(), 0);
    EXPECT_EQ(f.list->Width(), 184);
    // A width set from outside while shown: hiding adds the bar's width.
    f.list->SetWidth(150);
    f.list->RemoveAllRows();
    EXPECT_EQ(f.list->Width(), 166);
}

TEST(SourceListScroller, PageStepCountsWholeRows) {
    struct Case {
        int height;
        int64_t rowHeight, page;
    };
    for (const Case& c : {Case{95, 20, 80}, Case{19, 20, 0}, Case{100, 0, 0}}) {
        SCOPED_TRACE(c.height);
        ListInWindow f({.height = c.height});
        f.list->SetRowHeight(c.rowHeight);
        EXPECT_EQ(f.bar->PageStep(), c.page);
        EXPECT_EQ(f.bar->LineStep(), c.rowHeight);
    }
}

TEST(SourceListScroller, SelectingARowScrollsItIntoView) {
    struct Case {
        int64_t scrolledTo; // bar value before
        int row;            // index under the title
        int64_t after;      // bar value after
    };
    // 200 high, rows of 20, title + 19 items: content 400, range 0 .. 200.
    // Item k (from 0) has content top 20 (k + 1).
    const Case cases[] = {
        {0, 8, 0},    // rowTop 180: its bottom meets the list's bottom
        {0, 9, 20},   // rowTop 200 (bottom 220): raised by 20
        {10, 9, 20},  // rowTop 190: raised by 10
        {10, 8, 10},  // rowTop 170: in view
        {100, 3, 80}, // rowTop -20: lowered by 20
        {0, 18, 200}, // rowTop 380: only as far as the range allows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ListInWindow f({.height = 200});
        SourceListTitlePtr title = FillRows(f, 20);
        f.bar->SetValue(c.scrolledTo);
        ListInWindow::ItemOf(title, c.row)->SetSelected(true);
        EXPECT_EQ(f.bar->Value(), c.after);
        EXPECT_EQ(f.list->scrollY(), c.after);
    }
    // Without a bar, selecting still reports.
    ListInWindow f({.withBar = false, .height = 200});
    SourceListTitlePtr title = FillRows(f, 20);
    f.TakeLog();
    ListInWindow::ItemOf(title, 18)->SetSelected(true);
    EXPECT_EQ(f.TakeLog(), (Log{"ItemSelected item19 on"}));
    EXPECT_EQ(f.list->scrollY(), 0);
}

TEST(SourceListScroller, APaintNeverReentersAndItsScrollIsPaintedAfterIt) {
    ListInWindow f({.height = 200});
    SourceListTitlePtr title = FillRows(f, 20);
    f.bar->SetValue(150);
    ASSERT_EQ(title->rowTop, -150);
    // Shrinking the content sets the bar's value to 0 inside the paint; the
    // list is painted again after it, with the new offset.
    for (int i = 0; i < 15; ++i)
        title->Rows().pop_back();
    f.Paint();
    EXPECT_EQ(f.list->scrollY(), 0);
    EXPECT_EQ(title->rowTop, 0);
    EXPECT_EQ(title->Child(0)->rowTop, 20);
}

TEST(SourceListScroller, ABarOutsideAListIsAPlainBar) {
    auto window = std::make_shared<Window>();
    auto bar = std::make_shared<SourceListScroller>();
    window->AddControl(bar);
    window->Show();
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->target(), nullptr);
    bar->SetMaximum(10);
    bar->SetValue(5); // no target: nothing happens
    EXPECT_EQ(bar->Value(), 5);
    window->CloseWindow();
    SimulatedInput::ProcessEvents();
}
