// Where the locator says a named control or part shows, checked against the
// controls' own hit-testing: the middle of each answer, mapped back into the
// control, is the cell, heading, tab, button or row asked for.
#include "platform/gui/ControlLocator.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/Toolbar.h"
#include "widgets/ActionBar.h"
#include "widgets/SourceListTestSupport.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One reply of the locator, as numbers and as the raw text. The numbers stay zero unless the text
// starts with them, so check found before using them. The text is kept for the "none ..." replies
// and for failure messages.
struct Answer {
    bool found = false;
    unsigned long long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    // The answer's middle, in the widget's pixels.
    QPoint In(QWidget* w) const {
        // The rectangle counts from the top-level window that holds w, and mapFrom carries its
        // middle into w. With x 140 and width 400 the middle is 140 + 200 = 340 before mapping.
        return w->mapFrom(w->window(), QPoint(x + width / 2, y + height / 2));
    }
};

Answer Where(const std::string& control, const std::string& part = "") {
    Answer a;
    a.text = ControlLocator::Where(control, part);
    std::istringstream in(a.text);
    // A reply that begins with "none" fails at the first number. The stream then stays failed, the
    // later extractions do nothing, and found is false with the numbers at zero.
    a.found = bool(in >> a.window >> a.x >> a.y >> a.width >> a.height);
    return a;
}

// A window with a source list, an action bar, a toolbar and a tab panel
// whose two pages each hold a grid named "Grid" (of three columns and of
// one), the first page shown.
struct Controls : SourceListTest::ListInWindow {
    std::shared_ptr<TabPanel> panels = std::make_shared<TabPanel>();
    std::shared_ptr<Listbox> grid = std::make_shared<Listbox>();
    std::shared_ptr<Listbox> other = std::make_shared<Listbox>();
    std::shared_ptr<ActionBar> bar = std::make_shared<ActionBar>();
    std::shared_ptr<Toolbar> toolbar = std::make_shared<Toolbar>();

    Controls() : ListInWindow(SourceListTest::Options{false, 120, 200, 20}) {
        window->Name = "Tester";
        window->SetBounds(50, 50, 600, 400);
        list->Name = "List";
        AddTitle("TABLES", {"alpha", "beta"});
        toolbar->Name = "Tools";
        auto go = std::make_shared<ToolButton>();
        go->Name = "GoButton";
        // The ampersand marks a shortcut letter and is no part of what a caller asks for: the test
        // below says "button Go".
        go->SetCaption("&Go");
        toolbar->Append(go);
        window->AddControl(toolbar);
        panels->Name = "Panels";
        window->AddControl(panels);
        panels->SetBounds(140, 10, 440, 300);
        panels->AppendPanel("&First");
        panels->AppendPanel("Second");
        panels->SetValue(0);
        grid->Name = "Grid";
        grid->SetBounds(0, 30, 400, 150);
        panels->AddToPanel(grid, 0);
        grid->SetColumnCount(3);
        grid->SetHasHeading(true);
        for (int c = 0; c < 3; ++c)
            grid->SetHeading(c, std::string(1, char('a' + c)));
        // Three hundred rows cannot all show in a grid 150 pixels high, so row 250 exists but is
        // scrolled out.
        for (int r = 0; r < 300; ++r)
            grid->AddRow({std::to_string(r), "x", "y"});
        // This name differs from the first grid's in case alone, so the page shown, not the
        // spelling, has to pick the grid.
        other->Name = "grid";
        other->SetBounds(0, 30, 400, 150);
        panels->AddToPanel(other, 1);
        other->SetColumnCount(1);
        other->AddRow("only");
        bar->Name = "Bar";
        bar->hasAddButton = bar->hasRemovebutton = bar->hasActionMenu = true;
        window->AddControl(bar);
        bar->SetBounds(140, 320, 200, 22);
        // Each handler logs the very word that names its part, so a test can compare the log with
        // the part it asked for.
        bar->AddButtonPressed = [this] { log.push_back("add"); };
        bar->RemoveButtonPressed = [this] { log.push_back("remove"); };
        bar->ActionButtonAction = [this] { log.push_back("action"); };
        SimulatedInput::ProcessEvents();
    }
    // Null when the listbox's native widget is no QTableView; the cast checks the type at run
    // time.
    QTableView* View(Listbox& l) { return qobject_cast<QTableView*>(l.NativeWidget()); }
};

