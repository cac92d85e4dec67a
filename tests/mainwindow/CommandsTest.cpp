// The menu commands of a main window with their enabling, and the schema
// commands with what each reports, read back from the database file.
#include "MainWindowFixture.h"
#include "db/ChangeHistory.h"
#include "dialogs/ReportWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

const char* const kFlagOffItems[] = {
    "SQLRunSQL",       "SQLExplainSQL",          "SQLExplainQueryPlan", "FileOpenSQL",
    "FileSave",        "TablesOpenTableDetails", "TablesRenameTable",   "TablesAlterTable",
    "TablesDropTable", "TablesLoadData",         "TablesEditData",      "FileExportData"};

std::string ReadFile(const FolderItem& f) {
    std::ifstream in(f.NativePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int64_t Count(const SQLiteDatabasePtr& db, const std::string& sql) {
    RecordSetPtr rs = db->SQLSelect(sql);
    return rs && !rs->IsEOF() ? rs->IdxField(1).Int64Value() : -1;
}

// The file's schema rows (type, name, table, SQL), by name, without the
// engine's own objects; with script, that script is run into it first.
std::vector<std::string> SchemaRows(const FolderItem& f, const std::string& script = "") {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(f.NativePath().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    if (!script.empty()) {
        EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
    }
    sqlite3_free(error);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT type || '|' || name || '|' || tbl_name || '|' || sql "
                       "FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                       "ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The access letter of a native menu caption, in lower case; none when it
// has none ("&&" shows a literal ampersand).
QChar AccessLetter(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Checks the entries of a native menu (or of the bar) as the keyboard
// reaches them: each has an access letter that no other entry of the same
// menu has; their submenus the same. The shortcut column of every entry
// goes into `keys`, where no two entries may show the same.
void CheckAccessKeys(const QList<QAction*>& entries, const std::string& path,
                     std::map<std::string, std::string>& keys) {
    std::map<QChar, std::string> taken;
    for (QAction* a : entries) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString text = a->text();
        const int tab = int(text.indexOf('\t'));
        const QString caption = tab < 0 ? text : text.left(tab);
        const std::string entry = path + "\"" + caption.toStdString() + "\"";
        const QChar letter = AccessLetter(caption);
        EXPECT_FALSE(letter.isNull()) << entry << " has no access key";
        if (!letter.isNull()) {
            auto [other, fresh] = taken.emplace(letter, entry);
            EXPECT_TRUE(fresh) << entry << " has the access key of " << other->second;
        }
        if (tab >= 0) {
            auto [other, fresh] = keys.emplace(text.mid(tab + 1).toStdString(), entry);
            EXPECT_TRUE(fresh) << entry << " shows the key of " << other->second;
        }
        if (QMenu* sub = a->menu()) {
            // A menu of the bar is filled as it opens.
            Q_EMIT sub->aboutToShow();
            CheckAccessKeys(sub->actions(), entry + " > ", keys);
        }
    }
}

} // namespace

TEST_F(MainWindowTest, EveryMenuEntryHasAnAccessKeyOfItsOwnAndEveryShortcutOneEntry) {
    auto w = Opened(MusicDatabase());
    w->Show();
    auto* frame = qobject_cast<QMainWindow*>(w->NativeWidget());
    ASSERT_TRUE(frame && frame->menuBar());
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_EQ(menus.size(), 8);
    auto check = [&](const char* context) {
        SCOPED_TRACE(context);
        std::map<std::string, std::string> keys;
        CheckAccessKeys(menus, "", keys);
        EXPECT_EQ(
            keys.count(QKeySequence("Ctrl+Q").toString(QKeySequence::NativeText).toStdString()), 1u)
            << "Exit shows its key";
    };
    w->SelectTableOrView("Albums", false);
    check("the database page, a table selected");
    w->AddSQLEditorTab();
    check("a SQL page");
}

TEST_F(MainWindowTest, TheMenuItemsWithoutAutoEnableFollowThePageAndTheSelection) {
    auto w = Opened(MusicDatabase());
    auto enabled = [&] {
        MenuBar::EnableMenuItems(*w->MenuBar(), w.get());
        std::vector<std::string> on;
        for (const char* name : kFlagOffItems)
            if (w->MenuBar()->FindItem(name)->Enabled)
                on.push_back(name);
        return on;
    };
    using V = std::vector<std::string>;
    // The database page, nothing selected.
    EXPECT_EQ(enabled(), V{});
    // A table selected.
    w->SelectTableOrView("Albums", false);
    EXPECT_EQ(enabled(), (V{"TablesOpenTableDetails", "TablesRenameTable", "TablesAlterTable",
                            "TablesDropTable", "TablesLoadData", "TablesEditData"}));
    // A view selected: no Rename and no Edit Data.
    w->SelectTableOrView("Totals", true);
    EXPECT_EQ(enabled(), (V{"TablesOpenTableDetails", "TablesAlterTable", "TablesDropTable",
                            "TablesLoadData"}));
    // The title row selected by a right click counts as no selection.
    auto list = w->DBSourceList();
    list->BringRowTopsUpToDate();
    SimulatedInput::MouseDown(*list, 60, int(list->Item(0)->rowTop) + 10, true);
    SimulatedInput::MouseUp(*list, 60, int(list->Item(0)->rowTop) + 10);
    EXPECT_EQ(enabled(), V{});
    // A SQL editor current, nothing selected.
    w->AddSQLEditorTab();
    EXPECT_EQ(enabled(),
              (V{"SQLRunSQL", "SQLExplainSQL", "SQLExplainQueryPlan", "FileOpenSQL", "FileSave"}));

    // The auto-enabled items are available in a blank window too.
    auto blank = NewWindow();
    blank->Show();
    MenuBar::EnableMenuItems(*blank->MenuBar(), blank.get());
    for (const char* name : {"DatabaseRefresh", "TablesAddTable", "DatabaseAddView",
                             "SQLAddSQLEditor", "SQLCreateViewfromSQL", "DatabaseVacuumDatabase",
                             "DatabaseIntegrityCheck", "DatabaseAnalyze", "FileExportSchemaasSQL"})
        EXPECT_TRUE(blank->MenuBar()->FindItem(name)->Enabled) << name;
    // Commit and Rollback only while changes are pending.
    for (const char* name : {"SQLCommit", "SQLRollback"})
        EXPECT_FALSE(blank->MenuBar()->FindItem(name)->Enabled) << name;
}

TEST_F(MainWindowTest, PageCommandsGoToThePageOfTheCurrentTabOnly) {
    auto w = Opened(MusicDatabase());
    // Nothing to send them to: every command is taken and dropped.
    for (const char* item : {"TablesLoadData", "TablesEditData", "FileExportData"})
        EXPECT_TRUE(w->HandleMenuAction(item)) << item;
    EXPECT_TRUE(RecordingTableDetailsScreen::Commands.empty());

    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    for (const char* item : {"TablesLoadData", "TablesEditData", "FileExportData", "SQLRunSQL"})
        EXPECT_TRUE(w->HandleMenuAction(item));
    EXPECT_EQ(RecordingTableDetailsScreen::Commands,
              (std::vector<std::string>{"Load", "Edit", "ExportData"}));

    w->AddSQLEditorTab();
    RecordingSQLEditorPage::Commands.clear();
    for (const char* item : {"SQLRunSQL", "SQLExplainSQL", "SQLExplainQueryPlan", "FileOpenSQL",
                             "FileSave", "FileExportData", "TablesLoadData"})
        EXPECT_TRUE(w->HandleMenuAction(item));
    EXPECT_EQ(RecordingSQLEditorPage::Commands,
              (std::vector<std::string>{"RunSQL", "ExplainSQL", "ExplainQueryPlan", "OpenSQL",
                                        "SaveSQL", "ExportData"}));
    EXPECT_EQ(RecordingTableDetailsScreen::Commands.size(), 3u);
}

TEST_F(MainWindowTest, CommitAndRollbackActOnTheWindowsConnection) {
    FolderItem file = MusicDatabase();
    auto w = Opened(file);
    w->DBController()->SQLExecute("INSERT INTO Albums (Title) VALUES ('Two')");
    EXPECT_TRUE(w->HandleMenuAction("SQLRollback"));
    EXPECT_EQ(Count(Connection(*w), "SELECT COUNT(*) FROM Albums"), 1);
    w->DBController()->SQLExecute("INSERT INTO Albums (Title) VALUES ('Three')");
    // The window shows the change pending, and its Commit button comes on.
    for (int i = 0; i < 20000000 && !w->WinToolbar()->CommitButton->Enabled(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(GuiTest::ClickToolItem(*w->WinToolbar(), w->WinToolbar()->CommitButton));
    SQLiteDatabase other;
    other.DatabaseFile = file;
    ASSERT_TRUE(other.Connect());
    RecordSetPtr rs = other.SQLSelect("SELECT COUNT(*) FROM Albums");
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 2);
    rs->Close();
    other.Close();
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
}

TEST_F(MainWindowTest, VacuumAnalyzeAndIntegrityCheckReportTheirOutcome) {
    auto w = Opened(MusicDatabase());
    auto status = [&] { return w->MainStatus()->Text(); };

    EXPECT_TRUE(w->HandleMenuAction("DatabaseVacuumDatabase"));
    WaitForTool(w.get());
    EXPECT_EQ(status(), "Command completed successfully");
    // VACUUM cannot run inside the transaction an uncommitted write opened.
    w->DBController()->SQLExecute("INSERT INTO Albums (Title) VALUES ('Two')");
    EXPECT_TRUE(w->HandleMenuAction("DatabaseVacuumDatabase"));
    WaitForTool(w.get());
    EXPECT_NE(status().find("cannot VACUUM"), std::string::npos) << status();
    w->Rollback();

    w->UpdateStatus("");
    EXPECT_TRUE(w->HandleMenuAction("DatabaseAnalyze"));
    WaitForTool(w.get());
    EXPECT_EQ(status(), "Command completed successfully");
    EXPECT_EQ(Messages(), std::vector<std::string>{"The tables and indices in the database have "
                                                   "been analyzed to optimize performance."});
    EXPECT_GT(Count(Connection(*w), "SELECT COUNT(*) FROM sqlite_stat1"), 0);

    // A failing ANALYZE says why and shows no success note.
    MessageBox::BeginScript();
    Connection(*w)->SQLExecute("PRAGMA query_only = 1");
    EXPECT_TRUE(w->HandleMenuAction("DatabaseAnalyze"));
    WaitForTool(w.get());
    EXPECT_NE(status().find(": "), std::string::npos);
    EXPECT_NE(status(), "Command completed successfully");
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    Connection(*w)->SQLExecute("PRAGMA query_only = 0");

    EXPECT_TRUE(w->HandleMenuAction("DatabaseIntegrityCheck"));
    WaitForTool(w.get());
    EXPECT_EQ(Messages(), std::vector<std::string>{"The database is OK."});
}

// Swaps the pages of the indexes I and J behind the engine's back (a
// connection of the C API without the program's defensive settings), so an
// integrity check finds every row of both missing from its index.
static void SwapIndexPages(const FolderItem& file) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.NativePath().c_str(), &raw), SQLITE_OK);
    const char* swap = "PRAGMA writable_schema = ON;"
                       "UPDATE sqlite_master SET rootpage = CASE name"
                       " WHEN 'I' THEN (SELECT rootpage FROM sqlite_master WHERE name = 'J')"
                       " ELSE (SELECT rootpage FROM sqlite_master WHERE name = 'I') END"
                       " WHERE name IN ('I', 'J');";
    ASSERT_EQ(sqlite3_exec(raw, swap, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

TEST_F(MainWindowTest, IntegrityProblemsAreListedInOneMessage) {
    // Two indexes of the same shape over different rows, their pages
    // swapped behind the engine's back (a connection of the C API without
    // the program's defensive settings).
    FolderItem file = MakeDatabase("bad.db", {"CREATE TABLE T (a)", "CREATE INDEX I ON T (a)",
                                              "CREATE TABLE U (a)", "CREATE INDEX J ON U (a)",
                                              "INSERT INTO T VALUES (1), (2), (3)",
                                              "INSERT INTO U VALUES (7), (8), (9)"});
    ASSERT_NO_FATAL_FAILURE(SwapIndexPages(file));
    MessageBox::BeginScript();
    FolderItem f = file;
    auto w = NewWindow();
    if (!w->OpenDatabase(f))
        GTEST_SKIP() << "the engine refuses the damaged schema: " << Messages().at(0);
    w->IntegrityCheck();
    WaitForTool(w.get());
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("The database has errors: \n", 0), 0u) << Messages()[0];
    EXPECT_NE(Messages()[0].find("\n", 27), std::string::npos) << "several problem rows";
}

TEST_F(MainWindowTest, AHundredIntegrityProblemsScrollInAWindowThatFitsTheScreen) {
    // As above, with enough rows that the check stops at its hundred lines.
    FolderItem file = MakeDatabase(
        "worse.db", {"CREATE TABLE T (a)", "CREATE INDEX I ON T (a)", "CREATE TABLE U (a)",
                     "CREATE INDEX J ON U (a)",
                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200)"
                     " INSERT INTO T SELECT x FROM n",
                     "INSERT INTO U SELECT a + 1000 FROM T"});
    ASSERT_NO_FATAL_FAILURE(SwapIndexPages(file));
    MessageBox::BeginScript();
    auto w = NewWindow();
    if (!w->OpenDatabase(file))
        GTEST_SKIP() << "the engine refuses the damaged schema: " << Messages().at(0);
    std::vector<std::string> shown;
    Window::SetModalHandlerForTesting([&](Window& modal) {
        shown.push_back(modal.ClassName());
        modal.Show();
        auto* report = dynamic_cast<ReportWindow*>(&modal);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->Title(), "Integrity Check");
        EXPECT_EQ(report->Heading()->Text(), "The database has errors: ");
        const std::string lines = report->Lines()->Text();
        // The check's "*** in database main ***", then its hundred findings.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 100) << lines;
        EXPECT_TRUE(report->Lines()->ReadOnly());
        const Screen screen = Screen::At(0);
        EXPECT_LE(report->Height(), screen.AvailableHeight);
        EXPECT_GE(report->Top(), screen.AvailableTop);
        EXPECT_LE(report->Top() + report->Height(), screen.AvailableTop + screen.AvailableHeight);
        GuiTest::Click(*report->OKButton());
        EXPECT_FALSE(report->IsOpen());
    });
    w->IntegrityCheck();
    WaitForTool(w.get());
    EXPECT_EQ(shown, std::vector<std::string>{"ReportWindow"});
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
}

TEST_F(MainWindowTest, DropAsksFirstAndDropsOnlyOnConfirmation) {
    FolderItem file = MusicDatabase();
    auto w = Opened(file);
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);

    MessageBox::BeginScript({MessageBox::Button::Cancel});
    EXPECT_TRUE(w->HandleMenuAction("TablesDropTable"));
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    const auto& shown = MessageBox::ShownMessages()[0];
    EXPECT_EQ(shown.message, "Would you like to drop table 'Albums'?");
    EXPECT_EQ(shown.explanation, "Dropping a table cannot be undone.");
    EXPECT_EQ(shown.actionCaption, "Drop table");
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "artists"}));

    MessageBox::BeginScript({MessageBox::Button::OK});
    w->UpdateStatus("something");
    EXPECT_TRUE(w->HandleMenuAction("TablesDropTable"));
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Customers", "artists"}));
    EXPECT_EQ(Count(Connection(*w), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Albums'"), 0);
    // Its tab closes; the status line is empty after the reload.
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database"}));
    EXPECT_EQ(w->MainStatus()->Text(), "");

    // A view's confirmation names a view.
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    w->SelectTableOrView("Totals", true);
    w->DropTable();
    EXPECT_EQ(MessageBox::ShownMessages().at(0).actionCaption, "Drop view");

    // With changes Undo could take back, the question says the drop ends
    // the change history; cancelled, the history stays.
    {
        DatabaseController::Change change(*w->DBController(), ChangeKind::CellEdit, "edit");
        w->DBController()->SQLExecute("INSERT INTO artists (Name) VALUES ('x')");
    }
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    w->SelectTableOrView("Customers", false);
    w->DropTable();
    EXPECT_EQ(MessageBox::ShownMessages().at(0).explanation,
              "Dropping a table cannot be undone. It ends the change history: the change made "
              "before it can no longer be undone.");
    EXPECT_TRUE(w->DBController()->History()->CanUndo());

    // Without a current object nothing is asked.
    MessageBox::BeginScript();
    w->AddSQLEditorTab();
    w->DropTable();
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
}

TEST_F(MainWindowTest, RenameRetitlesTheTabAndRefusesEmptyOrUnchangedNames) {
    auto w = Opened(MusicDatabase());
    std::optional<std::string> answer;
    std::vector<std::string> asked;
    mDialogs->OnRenameTable = [&](Window&, const std::string& old) {
        asked.push_back(old);
        return answer;
    };
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);

    struct Case {
        const char* label;
        std::optional<std::string> answer;
        std::vector<std::string> tables;
        std::string caption;
        size_t messages;
    } cases[] = {
        {"cancelled", std::nullopt, {"Albums", "Customers", "artists"}, "Albums", 0},
        {"unchanged", "Albums", {"Albums", "Customers", "artists"}, "Albums", 0},
        {"empty", "", {"Albums", "Customers", "artists"}, "Albums", 1},
        {"blank", "  ", {"Albums", "Customers", "artists"}, "Albums", 1},
        // Refused by the database: said so.
        {"taken by another table", "Customers", {"Albums", "Customers", "artists"}, "Albums", 1},
        {"renamed", "Records", {"Customers", "Records", "artists"}, "Records", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MessageBox::BeginScript();
        answer = c.answer;
        w->SelectTableOrView(Names(*w, 0).at(0) == "Albums" ? "Albums" : "Records", false);
        EXPECT_TRUE(w->HandleMenuAction("TablesRenameTable"));
        EXPECT_EQ(Names(*w, 0), c.tables);
        EXPECT_EQ(w->Tabs()->caption(1), c.caption);
        EXPECT_EQ(MessageBox::ShownMessages().size(), c.messages);
    }
    EXPECT_EQ(Count(Connection(*w), "SELECT COUNT(*) FROM Records"), 1);

    // A view is never renamed.
    asked.clear();
    w->SelectTableOrView("Totals", true);
    w->RenameTable();
    EXPECT_TRUE(asked.empty());
}

TEST_F(MainWindowTest, TheSchemaExportWritesTablesFirstInCreationOrderThroughATemporaryFile) {
    FolderItem file = MakeDatabase(
        "my.backup.db", {"CREATE TABLE Track (Id INTEGER PRIMARY KEY AUTOINCREMENT, AlbumId)",
                         "CREATE TABLE Album (Id INTEGER PRIMARY KEY, Title TEXT UNIQUE)",
                         "CREATE INDEX IFK_TrackAlbumId ON Track (AlbumId)",
                         "INSERT INTO Track (AlbumId) VALUES (1)", "ANALYZE"});
    auto w = Opened(file);
    FolderItem target = mData.Child("schema.sql");
    FileDialogs::BeginScript({target});
    EXPECT_TRUE(w->HandleMenuAction("FileExportSchemaasSQL"));
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, "my.sql");
    EXPECT_EQ(ReadFile(target),
              "CREATE TABLE Track (Id INTEGER PRIMARY KEY AUTOINCREMENT, AlbumId);\n"
              "CREATE TABLE Album (Id INTEGER PRIMARY KEY, Title TEXT UNIQUE);\n"
              "CREATE INDEX IFK_TrackAlbumId ON Track (AlbumId);\n"
              "\n");
    EXPECT_TRUE(MessageBox::ShownMessages().empty());

    // Cancelling writes nothing; a folder that cannot be written to says so
    // and leaves no file behind.
    FileDialogs::BeginScript({FolderItem()});
    EXPECT_TRUE(w->HandleMenuAction("FileExportSchemaasSQL"));
    FolderItem locked = TestSupport::NewTempFolder("readonly");
    chmod(locked.NativePath().c_str(), 0555);
    FileDialogs::BeginScript({locked.Child("schema.sql")});
    EXPECT_TRUE(w->HandleMenuAction("FileExportSchemaasSQL"));
    chmod(locked.NativePath().c_str(), 0755);
    if (getuid() != 0) { // the superuser writes into a read-only folder all the same
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_NE(Messages()[0].find("could not be written"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(locked.Path()));
    }
    // A folder that is not there fails for everyone.
    MessageBox::BeginScript();
    FileDialogs::BeginScript({mData.Child("gone").Child("schema.sql")});
    EXPECT_TRUE(w->HandleMenuAction("FileExportSchemaasSQL"));
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_NE(Messages()[0].find("could not be written"), std::string::npos);
    EXPECT_FALSE(mData.Child("gone").Exists());

    // Objects whose names sort before what they stand on (an index, a view
    // on a view made after it, a trigger, a table made after a view that
    // reads it was replaced) run back into an empty database as they were.
    FolderItem tangled = MakeDatabase(
        "tangled.db", {"CREATE TABLE Z (a, b)", "CREATE INDEX A_idx ON Z (a)",
                       "CREATE VIEW V2 AS SELECT a FROM Z", "CREATE VIEW V1 AS SELECT a FROM V2",
                       "CREATE TABLE Log (x)",
                       "CREATE TRIGGER B_trg AFTER INSERT ON Z BEGIN INSERT INTO Log VALUES "
                       "(new.a); END",
                       "CREATE TABLE Y (c)", "DROP VIEW V2",
                       "CREATE VIEW V2 AS SELECT c AS a FROM Y", "CREATE TABLE W (c)"});
    auto t = Opened(tangled);
    FolderItem tangledSql = mData.Child("tangled.sql");
    FileDialogs::BeginScript({tangledSql});
    t->ExportSchemaAsSQL();
    FolderItem copy = mData.Child("copy.db");
    std::vector<std::string> original = SchemaRows(tangled);
    EXPECT_EQ(original.size(), 8u);
    EXPECT_EQ(SchemaRows(copy, ReadFile(tangledSql)), original);

    // An empty schema gives a file of one line end.
    auto empty = Opened(MakeDatabase("empty.db", {}));
    FileDialogs::BeginScript({mData.Child("empty.sql")});
    empty->ExportSchemaAsSQL();
    EXPECT_EQ(ReadFile(mData.Child("empty.sql")), "\n");
}

TEST_F(MainWindowTest, TheSchemaExportOfVirtualTablesAndCommentedViewsReplaysIntoAnEmptyDatabase) {
    // A full-text table (its shadow tables are made by its own CREATE, and
    // one sorts before a view and an index that follow), views whose SQL
    // ends in a line comment or in a block comment, and a trigger on a view.
    FolderItem file = MakeDatabase(
        "fts.db",
        {"CREATE VIRTUAL TABLE ft USING fts5(title, body)",
         "INSERT INTO ft VALUES ('one', 'first row'), ('two', 'second row')",
         "CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)", "CREATE INDEX t_b ON t (b) -- by b",
         "CREATE VIEW commented AS SELECT 1 AS one -- note",
         "CREATE VIEW hits AS SELECT title FROM ft WHERE ft MATCH 'row' /* all */",
         "CREATE VIEW ft_view AS SELECT a, b FROM t -- a; b",
         "CREATE TRIGGER ft_view_ins INSTEAD OF INSERT ON ft_view BEGIN INSERT INTO t "
         "VALUES (new.a, new.b); END -- trailing"});
    auto w = Opened(file);
    FolderItem sql = mData.Child("fts.sql");
    FileDialogs::BeginScript({sql});
    w->ExportSchemaAsSQL();
    const std::string text = ReadFile(sql);
    EXPECT_EQ(text.find("ft_data"), std::string::npos) << text;
    EXPECT_EQ(text.find("ft_idx"), std::string::npos) << text;
    EXPECT_EQ(text.find("ft_config"), std::string::npos) << text;

    // Every statement of the file is complete on its own, and the file
    // replays without an error into the same schema (an index keeps the
    // line end that ends its comment before the ";").
    FolderItem copy = mData.Child("fts-copy.db");
    auto trimmed = [](std::vector<std::string> rows) {
        for (std::string& r : rows)
            while (!r.empty() && std::isspace(static_cast<unsigned char>(r.back())))
                r.pop_back();
        return rows;
    };
    EXPECT_EQ(trimmed(SchemaRows(copy, text)), trimmed(SchemaRows(file)));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.NativePath().c_str(), &db), SQLITE_OK);
    for (const char* view : {"commented", "hits", "ft_view"}) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + view).c_str(), -1, &st,
                                     nullptr),
                  SQLITE_OK)
            << view << ": " << sqlite3_errmsg(db);
        int rc = sqlite3_step(st);
        EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE) << view << ": " << sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

