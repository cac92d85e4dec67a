// The window's commit and rollback on real files with the real table
// pages: a commit that another program blocks, the question when the
// window closes with such a commit, Rollback showing the file again, and a
// transaction that a trigger's RAISE(ROLLBACK) ended.
#include "db/ChangeHistory.h"
#include "mainwindow/MainWindowFixture.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/Timer.h"
#include "testkit/ListboxDrivers.h"

#include <sqlite3.h>

namespace {

using B = MessageBox::Button;

class TransactionsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealTableDetailsScreens = true;
    }
    void TearDown() override {
        if (mLocker)
            ReleaseLock();
        if (mReader) {
            mReading.reset();
            mReader->Close();
        }
        PreferencesModule::AppPrefs->Set("AutoCommit", true);
        MainWindowTest::TearDown();
    }

    // The window with the table's tab open on its Data panel, rows loaded.
    std::shared_ptr<MainWindow> WithTable(const FolderItem& file, const std::string& table) {
        auto w = Opened(file);
        Connection(*w)->CommitBusyTimeoutMs = 50;
        w->SelectTableOrView(table, false);
        w->ShowTableDetails(false);
        WaitForRows(*w);
        return w;
    }
    static TableDetailsScreen* Page(MainWindow& w, int64_t tab = 1) {
        return dynamic_cast<TableDetailsScreen*>(w.Tabs()->Screen(tab).get());
    }
    static void WaitForRows(MainWindow& w) {
        for (int64_t t = 1; t < w.Tabs()->tabCount(); ++t)
            if (TableDetailsScreen* page = Page(w, t))
                for (int i = 0; i < 20000000 && page->IsLoading(); ++i)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
        GuiTest::ProcessEvents();
    }
    // Types into a cell of the grid and ends the edit with Return.
    static void Edit(MainWindow& w, int64_t row, int column, const std::string& text) {
        ListboxBase& grid = *Page(w)->TableDataList();
        ListboxTest::ClickCell(grid, row, column);
        Page(w)->ProcessCommand("Edit");
        ASSERT_TRUE(grid.IsEditing());
        ListboxTest::TypeText(grid, text);
        ListboxTest::PressKey(grid, "\r");
    }
    // Another program that holds a read transaction open on the file.
    void HoldRead(const FolderItem& file) {
        mReader = std::make_shared<SQLiteDatabase>();
        mReader->DatabaseFile = file;
        ASSERT_TRUE(mReader->Connect());
        mReader->SQLExecute("BEGIN");
        mReading = mReader->SQLSelect("SELECT * FROM sqlite_master");
        ASSERT_TRUE(mReading);
    }
    void EndRead() {
        mReading.reset();
        mReader->Rollback();
    }
    // What another program reads in the file.
    static std::string FileValue(const FolderItem& file, const std::string& sql) {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        db.BusyTimeoutMs = 0;
        EXPECT_TRUE(db.Connect());
        RecordSetPtr rs = db.SQLSelect(sql);
        std::string v = rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : "<none>";
        rs.reset();
        db.Close();
        return v;
    }

    // Another program that holds the file's write lock (BEGIN IMMEDIATE),
    // through SQLite's C API, until ReleaseLock.
    void HoldLock(const FolderItem& file) {
        ASSERT_EQ(
            sqlite3_open_v2(file.NativePath().c_str(), &mLocker, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(mLocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void ReleaseLock() {
        sqlite3_close(mLocker); // rolls its transaction back
        mLocker = nullptr;
    }
    // What the window shows of the pending changes once its timer looked.
    static std::string PendingShown(MainWindow& w) {
        return w.MainStatus()->PendingText() + "|" + w.Title();
    }
    static void WaitForPendingShown(MainWindow& w, const std::string& shown) {
        for (int i = 0; i < 20000000 && PendingShown(w) != shown; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    static bool CommitEnabled(MainWindow& w) {
        MenuBar::EnableMenuItems(*w.MenuBar(), &w);
        const bool menu = w.MenuBar()->FindItem("SQLCommit")->Enabled;
        EXPECT_EQ(menu, w.MenuBar()->FindItem("SQLRollback")->Enabled);
        EXPECT_EQ(menu, w.WinToolbar()->CommitButton->Enabled());
        EXPECT_EQ(menu, w.WinToolbar()->RollbackButton->Enabled());
        return menu;
    }

    SQLiteDatabasePtr mReader;
    RecordSetPtr mReading;
    sqlite3* mLocker = nullptr;
};

} // namespace

// Commit (AutoCommit off) while another program reads: the reason is shown,
// the change stays pending, and the next Commit writes it.
TEST_F(TransactionsTest, ACommitThatAReaderBlocksIsReportedAndRetriedByTheNextCommit) {
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem file = MakeDatabase("shop.db", {"CREATE TABLE item(id INTEGER PRIMARY KEY, name)",
                                               "INSERT INTO item VALUES (1, 'pen')"});
    auto w = WithTable(file, "item");
    Edit(*w, 0, 1, "quill");
    HoldRead(file);
    MessageBox::BeginScript();
    EXPECT_TRUE(w->HandleMenuAction("SQLCommit"));
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "The changes could not be committed. The database is locked by another program.");
    EXPECT_TRUE(Connection(*w)->InTransaction());
    // The reader still sees the file as it was.
    EXPECT_EQ(mReader->SQLSelect("SELECT name FROM item")->IdxField(1).StringValue(), "pen");
    EndRead();
    EXPECT_TRUE(w->HandleMenuAction("SQLCommit"));
    EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(FileValue(file, "SELECT name FROM item"), "quill");
}

// Closing the window with a commit that fails asks Retry / Discard /
// Cancel: Cancel keeps the window and the change, Retry tries again,
// Discard closes without the change. Each answer is read back from the file.
TEST_F(TransactionsTest, ClosingWithACommitThatFailsAsks) {
    struct Case {
        std::vector<B> answers;
        bool closes;
        const char* inFile; // after the reader ends (and the window, if open, commits)
    } cases[] = {
        {{B::Cancel}, false, "quill"},
        {{B::Retry, B::Cancel}, false, "quill"},
        {{B::Retry, B::Discard}, true, "pen"},
        {{B::Discard}, true, "pen"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size() * 10 + int(c.answers.back()));
        FolderItem file = MakeDatabase("shop" + std::to_string(n++) + ".db",
                                       {"CREATE TABLE item(id INTEGER PRIMARY KEY, name)",
                                        "INSERT INTO item VALUES (1, 'pen')"});
        PreferencesModule::AppPrefs->Set("AutoCommit", false);
        auto w = WithTable(file, "item");
        Edit(*w, 0, 1, "quill");
        HoldRead(file);
        MessageBox::BeginScript(c.answers);
        EXPECT_EQ(w->CloseWindow(), c.closes);
        EXPECT_EQ(w->IsOpen(), !c.closes);
        ASSERT_EQ(MessageBox::ShownMessages().size(), c.answers.size());
        const MessageBox::Shown& asked = MessageBox::ShownMessages()[0];
        EXPECT_EQ(asked.message, "The changes could not be committed. The database is locked "
                                 "by another program.");
        EXPECT_EQ(asked.buttons, (std::vector<B>{B::Retry, B::Discard, B::Cancel}));
        EndRead();
        if (!c.closes) {
            // Still pending; the window closes once the reader is gone.
            EXPECT_TRUE(Connection(*w)->InTransaction());
            MessageBox::BeginScript();
            EXPECT_TRUE(w->CloseWindow());
            EXPECT_TRUE(MessageBox::ShownMessages().empty());
        }
        EXPECT_EQ(FileValue(file, "SELECT name FROM item"), c.inFile);
        mReader->Close();
        mReader = nullptr;
    }
}

// Rollback shows what the file holds: the grid's rolled-back edit, the
// source list's rolled-back drop and creation.
TEST_F(TransactionsTest, RollbackShowsTheFileAgain) {
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem file =
        MakeDatabase("shop.db", {"CREATE TABLE item(id INTEGER PRIMARY KEY, name)",
                                 "INSERT INTO item VALUES (1, 'pen')", "CREATE TABLE other(x)"});
    auto w = WithTable(file, "item");
    Edit(*w, 0, 1, "quill");
    Connection(*w)->SQLExecute("DROP TABLE other; CREATE TABLE fresh(y)");
    w->Reload();
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"fresh", "item"}));
    EXPECT_EQ(Page(*w)->TableDataList()->Cell(0, 1), "quill");
    MessageBox::BeginScript();
    EXPECT_TRUE(w->HandleMenuAction("SQLRollback"));
    WaitForRows(*w);
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    EXPECT_FALSE(Connection(*w)->InTransaction());
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"item", "other"}));
    EXPECT_EQ(Page(*w)->TableDataList()->Cell(0, 1), "pen");
}

