/*
 * These tests drive a CustomTabPanelTabs strip through its methods and through simulated mouse
 * input, then check selection, layout, events and pixels. The Strip fixture puts the strip and a
 * PagePanel in one window and writes the strip's events to a log, so a test can compare their
 * order and the state seen while each was raised. Layout is settled during painting, hence the
 * Repaint calls after a change of size. Clock, wait and menu hooks replace real time and the
 * user's choice; they are shared by all strips, so a test that sets one clears it before it ends.
 */
#include "WidgetTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/NamedResources.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/PagePanel.h"
#include "platform/gui/Ticks.h"
#include "testkit/TestSupport.h"
#include "widgets/CustomTabPanelTabs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The skins drawn by tools/draw_widget_pictures.py: tabs 25 thick, strip 30,
// ends and overlap 12, close box and more-tabs button 14 x 14.
namespace {
// Neighbouring tabs share OVERLAP pixels: after a tab at 0 that is 100 wide, the next one starts
// at 88.
constexpr int OVERLAP = 12, BOX = 14;

// A strip with a panel in a shown window. The handlers read value() and the panel's page at the
// moment of the event, so the log also proves what had already been updated by then.
struct Strip {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<CustomTabPanelTabs> strip = std::make_shared<CustomTabPanelTabs>();
    std::shared_ptr<PagePanel> panel = std::make_shared<PagePanel>();
    std::vector<std::string> log;
    // The answer given to CancelRemoveTab; true keeps the tab.
    bool cancel = false;

    // For facings 2 and 3 the strip stands upright, and width is then used as its height. Pass
    // withPanel as false for a strip that gets no panel on opening.
    explicit Strip(int width = 500, int64_t facing = 0, bool withPanel = true) {
        window->SetBounds(30, 30, 700, 400);
        strip->SetFacing(facing);
        // The panel is attached while the strip opens, so tabs appended by a test already find it
        // and get their pages.
        strip->Open = [this, withPanel] {
            log.push_back("Open");
            if (withPanel)
                strip->attachPanel(panel);
        };
        strip->PanelPageAdded = [this](const std::shared_ptr<PagePanel>& p, int64_t i) {
            log.push_back("PanelPageAdded " + std::to_string(i) + " " + strip->type(i) + " " +
                          std::to_string(p->PanelCount()));
        };
        strip->TabChanged = [this](int64_t i) {
            log.push_back("TabChanged " + std::to_string(i) + " page " +
                          std::to_string(panel->Value()));
        };
        strip->TabRemoved = [this](int64_t i) {
            log.push_back("TabRemoved " + std::to_string(i) + " value " +
                          std::to_string(strip->value()));
        };
        strip->CancelRemoveTab = [this](int64_t i) {
            log.push_back("CancelRemoveTab " + std::to_string(i));
            return cancel;
        };
        window->AddControl(strip);
        window->AddControl(panel);
        bool vertical = facing == 2 || facing == 3;
        strip->SetBounds(0, 0, vertical ? 30 : width, vertical ? width : 30);
        panel->SetBounds(0, 30, 500, 200);
        window->Show();
        SimulatedInput::ProcessEvents();
        // Drops what opening logged, so each test starts from an empty log.
        log.clear();
    }
    // Closing happens in the destructor's body, while log and the other members still exist. A
    // handler raised by the closing can therefore still write to them.
    ~Strip() { window->CloseWindow(); }
    CustomTabPanelTabs& s() { return *strip; }
    // Looks a tab up by its present index. Indices shift when a tab is removed, so call it again
    // after a removal instead of keeping the reference.
    const CustomTab& tab(size_t i) { return *strip->Tabs()[i]; }
    void Append(const std::string& caption, bool close = true, const std::string& type = "") {
        strip->appendTab(caption, nullptr, close, type);
    }
};

// The length a tab takes when there is room: both ends, two box widths if it can be closed, the
// caption and 7 more. A caption measuring 60 gives 24 + 28 + 60 + 7 = 119, or 91 without a close
// box.
int64_t Natural(const std::string& caption, bool close) {
    return 2 * OVERLAP + (close ? 2 * BOX : 0) + CustomTab::measureText(caption, 11, "System") + 7;
}
} // namespace

