// What was typed into a TableDetailsScreen's grid and not yet saved when its tab or
// window closes, or the program quits: a new row typed (+, keys, Return,
// staying on the row) and an open cell editor go in as leaving the row puts
// them in; a row that cannot go in is given up only when the user says so.
// The real TableDetailsScreen, driven through the grid's key dispatch; the file is
// read back with SQLite's C API.
#include "MainWindowFixture.h"

#include "pages/TableDetailsScreen.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Listbox.h"
#include "testkit/ListboxDrivers.h"

#include <sqlite3.h>

#include <csignal>

namespace {

class TypedRowsOnCloseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealTableDetailsScreens = true;
    }

    // The rows of the table in the file, "id:name" joined by spaces.
    static std::string FileRows(const FolderItem& file) {
        sqlite3* h = nullptr;
        std::string out = "<unreadable>";
        if (sqlite3_open_v2(file.Path().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(h,
                                   "SELECT group_concat(id || ':' || coalesce(name, 'NULL'), ' ') "
                                   "FROM (SELECT * FROM t ORDER BY id)",
                                   -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(s, 0);
                out = t ? reinterpret_cast<const char*>(t) : "";
            }
            sqlite3_finalize(s);
        }
        sqlite3_close(h);
        return out;
    }

    static std::shared_ptr<TableDetailsScreen> TableDetailsScreenOf(MainWindow& w) {
        auto tabs = w.Tabs();
        return std::dynamic_pointer_cast<TableDetailsScreen>(tabs->Screen(tabs->value()));
    }

    // Opens the table's tab and waits for its rows.
    std::shared_ptr<TableDetailsScreen> OpenTable(MainWindow& w) {
        w.SelectTableOrView("t", false);
        w.ShowTableDetails(false);
        auto page = TableDetailsScreenOf(w);
        EXPECT_TRUE(page);
        for (int i = 0; page && i < 2000000 && page->IsLoading(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        page->DetailsTab()->SetValue(1);
        GuiTest::ProcessEvents();
        return page;
    }

    static void Key(Listbox& grid, char key) { ListboxTest::PressKey(grid, std::string(1, key)); }

    // +, the name typed into the new row's second cell, Return: the row is
    // selected and stays pending.
    static void TypeNewRow(TableDetailsScreen& page, const std::string& name) {
        ListboxBase& grid = *page.TableDataList();
        page.DataPanel().DataActionBar_AddButtonPressed(*page.DataActionBar());
        ASSERT_TRUE(grid.IsEditing());
        Key(grid, Keys::Tab);
        ListboxTest::TypeText(grid, name);
        Key(grid, Keys::Return);
        ASSERT_FALSE(grid.IsEditing());
    }
};

TEST_F(TypedRowsOnCloseTest, TypedInputGoesInWhenTheTabOrWindowCloses) {
    enum class Close { Window, Tab };
    struct Case {
        const char* name;
        Close how;
        bool autoCommit;
        bool newRow; // else an open editor on the existing row
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"new row, window", Close::Window, true, true, "1:one 2:two"},
             {"new row, tab", Close::Tab, true, true, "1:one 2:two"},
             {"new row, window, AutoCommit off", Close::Window, false, true, "1:one 2:two"},
             {"open editor, window", Close::Window, true, false, "1:uno"},
             {"open editor, tab, AutoCommit off", Close::Tab, false, false, "1:uno"},
         }) {
        SCOPED_TRACE(c.name);
        PreferencesModule::AppPrefs->Set("AutoCommit", c.autoCommit);
        FolderItem file =
            MakeDatabase(std::string("typed") + std::to_string(int(c.how)) +
                             (c.autoCommit ? "a" : "m") + (c.newRow ? "r" : "e") + ".db",
                         {"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)",
                          "INSERT INTO t VALUES (1, 'one')"});
        auto w = Opened(file);
        auto page = OpenTable(*w);
        ASSERT_TRUE(page);
        ListboxBase& grid = *page->TableDataList();
        ASSERT_EQ(grid.RowCount(), 1);
        if (c.newRow) {
            TypeNewRow(*page, "two");
        } else {
            ListboxTest::ClickCell(grid, 0, 1);
            page->ProcessCommand("Edit");
            ASSERT_TRUE(grid.IsEditing());
            ListboxTest::TypeText(grid, "uno");
        }
        EXPECT_EQ(FileRows(file), "1:one") << "nothing is in the file before the close";
        page.reset();
        switch (c.how) {
        case Close::Window:
            EXPECT_TRUE(w->CloseWindow());
            break;
        case Close::Tab:
            EXPECT_TRUE(w->HandleMenuAction("FileCloseTab"));
            EXPECT_EQ(w->Tabs()->tabCount(), 1);
            EXPECT_TRUE(w->CloseWindow());
            break;
        }
        GuiTest::ProcessEvents();
        EXPECT_TRUE(MessageBox::ShownMessages().empty()) << "nothing is asked";
        EXPECT_EQ(FileRows(file), c.expected);
    }
    PreferencesModule::AppPrefs->Set("AutoCommit", true);
}

