// Row management, row classes, badges and the selection state of rows.
#include "SourceListTestSupport.h"

#include "platform/Exceptions.h"
#include "platform/gui/Layout.h"
#include "widgets/SourceListBadge.h"

#include <gtest/gtest.h>

using namespace SourceListTest;

namespace {
// Names the top-level rows in list order. Rows inside a title or folder are left out, so comparing
// the result checks both the order and the number of top-level rows.
std::vector<std::string> TopLevelNames(const SourceList& list) {
    std::vector<std::string> names;
    for (int64_t i = 0; i < list.ListCount(); ++i)
        names.push_back(RowName(list.Item(i)));
    return names;
}

// The title is made for the list but not put in it; the caller still has to add or insert it. It
// is not expandable, so it counts as expanded.
SourceListTitlePtr NewTitle(const SourceListPtr& list, const std::string& text) {
    return std::make_shared<SourceListTitle>(list, text, false);
}
} // namespace

TEST(SourceListRows, NewListDefaultsAndColoursWhereZeroMeansDefault) {
    // No window is involved here, so the values read below are the ones a newly made list holds
    // before any opening step has run.
    auto list = std::make_shared<SourceList>();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->Item(0), nullptr);
    EXPECT_EQ(list->font(), "System");
    EXPECT_EQ(list->textSize(), 0);
    EXPECT_EQ(list->indentAmount(), 10);
    EXPECT_EQ(list->margin(), 10);
    EXPECT_EQ(list->dividerIndent(), 0);
    EXPECT_EQ(list->scrollY(), 0);
    EXPECT_EQ(list->RowHeight(), 0);
    EXPECT_EQ(list->Scroller, nullptr);
    EXPECT_EQ(list->selectedRow, nullptr);

    // Pointers to a getter and its setter, so that one loop can put each colour property through
    // the same steps.
    struct ColourCase {
        const char* name;
        Color (SourceList::*get)() const;
        void (SourceList::*set)(Color);
        uint32_t fallback;
    };
    const ColourCase cases[] = {
        {"BackgroundColor", &SourceList::BackgroundColor, &SourceList::SetBackgroundColor,
         0xE6EDF5},
        {"BackgroundColorDisabled", &SourceList::BackgroundColorDisabled,
         &SourceList::SetBackgroundColorDisabled, 0xE8E8E8},
        {"selectionGradientStart", &SourceList::selectionGradientStart,
         &SourceList::SetSelectionGradientStart, 0x6993CD},
        {"selectionGradientFinish", &SourceList::selectionGradientFinish,
         &SourceList::SetSelectionGradientFinish, 0x2755A0},
        {"selectionGradientStartDisabled", &SourceList::selectionGradientStartDisabled,
         &SourceList::SetSelectionGradientStartDisabled, 0xB5B5B5},
        {"selectionGradientFinishDisabled", &SourceList::selectionGradientFinishDisabled,
         &SourceList::SetSelectionGradientFinishDisabled, 0x8A8A8A},
    };
    // Zero stands for "not set": giving black to BackgroundColor reads back as 0xE6EDF5, while
    // 0x010101 comes back as given. A caller therefore cannot get pure black through these
    // setters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(((*list).*c.get)().RGB(), c.fallback);
        ((*list).*c.set)(Color::FromRGB(0x000000));
        EXPECT_EQ(((*list).*c.get)().RGB(), c.fallback);
        ((*list).*c.set)(Color::FromRGB(0x010101));
        EXPECT_EQ(((*list).*c.get)().RGB(), 0x010101u);
    }
    // Badge painting reads the stored start colour as it is.
    list->SetSelectionGradientStart(Color());
    // The field is read directly, because the getter would answer 0x6993CD for a stored zero and
    // hide what was really kept.
    EXPECT_EQ(list->cSelectionGradientStart.RGB(), 0u);
}