TEST(TabStrip, ANewStripHasNoTabsAndSelectsNothing) {
    Strip f;
    EXPECT_EQ(f.s().Height(), 30);
    EXPECT_EQ(f.s().tabCount(), 0);
    EXPECT_EQ(f.s().value(), -1);
    // Index 0 is already out of range on an empty strip; the getters answer with empty values and
    // do not throw.
    EXPECT_EQ(f.s().caption(0), "");
    EXPECT_EQ(f.s().Screen(0), nullptr);
    EXPECT_FALSE(f.s().closeBox(0));
    EXPECT_EQ(f.s().icon(0), nullptr);
    // On a filled strip these would select the last and the first tab. With no tabs both leave the
    // value at -1 and raise nothing.
    f.s().SetValue(-1);
    f.s().SetValue(0);
    EXPECT_EQ(f.s().value(), -1);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.s().NextLoc(), 0);
}

TEST(TabStrip, AppendingAddsAPageRaisesTheEventsInOrderAndSelects) {
    Strip f;
    auto page = std::make_shared<ContainerControl>();
    // Takes the place of the fixture's handler for this test, so it has to write the same log line
    // itself.
    f.s().PanelPageAdded = [&](const std::shared_ptr<PagePanel>& p, int64_t i) {
        // The new tab is in place, laid out and selected when the page is made.
        EXPECT_EQ(f.s().tabCount(), i + 1);
        EXPECT_EQ(f.s().value(), i);
        f.log.push_back("PanelPageAdded " + std::to_string(i) + " " + f.s().type(i) + " " +
                        std::to_string(p->PanelCount()));
        // Only the second tab gets a screen, so Screen(0) must still be null afterwards.
        if (i == 1)
            f.s().SetScreen(i, page);
    };
    f.s().appendTab("Database", nullptr, false, "Database");
    f.Append("SQL Editor 1", true, "SQLEditor");
    // For each tab the page event comes before TabChanged, and the panel already shows the new
    // page when TabChanged is raised.
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"PanelPageAdded 0 Database 1", "TabChanged 0 page 0",
                                        "PanelPageAdded 1 SQLEditor 2", "TabChanged 1 page 1"}));
    EXPECT_EQ(f.s().value(), 1);
    EXPECT_EQ(f.s().DrawOrder().back(), f.s().Tabs()[1]);
    EXPECT_EQ(f.s().Screen(1), page);
    EXPECT_EQ(f.s().Screen(0), nullptr);
    EXPECT_TRUE(f.panel->Page(1)->Visible());

    // Without a panel: no page event, the selection still moves.
    f.log.clear();
    // The detached panel stays on page 1 and keeps its two pages, which is why the log pairs tab 2
    // with page 1.
    f.s().detachPanel();
    f.Append("SQL Editor 2");
    EXPECT_EQ(f.log, (std::vector<std::string>{"TabChanged 2 page 1"}));
    EXPECT_EQ(f.panel->PanelCount(), 2);
    f.s().attachPanel(nullptr); // keeps having none
    f.s().attachPanel(f.panel);
    f.s().attachPanel(nullptr); // keeps the panel
    f.log.clear();
    // The panel following to page 0 proves that the null passed just before did not detach it.
    f.s().SetValue(0);
    EXPECT_EQ(f.log, (std::vector<std::string>{"TabChanged 0 page 0"}));
}

