// File > Import and File > Export through the menu bar's real dispatch: the
// file dialog, the settings the dialog gives, the work on the window's
// thread with its status and Cancel, and what reaches the files.
#include "MainWindowFixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs imports and exports from menu item to finished file. A scripted file dialog supplies the
// path, a callback in mDialogs supplies the options, and the menu item starts a transfer that the
// test waits out before it looks at results. The callback and the file script must both be in
// place before the menu item is chosen. Database results are read over a second connection, so
// changes the window has not committed do not show. Failed, cancelled and blocked imports must
// leave the database as it was.
std::string FileText(const FolderItem& f) {
    std::ifstream in(f.NativePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const FolderItem& f, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before an import can open it. Binary mode keeps the line ends as given.
    std::ofstream(f.NativePath(), std::ios::binary) << text;
}

// A value read by a connection of its own, as another program sees the file.
std::string ReadBack(const FolderItem& db, const std::string& sql) {
    sqlite3* h = nullptr;
    // Without the create flag, a wrong path does not leave a new empty database behind.
    sqlite3_open_v2(db.NativePath().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // Stays "(none)" when the statement does not prepare or gives no row. An SQL NULL reads as
    // "NULL", so the two cases can be told apart.
    std::string out = "(none)";
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)
                                                ? sqlite3_column_text(s, 0)
                                                : reinterpret_cast<const unsigned char*>("NULL"));
    // SQLite accepts a null statement here, so a failed prepare needs no branch of its own.
    sqlite3_finalize(s);
    sqlite3_close(h);
    return out;
}

class ImportExportTest : public MainWindowTest {
protected:
    // Waits for the import or export and its report.
    static void WaitForTransfer(MainWindow& w) {
        // Waits for all three signs, since a check made while the connection is still held or
        // Cancel still shows would see a half-finished state. A timeout leaves this helper but not
        // the test that called it.
        ASSERT_TRUE(GuiTest::WaitUntil([&] {
            return !w.IsTransferring() && !w.DBController()->IsHeld() &&
                   !w.TransferCancelButton()->Visible();
        }));
    }
};

} // namespace

TEST_F(ImportExportTest, ImportsAFileThroughTheMenuAndCommitsIt) {
    FolderItem dbFile = MusicDatabase();
    auto w = Opened(dbFile);
    FolderItem csv = mData.Child("sales.csv");
    // The quoted field holds the separator itself: "a;b" has to arrive as one value, not as two.
    WriteText(csv, "item;price\n\"a;b\";1.5\nc;2\n");
    std::vector<std::string> offered;
    mDialogs->OnImportCSV = [&](Window&, const FolderItem& file,
                                const std::vector<std::string>& tables) {
        EXPECT_EQ(file.NativePath(), csv.NativePath());
        offered = tables;
        std::string error;
        // Detect works out the format from the file, so the semicolon is not set by the test. The
        // table name is the one option it fills in.
        auto options = CsvImporter::Detect(file, error);
        options->Table = "sales";
        return options;
    };
    FileDialogs::BeginScript({csv});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileImportTableFromCSV"));
    WaitForTransfer(*w);
    // The view Totals is not offered. Capitals sort before small letters, which puts "artists"
    // last.
    EXPECT_EQ(offered, (std::vector<std::string>{"Albums", "Customers", "artists"}));
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    EXPECT_EQ(w->MainStatus()->Text(), "Imported 2 rows into \"sales\"");
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "artists", "sales"}));
    // AutoCommit is on: another program reads the rows.
    EXPECT_EQ(ReadBack(dbFile, "SELECT group_concat(item || '=' || price, ' ') FROM sales"),
              "a;b=1.5 c=2");
    EXPECT_FALSE(w->DBController()->HasPendingChanges());
}

