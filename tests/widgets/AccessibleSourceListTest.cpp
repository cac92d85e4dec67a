// The source list as assistive technology sees it: a tree of titles,
// folders and items with their names, selection and expansion, the rows
// under a collapsed one left out, actions that select and expand as the
// mouse does, and the selection and focus moves announced.
#include "SourceListTestSupport.h"
#include "platform/gui/Keys.h"
#include "platform/gui/TextField.h"
#include "testkit/AccessibleTree.h"
#include "testkit/GuiTestSupport.h"
#include "widgets/SourceListBadge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AccessibleTree::At;
using AccessibleTree::Children;
using SourceListTest::ListInWindow;
using Strings = std::vector<std::string>;

// TABLES (expanded): users, orders, a folder "Archive" (collapsed) with
// "old"; a divider; VIEWS (collapsed): totals; an item at the top level.
struct Tree : ListInWindow {
    SourceListTitlePtr tables, views;
    SourceListFolderPtr archive;
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    Tree() {
        list->SetAcceptFocus(true);
        window->AddControl(field);
        field->SetBounds(220, 10, 30, 24);
        field->SetFocus();
        GuiTest::WaitUntil([&] { return field->HasFocus(); });
        tables = AddTitle("TABLES", {"users", "orders"});
        archive = std::make_shared<SourceListFolder>(list, "Archive", nullptr, Variant());
        tables->AddFolder(archive);
        archive->AddItem("old", nullptr, Variant());
        list->AddDivider();
        views = AddTitle("VIEWS", {"totals"}, false);
        list->AddItem("loose", nullptr, Variant());
        ItemOf(tables, 0)->AddBadge("count", Color::FromRGB(0xFF0000), Variant(int64_t(12)));
        Paint();
        TakeLog();
    }
};

TEST(AccessibleSourceList, TheTreeShowsTitlesFoldersAndItemsWithTheirStates) {
    Tree t;
    Control& l = *t.list;
    EXPECT_EQ(At(l).role, "Tree");
    // The divider is no row of the tree.
    EXPECT_EQ(Children(l), (Strings{"TreeItem TABLES", "TreeItem VIEWS", "TreeItem Loose"}));
    EXPECT_EQ(Children(l, {0}), (Strings{"TreeItem users", "TreeItem orders", "TreeItem Archive"}));
    struct Case {
        std::vector<int> path;
        std::string states;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases = {
        {{0}, "expandable expanded", {"Toggle"}},
        {{1}, "expandable collapsed", {"Toggle"}},
        {{0, 0}, "selectable", {"Press"}},
        {{0, 2}, "selectable expandable collapsed", {"Press", "Toggle"}},
    };
    for (const Case& c : cases) {
        auto n = At(l, c.path);
        EXPECT_EQ(n.states, c.states) << n.name;
        EXPECT_EQ(n.actions, c.actions) << n.name;
        EXPECT_TRUE(AccessibleTree::ParentIsUp(l, c.path)) << n.name;
    }
    // A collapsed title or folder lists nothing; a badge is the description.
    EXPECT_TRUE(Children(l, {1}).empty());
    EXPECT_TRUE(Children(l, {0, 2}).empty());
    EXPECT_EQ(At(l, {0, 0}).description, "12");
    // A row is where the list drew it.
    auto orders = At(l, {0, 1});
    auto top = At(l);
    EXPECT_EQ(orders.top - top.top, int(t.ItemOf(t.tables, 1)->rowTop));
    EXPECT_EQ(orders.height, 20);
    EXPECT_EQ(AccessibleTree::PathAt(l, orders.left + 20, orders.top + 10),
              (std::vector<int>{0, 1}));
}

TEST(AccessibleSourceList, ActionsSelectAndExpandAsTheMouseDoesAndAreAnnounced) {
    Tree t;
    Control& l = *t.list;
    AccessibleTree::EventLog log;
    ASSERT_TRUE(AccessibleTree::DoAction(l, {0, 2}, "Toggle"));
    EXPECT_TRUE(t.archive->expanded());
    EXPECT_EQ(Children(l, {0, 2}), Strings{"TreeItem Old"});
    EXPECT_EQ(log.Take(), (Strings{"StateChanged TreeItem Archive", "Reorder TreeItem Archive"}));
    ASSERT_TRUE(AccessibleTree::DoAction(l, {0, 1}, "Press"));
    EXPECT_TRUE(t.ItemOf(t.tables, 1)->selected());
    // As a click: the change of state, then the click's own report.
    EXPECT_EQ(t.TakeLog(), (Strings{"ItemSelected orders on", "ItemSelected orders on"}));
    // Not focused: the selection is told, the focus is not.
    EXPECT_EQ(log.Matching("Selection"), Strings{"Selection TreeItem orders"});
    EXPECT_TRUE(log.Matching("Focus").empty());
    EXPECT_EQ(At(l, {0, 1}).states, "selectable selected");
}

TEST(AccessibleSourceList, AnArrowKeyMovesTheFocusedRowAndAnnouncesIt) {
    Tree t;
    Control& l = *t.list;
    t.Click(t.ItemOf(t.tables, 0));
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return t.list->HasFocus(); }));
    const unsigned usersId = At(l, {0, 0}).id;
    AccessibleTree::EventLog log;
    EXPECT_EQ(AccessibleTree::Focused().name, "users");
    ASSERT_TRUE(t.Key(Keys::Down));
    EXPECT_EQ(log.Matching("Focus"), Strings{"Focus TreeItem orders"});
    EXPECT_EQ(log.Matching("Selection"), Strings{"Selection TreeItem orders"});
    auto focused = AccessibleTree::Focused();
    EXPECT_EQ(focused.name, "orders");
    EXPECT_EQ(focused.states, "focused selectable selected");
    // The row left is the same object as before, now not selected.
    EXPECT_EQ(At(l, {0, 0}).id, usersId);
    EXPECT_EQ(At(l, {0, 0}).states, "selectable");
    log.Take();
    ASSERT_TRUE(t.Key(Keys::Up));
    EXPECT_EQ(log.Matching("Focus"), Strings{"Focus TreeItem users"});
}

TEST(AccessibleSourceList, RowsMadeAgainAreNewObjectsAndTheOldOnesAreGone) {
    Tree t;
    Control& l = *t.list;
    const unsigned usersId = At(l, {0, 0}).id;
    t.list->RemoveAllRows();
    EXPECT_TRUE(Children(l).empty());
    t.tables = t.AddTitle("TABLES", {"users"});
    t.Paint();
    auto users = At(l, {0, 0});
    EXPECT_EQ(users.name, "users");
    EXPECT_NE(users.id, usersId);
}

} // namespace
