// Opening a database into a main window: the blank window, the schema in
// the source list, the settings record, the failed opens, and the shell's
// ways into a window (open document, sample database, File > Open).
#include "MainWindowFixture.h"

#include "db/FileRecovery.h"
#include "pages/RecoverFileWindow.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "pages/TablePanelSupport.h"
#include "settingsdb/SettingsRecords.h"
#include "shell/StartupWindow.h"
#include "support/SpecialFiles.h"
#include "support/Unprivileged.h"

#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Yield.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

TEST_F(MainWindowTest, ANewWindowIsBlankWithTheDatabaseTabOnlyAndItsControlsLaidOut) {
    auto w = NewWindow();
    w->Show();
    GuiTest::ProcessEvents();
    EXPECT_TRUE(w->Blank());
    EXPECT_EQ(Connection(*w), nullptr);
    EXPECT_EQ(w->DatabaseID(), 0);
    EXPECT_TRUE(w->DBObjects().empty());
    auto tabs = w->Tabs();
    ASSERT_EQ(tabs->tabCount(), 1);
    EXPECT_EQ(tabs->caption(0), "Database");
    EXPECT_EQ(tabs->type(0), "Database");
    EXPECT_FALSE(tabs->closeBox(0));
    EXPECT_EQ(tabs->Screen(0), nullptr);
    ASSERT_NE(w->DBInfo(), nullptr);
    EXPECT_EQ(w->DBInfo()->DBController, nullptr);
    EXPECT_EQ(w->Title(), "Orvane " + std::to_string(WindowBase::WindowCounter));

    // The status line spans the window's bottom; the sidebar, the action
    // bar and the pages sit where the layout puts them.
    auto status = w->MainStatus();
    EXPECT_EQ(status->Left(), 0);
    EXPECT_EQ(status->Width(), w->Width());
    EXPECT_EQ(status->Top() + status->Height(), w->Height());
    EXPECT_EQ(w->DBSourceList()->Left(), 0);
    EXPECT_EQ(w->DBSourceList()->Width(), 204);
    EXPECT_EQ(w->DBActionBar()->Left(), 0);
    EXPECT_EQ(w->Tabs()->Left(), 216);
    EXPECT_EQ(w->TabPages()->Left(), 216);

    // Only the help button is enabled on the toolbar of a blank window.
    auto tb = w->WinToolbar();
    for (const ToolButtonPtr& b :
         {tb->RefreshButton, tb->AddTableButton, tb->ShowTableButton, tb->SQLEditorButton,
          tb->RunSQLButton, tb->CommitButton, tb->RollbackButton})
        EXPECT_FALSE(b->Enabled()) << b->Name;
    EXPECT_TRUE(tb->SQLiteReferenceButton->Enabled());

    // Every window shows the one shared menu bar.
    auto other = NewWindow();
    EXPECT_EQ(w->MenuBar(), other->MenuBar());
    EXPECT_EQ(w->SQLRunSQL(), other->SQLRunSQL());
}

TEST_F(MainWindowTest, OpeningListsTablesAndViewsByNameAndRecordsTheFile) {
    FolderItem file = MakeDatabase(
        "sales.db", {"CREATE TABLE Albums (Id INTEGER PRIMARY KEY AUTOINCREMENT, T TEXT)",
                     "CREATE TABLE artists (Id INTEGER PRIMARY KEY, Name TEXT)",
                     "INSERT INTO Albums (T) VALUES ('x')", "CREATE INDEX IdxT ON Albums (T)",
                     "CREATE TRIGGER Trg AFTER INSERT ON Albums BEGIN SELECT 1; END",
                     "CREATE VIEW Totals AS SELECT 1", "CREATE VIEW Big AS SELECT 2", "ANALYZE"});
    auto w = Opened(file);
    EXPECT_FALSE(w->Blank());
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "artists", "sqlite_sequence"}));
    EXPECT_EQ(Names(*w, 1), (std::vector<std::string>{"Big", "Totals"}));
    auto tables = std::static_pointer_cast<SourceListTitle>(w->DBSourceList()->Item(0));
    EXPECT_EQ(tables->text(), "TABLES");
    EXPECT_TRUE(tables->expanded());
    EXPECT_EQ(w->Title(), "sales.db");
    EXPECT_EQ(w->DBInfo()->DBController, w->DBController());

    // One DatabaseInfo row, found again by its path on a later open.
    EXPECT_GT(w->DatabaseID(), 0);
    EXPECT_EQ(SettingsColumn("SELECT FullPath FROM DatabaseInfo"),
              std::vector<std::string>{file.NativePath()});
    EXPECT_EQ(SettingsColumn("SELECT Name FROM DatabaseInfo"),
              std::vector<std::string>{"sales.db"});
    std::string saveInfo = SettingsColumn("SELECT SaveInfo FROM DatabaseInfo").at(0);
    EXPECT_EQ(FolderItem::FromSaveInfo(Text::DecodeBase64(saveInfo)).NativePath(),
              file.NativePath());
    ASSERT_EQ(mApp->mRecentItems.size(), 1u);
    EXPECT_EQ(mApp->mRecentItems[0].NativePath(), file.NativePath());
    int64_t id = w->DatabaseID();
    w->CloseWindow();
    auto again = Opened(file);
    EXPECT_EQ(again->DatabaseID(), id);
    EXPECT_EQ(SettingsColumn("SELECT COUNT(*) FROM DatabaseInfo"), std::vector<std::string>{"1"});

    // The database buttons are on once a database is open; Commit and
    // Rollback only while changes are pending.
    auto tb = again->WinToolbar();
    for (const ToolButtonPtr& b :
         {tb->RefreshButton, tb->AddTableButton, tb->ShowTableButton, tb->SQLEditorButton})
        EXPECT_TRUE(b->Enabled()) << b->Name;
    EXPECT_FALSE(tb->RunSQLButton->Enabled());
    EXPECT_FALSE(tb->CommitButton->Enabled());
    EXPECT_FALSE(tb->RollbackButton->Enabled());
}