// A trigger's RAISE(ROLLBACK) ends the transaction with the edits pending
// in it: the window says so, and the grid shows the file's rows again.
TEST_F(TransactionsTest, ATransactionTheEngineEndedIsReportedAndTheRowsReload) {
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem file =
        MakeDatabase("shop.db", {"CREATE TABLE item(id INTEGER PRIMARY KEY, name)",
                                 "INSERT INTO item VALUES (1, 'pen'), (2, 'ink')",
                                 "CREATE TRIGGER guard AFTER UPDATE ON item WHEN new.name = 'bad'"
                                 " BEGIN SELECT RAISE(ROLLBACK, 'bad names are refused'); END"});
    auto w = WithTable(file, "item");
    Edit(*w, 0, 1, "quill"); // pending
    MessageBox::BeginScript();
    Edit(*w, 1, 1, "bad");
    for (int i = 0; i < 200000 && MessageBox::ShownMessages().empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    WaitForRows(*w);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "SQLite rolled back the transaction: the pending changes were rolled back. bad "
              "names are refused");
    EXPECT_FALSE(Connection(*w)->InTransaction());
    ListboxBase& grid = *Page(*w)->TableDataList();
    EXPECT_EQ(grid.Cell(0, 1), "pen");
    EXPECT_EQ(grid.Cell(1, 1), "ink");
    EXPECT_EQ(FileValue(file, "SELECT group_concat(name) FROM item"), "pen,ink");
}

