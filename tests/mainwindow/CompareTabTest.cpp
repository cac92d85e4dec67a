// Tools > Compare with Database... in a main window: the file chosen is
// compared in a tab of its own, and its script opens in a new SQL editor.
#include "MainWindowFixture.h"

#include "pages/DatabaseComparePage.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/PushButton.h"
#include "testkit/GuiTestSupport.h"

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

namespace {

// The comparison's tab in a window as it opens on the screen (the suite
// runs this at scales 2 and 1.5 on a 1400 x 900 screen too): its buttons
// lie in the page, each caption whole.
TEST_F(MainWindowTest, TheCompareTabsButtonsFitItsWindowAtAnyScale) {
    Screen::SetScreensForTesting({});
    FolderItem here = MakeDatabase("fit-here.sqlite", {"CREATE TABLE t(a)"});
    FolderItem there = MakeDatabase("fit-there.sqlite", {"CREATE TABLE t(a)"});
    auto w = Opened(here);
    FileDialogs::BeginScript({there});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "ToolsMenu", "ToolsCompareWithDatabase"));
    auto tabs = w->Tabs();
    auto page = std::dynamic_pointer_cast<DatabaseComparePage>(tabs->Screen(tabs->value()));
    ASSERT_TRUE(page);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsBusy(); }));
    GuiTest::ProcessEvents();
    for (const ControlPtr& c : page->Controls()) {
        if (!dynamic_cast<PushButton*>(c.get()))
            continue;
        SCOPED_TRACE(c->Name);
        EXPECT_GE(c->Left(), 0);
        EXPECT_LE(c->Left() + c->Width(), page->Width());
        EXPECT_LE(c->Top() + c->Height(), page->Height());
        GuiTest::CaptionFit fit = GuiTest::CaptionFitOf(*c);
        EXPECT_LE(fit.text, fit.room) << "the caption is wider than its button";
    }
}

} // namespace