TEST_F(MainWindowTest, AFileThatCannotBeOpenedShowsWhyAndRecordsNothing) {
    FolderItem text = mData.Child("notes.db");
    {
        std::ofstream out(text.NativePath());
        out << "These are plain notes, not a database, and long enough to be read as a header.\n";
    }
    FolderItem locked = MusicDatabase("locked.db");
    SQLiteDatabase holder;
    holder.DatabaseFile = locked;
    ASSERT_TRUE(holder.Connect());
    holder.SQLExecute("PRAGMA locking_mode = EXCLUSIVE");
    holder.SQLExecute("BEGIN EXCLUSIVE");
    ASSERT_FALSE(holder.Error()) << holder.ErrorMessage();

    struct Case {
        const char* label;
        FolderItem file;
        bool damaged;
    } cases[] = {{"missing", mData.Child("missing.db"), false},
                 {"not a database", text, true},
                 {"locked", locked, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A damaged file's recovery is offered (and declined here).
        MessageBox::BeginScript({MessageBox::Button::Cancel});
        auto w = NewWindow();
        EXPECT_FALSE(w->OpenDatabase(c.file));
        EXPECT_TRUE(w->Blank());
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_NE(Messages()[0].find(c.file.Name()), std::string::npos) << Messages()[0];
        // An error, under the program's name.
        EXPECT_EQ(MessageBox::ShownMessages()[0].kind,
                  c.damaged ? MessageBox::Kind::Question : MessageBox::Kind::Stop);
        EXPECT_EQ(MessageBox::ShownMessages()[0].actionCaption,
                  c.damaged ? RecoverFileWindow::kRecoverAction : "");
        EXPECT_EQ(MessageBox::ShownMessages()[0].title, "Orvane");
        EXPECT_EQ(SettingsColumn("SELECT COUNT(*) FROM DatabaseInfo"),
                  std::vector<std::string>{"0"});
        EXPECT_TRUE(mApp->mRecentItems.empty());
        EXPECT_EQ(w->DBSourceList()->ListCount(), 0);
    }
    EXPECT_FALSE(mData.Child("missing.db").Exists());
    holder.Rollback();
    holder.Close();
    for (Window* open : Window::WindowList())
        EXPECT_FALSE(dynamic_cast<RecoverFileWindow*>(open));
}

TEST_F(MainWindowTest, ADamagedFileIsOfferedItsRecoveryIntoANewFile) {
    FolderItem file = MusicDatabase("damaged.db");
    {
        std::fstream io(file.NativePath(), std::ios::in | std::ios::out | std::ios::binary);
        io.write("garbage, garbage", 16);
    }
    MessageBox::BeginScript({MessageBox::Button::OK});
    auto w = NewWindow();
    EXPECT_FALSE(w->OpenDatabase(file));
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "The database \"damaged.db\" could not be opened: file is not a database");
    EXPECT_EQ(MessageBox::ShownMessages()[0].explanation,
              "What can be read is written into a new file beside it; the damaged file is left "
              "as it is.");
    RecoverFileWindow* recovering = nullptr;
    for (Window* open : Window::WindowList())
        if (auto* r = dynamic_cast<RecoverFileWindow*>(open))
            recovering = r;
    if (FileRecovery::FindShell().empty()) {
        EXPECT_FALSE(recovering);
        return;
    }
    ASSERT_TRUE(recovering);
    EXPECT_TRUE(recovering->IsRecovering());
    recovering->CloseWindow();
    EXPECT_FALSE(mData.Child("damaged-recovered.db").Exists());
}

TEST_F(MainWindowTest, DamageFoundWhileWorkingIsOfferedItsRecoveryOnce) {
    // A table whose pages are damaged while the schema reads well: the file
    // opens, and the first statement that reads the table finds the damage.
    FolderItem file =
        MakeDatabase("worn.db", {"CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT)",
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 2000) INSERT INTO t SELECT i, hex(randomblob(40)) "
                                 "FROM n"});
    int64_t root = 0, pageSize = 0;
    {
        SQLiteDatabase seed;
        seed.DatabaseFile = file;
        ASSERT_TRUE(seed.Connect());
        RecordSetPtr rs = seed.SQLSelect(
            "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
            "WHERE name = 't'");
        ASSERT_TRUE(rs && !rs->IsEOF());
        root = rs->IdxField(1).Int64Value();
        pageSize = rs->IdxField(2).Int64Value();
        rs.reset();
        seed.Close();
    }
    {
        std::fstream io(file.NativePath(), std::ios::in | std::ios::out | std::ios::binary);
        io.seekp((root - 1) * pageSize);
        const std::string zeros(size_t(pageSize), '\0');
        io.write(zeros.data(), pageSize);
    }
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenDatabase(file)) << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    const DatabaseControllerPtr& db = w->DBController();
    EXPECT_FALSE(db->SQLSelectOne("SELECT count(*), max(body) FROM t WHERE body > ''") &&
                 !db->Error());
    GuiTest::WaitUntil([&] { return !MessageBox::ShownMessages().empty(); });
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "The database \"worn.db\" is damaged: database disk image is malformed");
    EXPECT_EQ(MessageBox::ShownMessages()[0].actionCaption, RecoverFileWindow::kRecoverAction);
    // Declined: the next statements that fail do not ask again.
    db->SQLSelectOne("SELECT * FROM t ORDER BY body");
    GuiTest::ProcessEvents();
    EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
    for (Window* open : Window::WindowList())
        EXPECT_FALSE(dynamic_cast<RecoverFileWindow*>(open));
    w->CloseWindow(true);
}