TEST(ControlLocator, AnswersHitTheCellsHeadingsAndTabsAskedFor) {
    Controls t;
    QTableView* view = t.View(*t.grid);
    ASSERT_TRUE(view);
    const Answer whole = Where("grid");
    ASSERT_TRUE(whole.found) << whole.text;
    EXPECT_EQ(whole.window, t.window->NativeWidget()->winId());
    EXPECT_EQ(whole.width, 400) << "the grid on the shown page, whatever the case of its name";

    for (auto [row, column] : {std::pair{0, 0}, {2, 1}, {5, 2}}) {
        const Answer a =
            Where("Grid", "cell " + std::to_string(row) + " " + std::to_string(column));
        ASSERT_TRUE(a.found) << a.text;
        // indexAt counts from the viewport, which starts below the heading row. Mapping into the
        // view itself would shift the answer by the heading's height.
        const QModelIndex hit = view->indexAt(a.In(view->viewport()));
        EXPECT_EQ(hit.row(), row);
        EXPECT_EQ(hit.column(), column);
    }
    // A heading is asked for by its text or by its number counted from zero: "b" is the second of
    // a, b, c, thus column 1, and "2" is column 2.
    for (auto [which, column] : {std::pair{"b", 1}, {"2", 2}}) {
        const Answer a = Where("Grid", std::string("heading ") + which);
        ASSERT_TRUE(a.found) << a.text;
        QHeaderView* header = view->horizontalHeader();
        EXPECT_EQ(header->logicalIndexAt(a.In(header->viewport())), column) << which;
    }
    // The tab bar is a child inside the panel's native widget. tabAt wants the bar's own
    // coordinates, so the answer is mapped into the bar and not into the panel.
    auto* tabs = t.panels->NativeWidget()->findChild<QTabBar*>();
    const Answer second = Where("Panels", "tab Second");
    ASSERT_TRUE(second.found) << second.text;
    EXPECT_EQ(tabs->tabAt(second.In(tabs)), 1);
    EXPECT_TRUE(Where("Panels", "tab First").found) << "a caption is read without its &";

    // A row scrolled out of the grid does not show; on the second page the
    // name answers the grid shown there.
    EXPECT_EQ(Where("Grid", "cell 250 0").text, "none \"Grid\" \"cell 250 0\" does not show");
    t.panels->SetValue(1);
    SimulatedInput::ProcessEvents();
    const Answer one = Where("Grid", "cell 0 0");
    ASSERT_TRUE(one.found) << one.text;
    EXPECT_EQ(t.View(*t.other)->indexAt(one.In(t.View(*t.other)->viewport())).row(), 0);
    // Column 2 exists in the first page's grid but not in this one of a single column, so a
    // rectangle here would mean that the name still led to the hidden page.
    EXPECT_FALSE(Where("Grid", "cell 0 2").found);
}

TEST(ControlLocator, AnswersHitTheButtonsAndRowsTheControlsDraw) {
    Controls t;
    for (const char* button : {"add", "remove", "action"}) {
        const Answer a = Where("Bar", button);
        ASSERT_TRUE(a.found) << a.text;
        const QPoint at = a.In(t.bar->NativeWidget());
        // Drops what earlier steps logged, so that the comparison below sees just this press.
        t.TakeLog();
        SimulatedInput::MouseDown(*t.bar, at.x(), at.y());
        SimulatedInput::MouseUp(*t.bar, at.x(), at.y());
        EXPECT_EQ(t.TakeLog(), std::vector<std::string>{button});
    }
    const Answer beta = Where("List", "item beta");
    ASSERT_TRUE(beta.found) << beta.text;
    const QPoint at = beta.In(t.list->NativeWidget());
    t.TakeLog();
    SimulatedInput::Click(*t.list, at.x(), at.y());
    const std::vector<std::string> selected = t.TakeLog();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), "ItemSelected beta on");
    EXPECT_TRUE(Where("List", "title TABLES").found);
    EXPECT_FALSE(Where("List", "item TABLES").found) << "a title is no item";

    const Answer go = Where("Tools", "button GoButton");
    ASSERT_TRUE(go.found) << go.text;
    QWidget* top = t.window->NativeWidget();
    // childAt counts from the top-level window, as the reply does, so no mapping is needed. Where
    // no child lies it gives null, which the cast passes on to the assertion.
    QWidget* hit = top->childAt(QPoint(go.x + go.width / 2, go.y + go.height / 2));
    ASSERT_TRUE(qobject_cast<QToolButton*>(hit));
    EXPECT_EQ(hit->objectName(), "GoButton");
    EXPECT_TRUE(Where("Tools", "button Go").found) << "by its caption too";
}

TEST(ControlLocator, SaysWhyNothingShows) {
    Controls t;
    EXPECT_TRUE(Where("Tester").found) << "a window by its name";
    EXPECT_EQ(Where("Nothing").text, "none no control named \"Nothing\" shows");
    EXPECT_EQ(Where("Bar", "gear").text, "none \"Bar\" has no part \"gear\"");
    // A "cell" without its two numbers counts as an unknown part, unlike "cell 250 0", which is
    // understood and reported as not showing.
    EXPECT_EQ(Where("Grid", "cell x").text, "none \"Grid\" has no part \"cell x\"");
    t.bar->SetVisible(false);
    SimulatedInput::ProcessEvents();
    EXPECT_FALSE(Where("Bar").found) << "a hidden control";
    EXPECT_EQ(t.grid->NativeWidget()->objectName(), "Grid") << "the engine's name of the widget";
}

} // namespace