TEST(SourceListRows, InsertPositionsClampAndRemoveIgnoresBadIndexes) {
    // Each case inserts T into A, B, C. An index below zero is taken as 0 and one past the end as
    // the row count, so -5 puts T first, and 1000 gives the same order as 3.
    struct Case {
        int64_t index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, {"A", "T", "B", "C"}},    {-5, {"T", "A", "B", "C"}}, {3, {"A", "B", "C", "T"}},
        {1000, {"A", "B", "C", "T"}}, {2, {"A", "B", "T", "C"}},  {0, {"T", "A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case needs its own list, since the row inserted by one case would shift the
        // positions of the next.
        auto list = std::make_shared<SourceList>();
        for (const char* n : {"A", "B", "C"})
            list->AddTitle(NewTitle(list, n));
        list->InsertTitle(c.index, NewTitle(list, "T"));
        EXPECT_EQ(TopLevelNames(*list), c.expected);
    }

    auto list = std::make_shared<SourceList>();
    for (const char* n : {"A", "B", "C"})
        list->AddTitle(NewTitle(list, n));
    // With three rows the valid indexes are 0 to 2. Both the one before and the one after that
    // range answer null instead of throwing.
    EXPECT_EQ(list->Item(-1), nullptr);
    EXPECT_EQ(list->Item(3), nullptr);
    list->RemoveRow(-1);
    list->RemoveRow(3);
    EXPECT_EQ(TopLevelNames(*list), (std::vector<std::string>{"A", "B", "C"}));
    list->RemoveRow(2);
    // Index 2 is the last valid one, so C goes; this marks the border with the ignored index 3
    // above.
    EXPECT_EQ(TopLevelNames(*list), (std::vector<std::string>{"A", "B"}));
    list->AddDivider();
    EXPECT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->Item(2)->container(), nullptr); // a divider gets no list
    list->RemoveAllRows();
    EXPECT_EQ(list->ListCount(), 0);
}

TEST(SourceListRows, TitleCaseWhereTheRowsAskForIt) {
    auto list = std::make_shared<SourceList>();
    // AddItem makes its text title case, and the insertion at 0 then pushes that row to index 1.
    // Inserting before an existing row keeps the text as given, but inserting at ListCount() gives
    // title case, just as AddItem does.
    list->AddItem("sales by region", nullptr, Variant());
    list->InsertItem(0, "sales by region", nullptr, Variant());
    list->InsertItem(list->ListCount(), "sales by region", nullptr, Variant());
    EXPECT_EQ(TopLevelNames(*list),
              (std::vector<std::string>{"sales by region", "Sales By Region", "Sales By Region"}));
    auto top = std::static_pointer_cast<SourceListItem>(list->Item(1));
    EXPECT_EQ(top->container(), list);
    // A row directly in the list knows its list through container() and has no parent; parent() is
    // for the title or folder that holds a row.
    EXPECT_EQ(top->parent(), nullptr);

    // A title's AddItem keeps the text; a folder's constructor and AddItem
    // make it title case; the text setter stores it unchanged.
    auto title = std::make_shared<SourceListTitle>(list, "Tables", true);
    // The title has not been added to the list, yet the new item already gets both links: the
    // title as its parent, and the title's list as its container.
    SourceListItemPtr child = title->AddItem("invoice lines", nullptr, Variant(7));
    EXPECT_EQ(child->text(), "invoice lines");
    EXPECT_EQ(child->parent(), title);
    EXPECT_EQ(child->container(), list);
    EXPECT_EQ(child->rowTag().IntegerValue(), 7);
    EXPECT_EQ(title->Child(title->ListCount() - 1), child);

    auto folder = std::make_shared<SourceListFolder>(list, "old reports", nullptr, Variant());
    EXPECT_EQ(folder->text(), "Old Reports");
    folder->AddItem("by month", nullptr, Variant());
    EXPECT_EQ(RowName(folder->Child(0)), "By Month");
    folder->SetText("old reports");
    EXPECT_EQ(folder->text(), "old reports");
}