TEST_F(MainWindowTest, TheShellOpensDocumentsAndTheSampleDatabaseInMainWindows) {
    FolderItem file = MusicDatabase();
    mApp->Event_OpenDocument(file);
    GuiTest::ProcessEvents();
    auto* front = dynamic_cast<MainWindow*>(Window::FrontWindow());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->Title(), "music.db");
    EXPECT_EQ(Names(*front, 0), (std::vector<std::string>{"Albums", "Customers", "artists"}));
    EXPECT_EQ(front->CountDatabaseWindows(), 1);
    front->CloseWindow(true);

    // A document that cannot be opened leaves no main window: the start-up
    // window shows instead.
    mApp->Event_OpenDocument(mData.Child("gone.db"));
    GuiTest::ProcessEvents();
    for (Window* w : Window::WindowList())
        EXPECT_EQ(dynamic_cast<MainWindow*>(w), nullptr);
    ASSERT_NE(mApp->mStartupWindow, nullptr);
    EXPECT_TRUE(mApp->mStartupWindow->IsVisible());
    EXPECT_EQ(Messages().size(), 1u);

    // The sample database: a new empty file filled from the script.
    FolderItem sample = MakeDatabase("Sample.sqlite", {});
    mApp->OpenSampleDatabase(sample);
    GuiTest::ProcessEvents();
    auto* s = dynamic_cast<MainWindow*>(Window::FrontWindow());
    ASSERT_NE(s, nullptr);
    WaitForScript(s);
    EXPECT_EQ(Names(*s, 0), (std::vector<std::string>{
                                "Album", "Artist", "Customer", "Employee", "Genre", "Invoice",
                                "InvoiceLine", "MediaType", "Playlist", "PlaylistTrack", "Track"}));
    EXPECT_EQ(Names(*s, 1), (std::vector<std::string>{"AlbumTracks", "SalesByCountry"}));
    EXPECT_EQ(Messages().size(), 1u) << "the sample script ran without errors";
    RecordSetPtr rs = Connection(*s)->SQLSelect("SELECT COUNT(*) FROM Track");
    ASSERT_TRUE(rs);
    EXPECT_GT(rs->IdxField(1).Int64Value(), 1000);
    EXPECT_FALSE(mApp->mStartupWindow->IsVisible());
    s->CloseWindow(true);
}

TEST_F(MainWindowTest, FileOpenUsesABlankWindowAndAsksTheShellOtherwise) {
    FolderItem first = MusicDatabase("first.db");
    FolderItem second = MusicDatabase("second.db");
    auto blank = NewWindow();
    blank->Show();
    FileDialogs::BeginScript({first});
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*blank, "FileMenu", "FileOpen"));
    EXPECT_EQ(blank->Title(), "first.db");

    FileDialogs::BeginScript({second});
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*blank, "FileMenu", "FileOpen"));
    EXPECT_EQ(blank->Title(), "first.db");
    EXPECT_EQ(blank->CountDatabaseWindows(), 2);
    auto* front = dynamic_cast<MainWindow*>(Window::FrontWindow());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->Title(), "second.db");
    front->CloseWindow(true);

    // Cancelling changes nothing.
    FileDialogs::BeginScript({FolderItem()});
    auto other = NewWindow();
    other->Show();
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*other, "FileMenu", "FileOpen"));
    EXPECT_TRUE(other->Blank());
}

// Names from the file that would draw as others keep their escapes in the
// window title and the messages, and stay the names themselves everywhere
// the program uses them: the source list's rows, the tab, the SQL.
TEST_F(MainWindowTest, NamesThatWouldSpoofTheirDisplayShowEscapesAndStayTheNamesInSQL) {
    const std::string table = "rtl\u202Egnp.exe";
    FolderItem file =
        MakeDatabase("sales\u202Etxt.db", {"CREATE TABLE \"" + table + "\" (\"line\nbreak\" TEXT)",
                                           "INSERT INTO \"" + table + "\" VALUES ('one')"});
    auto w = Opened(file);
    EXPECT_EQ(w->Title(), "sales\\u202Etxt.db");
    EXPECT_EQ(Names(*w, 0), std::vector<std::string>{table});
    w->SelectTableOrView(table, false);
    w->ShowTableDetails(false);
    EXPECT_EQ(CurrentCaption(*w), table);

    MessageBox::BeginScript({MessageBox::Button::OK});
    EXPECT_TRUE(w->HandleMenuAction("TablesDropTable"));
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "Would you like to drop table 'rtl\\u202Egnp.exe'?");
    EXPECT_TRUE(Names(*w, 0).empty());
}