// With AutoCommit off the window shows what is pending: the number of
// changes at the right of the status bar and a mark after its title, and
// Commit and Rollback are on only then (menu and toolbar).
TEST_F(TransactionsTest, PendingChangesShowInTheStatusBarAndTitle) {
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem file = MakeDatabase("shop.db", {"CREATE TABLE item(id INTEGER PRIMARY KEY, name)",
                                               "INSERT INTO item VALUES (1, 'pen'), (2, 'ink')"});
    auto w = WithTable(file, "item");
    WaitForPendingShown(*w, "|shop.db");
    EXPECT_EQ(PendingShown(*w), "|shop.db");
    EXPECT_FALSE(CommitEnabled(*w));
    Edit(*w, 0, 1, "quill");
    WaitForPendingShown(*w, "1 pending change|shop.db *");
    EXPECT_EQ(PendingShown(*w), "1 pending change|shop.db *");
    EXPECT_TRUE(CommitEnabled(*w));
    Edit(*w, 1, 1, "nib");
    WaitForPendingShown(*w, "2 pending changes|shop.db *");
    EXPECT_EQ(PendingShown(*w), "2 pending changes|shop.db *");
    MessageBox::BeginScript();
    EXPECT_TRUE(w->HandleMenuAction("SQLCommit"));
    EXPECT_EQ(PendingShown(*w), "|shop.db");
    EXPECT_FALSE(CommitEnabled(*w));
    EXPECT_EQ(FileValue(file, "SELECT group_concat(name) FROM item"), "quill,nib");
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
}