TEST(TabStrip, ValueSelectsByTheRulesForAboveBelowCurrentAndDisabled) {
    Strip f;
    for (const char* c : {"Zero", "One", "Two"})
        f.Append(c);
    f.s().SetValue(0);
    f.log.clear();
    // The cases run in order on one strip, and each starts from the selection and the enabled
    // flags its predecessors left. Moving or inserting one changes what the later ones should
    // expect.
    struct Case {
        const char* what;
        std::function<void()> act;
        int64_t value;
        std::vector<std::string> events;
    } cases[] = {
        {"current again: nothing", [&] { f.s().SetValue(0); }, 0, {}},
        {"past the end wraps to 0, in full",
         [&] { f.s().SetValue(5); },
         0,
         {"TabChanged 0 page 0"}},
        {"below 0 selects the last", [&] { f.s().SetValue(-1); }, 2, {"TabChanged 2 page 2"}},
        {"below 0 again, in full", [&] { f.s().SetValue(-7); }, 2, {"TabChanged 2 page 2"}},
        {"in range", [&] { f.s().SetValue(1); }, 1, {"TabChanged 1 page 1"}},
        {"disabled target",
         [&] {
             // The form with an index disables a single tab; the form with one argument, used in a
             // later test, disables the whole strip.
             f.s().SetEnabled(int64_t(2), false);
             f.s().SetValue(2);
         },
         1,
         {}},
        {"disabled last through -1", [&] { f.s().SetValue(-1); }, 1, {}},
        {"disabling the selected tab keeps it",
         [&] { f.s().SetEnabled(int64_t(1), false); },
         1,
         {}},
        {"writes outside the tabs do nothing",
         [&] {
             // With three tabs, 7 and -1 are well outside and 3 is the first index past the end.
             f.s().SetCaption(7, "x");
             f.s().SetEnabled(int64_t(-1), true);
             f.s().SetType(3, "t");
         },
         1,
         {}},
    };
    for (auto& c : cases) {
        f.log.clear();
        c.act();
        EXPECT_EQ(f.s().value(), c.value) << c.what;
        EXPECT_EQ(f.log, c.events) << c.what;
        // The selected tab is painted last, so it must close the draw order after each case,
        // including those that refused a selection.
        EXPECT_EQ(f.s().DrawOrder().back()->index(), f.s().value()) << c.what;
    }
    EXPECT_FALSE(f.s().enabled(2));
    // An index without a tab reads as disabled.
    EXPECT_FALSE(f.s().enabled(7));
    EXPECT_EQ(f.s().caption(1), "One");
}

TEST(TabStrip, RemovalRaisesItsEventsAndSelectsThePreviouslySelectedTab) {
    Ticks::SetWaitHookForTesting([] {});
    Strip f;
    int64_t clock = 1000;
    // Removing a tab slides the following ones in frames paced by the clock. This clock moves only
    // when the wait hook steps it; without that step, code waiting for a later tick would never
    // see one.
    Ticks::SetClockForTesting([&] { return clock; });
    Ticks::SetWaitHookForTesting([&] { ++clock; });
    for (const char* c : {"Zero", "One", "Two"})
        f.Append(c);
    f.s().SetValue(1);
    f.s().SetValue(2); // paint order 0, 1, 2: 1 was selected before 2
    f.log.clear();
    f.s().removeTab(2);
    // Tab 1 is selected because it was selected last before 2. The new value is in place when
    // TabRemoved is raised, and no TabChanged follows.
    EXPECT_EQ(f.log, (std::vector<std::string>{"CancelRemoveTab 2", "TabRemoved 2 value 1"}));
    EXPECT_EQ(f.s().value(), 1);
    EXPECT_EQ(f.panel->PanelCount(), 2);
    EXPECT_EQ(f.panel->Value(), 1);

    f.Append("Three"); // tabs 0, 1, 2 ("Three" selected)
    f.log.clear();
    // An unselected tab goes this time. "Three" stays selected, but its index falls from 2 to 1,
    // so value() and the panel's page must fall with it.
    f.s().removeTab(1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"CancelRemoveTab 1", "TabRemoved 1 value 1"}));
    EXPECT_EQ(f.s().caption(1), "Three");
    EXPECT_EQ(f.s().value(), 1);
    EXPECT_EQ(f.panel->Value(), 1);
    EXPECT_EQ(f.tab(1).index(), 1);
    EXPECT_EQ(f.tab(1).x(), f.tab(0).width() - OVERLAP);

    f.log.clear();
    f.cancel = true;
    f.s().removeTab(0);
    f.cancel = false;
    // CancelRemoveTab is raised even for an index without a tab; the removal itself then does
    // nothing.
    f.s().removeTab(9);
    EXPECT_EQ(f.log, (std::vector<std::string>{"CancelRemoveTab 0", "CancelRemoveTab 9"}));
    EXPECT_EQ(f.s().tabCount(), 2);
    // The hooks refer to the local clock, so they must be cleared before it goes out of scope.
    Ticks::SetClockForTesting(nullptr);
    Ticks::SetWaitHookForTesting(nullptr);
}