TEST(SourceListRows, TitleExpandedStateFollowsExpandable) {
    auto list = std::make_shared<SourceList>();
    auto fixed = std::make_shared<SourceListTitle>(list, "Fixed", false);
    // A title that cannot be expanded counts as expanded, and trying to collapse it changes
    // nothing.
    EXPECT_TRUE(fixed->expanded());
    fixed->SetExpanded(false);
    EXPECT_TRUE(fixed->expanded());

    auto title = std::make_shared<SourceListTitle>(list, "Tables", true);
    EXPECT_FALSE(title->expanded());
    title->SetExpanded(true);
    title->SetExpandable(false);
    EXPECT_TRUE(title->expanded());
    title->SetExpanded(false); // not expandable: nothing happens
    // Making the title expandable again brings the stored state back into use. It is still true,
    // which shows that the SetExpanded(false) just before was dropped and not kept for later.
    title->SetExpandable(true);
    EXPECT_TRUE(title->expanded());

    // The file-reference constructor does nothing.
    auto blank = std::make_shared<SourceListTitle>(list, FolderItem());
    EXPECT_EQ(blank->container(), nullptr);
    EXPECT_EQ(blank->text(), "");
    EXPECT_FALSE(blank->expandable());
    EXPECT_TRUE(blank->expanded());
    // The text is stored before the repaint asks for the list, so the call throws and "Views"
    // stays. AddItem on the same title also throws but leaves no row behind, so the two failures
    // differ in what they change.
    EXPECT_THROW(blank->SetText("Views"), NilObjectException);
    EXPECT_EQ(blank->text(), "Views");
    EXPECT_THROW(blank->AddItem("x", nullptr, Variant()), NilObjectException);
    EXPECT_EQ(blank->ListCount(), 0);
}

TEST(SourceListRows, ChildrenAccessAndRowsIsTheArrayItself) {
    auto list = std::make_shared<SourceList>();
    auto title = std::make_shared<SourceListTitle>(list, "Tables", true);
    // The reference is taken while the title is empty and still shows the row added afterwards; a
    // copy would have stayed at size 0. Whoever changes this array changes the title's rows
    // directly.
    const SourceListRows& rows = title->Rows();
    EXPECT_TRUE(rows.empty());
    title->AddItem("a", nullptr, Variant());
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(title->Child(-1), nullptr);
    EXPECT_EQ(title->Child(title->ListCount()), nullptr);
    // The null folder is refused before anything is appended, so the count stays at 1.
    EXPECT_THROW(title->AddFolder(nullptr), NilObjectException);
    EXPECT_EQ(title->ListCount(), 1);

    auto folder = std::make_shared<SourceListFolder>(list, "f", nullptr, Variant());
    // The arrow object exists from construction, although it holds no points for a folder that has
    // not been painted. Code may use the pointer without waiting for a paint.
    ASSERT_NE(folder->DisclosureArrow, nullptr);
    EXPECT_EQ(folder->DisclosureArrow->NumberOfPoints(), 0);
    const SourceListRows& folderRows = folder->Rows();
    folder->AddItem("b", nullptr, Variant());
    EXPECT_EQ(folderRows.size(), 1u);
    // The folder already holds an item when it joins the title: a branch can be filled first and
    // attached afterwards.
    title->AddFolder(folder);
    EXPECT_EQ(folder->parent(), title);
    EXPECT_THROW(folder->AddFolder(nullptr), NilObjectException);

    // A folder made without a list fails at once, before storing its text.
    EXPECT_THROW(std::make_shared<SourceListFolder>(nullptr, "g", nullptr, Variant()),
                 NilObjectException);
}