namespace {
std::string FileBytes(const FolderItem& file) {
    std::ifstream in(file.NativePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tables t0000.. and one view: more objects than an open reads at once.
std::vector<std::string> BigSchema(int tables) {
    std::vector<std::string> statements;
    for (int i = 0; i < tables; ++i) {
        std::string n = std::to_string(i);
        statements.push_back("CREATE TABLE t" + std::string(4 - n.size(), '0') + n +
                             " (id INTEGER PRIMARY KEY, name TEXT)");
    }
    statements.push_back("CREATE VIEW v AS SELECT name FROM t0000");
    return statements;
}
} // namespace

// A schema too big to read at once is read on the window's opening thread:
// OpenDatabase returns with the window opening (no connection for its
// commands, yet not blank for the shell's next open) and the open finishes
// from the event loop, the SQL editor's words a slice at a time after it;
// the file itself is not changed. Closing the window meanwhile stops the
// read and lets the file go, saying nothing; a schema whose late record
// cannot be read fails as any failed open does, leaving the window blank.
TEST_F(MainWindowTest, ABigSchemaIsReadWithTheWindowAnswering) {
    mPages->RealSQLEditorPages = true;
    FolderItem file = MakeDatabase("big.db", BigSchema(1500));
    const std::string before = FileBytes(file);
    auto w = NewWindow();
    w->Show();
    ASSERT_TRUE(w->OpenDatabase(file));
    EXPECT_TRUE(w->IsOpening());
    EXPECT_FALSE(w->Blank());
    EXPECT_EQ(w->DBController(), nullptr);
    EXPECT_EQ(w->Title(), "big.db");
    EXPECT_FALSE(w->WinToolbar()->RefreshButton->Enabled());
    EXPECT_FALSE(w->OpenDatabase(file)) << "one open at a time";
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !w->IsOpening(); }));
    std::vector<std::string> tables = Names(*w, 0);
    ASSERT_EQ(tables.size(), 1500u);
    EXPECT_EQ(tables.front(), "t0000");
    EXPECT_EQ(tables.back(), "t1499");
    EXPECT_EQ(Names(*w, 1), std::vector<std::string>{"v"});
    EXPECT_GT(w->DatabaseID(), 0);
    EXPECT_TRUE(w->WinToolbar()->RefreshButton->Enabled());
    EXPECT_TRUE(Messages().empty());

    w->AddSQLEditorTab();
    auto* editor = dynamic_cast<SQLEditorScreen*>(w->Tabs()->Screen(w->Tabs()->value()).get());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsFillingWords());
    EXPECT_TRUE(editor->GetWords("t1499").empty());
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !editor->IsFillingWords(); }));
    EXPECT_EQ(editor->GetWords("t1499"),
              (std::vector<std::string>{"t1499", "t1499.id", "t1499.name"}));
    // The completion knows every table and view, with their columns.
    const SqlCompletion& completion = editor->Completion();
    EXPECT_EQ(completion.Tables().size(), 1501u);
    EXPECT_EQ(completion.Candidates("SELECT * FROM t149", 14, "t149"),
              (std::vector<std::string>{"t1490", "t1491", "t1492", "t1493", "t1494", "t1495",
                                        "t1496", "t1497", "t1498", "t1499"}));
    EXPECT_EQ(completion.Candidates("SELECT T0007.", 7, "T0007."),
              (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(completion.Candidates("SELECT x. FROM v x", 7, "x."),
              std::vector<std::string>{"name"});
    w->CloseWindow(true);
    GuiTest::ProcessEvents();
    EXPECT_EQ(FileBytes(file), before);

    auto closing = NewWindow();
    closing->Show();
    ASSERT_TRUE(closing->OpenDatabase(file));
    ASSERT_TRUE(closing->IsOpening());
    closing->CloseWindow(true);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(closing->IsOpening());
    EXPECT_TRUE(Messages().empty());
    SQLiteDatabase exclusive;
    exclusive.DatabaseFile = file;
    exclusive.BusyTimeoutMs = 0;
    ASSERT_TRUE(exclusive.Connect());
    exclusive.SQLExecute("BEGIN EXCLUSIVE");
    EXPECT_FALSE(exclusive.Error()) << "the file is let go: " << exclusive.ErrorMessage();
    exclusive.Rollback();
    exclusive.Close();

    FolderItem bad = MakeDatabase("bad.db", BigSchema(1500));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(bad.NativePath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                               "'CREATE TABLE t1499 (' WHERE name = 't1499'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    MessageBox::BeginScript();
    auto failing = NewWindow();
    failing->Show();
    const std::string blankTitle = failing->Title();
    ASSERT_TRUE(failing->OpenDatabase(bad));
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !failing->IsOpening(); }));
    EXPECT_TRUE(failing->Blank());
    EXPECT_EQ(failing->Title(), blankTitle);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("\"bad.db\" could not be opened: malformed database schema"),
              std::string::npos)
        << Messages()[0];
    EXPECT_EQ(failing->DBSourceList()->ListCount(), 0);
    EXPECT_EQ(SettingsColumn("SELECT Name FROM DatabaseInfo"), std::vector<std::string>{"big.db"});
}

namespace {
// The turns of the event loop (a timer of period zero fires once in each),
// the turn of the first paint of any widget and the turn in which a
// cooperative thread first reached a yield point.
struct TurnWatch : QObject {
    TurnWatch() {
        gWatch = this;
        QCoreApplication::instance()->installEventFilter(this);
        mTicker.SetPeriod(0);
        mTicker.Action = [this] { ++turn; };
        mTicker.SetMode(Timer::kModeMultiple);
        Cooperative::gYieldHook = [] {
            if (gWatch->firstThreadTurn < 0 && Thread::Current())
                gWatch->firstThreadTurn = gWatch->turn;
        };
    }
    ~TurnWatch() override {
        Cooperative::gYieldHook = nullptr;
        QCoreApplication::instance()->removeEventFilter(this);
        gWatch = nullptr;
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && firstPaintTurn < 0)
            firstPaintTurn = turn;
        return false;
    }
    int turn = 0, firstPaintTurn = -1, firstThreadTurn = -1;
    Timer mTicker;
    static inline TurnWatch* gWatch = nullptr;
};
} // namespace

// A window opening a big schema paints first, and its read begins in a
// later turn: the first paint (the first one of a window loads its fonts)
// and the read's first slice do not hold the event loop together.
TEST_F(MainWindowTest, ABigSchemaIsReadAfterTheWindowsFirstPaint) {
    FolderItem file = MakeDatabase("big.db", BigSchema(1500));
    TurnWatch watch;
    auto w = NewWindow();
    w->Show();
    EXPECT_FALSE(w->HasPainted());
    ASSERT_TRUE(w->OpenDatabase(file));
    EXPECT_EQ(watch.firstThreadTurn, -1);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !w->IsOpening(); }));
    EXPECT_TRUE(w->HasPainted());
    EXPECT_EQ(Names(*w, 0).size(), 1500u);
    ASSERT_GE(watch.firstPaintTurn, 0);
    ASSERT_GE(watch.firstThreadTurn, 0);
    EXPECT_GT(watch.firstThreadTurn, watch.firstPaintTurn);
}

