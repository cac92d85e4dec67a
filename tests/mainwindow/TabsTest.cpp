// The tabs of a main window: clicks and double clicks in the source list,
// the SQL editor numbering, the toolbar and list following the current tab,
// the sidebar's object menu, and saving and restoring the tabs across a
// close and a reopen (with the drafts and script files of their editors).
#include "MainWindowFixture.h"

#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/TextField.h"

#include <csignal>
#include <sqlite3.h>

TEST_F(MainWindowTest, ClicksAndDoubleClicksOpenAndBringForwardTabsLoadingThePageOnce) {
    auto w = Opened(MusicDatabase());
    auto albums = ItemNamed(*w, "Albums");
    ASSERT_NE(albums, nullptr);

    // A single click on an object without a tab makes it current only.
    ClickRow(*w, albums);
    EXPECT_EQ(w->CurrentObject()->Name, "Albums");
    EXPECT_EQ(w->Tabs()->tabCount(), 1);
    EXPECT_EQ(RecordingTableDetailsScreen::Loads, 0);

    // A double click opens its tab, which becomes current with its page
    // loaded once.
    ClickRow(*w, albums, true);
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Albums"}));
    EXPECT_EQ(w->Tabs()->type(1), "Table");
    EXPECT_TRUE(w->Tabs()->closeBox(1));
    EXPECT_EQ(CurrentCaption(*w), "Albums");
    EXPECT_EQ(RecordingTableDetailsScreen::Loads, 1);
    EXPECT_TRUE(albums->selected());
    // A double click with the tab open reloads it once.
    ClickRow(*w, albums, true);
    EXPECT_EQ(w->Tabs()->tabCount(), 2);
    EXPECT_EQ(RecordingTableDetailsScreen::Loads, 3) << "the first click and the double click";

    // Another object's tab, then back to Albums with one click: its tab
    // comes forward and its page is loaded exactly once more.
    auto totals = ItemNamed(*w, "Totals");
    ClickRow(*w, totals, true);
    EXPECT_EQ(CurrentCaption(*w), "Totals");
    EXPECT_EQ(w->Tabs()->type(2), "View");
    int loads = RecordingTableDetailsScreen::Loads;
    ClickRow(*w, albums);
    EXPECT_EQ(CurrentCaption(*w), "Albums");
    EXPECT_EQ(RecordingTableDetailsScreen::Loads, loads + 1);
    auto* page = dynamic_cast<RecordingTableDetailsScreen*>(w->Tabs()->Screen(1).get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mTable->Name, "Albums");
    EXPECT_EQ(page->mStatus, w->MainStatus());

    // Choosing a tab selects its object in the list without reloading it;
    // the next click on that item is not swallowed: it reloads the page.
    w->Tabs()->SetValue(2);
    EXPECT_TRUE(totals->selected());
    EXPECT_FALSE(albums->selected());
    EXPECT_EQ(w->CurrentObject()->Name, "Totals");
    EXPECT_FALSE(w->DisableAutoTabSelect());
    loads = RecordingTableDetailsScreen::Loads;
    ClickRow(*w, totals);
    EXPECT_EQ(RecordingTableDetailsScreen::Loads, loads + 1);

    // The database tab clears the selection and keeps the current object.
    w->Tabs()->SetValue(0);
    EXPECT_FALSE(totals->selected());
    EXPECT_EQ(w->CurrentObject()->Name, "Totals");
    EXPECT_FALSE(w->DisableAutoTabSelect());
    loads = RecordingTableDetailsScreen::Loads;
    ClickRow(*w, albums);
    EXPECT_EQ(CurrentCaption(*w), "Albums");
    EXPECT_EQ(RecordingTableDetailsScreen::Loads, loads + 1);
}