TEST(SourceListRows, IndentLevelAndVisibility) {
    auto list = std::make_shared<SourceList>();
    auto title = std::make_shared<SourceListTitle>(list, "T", true);
    auto outer = std::make_shared<SourceListFolder>(list, "outer", nullptr, Variant());
    auto inner = std::make_shared<SourceListFolder>(list, "inner", nullptr, Variant());
    title->AddFolder(outer);
    outer->AddFolder(inner);
    inner->AddItem("deep", nullptr, Variant());
    auto deep = std::static_pointer_cast<SourceListItem>(inner->Child(0));
    SourceListItemPtr underTitle = title->AddItem("shallow", nullptr, Variant());
    auto topFolder = std::make_shared<SourceListFolder>(list, "top", nullptr, Variant());
    topFolder->AddItem("in top", nullptr, Variant());
    list->AddItem("loose", nullptr, Variant());
    auto loose = std::static_pointer_cast<SourceListItem>(list->Item(0));

    // A folder with no folder above it is at level 1, whether it stands alone or under a title,
    // and each enclosing folder adds one. So outer is 1, inner 2, and the item deep 2 + 1 = 3. An
    // item directly under a title is at 1, one directly in the list at 0.
    EXPECT_EQ(topFolder->indentLevel(), 1);
    EXPECT_EQ(loose->indentLevel(), 0);
    EXPECT_EQ(underTitle->indentLevel(), 1);
    EXPECT_EQ(outer->indentLevel(), 1); // a folder under a title
    EXPECT_EQ(inner->indentLevel(), 2);
    EXPECT_EQ(deep->indentLevel(), 3);
    EXPECT_EQ(std::static_pointer_cast<SourceListItem>(topFolder->Child(0))->indentLevel(), 2);

    // Collapsed title: nothing under it is visible.
    EXPECT_FALSE(underTitle->visible());
    title->SetExpanded(true);
    EXPECT_TRUE(underTitle->visible());
    // The inner folder is expanded first on purpose: deep needs each title and folder above it to
    // be expanded, so it stays invisible until outer is expanded too.
    inner->SetExpanded(true);
    EXPECT_FALSE(deep->visible()); // expanded folder inside a collapsed one
    outer->SetExpanded(true);
    EXPECT_TRUE(deep->visible());
    // A title that is not expandable shows its children whatever it stored.
    title->SetExpanded(false);
    // The title was still expandable when it was collapsed, so false really was stored. Only
    // switching expandable off makes its children visible again.
    title->SetExpandable(false);
    EXPECT_TRUE(underTitle->visible());
    // A row whose parent is an item is not visible.
    auto orphan = std::make_shared<SourceListItem>();
    // The list has to be set before the parent, because SetParent on a row without a list throws.
    orphan->SetContainer(list);
    orphan->SetParent(loose);
    EXPECT_FALSE(orphan->visible());
    EXPECT_EQ(orphan->indentLevel(), 0);
}

TEST(SourceListRows, BadgesByNameIgnoringCaseFirstMatchOnly) {
    auto list = std::make_shared<SourceList>();
    list->AddItem("row", nullptr, Variant());
    SourceListElementPtr row = list->Item(0);
    row->AddBadge("COUNT", Color::FromRGB(0xFF0000), Variant(1));
    row->AddBadge("count", Color::FromRGB(0x00FF00), Variant(2));
    // "Count" matches both badges, and the first one added wins: it goes from 1 to 5 while the
    // second keeps 2.
    row->UpdateBadge("Count", Variant(5));
    ASSERT_EQ(row->Badges.size(), 2u);
    EXPECT_EQ(row->Badges[0]->display.IntegerValue(), 5);
    EXPECT_EQ(row->Badges[1]->display.IntegerValue(), 2);
    EXPECT_EQ(row->Badges[0]->NumberOfPoints(), 0);
    // The first match is removed even though the second badge has exactly this spelling, so the
    // red one goes and the green one stays.
    row->RemoveBadge("count");
    ASSERT_EQ(row->Badges.size(), 1u);
    EXPECT_EQ(row->Badges[0]->badgeColor.RGB(), 0x00FF00u);
    row->RemoveBadge("missing");
    // The remaining badge was added as "count"; it is found under "COUNT" as well, which leaves
    // the row without badges.
    row->RemoveBadge("COUNT");
    EXPECT_TRUE(row->Badges.empty());

    // A divider has no list: updating an existing badge stores, then fails.
    list->AddDivider();
    SourceListElementPtr divider = list->Item(1);
    // Adding a badge works without a list; it is the update of a matching badge that needs one.
    divider->AddBadge("n", Color(), Variant(1));
    divider->UpdateBadge("other", Variant(3)); // no match: no error
    EXPECT_THROW(divider->UpdateBadge("N", Variant(9)), NilObjectException);
    EXPECT_EQ(divider->Badges[0]->display.IntegerValue(), 9);
}

