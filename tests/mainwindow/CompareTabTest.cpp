// Tools > Compare with Database... in a main window: the file chosen is
// compared in a tab of its own, and its script opens in a new SQL editor.
#include "MainWindowFixture.h"

#include "pages/DatabaseComparePage.h"
#include "platform/gui/FileDialogs.h"

namespace {

TEST_F(MainWindowTest, CompareWithDatabaseOpensATabAndItsScriptInAnEditor) {
    FolderItem here = MakeDatabase("here.sqlite", {"CREATE TABLE t(id INTEGER PRIMARY KEY, a)",
                                                   "INSERT INTO t VALUES (1, 'x')"});
    FolderItem there = MakeDatabase("there.sqlite", {"CREATE TABLE t(id INTEGER PRIMARY KEY, a)",
                                                     "INSERT INTO t VALUES (1, 'y')"});
    mPages->RealSQLEditorPages = true;
    auto w = Opened(here);
    FileDialogs::BeginScript({there});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "ToolsMenu", "ToolsCompareWithDatabase"));
    auto tabs = w->Tabs();
    EXPECT_EQ(tabs->caption(tabs->value()), "Compare: there.sqlite");
    auto page = std::dynamic_pointer_cast<DatabaseComparePage>(tabs->Screen(tabs->value()));
    ASSERT_TRUE(page);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsBusy(); }));
    ASSERT_EQ(page->DifferenceList()->RowCount(), 1);
    EXPECT_EQ(page->DifferenceList()->Cell(0, 2), "0 only here, 0 only there, 1 changed");

    const int64_t before = tabs->tabCount();
    page->WriteScript(true);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsBusy(); }));
    ASSERT_EQ(tabs->tabCount(), before + 1);
    SQLEditorPage* editor = w->SelectedSQLEditor();
    ASSERT_TRUE(editor);
    EXPECT_NE(editor->SQLCommand().find("UPDATE \"t\" SET \"a\" = 'y' WHERE \"id\" IS 1;"),
              std::string::npos)
        << editor->SQLCommand();
}

} // namespace