TEST_F(MainWindowTest, SQLEditorTabsAreNumberedAfterTheLargestTwoCharacterSuffix) {
    auto w = Opened(MakeDatabase("n.db", {"CREATE TABLE Invoices2019 (a)"}));
    w->AddSQLEditorTab();
    w->AddSQLEditorTab();
    w->AddSQLEditorTab();
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "SQL Editor 1", "SQL Editor 2",
                                                      "SQL Editor 3"}));
    EXPECT_EQ(w->Tabs()->type(3), "SQLEditor");
    EXPECT_TRUE(w->Tabs()->closeBox(3));
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 3");
    // Closing the last editor does not free its number for reuse by a
    // lower one; numbers below the largest are not reused.
    w->Tabs()->removeTab(2);
    w->AddSQLEditorTab();
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 4");
    w->Tabs()->removeTab(w->Tabs()->value());
    w->AddSQLEditorTab();
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 4");

    // A table tab whose caption ends in two digits counts as well.
    w->SelectTableOrView("Invoices2019", false);
    w->ShowTableDetails(false);
    w->AddSQLEditorTab();
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 20");

    // Characters, not bytes: the suffix of "Année5é" is "5é", read as 5.
    struct Case {
        const char* table;
        const char* next;
    } cases[] = {{"Année5é", "SQL Editor 6"}, {"Straße", "SQL Editor 1"}, {"é9é", "SQL Editor 10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto v = Opened(MakeDatabase(std::string(c.next) + ".db",
                                     {std::string("CREATE TABLE \"") + c.table + "\" (a)"}));
        v->SelectTableOrView(c.table, false);
        v->ShowTableDetails(false);
        v->AddSQLEditorTab();
        EXPECT_EQ(CurrentCaption(*v), c.next);
    }
}

// A table whose name is another tab's caption gets a page of its own, and
// choosing it again brings that page forward, not the other tab.
TEST_F(MainWindowTest, ATableNamedLikeAnotherTabOpensItsOwnPage) {
    auto w = Opened(MakeDatabase("like.db", {"CREATE TABLE \"SQL Editor 1\" (a)"}));
    w->AddSQLEditorTab();
    ASSERT_EQ(Captions(*w), (std::vector<std::string>{"Database", "SQL Editor 1"}));
    for (int i = 0; i < 2; ++i) {
        w->SelectTableOrView("SQL Editor 1", false);
        w->ShowTableDetails(false);
        EXPECT_EQ(Captions(*w),
                  (std::vector<std::string>{"Database", "SQL Editor 1", "SQL Editor 1"}));
        EXPECT_EQ(w->Tabs()->value(), 2);
        EXPECT_EQ(w->Tabs()->type(w->Tabs()->value()), "Table");
        w->Tabs()->SetValue(1);
    }
}

TEST_F(MainWindowTest, TheToolbarAndTheListFollowTheCurrentTab) {
    auto w = Opened(MusicDatabase());
    auto tb = w->WinToolbar();
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    EXPECT_FALSE(tb->RunSQLButton->Enabled());

    // A SQL editor tab: Run SQL on, no selection, no current object, the
    // editor's field focused.
    EXPECT_TRUE(GuiTest::ClickToolItem(*tb, tb->SQLEditorButton));
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 1");
    EXPECT_TRUE(tb->RunSQLButton->Enabled());
    EXPECT_EQ(w->CurrentObject(), nullptr);
    EXPECT_FALSE(ItemNamed(*w, "Albums")->selected());
    EXPECT_EQ(RecordingSQLEditorPage::Commands, std::vector<std::string>{"focus"});
    EXPECT_TRUE(GuiTest::ClickToolItem(*tb, tb->RunSQLButton));
    EXPECT_EQ(RecordingSQLEditorPage::Commands, (std::vector<std::string>{"focus", "RunSQL"}));

    // Back to the table tab: its item is selected again, Run SQL is off.
    w->Tabs()->SetValue(1);
    EXPECT_FALSE(tb->RunSQLButton->Enabled());
    EXPECT_TRUE(ItemNamed(*w, "Albums")->selected());
    EXPECT_EQ(w->CurrentObject()->Name, "Albums");

    // A view tab of a name that is also a table's selects the view.
    FolderItem both = MakeDatabase("both.db", {"CREATE TABLE T (a)", "CREATE VIEW V AS SELECT 1"});
    auto v = Opened(both);
    v->SelectTableOrView("V", true);
    v->ShowTableDetails(false);
    v->SelectTableOrView("T", true);
    EXPECT_EQ(v->CurrentObject()->Name, "V") << "T is no view";

    // File > Close Tab leaves the database tab and closes any other.
    w->Tabs()->SetValue(0);
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileCloseTab"));
    EXPECT_EQ(w->Tabs()->tabCount(), 3);
    w->Tabs()->SetValue(2);
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileCloseTab"));
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Albums"}));
    EXPECT_NE(CurrentCaption(*w), "SQL Editor 1");
    EXPECT_FALSE(tb->RunSQLButton->Enabled()) << "the toolbar follows the tab now current";
}