// After a big schema's read the saved tabs come back a turn after the list,
// the window still opening until then. A window closed in between keeps
// the file's saved tabs as they were.
TEST_F(MainWindowTest, ABigSchemaRestoresItsSavedTabsAfterItsList) {
    FolderItem file = MakeDatabase("big.db", BigSchema(1500));
    auto first = NewWindow();
    first->Show();
    ASSERT_TRUE(first->OpenDatabase(file));
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !first->IsOpening(); }));
    first->AddSQLEditorTab();
    first->SelectTableOrView("t1200", false);
    first->ShowTableDetails(false);
    first->Tabs()->SetValue(2);
    first->CloseWindow();
    const std::vector<std::string> saved{"Database", "SQL Editor 1", "t1200"};
    ASSERT_EQ(SettingsColumn("SELECT TabName FROM Tab ORDER BY ID"), saved);
    const std::vector<std::string> current = SettingsColumn("SELECT Selected FROM Tab ORDER BY ID");

    // One turn of the event loop at a time, until the list has come.
    auto openUntilListed = [&] {
        auto w = NewWindow();
        w->Show();
        EXPECT_TRUE(w->OpenDatabase(file));
        auto list = w->DBSourceList();
        for (int i = 0; i < 20000000 && list->ListCount() == 0 && w->IsOpening(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return w;
    };
    auto w = openUntilListed();
    EXPECT_EQ(Names(*w, 0).size(), 1500u);
    EXPECT_TRUE(w->IsOpening());
    EXPECT_EQ(Captions(*w), std::vector<std::string>{"Database"});
    EXPECT_TRUE(w->WinToolbar()->RefreshButton->Enabled());
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !w->IsOpening(); }));
    EXPECT_EQ(Captions(*w), saved);
    EXPECT_EQ(CurrentCaption(*w), "t1200");
    EXPECT_TRUE(ItemNamed(*w, "t1200")->selected());
    EXPECT_EQ(w->CurrentObject()->Name, "t1200");
    w->CloseWindow();
    EXPECT_EQ(SettingsColumn("SELECT TabName FROM Tab ORDER BY ID"), saved);

    auto closing = openUntilListed();
    ASSERT_TRUE(closing->IsOpening());
    ASSERT_EQ(Captions(*closing), std::vector<std::string>{"Database"});
    closing->CloseWindow();
    GuiTest::ProcessEvents();
    EXPECT_FALSE(closing->IsOpening());
    EXPECT_EQ(Captions(*closing), std::vector<std::string>{"Database"});
    EXPECT_EQ(SettingsColumn("SELECT TabName FROM Tab ORDER BY ID"), saved);
    EXPECT_EQ(SettingsColumn("SELECT Selected FROM Tab ORDER BY ID"), current);
    EXPECT_TRUE(Messages().empty());
}

namespace {
int SelectedRows(MainWindow& w) {
    int n = 0;
    for (int64_t t = 0; t < 2; ++t) {
        auto title = std::dynamic_pointer_cast<SourceListTitle>(w.DBSourceList()->Item(t));
        for (int64_t i = 0; title && i < title->ListCount(); ++i)
            n += std::static_pointer_cast<SourceListItem>(title->Child(i))->selected() ? 1 : 0;
    }
    return n;
}
} // namespace

// A reload shows the schema as it is now and keeps the current object's
// row selected, both titles open as after a refill: over the same schema it
// keeps its rows as they are, over a changed one it makes them again.
TEST_F(MainWindowTest, AReloadShowsTheSchemaAsItIsAndKeepsTheCurrentRowSelected) {
    auto w = Opened(MusicDatabase());
    w->SelectTableOrView("albums", false);
    SourceListItemPtr albums = ItemNamed(*w, "Albums");
    ASSERT_TRUE(albums && albums->selected());
    ASSERT_EQ(w->CurrentObject()->Name, "Albums");
    auto tables = std::static_pointer_cast<SourceListTitle>(w->DBSourceList()->Item(0));
    auto views = std::static_pointer_cast<SourceListTitle>(w->DBSourceList()->Item(1));
    tables->SetExpanded(false);
    views->SetExpanded(false);

    w->Reload();
    EXPECT_EQ(w->DBSourceList()->Item(0), tables);
    EXPECT_EQ(ItemNamed(*w, "Albums"), albums) << "the same schema keeps its rows";
    EXPECT_TRUE(tables->expanded());
    EXPECT_TRUE(views->expanded());
    EXPECT_TRUE(albums->selected());
    EXPECT_EQ(SelectedRows(*w), 1);
    EXPECT_EQ(w->CurrentObject()->Name, "Albums");
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "artists"}));
    EXPECT_EQ(Names(*w, 1), std::vector<std::string>{"Totals"});

    Connection(*w)->SQLExecute("CREATE TABLE Zebras (x)");
    w->Commit();
    w->Reload();
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "Zebras", "artists"}));
    SourceListItemPtr again = ItemNamed(*w, "Albums");
    ASSERT_TRUE(again);
    EXPECT_NE(again, albums);
    EXPECT_TRUE(again->selected());
    EXPECT_EQ(SelectedRows(*w), 1);
    EXPECT_EQ(w->CurrentObject()->Name, "Albums");

    // With the SQL editor current no row is selected, before and after.
    w->AddSQLEditorTab();
    ASSERT_EQ(SelectedRows(*w), 0);
    w->Reload();
    EXPECT_EQ(SelectedRows(*w), 0);
    EXPECT_EQ(w->CurrentObject(), nullptr);
    EXPECT_EQ(Names(*w, 0).size(), 4u);
}

