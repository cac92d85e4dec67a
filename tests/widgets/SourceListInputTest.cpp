// Input: hit-testing, clicks, double clicks, disclosure clicks, arrow keys,
// other keys, the contextual click and the wheel, with the events raised.
#include "SourceListTestSupport.h"

#include <gtest/gtest.h>

using namespace SourceListTest;
using Log = std::vector<std::string>;

namespace {
// Tables a, b, c; Views v (collapsed); a top-level folder F with child G.
struct Tree : ListInWindow {
    SourceListTitlePtr tables, views;
    SourceListItemPtr a, b, c, v;
    SourceListFolderPtr folder;
    explicit Tree(Options o = Options()) : ListInWindow(o) {
        tables = AddTitle("Tables", {"a", "b", "c"});
        views = AddTitle("Views", {"v"}, false);
        folder = std::make_shared<SourceListFolder>(list, "f", nullptr, Variant());
        folder->AddItem("g", nullptr, Variant());
        list->AddFolder(folder);
        a = ItemOf(tables, 0);
        b = ItemOf(tables, 1);
        c = ItemOf(tables, 2);
        v = ItemOf(views, 0);
        TakeLog();
    }
};
} // namespace

TEST(SourceListInput, ClicksRaiseTheSelectionEventsInOrder) {
    Tree t;
    t.Click(t.b);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected b on", "ItemSelected b on"}));
    EXPECT_EQ(t.list->selectedRow, t.b);
    t.now += 100;
    t.Click(t.c);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected b off", "ItemSelected c on", "ItemSelected c on"}));
    t.now += 100;
    t.Click(t.c);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected c on"}));
    t.now += 100;
    t.Click(t.folder);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected c off", "FolderSelected F"}));
    EXPECT_TRUE(t.folder->selected());
    t.now += 100;
    t.Click(t.a);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected a on", "ItemSelected a on"}));

    // A title, a divider or empty space selects nothing.
    t.now += 100;
    t.Click(t.tables, 150);
    SimulatedInput::Click(*t.list, 100, 400);
    EXPECT_EQ(t.TakeLog(), Log{});
    EXPECT_TRUE(t.a->selected());

    // Press on one item, release on another: nothing. Release beside the
    // list, level with the pressed row: selected (x plays no part).
    t.now += 100;
    SimulatedInput::MouseDown(*t.list, 100, t.MidY(t.b));
    SimulatedInput::MouseUp(*t.list, 100, t.MidY(t.c));
    EXPECT_EQ(t.TakeLog(), Log{});
    t.now += 100;
    SimulatedInput::MouseDown(*t.list, 100, t.MidY(t.b));
    SimulatedInput::MouseDrag(*t.list, 100, t.MidY(t.c));
    SimulatedInput::MouseUp(*t.list, 500, t.MidY(t.b));
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected a off", "ItemSelected b on", "ItemSelected b on"}));
}

TEST(SourceListInput, BandsAreHalfOpenAndCollapsedChildrenAreNeverHit) {
    Tree t;
    // b's band is 40 .. 59: its top line hits it, the line above is a's.
    SimulatedInput::Click(*t.list, 100, 40);
    EXPECT_TRUE(t.b->selected());
    t.now += 100;
    SimulatedInput::Click(*t.list, 100, 39);
    EXPECT_TRUE(t.a->selected());
    // v lies under the collapsed Views title (rowTop -1).
    EXPECT_EQ(t.v->rowTop, -1);
    t.now += 100;
    SimulatedInput::Click(*t.list, 100, 10);
    EXPECT_FALSE(t.v->selected());
}

TEST(SourceListInput, DoubleClicksCountTicksAgainstThePlatformsInterval) {
    struct Case {
        int64_t gap;
        bool sameRow;
        Log expected;
    };
    const Case cases[] = {
        {29, true, {"ItemDoubleClicked b"}},
        {30, true, {}},
        {5, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        Tree t;
        t.Click(t.b);
        t.TakeLog();
        t.now += c.gap;
        SimulatedInput::MouseDown(*t.list, 100, t.MidY(c.sameRow ? t.b : t.c));
        Log log = t.TakeLog();
        EXPECT_EQ(log, c.expected);
        SimulatedInput::MouseUp(*t.list, 100, t.MidY(c.sameRow ? t.b : t.c));
    }

    // The second release of a double click reports the item once more;
    // a third quick press starts a new first click.
    Tree t;
    t.Click(t.b);
    t.now += 3;
    t.Click(t.b);
    t.now += 3;
    t.Click(t.b);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected b on", "ItemSelected b on", "ItemDoubleClicked b",
                                "ItemSelected b on", "ItemSelected b on"}));

    // A folder double click; a triangle press in between leaves the pending
    // first click as it was.
    t.now += 100;
    t.Click(t.folder, 100);
    t.now += 3;
    SimulatedInput::Click(*t.list, 13, t.MidY(t.tables)); // the Tables triangle
    EXPECT_FALSE(t.tables->expanded());
    t.now += 3;
    SimulatedInput::MouseDown(*t.list, 100, t.MidY(t.folder));
    SimulatedInput::MouseUp(*t.list, 100, t.MidY(t.folder));
    Log log = t.TakeLog();
    EXPECT_EQ(log.back(), "FolderSelected F");
    EXPECT_NE(std::find(log.begin(), log.end(), "FolderDoubleClicked F"), log.end());

    // The interval comes from the platform: 250 ms is 15 ticks.
    Ticks::SetDoubleClickMillisecondsForTesting(250);
    t.now += 100;
    t.Click(t.folder);
    t.now += 15;
    t.Click(t.folder);
    log = t.TakeLog();
    EXPECT_EQ(std::find(log.begin(), log.end(), "FolderDoubleClicked F"), log.end());
}

