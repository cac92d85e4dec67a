// The tab strip as assistive technology sees it: page tabs named by their
// captions, the selected one selected, each close box a button inside its
// tab, the tabs that do not fit off screen behind the more-tabs button,
// actions that select and close as clicks do, and a change of tab
// announced.
#include "WidgetTestSupport.h"
#include "platform/gui/PagePanel.h"
#include "testkit/AccessibleTree.h"
#include "testkit/GuiTestSupport.h"
#include "widgets/CustomTabPanelTabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AccessibleTree::At;
using AccessibleTree::Children;
using Strings = std::vector<std::string>;

struct Strip : Shown<CustomTabPanelTabs> {
    std::shared_ptr<PagePanel> panel = std::make_shared<PagePanel>();
    std::vector<std::string> log;
    explicit Strip(int width = 500) : Shown(700, 300) {
        control->Open = [this] { control->attachPanel(panel); };
        control->TabChanged = [this](int64_t i) {
            log.push_back("TabChanged " + std::to_string(i));
        };
        control->TabRemoved = [this](int64_t i) {
            log.push_back("TabRemoved " + std::to_string(i));
        };
        window->AddControl(panel);
        panel->SetBounds(0, 30, 500, 200);
        Open(0, 0, width, 30);
    }
    CustomTabPanelTabs& s() { return *control; }
};

TEST(AccessibleTabStrip, TabsAreNamedSelectedAndHoldTheirCloseBoxes) {
    Strip f;
    f.s().appendTab("Data", nullptr, false, "");
    f.s().appendTab("users", nullptr, true, "");
    f.s().appendTab("SQL", nullptr, true, "");
    f.s().SetValue(1);
    Control& s = f.s();
    EXPECT_EQ(At(s).role, "PageTabList");
    EXPECT_EQ(Children(s),
              (Strings{"PageTab Data", "PageTab users", "PageTab SQL", "ButtonMenu More Tabs"}));
    struct Case {
        std::vector<int> path;
        std::string role, name, states;
        int children;
    };
    const std::vector<Case> cases = {
        {{0}, "PageTab", "Data", "selectable", 0},
        {{1}, "PageTab", "users", "selectable selected", 1},
        {{1, 0}, "Button", "Close Tab", "", 0},
        {{3}, "ButtonMenu", "More Tabs", "offscreen", 0},
    };
    for (const Case& c : cases) {
        auto n = At(s, c.path);
        EXPECT_EQ(n.role, c.role);
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.states, c.states) << c.name;
        EXPECT_EQ(n.children, c.children) << c.name;
    }
    EXPECT_TRUE(AccessibleTree::ParentIsUp(s, {1, 0}));
    // The close box lies inside its tab, and a point on it finds it.
    auto tab = At(s, {1});
    auto box = At(s, {1, 0});
    EXPECT_GE(box.left, tab.left);
    EXPECT_LE(box.left + box.width, tab.left + tab.width);
    EXPECT_EQ(AccessibleTree::PathAt(s, box.left + box.width / 2, box.top + box.height / 2),
              (std::vector<int>{1, 0}));
}

TEST(AccessibleTabStrip, PressingSelectsOrClosesATabAndTheChangeIsAnnounced) {
    Strip f;
    f.s().appendTab("Data", nullptr, true, "");
    f.s().appendTab("users", nullptr, true, "");
    f.s().SetValue(0);
    f.log.clear();
    Control& s = f.s();
    AccessibleTree::EventLog events;
    ASSERT_TRUE(AccessibleTree::DoAction(s, {1}, "Press"));
    EXPECT_EQ(f.s().value(), 1);
    EXPECT_EQ(f.log, Strings{"TabChanged 1"});
    EXPECT_EQ(events.Matching("Selection"), Strings{"Selection PageTab users"});
    EXPECT_EQ(At(s, {1}).states, "selectable selected");
    events.Take();
    ASSERT_TRUE(AccessibleTree::DoAction(s, {0, 0}, "Press"));
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return f.s().tabCount() == 1; }));
    EXPECT_EQ(Children(s), (Strings{"PageTab users", "ButtonMenu More Tabs"}));
    EXPECT_EQ(events.Matching("Reorder"), Strings{"Reorder PageTabList "});
}

TEST(AccessibleTabStrip, TabsThatDoNotFitAreOffScreenBehindTheMoreTabsButton) {
    Strip f(260);
    for (const char* caption : {"first tab", "second tab", "third tab", "fourth tab"})
        f.s().appendTab(caption, nullptr, true, "");
    Control& s = f.s();
    ASSERT_GT(f.s().HiddenIndex(), 0);
    ASSERT_EQ(f.s().value(), 3);
    // The selected tab, the last one, shows after the first ones.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(s, {i}).states.find("offscreen") != std::string::npos,
                  i >= f.s().HiddenIndex() && i != 3)
            << i;
    EXPECT_EQ(At(s, {4}).states, "");
    EXPECT_EQ(At(s, {4}).actions, Strings{"Press"});
}

} // namespace