// A cell write that another program's write lock blocks is pending like
// any change: shown so, written by the next Commit once the lock is gone,
// dropped by Rollback, and closing the window with it asks Retry /
// Discard / Cancel. Each outcome read back from the file.
TEST_F(TransactionsTest, AWriteALockBlocksIsPendingUntilCommitRollbackOrClose) {
    for (bool autoCommit : {false, true}) {
        SCOPED_TRACE(autoCommit ? "AutoCommit on" : "AutoCommit off");
        PreferencesModule::AppPrefs->Set("AutoCommit", autoCommit);
        FolderItem file = MakeDatabase(autoCommit ? "on.db" : "off.db",
                                       {"CREATE TABLE item(id INTEGER PRIMARY KEY, name)",
                                        "INSERT INTO item VALUES (1, 'pen')"});
        const std::string name = autoCommit ? "on.db" : "off.db";
        auto w = WithTable(file, "item");
        HoldLock(file);
        Edit(*w, 0, 1, "quill");
        WaitForPendingShown(*w, "1 pending change|" + name + " *");
        EXPECT_EQ(PendingShown(*w), "1 pending change|" + name + " *");
        EXPECT_TRUE(CommitEnabled(*w));
        // Commit while the lock holds: said, and still pending.
        MessageBox::BeginScript();
        EXPECT_TRUE(w->HandleMenuAction("SQLCommit"));
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message,
                  "The changes could not be committed. The database is locked by another "
                  "program.");
        EXPECT_EQ(Page(*w)->BlockedWriteCount(), 1);
        // Rollback drops it: the cell shows what the file holds.
        EXPECT_TRUE(w->HandleMenuAction("SQLRollback"));
        WaitForRows(*w);
        EXPECT_EQ(Page(*w)->BlockedWriteCount(), 0);
        EXPECT_EQ(Page(*w)->TableDataList()->Cell(0, 1), "pen");
        EXPECT_EQ(PendingShown(*w), "|" + name);
        // Blocked again: closing asks; Cancel keeps the window and the value.
        Edit(*w, 0, 1, "quill");
        MessageBox::BeginScript({B::Cancel});
        EXPECT_FALSE(w->CloseWindow());
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message,
                  "The changes typed in \"item\" could not be written. The database is locked "
                  "by another program.");
        EXPECT_EQ(MessageBox::ShownMessages()[0].buttons,
                  (std::vector<B>{B::Retry, B::Discard, B::Cancel}));
        EXPECT_EQ(Page(*w)->BlockedWriteCount(), 1);
        // The lock goes; the next Commit writes it.
        ReleaseLock();
        MessageBox::BeginScript();
        if (!autoCommit) {
            EXPECT_TRUE(w->HandleMenuAction("SQLCommit"));
            EXPECT_EQ(FileValue(file, "SELECT name FROM item"), "quill");
        }
        EXPECT_TRUE(w->CloseWindow());
        EXPECT_TRUE(MessageBox::ShownMessages().empty());
        EXPECT_EQ(FileValue(file, "SELECT name FROM item"), "quill");
    }
}