TEST(SourceListRows, SelectionOfRowsKeepsOneAndReportsEveryItemChange) {
    ListInWindow f;
    SourceListTitlePtr title = f.AddTitle("Tables", {"a", "b"});
    auto a = ListInWindow::ItemOf(title, 0), b = ListInWindow::ItemOf(title, 1);
    auto folder = std::make_shared<SourceListFolder>(f.list, "f", nullptr, Variant());
    f.list->AddFolder(folder);
    // Drops what opening the window and building the rows has logged, so that the comparisons
    // below see selection events alone.
    f.TakeLog();

    a->SetSelected(true);
    a->SetSelected(true); // the same value: nothing at all
    b->SetSelected(true);
    // The old row is deselected before the new one is reported, hence "a off" comes ahead of "b
    // on".
    EXPECT_EQ(f.TakeLog(), (std::vector<std::string>{"ItemSelected a on", "ItemSelected a off",
                                                     "ItemSelected b on"}));
    folder->SetSelected(true);
    // Selecting a folder from code deselects the item and reports that, but raises no
    // FolderSelected; otherwise a second entry would stand here.
    EXPECT_EQ(f.TakeLog(), (std::vector<std::string>{"ItemSelected b off"}));
    EXPECT_TRUE(folder->selected());
    b->SetSelected(true);
    EXPECT_FALSE(folder->selected());
    f.TakeLog();
    b->SetSelected(false);
    EXPECT_EQ(f.TakeLog(), (std::vector<std::string>{"ItemSelected b off"}));

    // DeselectAll reports the one selected item and leaves selectedRow.
    a->SetSelected(true);
    f.Paint();
    EXPECT_EQ(f.list->selectedRow, a);
    f.TakeLog();
    f.list->DeselectAll();
    EXPECT_EQ(f.TakeLog(), (std::vector<std::string>{"ItemSelected a off"}));
    EXPECT_FALSE(a->selected());
    // selectedRow still points at a although a is no longer selected, so it cannot be taken as
    // proof of a selection; selected() has to be asked.
    EXPECT_EQ(f.list->selectedRow, a);
    EXPECT_FALSE(f.list->refreshing);

    // Items under a collapsed title are deselected too.
    title->SetExpanded(false);
    a->SetSelected(true);
    f.TakeLog();
    f.list->DeselectAll();
    EXPECT_EQ(f.TakeLog(), (std::vector<std::string>{"ItemSelected a off"}));
}