TEST_F(ImportExportTest, AFailedImportSaysWhyAndChangesNothing) {
    FolderItem dbFile = MusicDatabase();
    auto w = Opened(dbFile);
    FolderItem csv = mData.Child("ragged.csv");
    WriteText(csv, "a,b\n1,2\n3\n");
    mDialogs->OnImportCSV = [&](Window&, const FolderItem&, const std::vector<std::string>&) {
        CsvImportOptions options;
        options.Table = "ragged";
        return std::optional<CsvImportOptions>(options);
    };
    FileDialogs::BeginScript({csv});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileImportTableFromCSV"));
    WaitForTransfer(*w);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "\"ragged.csv\" could not be imported: Line 3 has 1 field where the first row has "
              "2. The database is as it was.");
    // Neither the table nor the good row before the error may remain.
    EXPECT_EQ(ReadBack(dbFile, "SELECT count(*) FROM sqlite_schema WHERE name = 'ragged'"), "0");
    EXPECT_FALSE(w->DBController()->HasPendingChanges());

    // Cancelled file dialog: nothing asked, nothing run.
    mDialogs->OnImportCSV = [&](Window&, const FolderItem&, const std::vector<std::string>&) {
        // Reaching this callback is itself the failure, as the import options must not be asked
        // for when no file was chosen.
        ADD_FAILURE() << "no dialog without a file";
        return std::optional<CsvImportOptions>();
    };
    // An empty FolderItem in the script stands for a cancelled file dialog.
    FileDialogs::BeginScript({FolderItem()});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileImportTableFromCSV"));
    // Can be checked without waiting, because no transfer was started.
    EXPECT_FALSE(w->IsTransferring());
}

TEST_F(ImportExportTest, CancelInTheStatusBarStopsTheImportAndTheWindowAnswersMeanwhile) {
    FolderItem dbFile = MusicDatabase();
    auto w = Opened(dbFile);
    FolderItem csv = mData.Child("big.csv");
    std::string rows = "n,text\n";
    // The file has to be large enough for the import to be still running through the busy check
    // and the click on Cancel below. With few rows it could finish first.
    for (int i = 0; i < 300000; ++i)
        rows += std::to_string(i) + ",some text for row " + std::to_string(i) + "\n";
    WriteText(csv, rows);
    mDialogs->OnImportCSV = [&](Window&, const FolderItem&, const std::vector<std::string>&) {
        CsvImportOptions options;
        options.Table = "big";
        return std::optional<CsvImportOptions>(options);
    };
    FileDialogs::BeginScript({csv});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileImportTableFromCSV"));
    // Choosing the menu item returns while the import is still under way; the work goes on as
    // events are processed.
    ASSERT_TRUE(w->IsTransferring());
    ASSERT_TRUE(w->TransferCancelButton()->Visible());
    // While it runs the connection is held: a command that writes is
    // refused with the busy message, and the window goes on dispatching.
    ASSERT_TRUE(GuiTest::WaitUntil(
        [&] { return Text::StartsWith(w->MainStatus()->Text(), "Importing \"big.csv\"\u2026 "); }));
    // Checked again because the wait let the import go on. Had it finished, the vacuum below would
    // not be refused.
    ASSERT_TRUE(w->IsTransferring());
    // The menu item counts as chosen although the command is refused; the refusal shows in the
    // message box alone.
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "ToolsMenu", "DatabaseVacuumDatabase"));
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_NE(MessageBox::ShownMessages()[0].message.find("An import is in progress"),
              std::string::npos)
        << MessageBox::ShownMessages()[0].message;
    GuiTest::Click(*w->TransferCancelButton());
    WaitForTransfer(*w);
    EXPECT_EQ(w->MainStatus()->Text(), "The import was cancelled: the database is as it was");
    // The new table must be gone too, not just its rows.
    EXPECT_EQ(ReadBack(dbFile, "SELECT count(*) FROM sqlite_schema WHERE name = 'big'"), "0");
    EXPECT_FALSE(w->DBController()->HasPendingChanges());
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Albums", "Customers", "artists"}));
}