// Ctrl+Z and Ctrl+Shift+Z with the grid focused take the newest edit back
// and make it again, in the file and the grid; in a cell's open editor they
// are the editor's own; a row another program changed since is not
// overwritten: the window names it and Cancel leaves the file alone.
TEST_F(TransactionsTest, UndoAndRedoOfAnEditAskBeforeOverwritingAnotherProgramsChange) {
    FolderItem file = MakeDatabase(
        "shop.db", {"CREATE TABLE item(name)", "INSERT INTO item VALUES ('pen'), ('ink')"});
    auto w = WithTable(file, "item");
    ListboxBase& grid = *Page(*w)->TableDataList();
    Edit(*w, 0, 0, "quill");
    ASSERT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "quill");
    MessageBox::BeginScript();
    ASSERT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Z"));
    WaitForRows(*w);
    EXPECT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "pen");
    EXPECT_EQ(grid.Cell(0, 0), "pen");
    ASSERT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Shift+Z"));
    WaitForRows(*w);
    EXPECT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "quill");
    EXPECT_EQ(grid.Cell(0, 0), "quill");
    EXPECT_TRUE(MessageBox::ShownMessages().empty());

    // In the cell's editor the keys stay with the editor.
    ListboxTest::ClickCell(grid, 1, 0);
    Page(*w)->ProcessCommand("Edit");
    ASSERT_TRUE(grid.IsEditing());
    ListboxTest::TypeText(grid, "x");
    GuiTest::PressKeys(*w, "Ctrl+Z");
    EXPECT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "quill");
    grid.EndEditing(false);

    SQLiteDatabase other;
    other.DatabaseFile = file;
    ASSERT_TRUE(other.Connect());
    other.SQLExecute("UPDATE item SET name = 'nib' WHERE rowid = 1");
    other.Commit();
    other.Close();
    MessageBox::BeginScript({B::Cancel});
    ListboxTest::ClickCell(grid, 0, 0);
    GuiTest::PressKeys(*w, "Ctrl+Z");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "1 row was changed since \"Edit cell item.name\": nothing was undone. Undo the "
              "other rows and leave these as they are?");
    EXPECT_EQ(MessageBox::ShownMessages()[0].explanation,
              "item rowid 1: name expected 'quill', found 'nib'\n");
    EXPECT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "nib");
}

// Database > Changes... lists the entries newest first, marks the pending
// ones, shows an entry's rows and the statements that undo and redo it,
// and reverts an older entry as a new one.
TEST_F(TransactionsTest, TheChangesWindowShowsAndRevertsAnOlderEntry) {
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem file = MakeDatabase(
        "shop.db", {"CREATE TABLE item(name)", "INSERT INTO item VALUES ('pen'), ('ink')"});
    auto w = WithTable(file, "item");
    Edit(*w, 0, 0, "quill");
    Edit(*w, 1, 0, "wax");
    ASSERT_TRUE(w->HandleMenuAction("DatabaseChanges"));
    std::shared_ptr<ChangesWindow> changes = w->ChangesWin();
    ASSERT_TRUE(changes);
    Listbox& list = *changes->EntryList();
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Cell(0, 1), "Cell edit");
    EXPECT_EQ(list.Cell(0, 3), "pending");
    EXPECT_EQ(list.Cell(0, 4), "item (1 updated)");
    list.SetListIndex(1);
    EXPECT_EQ(changes->Details()->Text(),
              "Edit cell item.name\n\nUpdated item rowid 1: name 'pen' \xE2\x86\x92 'quill'\n\n"
              "-- Undo\nUPDATE \"item\" SET \"name\" = 'pen' WHERE rowid = 1;\n\n"
              "-- Redo\nUPDATE \"item\" SET \"name\" = 'quill' WHERE rowid = 1;\n");
    MessageBox::BeginScript();
    changes->RevertButton()->Event_Action();
    WaitForRows(*w);
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    EXPECT_EQ(Page(*w)->TableDataList()->Cell(0, 0), "pen");
    EXPECT_EQ(Page(*w)->TableDataList()->Cell(1, 0), "wax");
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Cell(0, 1), "Revert");
    // Committed, the entries say so.
    w->Commit();
    w->ShowPendingChanges();
    EXPECT_EQ(list.Cell(0, 3), "committed");
    EXPECT_EQ(FileValue(file, "SELECT group_concat(name) FROM item"), "pen,wax");
    changes->Close();
}