TEST_F(MainWindowTest, TheObjectMenuOffersTheCommandsOfTheObjectAndRunsTheChosenOne) {
    auto w = Opened(MakeDatabase("menu.db", {"CREATE TABLE [Drop] (a)", "CREATE TABLE Keep (a)",
                                             "CREATE VIEW V AS SELECT 1"}));
    auto list = w->DBSourceList();
    list->BringRowTopsUpToDate();

    // A right click on an unselected table item selects it and shows all
    // seven entries; choosing Show opens its tab though its name is Drop.
    mMenuChoice = "Show Drop details";
    auto drop = ItemNamed(*w, "Drop");
    SimulatedInput::MouseDown(*list, 60, int(drop->rowTop) + 10, true);
    SimulatedInput::MouseUp(*list, 60, int(drop->rowTop) + 10);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(drop->selected());
    EXPECT_EQ(mMenuShown,
              (std::vector<std::string>{"Show Drop details", "-", "Add Table...", "-",
                                        "Rename Drop...", "Alter Drop...", "Drop Drop..."}));
    EXPECT_EQ(CurrentCaption(*w), "Drop");
    EXPECT_TRUE(MessageBox::ShownMessages().empty());

    // A view gets five entries.
    mMenuChoice.clear();
    auto view = ItemNamed(*w, "V");
    SimulatedInput::MouseDown(*list, 60, int(view->rowTop) + 10, true);
    SimulatedInput::MouseUp(*list, 60, int(view->rowTop) + 10);
    EXPECT_EQ(mMenuShown,
              (std::vector<std::string>{"Show V details", "-", "Add Table...", "-", "Drop V..."}));

    // The gear button shows the same menu under the action bar.
    std::vector<std::pair<int, int>> at;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& menu, int x, int y) {
        at.push_back({x, y});
        return menu.Item(menu.Count() - 1);
    });
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    w->DBActionBar_ActionButtonAction(*w->DBActionBar());
    ASSERT_EQ(at.size(), 1u);
    auto bar = w->DBActionBar();
    EXPECT_EQ(at[0], std::make_pair(w->Left() + bar->Left() + 25,
                                    w->Top() + bar->Top() + bar->Height() + 5));
    ASSERT_EQ(Messages(), std::vector<std::string>{"Would you like to drop view 'V'?"});

    // Without a current object the gear shows nothing.
    w->AddSQLEditorTab();
    at.clear();
    w->DBActionBar_ActionButtonAction(*w->DBActionBar());
    EXPECT_TRUE(at.empty());
}

TEST_F(MainWindowTest, DraggingTheActionBarThumbWidensTheSidebar) {
    auto w = Opened(MusicDatabase());
    int statusLeft = w->MainStatus()->Left(), statusWidth = w->MainStatus()->Width();
    int tabsWidth = w->Tabs()->Width(), pagesWidth = w->TabPages()->Width();
    w->DBActionBar_Resized(*w->DBActionBar(), 50);
    EXPECT_EQ(w->DBSourceList()->Width(), 254);
    EXPECT_EQ(w->Tabs()->Left(), 266);
    EXPECT_EQ(w->TabPages()->Left(), 266);
    EXPECT_EQ(w->Tabs()->Width(), tabsWidth - 50);
    EXPECT_EQ(w->TabPages()->Width(), pagesWidth - 50);
    EXPECT_EQ(w->MainStatus()->Left(), statusLeft);
    EXPECT_EQ(w->MainStatus()->Width(), statusWidth);
}