// Names are found in any case, and among names that differ only in the case
// of a letter beyond ASCII (different objects to the engine) the exact one:
// for the list's selection and for the saved tabs of the next open.
TEST_F(MainWindowTest, NamesAreFoundInAnyCaseAndTheExactOneFirst) {
    FolderItem file = MakeDatabase(
        "names.db", {"CREATE TABLE \"\xC3\x89mile\" (x)", "CREATE TABLE \"\xC3\xA9mile\" (x)",
                     "CREATE TABLE Plain (x)", "CREATE VIEW Vue AS SELECT 1"});
    const std::string upper = "\xC3\x89mile", lower = "\xC3\xA9mile";
    auto w = Opened(file);
    ASSERT_EQ(Names(*w, 0), (std::vector<std::string>{"Plain", upper, lower}));
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"PLAIN", false, "Plain"},      {upper, false, upper},  {lower, false, lower},
        {"vue", true, "Vue"},           {"Plain", true, "Vue"}, // no view of that name: unchanged
        {"\xC3\x89MILE", false, lower},                         // both in any case: the last stays
    };
    for (const auto& [name, isView, shown] : cases) {
        w->SelectTableOrView(name, isView);
        EXPECT_TRUE(ItemNamed(*w, shown)->selected()) << name;
        EXPECT_EQ(SelectedRows(*w), 1) << name;
        EXPECT_EQ(w->CurrentObject()->Name, shown) << name;
    }

    w->SelectTableOrView(lower, false);
    w->ShowTableDetails(false);
    w->SelectTableOrView("vue", true);
    w->ShowTableDetails(false);
    w->Tabs()->SetValue(1);
    const std::vector<std::string> saved{"Database", lower, "Vue"};
    ASSERT_EQ(Captions(*w), saved);
    w->CloseWindow();
    auto again = Opened(file);
    EXPECT_EQ(Captions(*again), saved);
    EXPECT_EQ(CurrentCaption(*again), lower);
    EXPECT_TRUE(ItemNamed(*again, lower)->selected());
    EXPECT_EQ(again->CurrentObject()->Name, lower);
    for (int64_t i = 1; i < 3; ++i) {
        auto* page = dynamic_cast<TableTabCalls*>(again->Tabs()->Screen(i).get());
        ASSERT_TRUE(page && page->Table());
        EXPECT_EQ(page->Table()->Name, saved[size_t(i)]);
    }
}

// "Create a sample database" through the start-up window: by the time the
// window shows it, the sample is committed in the file, so that another
// program reads every table while the window stays open (and no journal is
// left), with AutoCommit on or off.
TEST_F(MainWindowTest, TheSampleDatabaseIsCommittedBeforeItsWindowShows) {
    mApp->ShowStartupWindow();
    ASSERT_TRUE(mApp->mStartupWindow);
    for (bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "AutoCommit on" : "AutoCommit off");
        PreferencesModule::AppPrefs->Set("AutoCommit", autoCommit);
        const FolderItem file = mData.Child(autoCommit ? "sample-on.sqlite" : "sample-off.sqlite");
        FileDialogs::BeginScript({file});
        MessageBox::BeginScript();
        GuiTest::Click(*mApp->mStartupWindow->SampleDatabaseButton());
        GuiTest::ProcessEvents();
        auto* w = dynamic_cast<MainWindow*>(Window::FrontWindow());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsVisible());
        EXPECT_TRUE(MessageBox::ShownMessages().empty());
        EXPECT_EQ(Names(*w, 0).size(), 11u);

        // Another program, while the window is open.
        EXPECT_FALSE(std::filesystem::exists(file.NativePath() + "-journal"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.NativePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        auto count = [&](const char* sql) {
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
            int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
            sqlite3_finalize(st);
            return n;
        };
        EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 11);
        EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'view'"), 2);
        EXPECT_GT(count("SELECT count(*) FROM Track"), 1000);
        EXPECT_GT(count("SELECT count(*) FROM InvoiceLine"), 1000);
        sqlite3_close(db);
        EXPECT_FALSE(w->DBController()->HasPendingChanges());
        w->CloseWindow(true);
    }
    PreferencesModule::AppPrefs->Set("AutoCommit", true);
}

namespace {

// A WAL database of rows 1 and 2 in a folder of its own; with walLeft a
// third row stays in its -wal file (no checkpoint when it closes) and its
// -shm file is gone, as another program that ended without cleaning up
// leaves them.
FolderItem WalDatabase(const FolderItem& folder, const std::string& name, bool walLeft) {
    const FolderItem file = folder.Child(name);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.NativePath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; CREATE TABLE item(x);"
                           "INSERT INTO item VALUES (1), (2); PRAGMA wal_checkpoint(TRUNCATE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    if (walLeft) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(db, "INSERT INTO item VALUES (3)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    sqlite3_close(db);
    std::error_code ec;
    std::filesystem::remove(file.NativePath() + "-shm", ec);
    EXPECT_EQ(std::filesystem::exists(file.NativePath() + "-wal"), walLeft);
    return file;
}

} // namespace