// DeselectAll visits the rows noted selected rather than the whole tree;
// what it deselects and reports is what a walk of the tree would: nothing
// (and no repaint) when nothing is selected, several selected rows in the
// tree's order, rows whose parents do not vouch for their place found all
// the same, and a row no longer in the tree left as it is.
TEST(SourceListRows, DeselectAllReachesEverySelectedRowOfTheTreeInItsOrder) {
    using Log = std::vector<std::string>;
    ListInWindow f;
    SourceListTitlePtr tables = f.AddTitle("Tables", {"a", "b", "c"});
    SourceListTitlePtr views = f.AddTitle("Views", {"v", "w"}, false);
    auto c = ListInWindow::ItemOf(tables, 2);
    f.Paint();
    f.TakeLog();

    // A repaint puts a new picture in place, so comparing pointers shows whether one happened.
    // Holding the old picture here keeps its address from being used again by a new one.
    PicturePtr before = f.list->BufferPicture();
    f.list->DeselectAll();
    EXPECT_EQ(f.TakeLog(), Log{});
    EXPECT_EQ(f.list->BufferPicture(), before) << "nothing to deselect, nothing to repaint";

    c->SetSelected(true);
    f.TakeLog();
    before = f.list->BufferPicture();
    f.list->DeselectAll();
    EXPECT_EQ(f.TakeLog(), Log{"ItemSelected c off"});
    EXPECT_NE(f.list->BufferPicture(), before);

    // A folder made for another list, first in this one: its item's
    // selection deselects the other list only, so two rows of this tree are
    // selected, and both are deselected in the tree's order.
    auto other = std::make_shared<SourceList>();
    other->ItemSelected = [&](const SourceListItemPtr& item) {
        f.log.push_back("other " + item->text() + (item->selected() ? " on" : " off"));
    };
    auto folder = std::make_shared<SourceListFolder>(other, "f", nullptr, Variant());
    // The folder turns "x" into "X", which is the name the log shows. The item belongs to the
    // other list, so its changes are reported there with the "other" prefix.
    folder->AddItem("x", nullptr, Variant());
    auto x = std::static_pointer_cast<SourceListItem>(folder->Child(0));
    // The folder becomes row 0 and moves Tables to index 1, which the RemoveRow(1) near the end
    // relies on.
    f.list->InsertFolder(0, folder);
    c->SetSelected(true);
    x->SetSelected(true);
    EXPECT_EQ(f.TakeLog(), (Log{"ItemSelected c on", "other X on"}));
    f.list->DeselectAll();
    // c was selected first, yet X is reported first: the order is that of the rows in the tree,
    // not that of selection.
    EXPECT_EQ(f.TakeLog(), (Log{"other X off", "ItemSelected c off"}));
    EXPECT_FALSE(c->selected());
    EXPECT_FALSE(x->selected());

    // A row moved among another title's rows behind its parent's back, and
    // a row of this list put there directly, with no parent.
    auto v = ListInWindow::ItemOf(views, 0);
    // Editing the arrays directly leaves v's parent at Views while v now stands among the rows of
    // Tables. Finding it must not depend on its parent holding it.
    views->Rows().erase(views->Rows().begin());
    tables->Rows().push_back(v);
    auto loose = std::make_shared<SourceListItem>();
    loose->SetContainer(f.list);
    loose->SetText("loose");
    tables->Rows().insert(tables->Rows().begin(), loose);
    for (const SourceListItemPtr& row : {v, loose}) {
        row->SetSelected(true);
        f.TakeLog();
        f.list->DeselectAll();
        EXPECT_EQ(f.TakeLog(), Log{"ItemSelected " + row->text() + " off"});
        EXPECT_FALSE(row->selected());
    }

    // A row whose title has left the list is out of its tree.
    auto a = ListInWindow::ItemOf(tables, 1);
    ASSERT_EQ(a->text(), "a");
    a->SetSelected(true);
    f.list->RemoveRow(1);
    f.TakeLog();
    f.list->DeselectAll();
    EXPECT_EQ(f.TakeLog(), Log{});
    EXPECT_TRUE(a->selected());
}

TEST(SourceListRows, ARowWithoutAListFailsAfterStoring) {
    auto item = std::make_shared<SourceListItem>();
    EXPECT_THROW(item->SetText("x"), NilObjectException); // visible: repaint needs a list
    EXPECT_EQ(item->text(), "x");
    EXPECT_THROW(item->SetSelected(true), NilObjectException);
    EXPECT_TRUE(item->selected());
    // An item with no icon of its own takes the list's default one, so even reading the icon needs
    // a list.
    EXPECT_THROW(item->icon(), NilObjectException);
    EXPECT_THROW(item->SetParent(nullptr), NilObjectException);
    // A hidden row repaints nothing, so it needs no list.
    auto list = std::make_shared<SourceList>();
    auto title = std::make_shared<SourceListTitle>(list, "T", true);
    // The title is expandable and starts collapsed, which is what hides this item. Under an
    // expanded title, SetText would try to repaint and throw as above.
    SourceListItemPtr hidden = title->AddItem("h", nullptr, Variant());
    hidden->SetContainer(nullptr);
    hidden->SetText("still fine");
    EXPECT_EQ(hidden->text(), "still fine");
}