TEST_F(MainWindowTest, TabsAreSavedAtCloseAndRestoredInTheirOrderAtTheNextOpen) {
    FolderItem file = MusicDatabase();
    struct Case {
        const char* label;
        int currentAtClose; // index of the tab current when the window closes
        std::string currentAfter;
    } cases[] = {{"a table current", 1, "Customers"},
                 {"an editor current", 2, "SQL Editor 1"},
                 {"the database tab current", 0, "Totals"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto w = Opened(file);
        while (w->Tabs()->tabCount() > 1)
            w->Tabs()->removeTab(w->Tabs()->tabCount() - 1);
        w->SelectTableOrView("Customers", false);
        w->ShowTableDetails(false);
        w->AddSQLEditorTab();
        w->SelectTableOrView("Totals", true);
        w->ShowTableDetails(false);
        w->Tabs()->SetValue(c.currentAtClose);
        w->CloseWindow();
        EXPECT_EQ(SettingsColumn("SELECT TabName FROM Tab ORDER BY ID"),
                  (std::vector<std::string>{"Database", "Customers", "SQL Editor 1", "Totals"}));
        EXPECT_EQ(SettingsColumn("SELECT TabType FROM Tab ORDER BY ID"),
                  (std::vector<std::string>{"Database", "Table", "SQLEditor", "View"}));

        auto again = Opened(file);
        EXPECT_EQ(Captions(*again),
                  (std::vector<std::string>{"Database", "Customers", "SQL Editor 1", "Totals"}));
        EXPECT_EQ(CurrentCaption(*again), c.currentAfter);
        if (c.currentAfter == "Customers") {
            EXPECT_TRUE(ItemNamed(*again, "Customers")->selected());
            EXPECT_EQ(again->CurrentObject()->Name, "Customers");
        }
        again->CloseWindow();
    }

    // A table dropped by another program between two opens is skipped;
    // the other tabs come back.
    {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        ASSERT_TRUE(db.Connect());
        db.SQLExecute("DROP TABLE Customers");
        db.Commit();
        db.Close();
    }
    auto after = Opened(file);
    EXPECT_EQ(Captions(*after), (std::vector<std::string>{"Database", "SQL Editor 1", "Totals"}));
    after->CloseWindow();

    // A settings database without a Tab table restores nothing, and the
    // window opens all the same.
    Vantor::DBConnection::Default->ConnectionForTesting()->SQLExecute("DROP TABLE Tab");
    Vantor::DBConnection::Default->ConnectionForTesting()->Commit();
    auto without = Opened(file);
    EXPECT_EQ(Captions(*without), std::vector<std::string>{"Database"});
    EXPECT_FALSE(without->Blank());
    without->CloseWindow();
}

TEST_F(MainWindowTest, TableTabsGetTheRealTablePageWhenTheWindowIsGivenNoFactory) {
    auto w = Window::New<MainWindow>();
    mWindows.push_back(w);
    ASSERT_TRUE(w->OpenDatabase(MusicDatabase()));
    w->Show();
    GuiTest::ProcessEvents();
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    auto* page = dynamic_cast<TableDetailsScreen*>(w->Tabs()->Screen(1).get());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Table(), nullptr);
    EXPECT_EQ(page->Table()->Name, "Albums");
    EXPECT_EQ(page->StatusText, w->MainStatus());
    EXPECT_EQ(page->Width(), w->TabPages()->Width());
    EXPECT_EQ(page->Height(), w->TabPages()->Height());
}