TEST(TabStrip, TabsAreLaidOutFromTheSkinsAndShareTheFreeLength) {
    Strip f(2000);
    const char* captions[] = {"Database", "Customers", "SQL Editor 1"};
    f.s().appendTab(captions[0], nullptr, false, "Database");
    f.Append(captions[1]);
    f.Append(captions[2]);
    int64_t n[3] = {Natural(captions[0], false), Natural(captions[1], true),
                    Natural(captions[2], true)};
    // Adds up the expected places. Natural lengths of 100 and 120 put the tabs at 0, 88 and 196,
    // and after the last tab x is where a further one would start.
    int64_t x = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.tab(size_t(i)).width(), n[i]) << "room enough: natural length";
        EXPECT_EQ(f.tab(size_t(i)).x(), x);
        EXPECT_EQ(f.tab(size_t(i)).y(), 0);
        x += n[i] - OVERLAP;
    }
    EXPECT_EQ(f.s().NextLoc(), x);

    // A strip that leaves a free length of -10: each tab loses round(-10/3).
    int64_t end = f.tab(2).x() + n[2];
    // The free length is counted from OVERLAP past the last tab's end, so this width leaves -10,
    // and -10 / 3 rounds to -3 for each tab. No tab goes below 80: a natural length of 81 becomes
    // 80, not 78.
    f.s().SetWidth(int(end + OVERLAP - 10));
    f.s().Repaint(); // the painting notices the size and lays out again
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.tab(size_t(i)).width(), std::max<int64_t>(80, n[i] - 3)) << i;
    // Room again: +3 each, never past the natural length.
    f.s().SetWidth(int(end + OVERLAP - 10 + 19));
    f.s().Repaint();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.tab(size_t(i)).width(), n[i]) << i;
    // A tab that ends exactly at the strip's end fits.
    f.s().SetWidth(int(f.tab(2).x() + f.tab(2).width()));
    f.s().Repaint();
    EXPECT_TRUE(f.tab(2).visible);
    EXPECT_FALSE(f.s().MoreTabsButton()->visible);
}

TEST(TabStrip, TheFacingPlacesTheTabsAndSetsTheThickness) {
    // The strip is 30 thick and a tab 25, so facings 1 and 2 push the tabs 5 pixels away from the
    // top or left edge.
    struct Case {
        int64_t facing;
        int width, height; // the strip after open
        int64_t tabX, tabY;
        bool alongX;
    } cases[] = {
        {0, 500, 30, 0, 0, true},
        {1, 500, 30, 0, 5, true},
        {2, 30, 500, 5, 0, false},
        {3, 30, 500, 0, 0, false},
    };
    for (auto& c : cases) {
        Strip f(500, c.facing);
        EXPECT_EQ(f.s().Width(), c.width) << c.facing;
        EXPECT_EQ(f.s().Height(), c.height) << c.facing;
        f.Append("First");
        f.Append("Second");
        EXPECT_EQ(f.tab(0).x(), c.tabX) << c.facing;
        EXPECT_EQ(f.tab(0).y(), c.tabY) << c.facing;
        // Tabs follow each other along x for facings 0 and 1 and along y for 2 and 3, with the
        // same overlap.
        if (c.alongX)
            EXPECT_EQ(f.tab(1).x(), f.tab(0).width() - OVERLAP);
        else
            EXPECT_EQ(f.tab(1).y(), f.tab(0).height() - OVERLAP);
    }
    // The layout's settings on a new strip: facing 2 refits; value 0 selects
    // nothing on an empty strip.
    CustomTabPanelTabs fresh;
    Layout::Apply(fresh, {{"Facing", Layout::Int(2)}, {"value", Layout::Int(0)}});
    EXPECT_EQ(fresh.Facing(), 2);
    EXPECT_EQ(fresh.Width(), 30);
    EXPECT_EQ(fresh.value(), -1);

    Strip f;
    // A thickness set by hand survives as long as the facing does not change; a real change fits
    // it to 30 again.
    f.s().SetHeight(50);
    f.s().SetFacing(0); // unchanged: no refit
    EXPECT_EQ(f.s().Height(), 50);
    f.s().SetFacing(1);
    EXPECT_EQ(f.s().Height(), 30);
}