// A WAL database where nothing can be written (a read-only disk; here a
// folder without write permission, so as root the test runs again as an
// unprivileged user): the open says why, offers to open it read-only, and
// reads it so when chosen.
TEST_F(MainWindowTest, AWalDatabaseInAFolderThatCannotBeWrittenIsOfferedReadOnly) {
    ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT();
    struct Case {
        const char* label;
        // The read-only open reads a file of any name as that file.
        const char* name;
        bool walLeft;
        const char* explanation;
        int64_t rowsSeen;
    };
    const Case cases[] = {
        {"checkpointed", "shop.db", false, "Opened read-only, it can be read but not changed.", 2},
        {"changes left in its -wal", "shop?immutable=0#%41 x.db", true,
         "Opened read-only, it can be read but not changed. The changes that only its -wal "
         "file holds are not shown.",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const FolderItem folder = TestSupport::NewTempFolder("readonly");
        const FolderItem file = WalDatabase(folder, c.name, c.walLeft);
        ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);

        // Cancel: nothing opens.
        MessageBox::BeginScript({MessageBox::Button::Cancel});
        auto w = NewWindow();
        EXPECT_FALSE(w->OpenDatabase(file));
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        const MessageBox::Shown& asked = MessageBox::ShownMessages()[0];
        EXPECT_EQ(asked.message,
                  "The database \"" + std::string(c.name) +
                      "\" could not be opened for writing: its folder cannot be written, and a "
                      "WAL database needs its -wal and -shm files beside it.");
        EXPECT_EQ(asked.actionCaption, "Open Read-Only");
        EXPECT_EQ(asked.explanation, c.explanation);
        EXPECT_TRUE(w->Blank());

        // Open Read-Only: the rows are read, nothing can be written.
        MessageBox::BeginScript({MessageBox::Button::OK});
        ASSERT_TRUE(w->OpenDatabase(file));
        w->Show();
        GuiTest::ProcessEvents();
        EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(Names(*w, 0), std::vector<std::string>{"item"});
        ASSERT_TRUE(w->DBController()->IsReadOnly());
        std::optional<Variant> count = w->DBController()->FirstValue("SELECT count(*) FROM item");
        ASSERT_TRUE(count);
        EXPECT_EQ(count->Int64Value(), c.rowsSeen);
        w->DBController()->SQLExecute("INSERT INTO item VALUES (4)");
        EXPECT_TRUE(w->DBController()->Error());
        w->CloseWindow(true);
        chmod(folder.Path().c_str(), 0755);
        // The file is as it was.
        EXPECT_EQ(std::filesystem::exists(file.NativePath() + "-shm"), false);
    }
}

TEST_F(MainWindowTest, AFolderIsRefusedWithItsOwnMessage) {
    const FolderItem folder = mData.Child("archive.db");
    std::filesystem::create_directory(folder.NativePath());
    MessageBox::BeginScript();
    auto w = NewWindow();
    EXPECT_FALSE(w->OpenDatabase(folder));
    EXPECT_TRUE(w->Blank());
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"\"archive.db\" is a folder, not a database file."});
    EXPECT_EQ(SettingsColumn("SELECT COUNT(*) FROM DatabaseInfo"), std::vector<std::string>{"0"});
}

TEST_F(MainWindowTest, AFileThatIsNotARegularFileIsRefusedWithoutWaitingOnIt) {
    for (const TestSupport::SpecialFile& special :
         TestSupport::MakeSpecialFiles(mData, "shop.db")) {
        if (special.kind == "a folder")
            continue; // it has its own message
        for (bool readOnly : {false, true}) {
            SCOPED_TRACE(special.kind + (readOnly ? ", read-only" : ""));
            MessageBox::BeginScript();
            OpenRequest request;
            request.ReadOnly = readOnly;
            auto w = NewWindow();
            EXPECT_FALSE(w->OpenDatabase(special.file, request));
            EXPECT_TRUE(w->Blank());
            EXPECT_EQ(Messages(), std::vector<std::string>{"The database \"" + special.file.Name() +
                                                           "\" could not be opened: it is not a "
                                                           "regular file (it is a folder, a "
                                                           "device, a pipe or a socket)"});
            EXPECT_EQ(MessageBox::ShownMessages()[0].kind, MessageBox::Kind::Stop);
            EXPECT_TRUE(mApp->mRecentItems.empty());
        }
    }
}

TEST_F(MainWindowTest, AMissingFileIsSaidNotToExistAndIsNotMade) {
    const FolderItem missing = mData.Child("missing.db");
    MessageBox::BeginScript();
    auto w = NewWindow();
    EXPECT_FALSE(w->OpenDatabase(missing));
    EXPECT_TRUE(w->Blank());
    EXPECT_EQ(Messages(), std::vector<std::string>{"The database \"missing.db\" could not be "
                                                   "opened: the file does not exist"});
    EXPECT_FALSE(missing.Exists());
}

TEST_F(MainWindowTest, AReadOnlyOpenTakesNoWriteLockAndSaysSoInTheTitle) {
    const FolderItem file = MusicDatabase();
    OpenRequest request;
    request.ReadOnly = true;
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenDatabase(file, request));
    w->Show();
    GuiTest::ProcessEvents();
    EXPECT_EQ(w->Title(), "music.db (read-only)");
    ASSERT_TRUE(w->DBController()->IsReadOnly());
    w->DBController()->SQLExecute("INSERT INTO Albums (Title) VALUES ('Two')");
    EXPECT_TRUE(w->DBController()->Error());
    // Another program writes while the window has the file open.
    SQLiteDatabase other;
    other.DatabaseFile = file;
    ASSERT_TRUE(other.Connect());
    other.SQLExecute("INSERT INTO Albums (Title) VALUES ('Elsewhere')");
    other.Commit();
    EXPECT_FALSE(other.Error()) << other.ErrorMessage();
    std::optional<Variant> count = w->DBController()->FirstValue("SELECT count(*) FROM Albums");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->Int64Value(), 2);

    // No command that would change the file is offered, with a table
    // selected too; one that comes anyway is refused with the reason.
    ASSERT_TRUE(ItemNamed(*w, "Albums"));
    ItemNamed(*w, "Albums")->SetSelected(true);
    MenuBar::EnableMenuItems(*w->MenuBar(), w.get());
    for (const char* name :
         {"TablesAddTable", "DatabaseAddView", "TablesAlterTable", "TablesDropTable",
          "TablesRenameTable", "TablesEditData", "FileImportTableFromCSV", "DatabaseVacuumDatabase",
          "DatabaseAnalyze", "SQLCreateViewfromSQL"})
        EXPECT_FALSE(w->MenuBar()->FindItem(name)->Enabled) << name;
    for (const char* name : {"TablesOpenTableDetails", "SQLAddSQLEditor", "FileExportSchemaasSQL"})
        EXPECT_TRUE(w->MenuBar()->FindItem(name)->Enabled) << name;
    EXPECT_FALSE(w->WinToolbar()->AddTableButton->Enabled());
    const std::string reason = "\"music.db\" is open read-only: it can be read but not changed.";
    EXPECT_EQ(w->WinToolbar()->AddTableButton->HelpTag(), reason);
    MessageBox::BeginScript();
    w->_TablesDropTable_Action();
    w->_DatabaseVacuumDatabase_Action();
    w->_FileImportTableFromCSV_Action();
    w->_SQLCreateViewfromSQL_Action();
    EXPECT_EQ(Messages(), std::vector<std::string>(4, reason));
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "artists"}));
}