// An undo of many rows runs on a thread of the window that holds the
// connection: while it runs the window answers (a timer's action comes
// round, the status bar shows its progress, a second Undo is refused as
// busy), and once it is done the file holds exactly what it held before the
// change and the grid shows it.
TEST_F(TransactionsTest, ABigUndoRunsOnAThreadWhileTheWindowAnswers) {
    struct Threshold {
        int64_t was = MainWindow::ThreadedChangeRows;
        ~Threshold() { MainWindow::ThreadedChangeRows = was; }
    } threshold;
    MainWindow::ThreadedChangeRows = 1000;
    FolderItem file = MakeDatabase(
        "big.db", {"CREATE TABLE item(name TEXT, qty INTEGER)",
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                   "60000) INSERT INTO item SELECT 'n' || x, x FROM c"});
    const std::string rows =
        "SELECT group_concat(rowid || ':' || quote(name) || ':' || typeof(qty) || quote(qty), "
        "',') FROM item";
    const std::string before = FileValue(file, rows);
    auto w = WithTable(file, "item");
    {
        DatabaseController::Change change(*w->DBController(), ChangeKind::SqlRun, "double");
        w->DBController()->SQLExecute("UPDATE item SET qty = qty * 2, name = upper(name)");
        ASSERT_FALSE(w->DBController()->Error());
    }
    w->DBController()->Commit();
    ASSERT_NE(FileValue(file, rows), before);

    int ticks = 0;
    std::vector<std::string> statuses;
    Timer ticker;
    ticker.SetPeriod(0);
    ticker.Action = [&] {
        if (!w->IsApplyingChange())
            return;
        ++ticks;
        if (statuses.empty() || statuses.back() != w->MainStatus()->Text())
            statuses.push_back(w->MainStatus()->Text());
    };
    ticker.SetMode(Timer::kModeMultiple);
    MessageBox::BeginScript({B::OK});
    w->ApplyChange(MainWindow::ChangeStep::Undo);
    ASSERT_TRUE(w->IsApplyingChange());
    EXPECT_TRUE(w->DBController()->IsHeld());
    w->ApplyChange(MainWindow::ChangeStep::Undo);
    // Until the report that follows the hold has run (it says what was
    // undone and shows the file again), then until the rows are loaded.
    auto reported = [&] { return w->MainStatus()->Text().rfind("Undone", 0) == 0; };
    for (int i = 0;
         i < 20000000 && (w->IsApplyingChange() || w->DBController()->IsHeld() || !reported()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ticker.SetMode(Timer::kModeOff);
    ASSERT_TRUE(reported()) << w->MainStatus()->Text();
    WaitForRows(*w);
    EXPECT_GT(ticks, 0);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front().rfind("Undoing \"Run SQL on item\"\u2026", 0), 0u)
        << statuses.front();
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "An undo is in progress: nothing was undone. Wait for it to end, then try again.");
    EXPECT_EQ(FileValue(file, rows), before);
    EXPECT_EQ(Page(*w)->TableDataList()->Cell(0, 0), "n1");
    EXPECT_TRUE(w->DBController()->History()->CanRedo());
}