TEST(TabStrip, TabsThatDoNotFitAreOfferedInTheOverflowMenu) {
    // Eight tabs cannot fit in 420 even at the least length of 80: seven steps of 68 plus 80 make
    // 556.
    Strip f(420);
    for (int i = 1; i <= 8; ++i)
        f.Append("Customer orders " + std::to_string(i));
    f.s().Repaint();
    // The index of the first tab out of view. The selected last tab is shown in spite of lying
    // behind it, so visible tabs need not be a single run.
    int64_t hidden = f.s().HiddenIndex();
    ASSERT_GT(hidden, 0);
    ASSERT_LT(hidden, 8);
    for (int64_t i = 0; i < 8; ++i) {
        const CustomTab& t = f.tab(size_t(i));
        EXPECT_EQ(t.visible, i < hidden || i == 7) << i << ": the selected last tab in view";
        // Tabs out of view are placed past the strip's end, so place and visible flag must agree
        // for each tab.
        EXPECT_EQ(t.visible, t.x() + t.width() <= 420) << i;
        EXPECT_GE(t.width(), 80);
    }
    const LittleMiscButton* more = f.s().MoreTabsButton();
    ASSERT_TRUE(more->visible);
    // The button is 14 wide and starts 17 before the end, which leaves 3 pixels free behind it.
    EXPECT_EQ(more->x, 420 - 17);
    EXPECT_EQ(more->y, 2);

    struct Shown {
        std::string text;
        int64_t tag;
        bool checked;
    };
    std::vector<Shown> shown;
    int menuX = 0, menuY = 0, expectX = 0, expectY = 0;
    // The menu should open at the strip's right end, level with the button's top, in screen
    // coordinates.
    f.s().LocalToScreen(420, 2, expectX, expectY);
    // The chooser below holds this variable by reference, so a later assignment changes what it
    // picks without setting the hook again.
    int64_t choose = hidden;
    // Plays the user: it copies what the menu offers and returns the item whose tag equals choose.
    // No match returns null, which counts as dismissing the menu.
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& menu, int x, int y) -> MenuItemPtr {
        menuX = x;
        menuY = y;
        shown.clear();
        MenuItemPtr pick;
        for (size_t i = 0; i < menu.Count(); ++i) {
            MenuItemPtr item = menu.Item(i);
            shown.push_back({item->Text, item->Tag.Int64Value(), item->Checked});
            if (item->Tag.Int64Value() == choose)
                pick = item;
        }
        return pick;
    });
    f.log.clear();
    SimulatedInput::MouseDown(f.s(), int(more->x) + 5, int(more->y) + 5);
    SimulatedInput::MouseUp(f.s(), int(more->x) + 5, int(more->y) + 5);
    // The menu lists each tab from the hidden index to the end, the selected one included although
    // it is in view. A hidden index of 3 gives five items with tags 3 to 7 and captions ending in
    // 4 to 8.
    ASSERT_EQ(shown.size(), size_t(8 - hidden));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, "Customer orders " + std::to_string(hidden + int64_t(i) + 1));
        EXPECT_EQ(shown[i].tag, hidden + int64_t(i));
        EXPECT_EQ(shown[i].checked, hidden + int64_t(i) == 7) << "the selected tab is checked";
    }
    EXPECT_EQ(menuX, expectX);
    EXPECT_EQ(menuY, expectY);
    EXPECT_EQ(f.s().value(), hidden);
    EXPECT_EQ(f.log, (std::vector<std::string>{"TabChanged " + std::to_string(hidden) + " page " +
                                               std::to_string(hidden)}));
    EXPECT_TRUE(f.tab(size_t(hidden)).visible) << "a chosen tab comes into view";
    // Tab 7 was in view only because it was selected; it gives up its place to the chosen tab.
    EXPECT_FALSE(f.tab(7).visible);

    // Leaving the strip resets the button's hover look, not the tabs'.
    SimulatedInput::MouseMove(f.s(), int(more->x) + 5, int(more->y) + 5);
    EXPECT_TRUE(more->isToggled());
    // A close box's position is relative to its tab. Tab 0 starts at the strip's origin, so the
    // position can be used here as it is.
    const LittleMiscButton* box = f.tab(0).CloseBoxButton();
    SimulatedInput::MouseMove(f.s(), int(box->x) + 4, int(box->y) + 4);
    EXPECT_TRUE(box->isToggled());
    SimulatedInput::MouseExit(f.s());
    EXPECT_FALSE(more->isToggled());
    EXPECT_TRUE(box->isToggled());

    // Dismissed, or the selected tab chosen: nothing changes.
    f.log.clear();
    // -1 matches no tag and so dismisses the menu; hidden is the tab selected a moment ago.
    for (int64_t pick : {int64_t(-1), hidden}) {
        choose = pick;
        SimulatedInput::MouseDown(f.s(), int(more->x) + 5, int(more->y) + 5);
        SimulatedInput::MouseUp(f.s(), int(more->x) + 5, int(more->y) + 5);
    }
    EXPECT_TRUE(f.log.empty());
    MenuItem::SetPopUpChooserForTesting(nullptr);
}