TEST_F(MainWindowTest, TheSampleScriptRunsStatementByStatementAndReportsFailures) {
    struct Case {
        const char* label;
        std::string script;
        std::vector<std::string> tables;
        std::vector<std::string> messages;
    } cases[] = {
        {"each statement on its own",
         "CREATE TABLE A (x);\nINSERT INTO A VALUES (1);\n  \nCREATE TABLE B (y);\n",
         {"A", "B"},
         {}},
        {"a failing statement is shown and the rest still runs",
         "CREATE TABLE A (x);\nINSERT INTO Nowhere VALUES (1);\nCREATE TABLE C (z);\n",
         {"A", "C"},
         {"DB Error: no such table: Nowhere\nSQL: INSERT INTO Nowhere VALUES (1)"}},
        {"CR LF line ends do not split the script: it goes over as one piece",
         "CREATE TABLE A (x);\r\nINSERT INTO Nowhere VALUES (1);\r\nCREATE TABLE D (y);\r\n",
         {"A"},
         {"DB Error: no such table: Nowhere\nSQL: CREATE TABLE A (x);\r\nINSERT INTO Nowhere "
          "VALUES (1);\r\nCREATE TABLE D (y);"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MessageBox::BeginScript();
        auto w = Opened(MakeDatabase("sample" + std::to_string(++n) + ".db", {}));
        w->UpdateStatus("before");
        w->RunScript(c.script);
        WaitForScript(w.get());
        EXPECT_EQ(Names(*w, 0), c.tables);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(w->MainStatus()->Text(), "");
    }
}

TEST_F(MainWindowTest, DesignerLaunchesFollowTheDialogsResult) {
    auto w = Opened(MusicDatabase());

    struct Call {
        std::string dialog, object, sql;
    };
    std::vector<Call> calls;
    MainWindowDialogs::TableDesignerResult result;
    mDialogs->OnTableDesigner = [&](Window&, const DatabaseControllerPtr& c,
                                    const DBObjectPtr& table) {
        calls.push_back({"table", table ? table->Name : "", ""});
        if (!result.Cancelled && !result.DropTable)
            c->SQLExecute("CREATE TABLE [" + result.TableName + "] (a)");
        return result;
    };
    bool viewAccepted = false;
    mDialogs->OnViewEditor = [&](Window&, const DatabaseControllerPtr&, const DBObjectPtr& view,
                                 const std::string& sql) {
        calls.push_back({"view", view ? view->Name : "", sql});
        return viewAccepted;
    };

    // Accepted: the new table is selected and its tab opened.
    result.TableName = "Fresh";
    EXPECT_TRUE(GuiTest::ClickToolItem(*w->WinToolbar(), w->WinToolbar()->AddTableButton));
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "Fresh", "artists"}));
    EXPECT_TRUE(ItemNamed(*w, "Fresh")->selected());
    EXPECT_EQ(CurrentCaption(*w), "Fresh");
    // Cancelled: nothing changes.
    result.Cancelled = true;
    result.TableName = "Other";
    w->HandleMenuAction("TablesAddTable");
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Fresh"}));
    // Alter goes to the table designer for a table, to the view editor for
    // a view; Create View from SQL hands over the editor's whole text.
    result.Cancelled = false;
    result.TableName = "Albums2";
    w->SelectTableOrView("Albums", false);
    w->HandleMenuAction("TablesAlterTable");
    w->SelectTableOrView("Totals", true);
    w->HandleMenuAction("TablesAlterTable");
    w->HandleMenuAction("SQLCreateViewfromSQL");
    w->AddSQLEditorTab();
    RecordingSQLEditorPage::Text = "SELECT 1;\n";
    viewAccepted = true;
    w->HandleMenuAction("SQLCreateViewfromSQL");
    // (the first Create View from SQL, with a view tab current, did nothing)
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].dialog + " " + calls[2].object, "table Albums");
    EXPECT_EQ(calls[3].dialog + " " + calls[3].object, "view Totals");
    EXPECT_EQ(calls[4].dialog + " " + calls[4].object + "|" + calls[4].sql, "view |SELECT 1;\n");
    EXPECT_EQ(Names(*w, 0),
              (std::vector<std::string>{"Albums", "Albums2", "Customers", "Fresh", "artists"}));
}