// Edit > Undo and Redo name the change they would take back or make again
// (an "&" of a table's name shown as itself, not as an access key), the
// status bar says what an undo or redo did and to how many rows, and with
// the SQL editor or a text field focused the two items name the typing,
// which is what they undo there.
TEST_F(TransactionsTest, UndoAndRedoNameTheChangeTheyTakeBack) {
    mPages->RealSQLEditorPages = true;
    FolderItem file =
        MakeDatabase("shop.db", {"CREATE TABLE item(name)", "CREATE TABLE [a&b](x)",
                                 "INSERT INTO item VALUES ('pen'), ('ink')",
                                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                                 "WHERE i < 1200) INSERT INTO [a&b] SELECT i FROM c"});
    auto w = WithTable(file, "item");
    auto captions = [&] {
        std::string undo, redo;
        for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "EditMenu")) {
            if (e.name == "EditUndo")
                undo = e.text + (e.enabled ? "" : " (off)");
            if (e.name == "EditRedo")
                redo = e.text + (e.enabled ? "" : " (off)");
        }
        return undo + " | " + redo;
    };
    ListboxBase& grid = *Page(*w)->TableDataList();
    grid.SetFocus();
    EXPECT_EQ(captions(), "&Undo (off) | &Redo (off)");
    Edit(*w, 0, 0, "quill");
    EXPECT_EQ(captions(), "&Undo Edit cell item.name | &Redo (off)");
    {
        DatabaseController::Change change(*w->DBController(), ChangeKind::DeleteRows,
                                          "Delete Rows from a&b");
        w->DBController()->SQLExecute("DELETE FROM [a&b]");
        ASSERT_FALSE(w->DBController()->Error());
    }
    EXPECT_EQ(captions(), "&Undo Delete 1,200 rows of a&&b | &Redo (off)");

    MessageBox::BeginScript();
    ListboxTest::ClickCell(grid, 1, 0);
    ASSERT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Z"));
    WaitForRows(*w);
    EXPECT_EQ(FileValue(file, "SELECT count(*) FROM [a&b]"), "1200");
    // Once the table shown again has loaded (its own status then), the
    // status bar says what was done.
    EXPECT_TRUE(GuiTest::WaitUntil([&] {
        return w->MainStatus()->Text() == "Undone: Delete 1,200 rows of a&b (1,200 rows)";
    })) << w->MainStatus()->Text();
    EXPECT_EQ(captions(), "&Undo Edit cell item.name | &Redo Delete 1,200 rows of a&&b");
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditUndo"));
    WaitForRows(*w);
    EXPECT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "pen");
    EXPECT_TRUE(GuiTest::WaitUntil([&] {
        return w->MainStatus()->Text() == "Undone: Edit cell item.name (1 row)";
    })) << w->MainStatus()->Text();
    EXPECT_EQ(captions(), "&Undo (off) | &Redo Edit cell item.name");
    ASSERT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Shift+Z"));
    WaitForRows(*w);
    EXPECT_TRUE(GuiTest::WaitUntil([&] {
        return w->MainStatus()->Text() == "Redone: Edit cell item.name (1 row)";
    })) << w->MainStatus()->Text();
    EXPECT_EQ(captions(), "&Undo Edit cell item.name | &Redo Delete 1,200 rows of a&&b");
    for (const auto& shown : MessageBox::ShownMessages())
        ADD_FAILURE() << shown.message;

    // The SQL editor's own text: its Undo is the typing's, off until typed.
    w->AddSQLEditorTab();
    auto editor = std::dynamic_pointer_cast<SQLEditorScreen>(w->Tabs()->Screen(w->Tabs()->value()));
    ASSERT_TRUE(editor);
    CodeEditField& field = *editor->SQLField();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    EXPECT_EQ(captions(), "&Undo Typing (off) | &Redo Typing (off)");
    SimulatedInput::Key(field, "x");
    EXPECT_EQ(captions(), "&Undo Typing | &Redo Typing (off)");
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditUndo"));
    EXPECT_EQ(editor->SQLCommand(), "");
    EXPECT_EQ(captions(), "&Undo Typing (off) | &Redo Typing");
    EXPECT_EQ(FileValue(file, "SELECT name FROM item WHERE rowid = 1"), "quill");

    // A text field of the window (the page's row limit) likewise; the grid
    // focused again, the two name the file's changes.
    w->Tabs()->SetValue(1);
    TextField& filter = *Page(*w)->RowLimitField();
    filter.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return filter.HasFocus(); }));
    SimulatedInput::Key(filter, "p");
    EXPECT_EQ(captions(), "&Undo Typing | &Redo Typing (off)");
    grid.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return grid.HasFocus(); }));
    EXPECT_EQ(captions(), "&Undo Edit cell item.name | &Redo Delete 1,200 rows of a&&b");
}