namespace {

// Each quit signal in its own test: a quit happens once per application.
class QuitSignalTest : public MainWindowTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        std::signal(GetParam(), SIG_DFL);
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_P(QuitSignalTest, AQuitSignalClosesTheWindowsAsExitDoes) {
    FolderItem file = MusicDatabase();
    auto w = Opened(file);
    w->AddSQLEditorTab();
    Connection(*w)->SQLExecute("INSERT INTO Albums (Title) VALUES ('Two')");
    ASSERT_TRUE(Connection(*w)->InTransaction());
    PreferencesModule::AppPrefs->Load("Orvane");
    PreferencesModule::AppPrefs->Set("Marker", "kept");

    Application::QuitOnSignals();
    ASSERT_EQ(std::raise(GetParam()), 0);
    for (int i = 0; i < 100 && !mApp->HasQuit(); ++i)
        GuiTest::ProcessEvents();
    EXPECT_TRUE(mApp->HasQuit());
    EXPECT_FALSE(w->IsOpen());
    // The tabs are kept for the next open, the window's transaction is
    // committed, the preferences are saved.
    EXPECT_EQ(SettingsColumn("SELECT TabName FROM Tab ORDER BY ID"),
              (std::vector<std::string>{"Database", "SQL Editor 1"}));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.NativePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Albums", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::string prefs;
    ASSERT_TRUE(Files::ReadAll(PreferencesModule::Prefs::PreferencesFile(), prefs));
    EXPECT_NE(prefs.find("Marker"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, QuitSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST_F(MainWindowTest, ASignalKeepsUnsavedSQLAsDraftsThatComeBackUnsavedInTheirTabs) {
    // The real editor pages, with SQL typed in two of three.
    mPages->RealSQLEditorPages = true;
    FolderItem file = MusicDatabase();
    auto w = Opened(file);
    const std::vector<std::string> typed = {"SELECT * FROM Albums;\n-- first", "",
                                            "DELETE FROM t;"};
    for (const std::string& text : typed) {
        w->AddSQLEditorTab();
        auto* page = dynamic_cast<SQLEditorScreen*>(w->Tabs()->Screen(w->Tabs()->value()).get());
        ASSERT_NE(page, nullptr);
        page->SetSQLCommand(text);
    }
    Connection(*w)->SQLExecute("INSERT INTO Albums (Title) VALUES ('Pending')");

    Application::QuitOnSignals();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    for (int i = 0; i < 100 && !mApp->HasQuit(); ++i)
        GuiTest::ProcessEvents();
    std::signal(SIGTERM, SIG_DFL);
    // Nothing was asked; the drafts are kept with their tabs, the pending
    // row is committed as Exit commits it.
    EXPECT_TRUE(mApp->HasQuit());
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(
        SettingsColumn("SELECT TabName FROM Tab ORDER BY ID"),
        (std::vector<std::string>{"Database", "SQL Editor 1", "SQL Editor 2", "SQL Editor 3"}));
    EXPECT_EQ(SettingsColumn("SELECT SQL FROM TabDraft ORDER BY TabID"),
              (std::vector<std::string>{typed[0], typed[2]}));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.NativePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Albums WHERE Title = 'Pending'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Opened again, each tab is back with its SQL, unsaved; the tab that was
    // shown is shown.
    auto again = Opened(file);
    EXPECT_EQ(Captions(*again), (std::vector<std::string>{"Database", "SQL Editor 1",
                                                          "SQL Editor 2", "SQL Editor 3"}));
    EXPECT_EQ(CurrentCaption(*again), "SQL Editor 3");
    for (int64_t i = 1; i <= 3; ++i) {
        auto* page = dynamic_cast<SQLEditorPage*>(again->Tabs()->Screen(i).get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->SQLCommand(), typed[size_t(i - 1)]) << i;
        EXPECT_EQ(page->HasUnsavedText(), !typed[size_t(i - 1)].empty()) << i;
    }
    // Closing the window (not a signal) still asks about them.
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    EXPECT_FALSE(again->CloseWindow());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("SQL Editor 1"), std::string::npos);
    // Given up there, the drafts go with the tabs saved anew.
    MessageBox::BeginScript(std::vector<MessageBox::Button>(2, MessageBox::Button::DontSave));
    EXPECT_TRUE(again->CloseWindow());
    EXPECT_EQ(SettingsColumn("SELECT SQL FROM TabDraft"), std::vector<std::string>{});
    EXPECT_EQ(SettingsColumn("SELECT COUNT(*) FROM Tab"), std::vector<std::string>{"4"});
}

// Editors whose text is a script file's (saved there, or opened from it)
// close without a question and come back after a restart with the file's
// text, unsaved nothing, in tabs of the names they had; the next save
// offers the file's name.
TEST_F(MainWindowTest, ASavedEditorComesBackWithItsFilesTextAndNameInANewWindow) {
    mPages->RealSQLEditorPages = true;
    FolderItem file = MusicDatabase();
    FolderItem folder = TestSupport::NewTempFolder("scripts");
    const FolderItem saved = folder.Child("totals.sql"), opened = folder.Child("albums.sql");
    const std::string savedSQL = "SELECT count(*) FROM Albums;\n-- kept";
    const std::string openedSQL = "SELECT * FROM Albums;";
    ASSERT_TRUE(Files::WriteAtomically(opened, openedSQL));
    auto editor = [](MainWindow& w, int64_t index) {
        return dynamic_cast<SQLEditorScreen*>(w.Tabs()->Screen(index).get());
    };
    auto waitForReads = [&](MainWindow& w) {
        for (int64_t i = 1; i < w.Tabs()->tabCount(); ++i)
            for (int n = 0; n < 20000000 && editor(w, i) && editor(w, i)->IsOpeningFile(); ++n)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        GuiTest::ProcessEvents();
    };

    auto w = Opened(file);
    for (int i = 0; i < 3; ++i)
        w->AddSQLEditorTab();
    SQLEditorScreen* first = editor(*w, 1);
    SQLEditorScreen* third = editor(*w, 3);
    ASSERT_TRUE(first && third);
    first->SetSQLCommand(savedSQL);
    FileDialogs::BeginScript({saved, opened});
    first->ProcessCommand("SaveSQL");
    third->ProcessCommand("OpenSQL");
    waitForReads(*w);
    FileDialogs::EndScript();
    ASSERT_EQ(third->SQLCommand(), openedSQL);
    // The second editor goes: the others keep their names.
    w->Tabs()->removeTab(2);
    EXPECT_TRUE(w->CloseWindow());
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(SettingsColumn("SELECT Path FROM TabFile ORDER BY TabID"),
              (std::vector<std::string>{saved.NativePath(), opened.NativePath()}));

    auto again = Opened(file);
    waitForReads(*again);
    EXPECT_EQ(Captions(*again),
              (std::vector<std::string>{"Database", "SQL Editor 1", "SQL Editor 3"}));
    EXPECT_EQ(CurrentCaption(*again), "SQL Editor 3");
    const std::vector<std::string> texts = {savedSQL, openedSQL};
    for (int64_t i = 1; i <= 2; ++i) {
        SQLEditorScreen* page = editor(*again, i);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->SQLCommand(), texts[size_t(i - 1)]) << i;
        EXPECT_FALSE(page->HasUnsavedText()) << i;
    }
    FileDialogs::BeginScript({FolderItem()});
    editor(*again, 1)->ProcessCommand("SaveSQL");
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, "totals.sql");
    FileDialogs::EndScript();

    // A file gone by the next start leaves its editor empty, and the
    // status bar says why.
    EXPECT_TRUE(again->CloseWindow());
    ASSERT_TRUE(saved.Delete());
    auto later = Opened(file);
    waitForReads(*later);
    EXPECT_EQ(editor(*later, 1)->SQLCommand(), "");
    EXPECT_EQ(editor(*later, 2)->SQLCommand(), openedSQL);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(later->MainStatus()->Text(), "The file \"totals.sql\" could not be found.");
    EXPECT_TRUE(later->CloseWindow());
}

TEST_F(MainWindowTest, TheEditMenuServesTheTablePagesLimitBox) {
    mPages->RealTableDetailsScreens = true;
    auto w = Opened(MusicDatabase());
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    auto* page = dynamic_cast<TableDetailsScreen*>(w->Tabs()->Screen(1).get());
    ASSERT_NE(page, nullptr);
    TextField& limit = *page->RowLimitField();
    limit.SetFocus();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(limit.HasFocus());
    const std::string shown = limit.Text();
    ASSERT_FALSE(shown.empty());
    Clipboard::SetText("");
    auto enabled = [&] {
        std::vector<std::string> names;
        for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "EditMenu"))
            if (e.enabled && !e.separator && e.name != "EditPreferences")
                names.push_back(e.name);
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(enabled(), V{"EditSelectAll"});
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditSelectAll"));
    EXPECT_EQ(enabled(), (V{"EditCut", "EditCopy", "EditClear", "EditSelectAll"}));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditCopy"));
    EXPECT_EQ(Clipboard::Text(), shown);
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditClear"));
    EXPECT_EQ(limit.Text(), "");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditPaste"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditPaste"));
    EXPECT_EQ(limit.Text(), shown + shown);
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditUndo"));
    EXPECT_EQ(limit.Text(), shown);
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Y"));
    EXPECT_EQ(limit.Text(), shown + shown);
}