TEST(TabStrip, TheSelectedTabIsAlwaysInViewOfAFullStrip) {
    // Along x and along y, whichever tab is selected (by value, by a new
    // tab): it lies whole in the strip, clear of the more-tabs button, after
    // the first tabs in their order; the others are behind the button.
    for (int64_t facing : {0, 2}) {
        SCOPED_TRACE(facing);
        Strip f(300, facing);
        // Repaints first so that the layout is current. The tab's far end may reach 300, or 284
        // when the more-tabs button is showing. For the upright strip the end is measured along y.
        auto shownWhole = [&](int64_t i) {
            f.s().Repaint();
            const CustomTab& t = f.tab(size_t(i));
            const int64_t end = facing == 0 ? t.x() + t.width() : t.y() + t.height();
            return t.visible && end <= 300 - (f.s().MoreTabsButton()->visible ? 16 : 0);
        };
        for (int i = 1; i <= 9; ++i) {
            f.Append("Compare " + std::to_string(i));
            EXPECT_TRUE(shownWhole(i - 1)) << "the new tab " << i;
        }
        ASSERT_TRUE(f.s().MoreTabsButton()->visible);
        // Jumps between both ends and the middle, so a tab must come into view from either
        // direction.
        for (int64_t i : {int64_t(8), int64_t(0), int64_t(5), int64_t(1), int64_t(7)}) {
            f.s().SetValue(i);
            EXPECT_TRUE(shownWhole(i)) << i;
            // Starts below 0 so that a first tab placed at 0 passes the strict comparison.
            int64_t previous = -1;
            for (int64_t k = 0; k < 9; ++k) {
                const CustomTab& t = f.tab(size_t(k));
                if (!t.visible)
                    continue;
                const int64_t at = facing == 0 ? t.x() : t.y();
                EXPECT_GT(at, previous) << k << ": the tabs in view keep their order";
                previous = at;
            }
            // The first tab keeps its place whichever tab is selected.
            EXPECT_TRUE(f.tab(0).visible);
        }
    }
}

TEST(TabStrip, ClearLeavesNoHiddenIndexPastTheLastTab) {
    // Six tabs need at least 5 * 68 + 80 = 420 pixels, so some are hidden before the strip is
    // cleared.
    Strip f(300);
    for (int i = 1; i <= 6; ++i)
        f.Append("Customer orders " + std::to_string(i));
    f.s().Repaint();
    ASSERT_TRUE(f.s().MoreTabsButton()->visible);
    f.log.clear();
    f.s().clear();
    // Unlike removeTab, clear asks no CancelRemoveTab and raises no TabRemoved for the tabs it
    // drops.
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.s().tabCount(), 0);
    EXPECT_EQ(f.s().value(), -1);
    EXPECT_LT(f.s().HiddenIndex(), 1);
    EXPECT_FALSE(f.s().MoreTabsButton()->visible);
    EXPECT_EQ(f.panel->PanelCount(), 6) << "the panel keeps its pages";
    // A press where the button was opens no menu over no tabs.
    bool menu = false;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem&, int, int) -> MenuItemPtr {
        menu = true;
        return nullptr;
    });
    // The button covered columns 283 to 296 and rows 2 to 15, so (288, 7) lies where it used to
    // be.
    SimulatedInput::MouseDown(f.s(), 300 - 12, 7);
    SimulatedInput::MouseUp(f.s(), 300 - 12, 7);
    EXPECT_FALSE(menu);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    f.Append("After clear");
    // Indices start at 0 again, although the panel still holds six older pages.
    EXPECT_EQ(f.s().value(), 0);
    EXPECT_EQ(f.tab(0).x(), 0);
    f.s().Repaint();
    EXPECT_TRUE(f.tab(0).visible);
}