TEST(SourceListRows, DefaultIconsAreMadeFreshAtTheRowHeight) {
    auto list = std::make_shared<SourceList>();
    list->SetRowHeight(20);
    // Each call makes a new picture, so a default icon cannot be recognised by comparing pointers.
    PicturePtr one = list->defaultItemIcon(), two = list->defaultItemIcon();
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->Width(), 16);
    EXPECT_EQ(one->Height(), 16);
    // The frame along the edges, in the initial (black) colour.
    EXPECT_EQ(one->Pixel(0, 0).RGB(), 0u);
    EXPECT_EQ(one->Pixel(15, 8).RGB(), 0u);
    auto mine = std::make_shared<Picture>(4, 4);
    list->SetDefaultItemIcon(mine);
    EXPECT_EQ(list->defaultItemIcon(), mine);
    EXPECT_NE(list->defaultFolderIcon(), mine);
    // Null does not mean "no icon"; it returns the list to making its own default.
    list->SetDefaultItemIcon(nullptr);
    EXPECT_NE(list->defaultItemIcon(), mine);
    auto item = std::make_shared<SourceListItem>();
    item->SetContainer(list);
    EXPECT_EQ(item->icon()->Width(), 16);
}

TEST(SourceListRows, LayoutSettingsReachTheListAndItsBar) {
    using namespace Layout;
    auto list = std::make_shared<SourceList>();
    // Settings are applied by name and arrive in different places: RowHeight is read back through
    // a getter, Name and ScaleIcon from public fields, and the integer 0x010203 has become a
    // colour.
    Apply(*list, {{"Name", Str("DBSourceList")},
                  {"RowHeight", Int(20)},
                  {"ScaleIcon", Bool(true)},
                  {"refreshing", Bool(false)},
                  {"cSelectionGradientStart", Int(0x010203)},
                  {"Composite", Bool(false)}});
    EXPECT_EQ(list->Name, "DBSourceList");
    EXPECT_EQ(list->RowHeight(), 20);
    EXPECT_TRUE(list->ScaleIcon);
    EXPECT_EQ(list->cSelectionGradientStart.RGB(), 0x010203u);
    auto bar = std::make_shared<SourceListScroller>();
    // This bar is in no window and has no list, so the test covers the stored values alone. The
    // value 30 lies within the maximum of 100 and comes back unchanged.
    Apply(*bar,
          {{"Maximum", Int(100)}, {"Value", Int(30)}, {"LineStep", Int(1)}, {"PageStep", Int(20)}});
    EXPECT_EQ(bar->Maximum(), 100);
    EXPECT_EQ(bar->Value(), 30);
    EXPECT_EQ(bar->LineStep(), 1);
    EXPECT_EQ(bar->PageStep(), 20);
}

TEST(SourceListRows, TheListTakesTheBasesEventsForItself) {
    ListInWindow f;
    bool enabling = false, basePaint = false;
    f.list->EnableMenuItems = [&] { enabling = true; };
    // The handler is set through a Canvas reference so that it lands in the base class's Paint
    // event. The list does its own painting and must not raise this event to its owner.
    Canvas& base = *f.list;
    base.Paint = [&](Graphics&, const std::vector<Rect>&) { basePaint = true; };
    f.list->RaiseEnableMenuItems();
    f.Paint();
    EXPECT_FALSE(enabling);
    EXPECT_FALSE(basePaint);
}