TEST_F(ImportExportTest, ExportsTheDatabaseTablesAndAQueryThroughTheMenu) {
    FolderItem dbFile = MusicDatabase();
    auto w = Opened(dbFile);
    std::vector<std::string> offered, ticked;
    ExportDataWindow::Kind asked{};
    // The callback captures this by reference and returns a copy, so later steps change the answer
    // without setting a new callback.
    ImportExportDialogs::ExportChoice answer;
    mDialogs->OnExportData = [&](Window&, ExportDataWindow::Kind kind,
                                 const std::vector<std::string>& tables,
                                 const std::vector<std::string>& preset) {
        asked = kind;
        offered = tables;
        ticked = preset;
        return std::optional<ImportExportDialogs::ExportChoice>(answer);
    };

    // The whole database as a dump, replayed by the sqlite3 shell.
    answer.Tables = {"Albums", "Customers", "artists"};
    FolderItem dump = mData.Child("music.sql");
    FileDialogs::BeginScript({dump});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportSQLDump"));
    WaitForTransfer(*w);
    EXPECT_EQ(asked, ExportDataWindow::Kind::SQLDump);
    // A dump starts with all offered tables ticked, whereas the CSV export further down starts
    // with the selected table.
    EXPECT_EQ(ticked, offered);
    EXPECT_EQ(FileDialogs::ShownDialogs().back().suggestedFileName, "music-dump.sql");
    // One row in all: Albums holds "One" and the other two tables are empty. The index, view and
    // trigger are not counted.
    EXPECT_EQ(w->MainStatus()->Text(), "Exported 1 row to \"music.sql\"");
    FolderItem replay = mData.Child("replay.db");
    // With -bail the shell stops at the first failing statement and returns an error, so a dump
    // that replays in part fails the test.
    std::string command =
        "sqlite3 -bail '" + replay.NativePath() + "' < '" + dump.NativePath() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Only tables were ticked, yet the index, the view and the trigger must be in the dump as
    // well.
    EXPECT_EQ(ReadBack(replay, "SELECT group_concat(name, ',') FROM (SELECT name FROM "
                               "sqlite_schema ORDER BY name)"),
              "Albums,Customers,IdxTitle,Totals,Trg,artists");
    EXPECT_EQ(ReadBack(replay, "SELECT Title FROM Albums"), "One");

    // Two tables as CSV: a folder is chosen (with the folder chooser, not
    // a save dialog), and each table goes into it, named after it.
    w->SelectTableOrView("Albums", false);
    answer.Tables = {"Albums", "artists"};
    FolderItem folder = mData.Child("csv");
    ASSERT_TRUE(folder.CreateAsFolder());
    FileDialogs::BeginScript({folder});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportTablesAsCSV"));
    WaitForTransfer(*w);
    // BeginScript began a new list of dialogs, so a count of one shows that no save dialog
    // followed the folder chooser.
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].kind, FileDialogs::Shown::Kind::Folder);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].prompt,
              "Each table goes to a file of its own name in this folder.");
    EXPECT_EQ(ticked, (std::vector<std::string>{"Albums"}));
    // FileText reads in binary mode, so the CRLF line ends are compared byte for byte.
    EXPECT_EQ(FileText(folder.Child("Albums.csv")), "Id,Title\r\n1,One\r\n");
    // An empty table still gets its file, with the header line alone.
    EXPECT_EQ(FileText(folder.Child("artists.csv")), "Id,Name\r\n");

    // JSON of the table.
    answer.Tables = {"Albums"};
    FileDialogs::BeginScript({mData.Child("albums.json")});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportAsJSON"));
    WaitForTransfer(*w);
    EXPECT_EQ(FileText(mData.Child("albums.json")), "[\n{\"Id\": 1, \"Title\": \"One\"}\n]\n");

    // The query of the SQL editor in front, run again whole.
    EXPECT_FALSE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportQueryAsCSV"))
        << "no SQL editor in front";
    w->AddSQLEditorTab();
    RecordingSQLEditorPage::Text = "SELECT Title, length(Title) AS n FROM Albums";
    answer.Csv.Separator = ';';
    FileDialogs::BeginScript({mData.Child("query.csv")});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportQueryAsCSV"));
    WaitForTransfer(*w);
    EXPECT_EQ(asked, ExportDataWindow::Kind::QueryAsCSV);
    // The separator set above shows in both lines, and n is 3, the length of "One".
    EXPECT_EQ(FileText(mData.Child("query.csv")), "Title;n\r\nOne;3\r\n");

    // A query that writes is refused; the file is not written.
    RecordingSQLEditorPage::Text = "DELETE FROM Albums";
    FileDialogs::BeginScript({mData.Child("nope.csv")});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportQueryAsCSV"));
    WaitForTransfer(*w);
    // The message list was not restarted in this test, so a count of one also shows that the
    // earlier exports raised no message.
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_NE(MessageBox::ShownMessages()[0].message.find(
                  "Only a statement that reads the database can be exported"),
              std::string::npos);
    EXPECT_FALSE(mData.Child("nope.csv").Exists());
    EXPECT_EQ(ReadBack(dbFile, "SELECT count(*) FROM Albums"), "1");
}

