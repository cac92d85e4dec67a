// The action bar and the status bar as assistive technology sees them: the
// bar's buttons named by their help texts, pressed through it as clicks
// press them, its text; the status bar named by its text, with the pending
// changes as its description, each change announced.
#include "WidgetTestSupport.h"
#include "testkit/AccessibleTree.h"
#include "widgets/ActionBar.h"
#include "widgets/StatusBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AccessibleTree::At;
using AccessibleTree::Children;
using Strings = std::vector<std::string>;

TEST(AccessibleActionBar, ButtonsAreNamedByTheirHelpTextsAndPressAsClicksDo) {
    struct Case {
        bool add, remove, action;
        Strings children;
    };
    const std::vector<Case> cases = {
        {true,
         false,
         true,
         {"Button Add", "ButtonMenu Actions", "Button Export rows", "StaticText 3 rows"}},
        {false, true, false, {"Button Remove", "Button Export rows", "StaticText 3 rows"}},
    };
    for (const Case& c : cases) {
        Shown<ActionBar> bar;
        Strings log;
        bar.control->hasAddButton = c.add;
        bar.control->hasRemovebutton = c.remove;
        bar.control->hasActionMenu = c.action;
        bar.control->AddButtonPressed = [&] { log.push_back("add"); };
        bar.control->RemoveButtonPressed = [&] { log.push_back("remove"); };
        bar.control->ActionButtonAction = [&] { log.push_back("action"); };
        bar.control->CustomButtonPressed = [&](const std::string& id) { log.push_back(id); };
        bar.control->AddButton(
            std::make_shared<ActionBarButton>("export", nullptr, nullptr, "Export rows"));
        bar.Open(0, 100, 300, 22);
        bar.control->SetText("3 rows");
        Control& b = *bar.control;
        EXPECT_EQ(At(b).role, "ToolBar");
        EXPECT_EQ(Children(b), c.children);
        // Each button in its 30-pixel column, pressed through its action.
        Strings pressed;
        for (int i = 0; i + 1 < int(c.children.size()); ++i) {
            auto n = At(b, {i});
            EXPECT_EQ(n.left - At(b).left, 30 * i);
            EXPECT_EQ(n.width, 30);
            EXPECT_TRUE(AccessibleTree::DoAction(b, {i}, "Press"));
        }
        const Strings expected =
            c.add ? Strings{"add", "action", "export"} : Strings{"remove", "export"};
        EXPECT_EQ(log, expected);
    }
}

TEST(AccessibleStatusBar, TheTextIsTheNameThePendingTextTheDescriptionAndChangesAreTold) {
    Shown<StatusBar> status;
    status.Open(0, 170, 400, 20);
    Control& s = *status.control;
    AccessibleTree::EventLog log;
    status.control->SetText("12 rows");
    status.control->SetPendingText("2 changes pending");
    auto n = At(s);
    EXPECT_EQ(n.role, "StatusBar");
    EXPECT_EQ(n.name, "12 rows");
    EXPECT_EQ(n.description, "2 changes pending");
    EXPECT_EQ(log.Take(),
              (Strings{"NameChanged StatusBar 12 rows", "NameChanged StatusBar 12 rows"}));
    // The same text in another case changes nothing, so nothing is told.
    status.control->SetText("12 ROWS");
    EXPECT_TRUE(log.Take().empty());
}

} // namespace