TEST_F(TypedRowsOnCloseTest, QuittingKeepsWhatWasTypedInEveryWindow) {
    // AutoCommit off: what goes in is committed with the window's close.
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    const std::vector<std::string> schema{"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)",
                                          "INSERT INTO t VALUES (1, 'one')"};
    FolderItem rowFile = MakeDatabase("quit-row.db", schema);
    FolderItem cellFile = MakeDatabase("quit-cell.db", schema);
    auto rowWindow = Opened(rowFile);
    auto rowPage = OpenTable(*rowWindow);
    ASSERT_TRUE(rowPage);
    TypeNewRow(*rowPage, "two");
    auto cellWindow = Opened(cellFile);
    auto cellPage = OpenTable(*cellWindow);
    ASSERT_TRUE(cellPage);
    ListboxBase& grid = *cellPage->TableDataList();
    ListboxTest::ClickCell(grid, 0, 1);
    cellPage->ProcessCommand("Edit");
    ASSERT_TRUE(grid.IsEditing());
    ListboxTest::TypeText(grid, "uno");
    rowPage.reset();
    cellPage.reset();

    mApp->Quit();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(MessageBox::ShownMessages().empty()) << "nothing is asked";
    EXPECT_EQ(FileRows(rowFile), "1:one 2:two");
    EXPECT_EQ(FileRows(cellFile), "1:uno");
    PreferencesModule::AppPrefs->Set("AutoCommit", true);
}

TEST_F(TypedRowsOnCloseTest, AQuitSignalKeepsWhatWasTypedWithoutAskingAnything) {
    // One window's typed row goes in; another's cannot (NOT NULL), and is
    // given up without a word, as nothing may wait for an answer.
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem rowFile = MakeDatabase("signal-row.db", {"CREATE TABLE t(id INTEGER PRIMARY KEY, "
                                                        "name TEXT)",
                                                        "INSERT INTO t VALUES (1, 'one')"});
    FolderItem refusedFile =
        MakeDatabase("signal-refused.db",
                     {"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, code TEXT NOT NULL)",
                      "INSERT INTO t VALUES (1, 'one', 'a')"});
    auto rowWindow = Opened(rowFile);
    auto rowPage = OpenTable(*rowWindow);
    ASSERT_TRUE(rowPage);
    TypeNewRow(*rowPage, "two");
    auto refusedWindow = Opened(refusedFile);
    auto refusedPage = OpenTable(*refusedWindow);
    ASSERT_TRUE(refusedPage);
    TypeNewRow(*refusedPage, "two");
    rowPage.reset();
    refusedPage.reset();

    Application::QuitOnSignals();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    for (int i = 0; i < 100 && !mApp->HasQuit(); ++i)
        GuiTest::ProcessEvents();
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_TRUE(mApp->HasQuit());
    EXPECT_TRUE(MessageBox::ShownMessages().empty()) << MessageBox::ShownMessages()[0].message;
    EXPECT_EQ(FileRows(rowFile), "1:one 2:two");
    EXPECT_EQ(FileRows(refusedFile), "1:one");
    PreferencesModule::AppPrefs->Set("AutoCommit", true);
}

TEST_F(TypedRowsOnCloseTest, ARowThatCannotGoInIsGivenUpOnlyWhenTheUserSaysSo) {
    FolderItem file = MakeDatabase(
        "refused.db", {"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, code TEXT NOT NULL)",
                       "INSERT INTO t VALUES (1, 'one', 'a')"});
    auto w = Opened(file);
    auto page = OpenTable(*w);
    ASSERT_TRUE(page);
    TypeNewRow(*page, "two"); // no code: the insertion fails

    // The insertion's error, then the question; Cancel keeps the window
    // and the typed row.
    MessageBox::BeginScript({MessageBox::Button::OK, MessageBox::Button::Cancel});
    EXPECT_FALSE(w->CloseWindow());
    ASSERT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_NE(MessageBox::ShownMessages()[0].message.find("NOT NULL"), std::string::npos);
    EXPECT_EQ(MessageBox::ShownMessages()[1].message, "The row typed in \"t\" could not be saved.");
    EXPECT_EQ(MessageBox::ShownMessages()[1].actionCaption, "Discard");
    ListboxBase& grid = *page->TableDataList();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 1), "two");

    // Asked again at the next close; Discard closes.
    MessageBox::BeginScript({MessageBox::Button::OK, MessageBox::Button::OK});
    page.reset();
    EXPECT_TRUE(w->CloseWindow());
    EXPECT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_EQ(FileRows(file), "1:one");
}

} // namespace