// Every key of the menu bar reaches one item in each context of the window:
// a key that two items declare goes to the one the page in front gives it,
// and while that one is disabled the key does nothing rather than reach the
// other.
TEST_F(MainWindowTest, EachKeyOfTheMenuBarReachesOneCommandInEachContext) {
    using V = std::vector<std::string>;
    FolderItem file = MusicDatabase();
    auto w = Opened(file);
    auto walk = [&](const char* context) {
        SCOPED_TRACE(context);
        MenuItemPtr bar = w->MenuBar();
        MenuBar::EnableMenuItems(*bar, w.get());
        std::map<std::string, V> byKey;
        std::function<void(MenuItem&)> visit = [&](MenuItem& menu) {
            for (size_t i = 0; i < menu.Count(); ++i) {
                MenuItemPtr item = menu.Item(i);
                const std::string key = MenuBar::NormalizeShortcut(item->KeyboardShortcut);
                if (item->Visible && !key.empty())
                    byKey[key].push_back(item->Name);
                visit(*item);
            }
        };
        visit(*bar);
        for (const auto& [key, names] : byKey) {
            std::string all;
            for (const std::string& n : names)
                all += " " + n;
            EXPECT_EQ(names.size(), 1u) << key << " is bound to" << all;
        }
        return byKey;
    };
    auto addTable = [&](const std::string& name) {
        SQLiteDatabase other;
        other.DatabaseFile = file;
        ASSERT_TRUE(other.Connect());
        other.SQLExecute("CREATE TABLE " + name + " (x)");
        other.Commit();
        other.Close();
    };
    auto listed = [&](const std::string& name) {
        V names = Names(*w, 0);
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    w->SelectTableOrView("Albums", false);
    auto keys = walk("the database page");
    EXPECT_EQ(keys["Ctrl+R"], V{"DatabaseRefresh"});
    EXPECT_EQ(keys["Ctrl+Shift+O"], V{"TablesOpenTableDetails"});
    addTable("Zebra");
    GuiTest::PressKeys(*w, "Ctrl+R");
    EXPECT_TRUE(listed("Zebra")) << "Ctrl+R refreshes the database";

    w->ShowTableDetails(false);
    walk("a TableDetailsScreen");

    w->AddSQLEditorTab();
    keys = walk("a SQL page");
    EXPECT_EQ(keys["Ctrl+R"], V{"SQLRunSQL"});
    EXPECT_EQ(keys["Ctrl+Shift+O"], V{"FileOpenSQL"});
    RecordingSQLEditorPage::Commands.clear();
    GuiTest::PressKeys(*w, "Ctrl+R");
    EXPECT_EQ(RecordingSQLEditorPage::Commands, V{"RunSQL"});
    // The menus show the key on its one item only.
    for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "DatabaseMenu")) {
        if (e.name == "DatabaseRefresh" || e.name == "TablesOpenTableDetails") {
            EXPECT_EQ(e.shortcut, "") << e.name;
        }
    }
    for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "SQLMenu")) {
        if (e.name == "SQLRunSQL") {
            EXPECT_EQ(e.shortcut, "Ctrl+R");
        }
    }

    // While the page runs its SQL, Ctrl+R neither runs it again nor
    // refreshes the database under it.
    RecordingSQLEditorPage::Running = true;
    RecordingSQLEditorPage::Commands.clear();
    addTable("Yak");
    GuiTest::PressKeys(*w, "Ctrl+R");
    EXPECT_TRUE(RecordingSQLEditorPage::Commands.empty());
    EXPECT_FALSE(listed("Yak"));
    RecordingSQLEditorPage::Running = false;
}