TEST(TabStrip, ClicksSelectAndCloseBoxesCloseOnlyWhenReleasedOverThem) {
    // Closing a tab slides the others; the empty hook keeps the waits between frames from
    // sleeping.
    Ticks::SetWaitHookForTesting([] {});
    Strip f;
    for (const char* c : {"Zero", "One", "Two"})
        f.Append(c);
    f.s().SetValue(0); // paint order 1, 2, 0
    // Gives a point inside the tab's close box in strip coordinates. The box is stored relative to
    // its tab, and tabs move after a removal, so the point is worked out afresh for each case.
    auto boxPoint = [&](size_t i) {
        const CustomTab& t = f.tab(i);
        return std::pair<int, int>(int(t.x() + t.CloseBoxButton()->x) + 4,
                                   int(t.y() + t.CloseBoxButton()->y) + 4);
    };
    f.log.clear();
    // The first case must leave all three tabs, since the second one closes tab 2 and expects two
    // to remain.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> drags;
        bool overBoxFirst;
        size_t tab;
        int64_t tabs, value;
        std::vector<std::string> events;
    } cases[] = {
        {"a press on the close box dragged off closes nothing", {{3, 3}}, true, 2, 3, 0, {}},
        {"close box pressed and released over it",
         {},
         true,
         2,
         2,
         0,
         {"CancelRemoveTab 2", "TabRemoved 2 value 0"}},
    };
    for (auto& c : cases) {
        f.log.clear();
        auto [bx, by] = boxPoint(c.tab);
        if (c.overBoxFirst)
            SimulatedInput::MouseMove(f.s(), bx, by);
        SimulatedInput::MouseDown(f.s(), bx, by);
        // The release happens at the last drag point, or at the press point when the case has no
        // drags.
        int ux = bx, uy = by;
        for (auto [dx, dy] : c.drags) {
            SimulatedInput::MouseDrag(f.s(), dx, dy);
            ux = dx;
            uy = dy;
        }
        SimulatedInput::MouseUp(f.s(), ux, uy);
        EXPECT_EQ(f.s().tabCount(), c.tabs) << c.what;
        EXPECT_EQ(f.s().value(), c.value) << c.what;
        EXPECT_EQ(f.log, c.events) << c.what;
    }
    // The body: selected on a release over the tab, not when dragged off.
    f.log.clear();
    // 20 pixels in is past the 12 shared with tab 0, so the point belongs to tab 1 alone. Row 80
    // lies below the strip, which is 30 high.
    int mid1 = int(f.tab(1).x() + 20);
    SimulatedInput::MouseDown(f.s(), mid1, 12);
    SimulatedInput::MouseDrag(f.s(), mid1, 80);
    SimulatedInput::MouseUp(f.s(), mid1, 80);
    EXPECT_EQ(f.s().value(), 0);
    SimulatedInput::MouseMove(f.s(), mid1, 12);
    SimulatedInput::Click(f.s(), mid1, 12);
    EXPECT_EQ(f.s().value(), 1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"TabChanged 1 page 1"}));

    // The overlap of two tabs belongs to the one drawn on top.
    f.s().SetValue(0);
    f.log.clear();
    // The middle of the shared 12 pixels. Tab 0 is selected and so on top; the click hits the tab
    // that is already selected and raises nothing.
    int overlap = int(f.tab(1).x() + OVERLAP / 2);
    SimulatedInput::Click(f.s(), overlap, 15);
    EXPECT_EQ(f.s().value(), 0);
    EXPECT_TRUE(f.log.empty());

    // With an owner that keeps its tabs, a close-box click changes nothing.
    f.cancel = true;
    auto [bx, by] = boxPoint(1);
    SimulatedInput::MouseMove(f.s(), bx, by);
    SimulatedInput::Click(f.s(), bx, by);
    EXPECT_EQ(f.s().tabCount(), 2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"CancelRemoveTab 1"}));

    // A disabled strip takes no press.
    f.cancel = false;
    f.log.clear();
    f.s().SetEnabled(false);
    SimulatedInput::MouseMove(f.s(), bx, by);
    SimulatedInput::Click(f.s(), bx, by);
    EXPECT_EQ(f.s().tabCount(), 2);
    EXPECT_TRUE(f.log.empty());
    Ticks::SetWaitHookForTesting(nullptr);
}