TEST_F(ImportExportTest, AnImportBlockedByAnotherProgramsLockSaysSo) {
    FolderItem dbFile = MusicDatabase();
    auto w = Opened(dbFile);
    FolderItem csv = mData.Child("ok.csv");
    WriteText(csv, "Id,Name\n7,Seven\n");
    mDialogs->OnImportCSV = [&](Window&, const FolderItem&, const std::vector<std::string>&) {
        CsvImportOptions options;
        // Adds to the existing table artists instead of making a new one.
        options.NewTable = false;
        options.Table = "artists";
        return std::optional<CsvImportOptions>(options);
    };
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile.NativePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. The window can
    // still have the file open but cannot write to it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    FileDialogs::BeginScript({csv});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileImportTableFromCSV"));
    WaitForTransfer(*w);
    // The lock is let go only after the transfer has ended; released earlier, it might let the
    // import through.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "\"ok.csv\" could not be imported: The database is locked by another program. The "
              "database is as it was.");
    // The row with Id 7 did not get in.
    EXPECT_EQ(ReadBack(dbFile, "SELECT count(*) FROM artists"), "0");
    EXPECT_FALSE(w->DBController()->HasPendingChanges());
}

TEST_F(ImportExportTest, ALatin1ExportSaysWhatItCouldNotWrite) {
    // Zoë and Köln exist in Latin-1. The emoji do not, and X'41FF' is an "A" followed by a byte
    // that is not valid UTF-8.
    FolderItem dbFile = MakeDatabase(
        "people.db", {"CREATE TABLE people (id INTEGER, name TEXT, city TEXT)",
                      "INSERT INTO people VALUES (1, 'Zoë', 'Köln'), (2, 'smile 🙂', 'Oslo'),"
                      " (3, CAST(X'41FF' AS TEXT), 'Graz 🙂')"});
    auto w = Opened(dbFile);
    ImportExportDialogs::ExportChoice answer;
    answer.Tables = {"people"};
    answer.Csv.Encoding = TextEncoding::Latin1;
    mDialogs->OnExportData = [&](Window&, ExportDataWindow::Kind, const std::vector<std::string>&,
                                 const std::vector<std::string>&) {
        return std::optional<ImportExportDialogs::ExportChoice>(answer);
    };
    // With a single table the chosen path is the CSV file itself, not a folder as with two tables.
    FolderItem out = mData.Child("people.csv");
    FileDialogs::BeginScript({out});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportTablesAsCSV"));
    WaitForTransfer(*w);
    EXPECT_EQ(w->MainStatus()->Text(), "Exported 3 rows to \"people.csv\"");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    // Counts texts, not rows: "smile 🙂", the damaged name and "Graz 🙂" make 3, although they lie
    // in two rows.
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "3 texts hold characters that Latin-1 cannot write (in the columns \"name\" and "
              "\"city\"): each of them was written as \"?\". Choose UTF-8 to write them exactly.");
    // ë and ö become the single bytes EB and F6, and an emoji of four UTF-8 bytes becomes one "?".
    // A hex escape takes in any hex digits that follow it, so changed text after \xEB or \xF6 may
    // need a split literal.
    EXPECT_EQ(FileText(out),
              "id,name,city\r\n1,Zo\xEB,K\xF6ln\r\n2,smile ?,Oslo\r\n3,A?,Graz ?\r\n");
}
