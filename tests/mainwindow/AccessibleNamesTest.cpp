// A main window as a screen reader meets it: every control that takes keys
// has a name, on the table page's tabs and the SQL page too, and the
// window's own drawn controls describe themselves.
#include "MainWindowFixture.h"
#include "testkit/AccessibleTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class AccessibleNamesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealTableDetailsScreens = true;
        mPages->RealSQLEditorPages = true;
    }
};

} // namespace

TEST_F(AccessibleNamesTest, EveryControlThatTakesKeysHasAName) {
    auto w = Opened(MusicDatabase());
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    GuiTest::ProcessEvents();
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLAddSQLEditor"));
    GuiTest::ProcessEvents();
    const std::vector<std::string> unnamed = AccessibleTree::UnnamedControls(*w);
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    // Named by what labels them: the caption before a field, the page of
    // the tab panel that holds a grid.
    auto data = w->Tabs()->Screen(1);
    struct Labelled {
        const char* control;
        std::string name;
    };
    for (const Labelled& c :
         {Labelled{"RowLimitField", "Limit to"}, Labelled{"FilterValueField", "containing value"},
          Labelled{"TableDataList", "Data"}, Labelled{"ColumnList", "Columns"}}) {
        ControlPtr control = data->FindControl(c.control);
        ASSERT_TRUE(control) << c.control;
        EXPECT_EQ(AccessibleTree::At(*control).name, c.name) << c.control;
    }

    // The window's drawn controls, as they are read.
    EXPECT_EQ(AccessibleTree::At(*w->DBSourceList()).role, "Tree");
    EXPECT_EQ(AccessibleTree::At(*w->DBSourceList()).name, "Tables and Views");
    EXPECT_EQ(AccessibleTree::Children(*w->DBSourceList()),
              (std::vector<std::string>{"TreeItem TABLES", "TreeItem VIEWS"}));
    EXPECT_EQ(AccessibleTree::Children(*w->Tabs()),
              (std::vector<std::string>{"PageTab Database", "PageTab Albums",
                                        "PageTab SQL Editor 1", "ButtonMenu More Tabs"}));
    EXPECT_EQ(AccessibleTree::At(*w->MainStatus()).role, "StatusBar");
}

TEST_F(AccessibleNamesTest, MenuEntriesAreNamedByTheirCaptionAndCarryTheirShortcutApart) {
    auto w = Opened(MusicDatabase());
    std::map<std::string, AccessibleTree::Node> entries;
    for (const AccessibleTree::Node& n : AccessibleTree::MenuEntries(*w, "FileMenu"))
        entries[n.name] = n;
    struct Entry {
        const char* name;
        const char* accelerator;
    };
    // An entry without a shortcut is reached by its access key, which the
    // engine reports in the shortcut's place.
    for (const Entry& e : {Entry{"New...", "Ctrl+N"}, Entry{"Open...", "Ctrl+O"},
                           Entry{"Open Read-Only...", "Alt+p"}}) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(entries.count(e.name));
        EXPECT_EQ(entries[e.name].role, "MenuItem");
        EXPECT_EQ(entries[e.name].accelerator, e.accelerator);
    }
    for (const auto& [name, node] : entries)
        EXPECT_EQ(name.find('\t'), std::string::npos) << name;
}