TEST(TabStrip, TheSlideMovesTheFollowingTabsInSevenFramesOneTickApart) {
    Strip f(2000);
    for (const char* c : {"Database", "A long caption for the slide", "Next", "Last"})
        f.Append(c);
    int64_t start = f.tab(2).x(), target = f.tab(1).x();
    // Whole-number division can leave a rest: a distance of 200 gives steps of 28, seven frames
    // cover 196, and the final layout closes the other 4.
    int64_t step = (start - target) / 7;
    ASSERT_GT(step, 0);
    // Held by pointer because their indices drop by one when tab 1 is removed.
    CustomTabPtr moving = f.s().Tabs()[2], after = f.s().Tabs()[3];
    int64_t afterStart = after->x();

    int64_t clock = 500;
    int waits = 0;
    std::vector<int64_t> frames; // the moving tab's place at each wait and tick read
    // The clock is read again and again within a frame, so a place is recorded only when it
    // differs from the last one.
    Ticks::SetClockForTesting([&] {
        if (frames.empty() || frames.back() != moving->x())
            frames.push_back(moving->x());
        return clock;
    });
    Ticks::SetWaitHookForTesting([&] {
        ++waits;
        ++clock;
    });
    f.s().removeTab(1);
    Ticks::SetClockForTesting(nullptr);
    Ticks::SetWaitHookForTesting(nullptr);

    std::vector<int64_t> expect;
    // The starting place is not expected: the first reading of the clock comes after the tabs have
    // made their first step.
    for (int k = 1; k <= 7; ++k)
        expect.push_back(start - k * step);
    EXPECT_EQ(frames, expect);
    EXPECT_EQ(waits, 6) << "the first frame does not wait";
    EXPECT_EQ(moving->x(), target) << "the layout closes the remainder";
    EXPECT_EQ(after->x(), afterStart - (start - target));

    // Closing the last tab makes no slide.
    waits = 0;
    Ticks::SetWaitHookForTesting([&] { ++waits; });
    // The last tab has none after it to move, so there is nothing to wait for.
    f.s().removeTab(f.s().tabCount() - 1);
    EXPECT_EQ(waits, 0);
    Ticks::SetWaitHookForTesting(nullptr);
}

TEST(TabStrip, PaintsTheSeparatorTabsAndTheVeil) {
    Canvas::SetActiveForTesting(1);
    Strip f(300);
    PicturePtr empty = f.s().Snapshot();
    // Tabs take rows 0 to 24 of the strip; the separator is drawn in the rows from 25 down.
    EXPECT_EQ(RGBAt(empty, 150, 25), 0x8A8A8Au) << "the separator's line";
    EXPECT_EQ(RGBAt(empty, 150, 28), 0xEEEEEEu);
    EXPECT_EQ(RGBAt(empty, 0, 27), 0xAAAAAAu) << "end line";
    EXPECT_EQ(RGBAt(empty, 299, 27), 0xAAAAAAu) << "end line";

    f.Append("First");
    f.Append("Second");
    f.s().SetValue(0);
    PicturePtr shot = f.s().Snapshot();
    const CustomTab& first = f.tab(0);
    int inFirst = int(first.width()) / 2;
    EXPECT_EQ(RGBAt(shot, inFirst, 25), 0xEEEEEEu) << "no line under the selected tab";
    int inSecond = int(f.tab(1).x() + f.tab(1).width() / 2);
    EXPECT_EQ(RGBAt(shot, inSecond, 25), 0x8A8A8Au) << "the line under an unselected tab";
    // The look without the veil, taken inside the unselected tab; both later comparisons measure
    // against it.
    Color active = shot->Pixel(inSecond, 22);

    // An inactive application lightens tabs and separator alike. The margin of 20 keeps a slight
    // difference in colour from passing as the veil.
    Canvas::SetActiveForTesting(0);
    PicturePtr veiled = f.s().Snapshot();
    EXPECT_GT(veiled->Pixel(inSecond, 22).Red, active.Red + 20);
    EXPECT_GT(veiled->Pixel(150, 25).Red, 0x8A + 20);
    Canvas::SetActiveForTesting(1);
    // The application counts as active again, so the lighter colour can come only from the
    // disabled strip.
    f.s().SetEnabled(false);
    EXPECT_GT(f.s().Snapshot()->Pixel(inSecond, 22).Red, active.Red + 20);
    Canvas::SetActiveForTesting(-1);
}

TEST(TabStripDeathTest, AMissingSkinPictureIsAClearErrorWhenTheStripOpens) {
    // This style runs the test afresh in a new process, so pictures loaded by earlier tests are
    // not there, and the changed resource folder does not reach later ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NamedResources::SetResourceFolderForTesting(TestSupport::NewTempFolder("noskins"));
            auto strip = std::make_shared<CustomTabPanelTabs>();
            try {
                // Opens the strip directly, without a window, so the error reaches this catch.
                strip->RaiseOpen();
            } catch (const RuntimeException& e) {
                // The message goes to stderr because the death test matches its pattern there.
                // Exit code 3 is reached only through this handler; opening without an error ends
                // with 0 and fails the test.
                std::fprintf(stderr, "%s\n", e.Message.c_str());
                std::exit(3);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(3), "closeBoxData\\.bmp");
}