// Ctrl+Tab and Ctrl+PgDn show the next tab, Ctrl+Shift+Tab and Ctrl+PgUp
// the one before, round the ends, wherever the focus is: the grid, an open
// cell's editor and the SQL editor let them through to the window.
TEST_F(MainWindowTest, CtrlTabAndCtrlPageKeysSwitchTabsWhereverTheFocusIs) {
    mPages->RealTableDetailsScreens = true;
    mPages->RealSQLEditorPages = true;
    auto w = Opened(MusicDatabase());
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    auto* page = dynamic_cast<TableDetailsScreen*>(w->Tabs()->Screen(1).get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsLoading(); }));
    w->AddSQLEditorTab();
    ASSERT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Albums", "SQL Editor 1"}));
    auto grid = page->TableDataList();

    struct Step {
        const char* keys;
        int64_t from, to;
    };
    const Step steps[] = {
        {"Ctrl+Tab", 1, 2},       {"Ctrl+Tab", 2, 0},    {"Ctrl+Shift+Tab", 0, 2},
        {"Ctrl+Shift+Tab", 1, 0}, {"Ctrl+PgDown", 2, 0}, {"Ctrl+PgDown", 1, 2},
        {"Ctrl+PgUp", 1, 0},      {"Ctrl+PgUp", 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.keys) + " from " + std::to_string(s.from));
        w->Tabs()->SetValue(s.from);
        GuiTest::ProcessEvents();
        // The key goes to what has the focus on that tab, as typing does.
        Control* focus = nullptr;
        if (s.from == 1) {
            page->DetailsTab()->SetValue(1);
            grid->SetFocus();
            ASSERT_TRUE(GuiTest::WaitUntil([&] { return grid->HasFocus(); }));
            focus = grid.get();
        } else if (s.from == 2) {
            auto* editor = dynamic_cast<SQLEditorScreen*>(w->Tabs()->Screen(2).get());
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(GuiTest::WaitUntil([&] { return editor->SQLField()->HasFocus(); }));
            focus = editor->SQLField().get();
        }
        EXPECT_TRUE(focus ? SimulatedInput::KeyCombination(*focus, s.keys)
                          : GuiTest::PressKeys(*w, s.keys));
        GuiTest::ProcessEvents();
        EXPECT_EQ(w->Tabs()->value(), s.to);
    }

    // An open cell's editor ends as leaving the cell ends it.
    w->Tabs()->SetValue(1);
    GuiTest::ProcessEvents();
    grid->EditCell(0, 1);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Tab"));
    GuiTest::ProcessEvents();
    EXPECT_EQ(w->Tabs()->value(), 2);
}