TEST(SourceListInput, DisclosureClicksToggleTitlesAndFoldersOnly) {
    Tree t;
    // The folder's triangle (indent 10, margin 10): x 9 .. 17, band of f.
    ASSERT_EQ(t.folder->rowTop, 100);
    SimulatedInput::Click(*t.list, 12, 110);
    EXPECT_TRUE(t.folder->expanded());
    EXPECT_EQ(t.folder->Child(0)->rowTop, 120);
    EXPECT_FALSE(t.folder->selected());
    SimulatedInput::Click(*t.list, 12, 110);
    EXPECT_FALSE(t.folder->expanded());
    // The Views title toggles; outside its triangle nothing happens.
    SimulatedInput::Click(*t.list, 13, t.MidY(t.views));
    EXPECT_TRUE(t.views->expanded());
    SimulatedInput::Click(*t.list, 150, t.MidY(t.views));
    EXPECT_TRUE(t.views->expanded());
    EXPECT_EQ(t.TakeLog(), Log{});
    // A title that is not expandable has no triangle to press.
    SourceListTitlePtr plain = t.AddTitle("Plain", {"p"}, false, false);
    SimulatedInput::Click(*t.list, 13, t.MidY(plain));
    EXPECT_TRUE(plain->expanded());
}

TEST(SourceListInput, ArrowKeysStepThroughItemsAndFolders) {
    Tree t;
    EXPECT_TRUE(t.Key(Keys::Down)); // nothing selected: handled, no change
    EXPECT_EQ(t.TakeLog(), Log{});
    t.Click(t.a);
    t.TakeLog();
    EXPECT_TRUE(t.Key(Keys::Down));
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected a off", "ItemSelected b on", "ItemSelected b on"}));
    EXPECT_EQ(t.list->selectedRow, t.b);
    t.Key(Keys::Down);
    t.Key(Keys::Down); // c is the last under Tables: the Views title stops it
    EXPECT_EQ(t.list->selectedRow, t.c);
    EXPECT_TRUE(t.c->selected());
    t.Key(Keys::Up);
    EXPECT_EQ(t.list->selectedRow, t.b);

    // Onto the folder, and left and right collapse and expand it.
    t.folder->SetSelected(true);
    t.list->selectedRow = t.folder;
    t.TakeLog();
    EXPECT_TRUE(t.Key(Keys::Right));
    EXPECT_TRUE(t.folder->expanded());
    EXPECT_TRUE(t.Key(Keys::Down));
    EXPECT_EQ(RowName(t.list->selectedRow), "G");
    EXPECT_TRUE(t.Key(Keys::Up));
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected G on", "ItemSelected G on", "ItemSelected G off",
                                "FolderSelected F"}));
    EXPECT_TRUE(t.Key(Keys::Left));
    EXPECT_FALSE(t.folder->expanded());
    // With an item selected the left and right arrows change nothing.
    t.Click(t.a);
    EXPECT_TRUE(t.Key(Keys::Left));

    // Other keys go to the owner: False without a handler.
    EXPECT_FALSE(t.Key('x'));
    std::string seen;
    t.list->KeyDown = [&](const std::string& k) {
        seen = k;
        return true;
    };
    EXPECT_TRUE(t.Key('x'));
    EXPECT_EQ(seen, "x");
}

TEST(SourceListInput, ArrowStepsStartFromTheLastSelectedRowAfterDeselectAll) {
    Tree t;
    t.Click(t.a);
    t.list->DeselectAll();
    EXPECT_EQ(t.list->selectedRow, t.a);
    t.TakeLog();
    t.Key(Keys::Down);
    EXPECT_EQ(t.TakeLog(), (Log{"ItemSelected b on", "ItemSelected b on"}));
}

TEST(SourceListInput, ContextualClicksReportTheRowAndSelectNothing) {
    Tree t;
    t.Click(t.a);
    t.TakeLog();
    SimulatedInput::MouseDown(*t.list, 100, t.MidY(t.b), true);
    SimulatedInput::MouseUp(*t.list, 100, t.MidY(t.b));
    SimulatedInput::MouseDown(*t.list, 100, 400, true);
    SimulatedInput::MouseUp(*t.list, 100, 400);
    SimulatedInput::MouseDown(*t.list, 100, t.MidY(t.tables), true);
    SimulatedInput::MouseUp(*t.list, 100, t.MidY(t.tables));
    EXPECT_EQ(t.TakeLog(), (Log{"ContextualClickOnRow b", "ContextualClickOnRow none",
                                "ContextualClickOnRow Tables"}));
    EXPECT_TRUE(t.a->selected());
}

TEST(SourceListInput, TheWheelMovesTheBarOneRowPerStepAndIsNotConsumed) {
    Tree t;
    for (int i = 0; i < 30; ++i)
        t.tables->AddItem("more" + std::to_string(i), nullptr, Variant());
    ASSERT_TRUE(t.bar->Visible());
    EXPECT_FALSE(SimulatedInput::Wheel(*t.list, 50, 50, 0, 2));
    EXPECT_EQ(t.bar->Value(), 40);
    EXPECT_EQ(t.list->scrollY(), 40);
    EXPECT_EQ(t.tables->rowTop, -40);
    EXPECT_FALSE(SimulatedInput::Wheel(*t.list, 50, 50, 0, -5));
    EXPECT_EQ(t.list->scrollY(), 0); // held within the bar's range

    Tree noBar({.withBar = false});
    EXPECT_FALSE(SimulatedInput::Wheel(*noBar.list, 50, 50, 0, 2));
    EXPECT_EQ(noBar.list->scrollY(), 0);
}