TEST_F(MainWindowTest, TheOpenRequestsTablePageAndScriptFollowTheOpen) {
    const FolderItem script = mData.Child("report.sql");
    ASSERT_TRUE(Files::WriteAtomically(script, "SELECT * FROM Albums;\n"));
    struct Case {
        const char* label;
        std::string table;
        bool withScript;
        std::vector<std::string> captions;
        std::vector<std::string> messages;
        const char* csv = nullptr;
    };
    const Case cases[] = {
        {"a table in another case", "albums", false, {"Database", "Albums"}, {}},
        {"a view", "Totals", false, {"Database", "Totals"}, {}},
        {"a script", "", true, {"Database", "SQL Editor 1"}, {}},
        {"no such table",
         "Nothing",
         false,
         {"Database"},
         {"There is no table or view named \"Nothing\" in \"music4.db\"."}},
        {"a CSV file that is not there",
         "",
         false,
         {"Database"},
         {"The CSV file \"gone.csv\" could not be found."},
         "gone.csv"},
        {"a folder named as the CSV file",
         "",
         false,
         {"Database"},
         {"\"exports.csv\" is a folder, not a CSV file."},
         "exports.csv"},
    };
    std::filesystem::create_directory(mData.Child("exports.csv").NativePath());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A file of its own: a file's open tabs come back when it opens again.
        const FolderItem file = MusicDatabase("music" + std::to_string(++n) + ".db");
        MessageBox::BeginScript();
        OpenRequest request;
        request.Table = c.table;
        if (c.withScript)
            request.Script = script;
        if (c.csv)
            request.ImportCsv = mData.Child(c.csv);
        auto w = NewWindow();
        ASSERT_TRUE(w->OpenDatabase(file, request));
        w->Show();
        EXPECT_TRUE(GuiTest::WaitUntil(
            [&] { return Captions(*w).size() == c.captions.size() && !w->IsOpening(); }));
        GuiTest::WaitUntil([&] { return Messages().size() == c.messages.size(); });
        EXPECT_EQ(Captions(*w), c.captions);
        EXPECT_EQ(Messages(), c.messages);
        if (c.withScript) {
            EXPECT_NE(std::find(RecordingSQLEditorPage::Commands.begin(),
                                RecordingSQLEditorPage::Commands.end(), "reopen report.sql read"),
                      RecordingSQLEditorPage::Commands.end());
        }
        w->CloseWindow(true);
        RecordingSQLEditorPage::Commands.clear();
    }
}

TEST_F(MainWindowTest, TheNamedTableOpensOnItsRowsAndTheImportStartsOnIt) {
    mPages->RealTableDetailsScreens = true;
    const FolderItem csv = mData.Child("more.csv");
    ASSERT_TRUE(Files::WriteAtomically(csv, "Id,Title\n2,Two\n"));
    mDialogs->OnImportCSV = [](Window&, const FolderItem&, const std::vector<std::string>&) {
        return std::optional<CsvImportOptions>();
    };
    OpenRequest request;
    request.Table = "albums";
    request.ImportCsv = csv;
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenDatabase(MusicDatabase(), request));
    w->Show();
    auto page = [&] {
        return dynamic_cast<TableDetailsScreen*>(w->Tabs()->Screen(w->Tabs()->value()).get());
    };
    EXPECT_TRUE(GuiTest::WaitUntil([&] {
        return !w->IsOpening() && page() && !page()->IsLoading() &&
               page()->TableDataList()->RowCount() == 1;
    }));
    ASSERT_TRUE(page());
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Albums"}));
    EXPECT_EQ(page()->DetailsTab()->Value(), TablePanelSupport::DataTab);
    EXPECT_TRUE(GuiTest::WaitUntil([&] { return mDialogs->ImportSelected == "Albums"; }));
    w->CloseWindow(true);
}

TEST_F(MainWindowTest, AFileThatCannotBeWrittenOpensReadOnlyWithANote) {
    ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT();
    const FolderItem file = MusicDatabase("locked.db");
    ASSERT_EQ(chmod(file.Path().c_str(), 0444), 0);
    MessageBox::BeginScript();
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenDatabase(file));
    w->Show();
    GuiTest::ProcessEvents();
    EXPECT_EQ(Messages(), std::vector<std::string>{"The database \"locked.db\" cannot be written, "
                                                   "so it is open read-only: it can be read but "
                                                   "not changed."});
    EXPECT_EQ(w->Title(), "locked.db (read-only)");
    EXPECT_TRUE(w->DBController()->IsReadOnly());
    // The database page's settings say why they cannot change.
    const PragmaSettings::Result result =
        w->DBController()->ApplySetting("user_version", "7", nullptr);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "The database is open read-only: its settings cannot be changed.");
    w->CloseWindow(true);
    chmod(file.Path().c_str(), 0644);
}
