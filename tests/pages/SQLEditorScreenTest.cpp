// The SQL editor page on real database files: runs and their grid and status
// shapes, several statements, AutoCommit, the key wiring through the real
// dispatch, the page commands, script files, completion words, and a long
// load that keeps the event loop turning and stops when the page goes.
#include "pages/SQLEditorScreen.h"

#include "PagesTestSupport.h"
#include "db/DatabaseCompare.h"
#include "pages/SqlResultTabs.h"
#include "platform/Ticks.h"
#include "platform/Timer.h"
#include "platform/Yield.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Picture.h"
#include "platform/gui/TabPanel.h"
#include "support/Unprivileged.h"
#include "testkit/GuiTestSupport.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace PagesTest;

namespace {

const char* const kShop = "CREATE TABLE Customers (CustomerId INTEGER PRIMARY KEY, Name TEXT);"
                          "INSERT INTO Customers VALUES (1, 'Ann'), (2, NULL);"
                          "CREATE VIEW Totals AS SELECT COUNT(*) AS n FROM Customers;"
                          "CREATE INDEX IdxName ON Customers (Name);";

struct EditorFixture {
    FolderItem file;
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{600, 400};
    std::shared_ptr<RecordingSink> status = std::make_shared<RecordingSink>();

    explicit EditorFixture(const std::string& script = kShop) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        page().Constructor(controller);
        page().StatusText = status;
    }
    ~EditorFixture() { controller->Close(); }
    SQLEditorScreen& page() { return *shown.page; }
    ListboxBase& grid() { return *shown.page->ResultList(); }
    SQLiteDatabasePtr db() { return controller->ConnectionForTesting(); }

    void Run(const std::string& sql, const char* command = "RunSQL") {
        page().SetSQLCommand(sql);
        page().ProcessCommand(command);
        WaitForRun();
    }
    void WaitForRun() {
        LoopWhile([this] { return page().IsRunning(); });
    }
    void OpenSQL() {
        page().ProcessCommand("OpenSQL");
        LoopWhile([this] { return page().IsOpeningFile(); });
    }
    std::vector<std::string> Headings() {
        std::vector<std::string> out;
        for (int c = 0; c < grid().ColumnCount(); ++c)
            out.push_back(grid().Heading(c));
        return out;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int64_t r = 0; r < grid().RowCount(); ++r)
            out.push_back(Text::Join(grid().RowTexts(r), "|"));
        return out;
    }
};

using Strings = std::vector<std::string>;

// Types the text key by key through the real dispatch.
void TypeKeys(Control& control, const std::string& text) {
    for (char c : text)
        SimulatedInput::Key(control, std::string(1, c),
                            std::isupper(static_cast<unsigned char>(c)));
}

} // namespace

TEST(SQLEditorScreen, RunShowsRowsOrTheOutcome) {
    struct Case {
        const char* sql;
        Strings headings;
        Strings rows;
        std::string status;
    } cases[] = {
        {"SELECT CustomerId, Name FROM Customers ORDER BY 1",
         {"CustomerId", "Name"},
         {"1|Ann", "2|NULL"},
         "2 rows found"},
        {"SELECT Name AS who, 2.5 * CustomerId FROM Customers WHERE CustomerId = 1",
         {"who", "2.5 * CustomerId"},
         {"Ann|2.5"},
         "1 row found"},
        {"SELECT Name FROM Customers WHERE 0", {"Name"}, {}, "No rows found"},
        {"SELEC 1", {"n/a"}, {}, "line 1, column 1: near \"SELEC\": syntax error"},
        {"SELECT nosuch FROM Customers", {"n/a"}, {}, "line 1, column 8: no such column: nosuch"},
        {"  -- only a comment\n", {"n/a"}, {}, "Command completed successfully"},
        {"UPDATE Customers SET Name = 'Bo' WHERE CustomerId = 2", {}, {}, "No rows found"},
        {"SELECT 'Grüße, 東京' AS t", {"t"}, {"Grüße, 東京"}, "1 row found"},
        // A comment ends at its line's end, whatever the editor ends lines with.
        {"SELECT 1 AS a -- the first\n, 2 AS b", {"a", "b"}, {"1|2"}, "1 row found"},
    };
    EditorFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        f.Run(c.sql);
        EXPECT_EQ(f.Headings(), c.headings);
        EXPECT_EQ(f.Rows(), c.rows);
        EXPECT_EQ(f.status->Last(), c.status);
    }
    EXPECT_EQ(Scalar(f.db(), "SELECT Name FROM Customers WHERE CustomerId = 2"), "Bo");

    // Every column gets 100 pixels; a failed run keeps the widths it found.
    f.Run("SELECT 1 AS a, 2 AS b, 3 AS c");
    EXPECT_EQ(f.grid().ColumnWidths(), "100,100,100");
    f.Run("SELEC");
    EXPECT_EQ(f.grid().ColumnCount(), 1);
    EXPECT_EQ(f.grid().ColumnWidth(0), "100");
}

TEST(SQLEditorScreen, SeveralStatementsRunInTurnAndAFailureStopsThem) {
    EditorFixture f;
    // The grid shows the last statement that returns columns.
    f.Run("INSERT INTO Customers VALUES (3, 'Cy');\n"
          "SELECT Name FROM Customers ORDER BY CustomerId;\n"
          "UPDATE Customers SET Name = 'Di' WHERE CustomerId = 3; ; -- done\n");
    EXPECT_EQ(f.Headings(), Strings{"Name"});
    EXPECT_EQ(f.Rows(), (Strings{"Ann", "NULL", "Cy"}));
    EXPECT_EQ(f.status->Last(), "3 rows found");
    EXPECT_EQ(Scalar(f.db(), "SELECT Name FROM Customers WHERE CustomerId = 3"), "Di");

    // A failing middle statement stops the run before the last one, and the
    // status names the failure. With AutoCommit on the run is one unit:
    // the first insert is undone with it.
    f.Run("INSERT INTO Customers VALUES (4, 'Ed');"
          "INSERT INTO Customers VALUES (1, 'dup');"
          "INSERT INTO Customers VALUES (5, 'Flo');");
    EXPECT_EQ(f.status->Last(), "19: UNIQUE constraint failed: Customers.CustomerId (rolled back)");
    EXPECT_EQ(f.Headings(), Strings{"n/a"});
    EXPECT_EQ(Scalar(f.db(), "SELECT group_concat(CustomerId) FROM Customers"), "1,2,3");
    EXPECT_FALSE(f.db()->InTransaction());
}

TEST(SQLEditorScreen, AFailedRunLeavesNothingForALaterCommitWhenAutoCommitIsOn) {
    const char* const run = "insert into t values(1); insert into nosuch values(1);";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        AutoCommitSetting setting(on);
        EditorFixture f("CREATE TABLE t(x); CREATE TABLE u(y);");
        f.Run(run);
        EXPECT_EQ(f.status->Last(),
                  on ? "1: no such table: nosuch (rolled back)" : "1: no such table: nosuch");
        auto other = std::make_shared<SQLiteDatabase>();
        other->DatabaseFile = f.file;
        other->BusyTimeoutMs = 0;
        ASSERT_TRUE(other->Connect());
        if (on) {
            // Nothing is left in the connection and no lock is held.
            EXPECT_FALSE(f.db()->InTransaction());
            EXPECT_EQ(Scalar(f.db(), "SELECT count(*) FROM t"), "0");
            other->SQLExecute("INSERT INTO u VALUES (1)");
            EXPECT_FALSE(other->Error()) << other->ErrorMessage();
            other->Commit();
        } else {
            // The statements before the failing one stay in the user's
            // transaction.
            EXPECT_TRUE(f.db()->InTransaction());
            EXPECT_EQ(Scalar(f.db(), "SELECT count(*) FROM t"), "1");
        }
        // The next successful run commits only itself.
        f.Run("INSERT INTO u VALUES (2)");
        if (!on)
            f.page().ProcessCommand("Rollback");
        EXPECT_EQ(Scalar(other, "SELECT count(*) FROM t"), "0");
        EXPECT_EQ(Scalar(other, "SELECT group_concat(y) FROM u"), on ? "1,2" : "NULL");
        other->Close();
    }
    // A statement that fails part-way through its trigger: nothing of it or
    // of the run stays.
    EditorFixture f("CREATE TABLE t(x); CREATE TABLE log(m);"
                    "CREATE TRIGGER tr AFTER INSERT ON t WHEN new.x = 2 BEGIN"
                    " INSERT INTO log VALUES ('logged'); SELECT RAISE(FAIL, 'refused'); END;");
    f.Run("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);");
    EXPECT_EQ(f.status->Last(), "19: refused (rolled back)");
    EXPECT_EQ(Scalar(f.db(), "SELECT (SELECT count(*) FROM t) || (SELECT count(*) FROM log)"),
              "00");
    EXPECT_FALSE(f.db()->InTransaction());
    // A run that begins its own transaction still manages it; runs that
    // write nothing leave no transaction open.
    f.Run("BEGIN; INSERT INTO t VALUES (3); COMMIT;");
    EXPECT_EQ(f.status->Last(), "No rows found");
    f.Run("-- nothing\n");
    EXPECT_FALSE(f.db()->InTransaction());
    f.Run("SELECT count(*) FROM t");
    EXPECT_EQ(f.Rows(), Strings{"1"});
    EXPECT_FALSE(f.db()->InTransaction());
}

TEST(SQLEditorScreen, ExplainDescribesTheFirstStatementAndRunsNothing) {
    EditorFixture f;
    f.Run("SELECT * FROM Customers; DELETE FROM Customers", "explainsql");
    ASSERT_GE(f.grid().ColumnCount(), 2);
    EXPECT_EQ(f.grid().Heading(0), "addr");
    EXPECT_EQ(f.grid().Heading(1), "opcode");
    EXPECT_GT(f.grid().RowCount(), 2);
    EXPECT_EQ(Scalar(f.db(), "SELECT COUNT(*) FROM Customers"), "2");
    f.Run("DELETE FROM Customers", "ExplainSQL");
    EXPECT_EQ(Scalar(f.db(), "SELECT COUNT(*) FROM Customers"), "2");
    EXPECT_FALSE(f.db()->InTransaction());
}

TEST(SQLEditorScreen, AutoCommitDecidesWhetherARunIsCommitted) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        AutoCommitSetting setting(on);
        EditorFixture f;
        f.Run("INSERT INTO Customers VALUES (7, 'Gus')");
        EXPECT_EQ(f.db()->InTransaction(), !on);
        if (!on) {
            f.page().ProcessCommand("COMMIT");
            EXPECT_FALSE(f.db()->InTransaction());
            EXPECT_EQ(f.status->Last(), "Command completed successfully");
        }
        // Committed either way: a second connection sees the row.
        auto other = std::make_shared<SQLiteDatabase>();
        other->DatabaseFile = f.file;
        ASSERT_TRUE(other->Connect());
        EXPECT_EQ(Scalar(other, "SELECT Name FROM Customers WHERE CustomerId = 7"), "Gus");
        other->Close();
    }
}

TEST(SQLEditorScreen, PageCommandsAreMatchedWithoutCaseAndOthersIgnored) {
    EditorFixture f;
    f.page().SetSQLCommand("SELECT 1 AS one");
    for (const char* ignored : {"Run SQL", "", "Refresh", "Load"}) {
        f.page().ProcessCommand(ignored);
        EXPECT_EQ(f.grid().RowCount(), 0) << ignored;
        EXPECT_TRUE(f.status->Texts.empty()) << ignored;
    }
    f.page().ProcessCommand("rUnSqL");
    f.WaitForRun();
    EXPECT_EQ(f.Rows(), Strings{"1"});

    // Export: cancelled, nothing is written; with a file, the grid is.
    FolderItem out = TestSupport::NewTempFolder("export").Child("data.txt");
    FileDialogs::BeginScript({FolderItem(), out});
    f.page().ProcessCommand("ExportData");
    EXPECT_FALSE(out.Exists());
    f.page().ProcessCommand("exportdata");
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 2u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, "data.txt");
    FileDialogs::EndScript();
    LoopWhile([&] { return f.grid().IsExporting(); });
    EXPECT_EQ(ReadFile(out), "one\n1\n");

    // Without a connection behind the controller: Commit and Rollback do
    // nothing, a run only empties the grid, and the words are the keywords.
    ShownPage<SQLEditorScreen> lone;
    auto status = std::make_shared<RecordingSink>();
    lone.page->Constructor(std::make_shared<DatabaseController>());
    lone.page->StatusText = status;
    lone.page->SetSQLCommand("SELECT 1");
    for (const char* command : {"Commit", "Rollback", "RunSQL"})
        lone.page->ProcessCommand(command);
    EXPECT_TRUE(status->Texts.empty());
    EXPECT_EQ(lone.page->ResultList()->RowCount(), 0);
    EXPECT_EQ(lone.page->AutocompleteWords().size(), 121u);
}

TEST(SQLEditorScreen, CtrlReturnRunsAndOtherKeysClearTheStatus) {
    EditorFixture f;
    CodeEditField& field = *f.page().SQLField();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    TypeKeys(field, "SELECT Name FROM Customers");
    EXPECT_EQ(f.page().SQLCommand(), "SELECT Name FROM Customers");
    SimulatedInput::Key(field, std::string(1, Keys::Return), false, true);
    f.WaitForRun();
    EXPECT_EQ(f.Rows(), (Strings{"Ann", "NULL"}));
    EXPECT_EQ(f.status->Last(), "2 rows found");
    EXPECT_EQ(f.page().SQLCommand(), "SELECT Name FROM Customers") << "no line break";

    // Any other key, Return alone and the arrows included, clears it and
    // goes on to the editor.
    for (const char key : {Keys::Return, Keys::Left, 'x'}) {
        f.status->Texts.clear();
        SimulatedInput::Key(field, std::string(1, key));
        EXPECT_EQ(f.status->Texts, Strings{""}) << int(key);
    }
    // Return broke the line, Left went back before the break, x went there.
    EXPECT_EQ(f.page().SQLCommand(), "SELECT Name FROM Customersx" + field.LineDelimiter());
    EXPECT_EQ(f.grid().RowCount(), 2);
}

TEST(SQLEditorScreen, CompletionWordsAndCandidates) {
    EditorFixture f(std::string(kShop) +
                    "CREATE TABLE Orders (id INTEGER, [select] TEXT);"
                    "CREATE TABLE Items (id INTEGER, qty INTEGER);"
                    "CREATE TRIGGER OnOrder AFTER INSERT ON Orders BEGIN SELECT 1; END;");
    Strings words = f.page().AutocompleteWords();
    // 121 keywords; Customers and Orders with their two columns, Items with
    // its two (id shared with Orders), the view and the trigger; no index.
    EXPECT_EQ(words.size(), 121u + 5 + 5 + 4 + 1 + 1);
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end(), [](auto& a, auto& b) {
        return Text::FoldCase(a) < Text::FoldCase(b);
    }));
    EXPECT_EQ(std::count(words.begin(), words.end(), "id"), 1);
    EXPECT_EQ(std::count(words.begin(), words.end(), "IdxName"), 0);

    struct Case {
        const char* prefix;
        Strings words;
    } cases[] = {
        {"cust", {"CustomerId", "Customers", "Customers.CustomerId", "Customers.Name"}},
        {"CUST", {"CustomerId", "Customers", "Customers.CustomerId", "Customers.Name"}},
        {"Customers.N", {"Customers.Name"}},
        {"cons", {"CONSTRAINT"}},
        {"sele", {"SELECT", "select"}},
        {"orders.", {"Orders.id", "Orders.select"}},
        {"tot", {"Totals"}},
        {"onor", {"OnOrder"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.page().GetWords(c.prefix), c.words) << c.prefix;
        AutocompleteOptionsPtr options =
            f.page().SQLField_AutocompleteOptionsForPrefix(*f.page().SQLField(), c.prefix);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->Prefix, c.prefix);
        EXPECT_EQ(options->Options, c.words);
        EXPECT_EQ(options->LongestCommonPrefix, "");
    }

    // Only Tab with candidates, and without Alt, opens the pop-up.
    CodeEditField& field = *f.page().SQLField();
    const std::string tab(1, Keys::Tab);
    EXPECT_TRUE(f.page().SQLField_ShouldTriggerAutocomplete(field, tab, true));
    EXPECT_FALSE(f.page().SQLField_ShouldTriggerAutocomplete(field, tab, false));
    EXPECT_FALSE(f.page().SQLField_ShouldTriggerAutocomplete(field, "a", true));

    // A table made afterwards is not offered by this page, but by a new one.
    f.Run("CREATE TABLE Later (x)");
    EXPECT_TRUE(f.page().GetWords("later").empty());
    ShownPage<SQLEditorScreen> second;
    second.page->Constructor(f.controller);
    EXPECT_EQ(second.page->GetWords("later"), (Strings{"Later", "Later.x"}));
}

TEST(SQLEditorScreen, TheCaretLineIsTintedAndRuled) {
    EditorFixture f;
    CodeEditField& field = *f.page().SQLField();
    field.SetText("SELECT 1\nFROM x\n");
    field.SetCaretPos(10);
    ASSERT_EQ(field.CaretLine(), 1);
    for (int64_t line : {0, 1, 2}) {
        Color color = field.BackColor();
        EXPECT_TRUE(f.page().SQLField_UseBackgroundColorForLine(field, line, color));
        EXPECT_EQ(color.RGB(), line == 1 ? 0xFFFEE4u : 0xFFFFFFu) << line;
    }
    for (int64_t line : {0, 1}) {
        PicturePtr picture = std::make_shared<Picture>(40, 20);
        Graphics& g = picture->GetGraphics();
        g.ForeColor = Color::FromRGB(0xFFFFFF);
        g.FillRect(0, 0, 40, 20);
        f.page().SQLField_PaintBelowLine(field, line, g, 5, 2, 30, 16);
        const uint32_t expected = line == 1 ? 0xCCCCCCu : 0xFFFFFFu;
        EXPECT_EQ(picture->Pixel(10, 2).RGB(), expected) << line;  // top rule
        EXPECT_EQ(picture->Pixel(10, 17).RGB(), expected) << line; // bottom rule
        EXPECT_EQ(picture->Pixel(10, 9).RGB(), 0xFFFFFFu) << line;
        EXPECT_EQ(picture->Pixel(3, 2).RGB(), 0xFFFFFFu) << line; // the gutter
    }
}

TEST(SQLEditorScreen, LayoutFollowsThePageAndTheFocusComesAtOnce) {
    EditorFixture f;
    SQLEditorScreen& page = f.page();
    page.SetBounds(0, 0, 556, 376);
    page.SetBounds(0, 0, 656, 476);
    EXPECT_EQ(page.SQLField()->Width(), 638);
    EXPECT_EQ(page.SQLField()->Height(), 136);
    EXPECT_EQ(page.VerticalScroller()->Left(), 638);
    EXPECT_EQ(page.HorizontalScroller()->Width(), 636);
    EXPECT_EQ(page.HorizontalScroller()->Top(), 136);
    // The result's tabs (the grid's, the chart's) stand at the grid's place.
    TabPanel& results = page.ResultTabs().Panel();
    EXPECT_EQ(results.Top(), 164);
    EXPECT_EQ(results.Height(), 312);
    EXPECT_EQ(page.ResultList()->Top(), page.ResultTabs().TopOfPages());
    EXPECT_EQ(page.ResultList()->Height(), 312 - page.ResultTabs().TopOfPages());
    EXPECT_EQ(page.ResultList()->Width(), 656);

    // The scroll bars drive the editor.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "SELECT " + std::to_string(i) + ";\n";
    page.SetSQLCommand(text);
    page.VerticalScroller()->SetValue(10);
    EXPECT_EQ(page.SQLField()->ScrollPosition(), 10);

    // In a shown window the editor takes the focus at once: keys typed
    // right after reach it.
    f.shown.window->SetFocus();
    page.ResultList()->SetFocus();
    ASSERT_FALSE(page.SQLField()->HasFocus());
    page.SetSQLFieldFocus();
    EXPECT_TRUE(page.SQLField()->HasFocus());
}

TEST(SQLEditorScreen, ScriptFilesOpenAndSave) {
    EditorFixture f;
    FolderItem folder = TestSupport::NewTempFolder("scripts");
    FolderItem script = folder.Child("query.sql");
    const std::string sql = "SELECT 'Ελληνικά', '日本語' -- ünïcode\nFROM Customers;";
    MessageBox::BeginScript();

    // Save, then open into an emptied editor: the same text and one line end.
    f.page().SetSQLCommand(sql);
    FileDialogs::BeginScript({FolderItem(), script});
    f.page().ProcessCommand("SaveSQL");
    EXPECT_FALSE(script.Exists()); // cancelled
    f.page().ProcessCommand("SaveSQL");
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 2u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[1].title, "Save SQL to file");
    EXPECT_EQ(FileDialogs::ShownDialogs()[1].prompt, "Select a file to save your SQL");
    EXPECT_EQ(FileDialogs::ShownDialogs()[1].suggestedFileName, "SQLCommand.sql");
    EXPECT_EQ(ReadFile(script), sql);
    f.page().SetSQLCommand("");
    f.status->Texts.clear();
    FileDialogs::BeginScript({script});
    f.OpenSQL();
    EXPECT_EQ(f.page().SQLCommand(), sql);
    EXPECT_EQ(FileDialogs::ShownDialogs().at(0).filter, "SQL");
    EXPECT_TRUE(f.status->Texts.empty()) << "opening runs nothing and reports nothing";
    EXPECT_EQ(f.grid().RowCount(), 0);

    // Saving an empty editor writes an empty file; over an old file, it
    // replaces the whole file.
    f.page().SetSQLCommand("");
    FileDialogs::BeginScript({script});
    f.page().ProcessCommand("SaveSQL");
    EXPECT_EQ(ReadFile(script), "");

    // Bytes that are not UTF-8 are refused with a message; a missing file
    // is ignored; the editor keeps its text either way.
    FolderItem latin = folder.Child("latin1.sql");
    ASSERT_TRUE(Files::WriteAtomically(latin, "SELECT 'caf\xE9'"));
    f.page().SetSQLCommand("kept");
    FileDialogs::BeginScript({latin, folder.Child("missing.sql")});
    f.OpenSQL();
    f.OpenSQL();
    EXPECT_EQ(f.page().SQLCommand(), "kept");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "The file \"latin1.sql\" is not a UTF-8 text file and was not opened.");

    FileDialogs::EndScript();
    MessageBox::EndScript();
}

TEST(SQLEditorScreen, CopiedLinesEndAsTheSavedScriptsDo) {
    // Lines typed with Return, copied with the shortcut and saved: the
    // clipboard carries the same bytes as the file, the system's line end.
    EditorFixture f;
    CodeEditField& field = *f.page().SQLField();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    TypeKeys(field, "SELECT 1");
    SimulatedInput::Key(field, std::string(1, Keys::Return));
    TypeKeys(field, "FROM Customers");
    ASSERT_TRUE(SimulatedInput::KeyCombination(field, "Ctrl+A"));
    ASSERT_TRUE(SimulatedInput::KeyCombination(field, "Ctrl+C"));
    FolderItem script = TestSupport::NewTempFolder("copied").Child("copied.sql");
    FileDialogs::BeginScript({script});
    f.page().ProcessCommand("SaveSQL");
    FileDialogs::EndScript();
    EXPECT_EQ(ReadFile(script), "SELECT 1\nFROM Customers");
    EXPECT_EQ(Clipboard::Text(), ReadFile(script));
}

// What is not a regular file is never read (a pipe would wait for a writer
// for good, a link to a device would read without end), nor is a file
// larger than the limit; each says why, and the editor keeps its text.
TEST(SQLEditorScreen, OpenSQLRefusesWhatItCannotReadAndSaysWhy) {
    EditorFixture f;
    FolderItem folder = TestSupport::NewTempFolder("scripts");
    ASSERT_EQ(mkfifo(folder.Child("pipe.sql").NativePath().c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder.Child("zero.sql").Path());
    {
        // Sparse: no disk space is used for its size.
        std::ofstream(folder.Child("huge.sql").Path()) << "SELECT 1;";
        std::filesystem::resize_file(folder.Child("huge.sql").Path(),
                                     SQLEditorScreen::kMaxSQLFileBytes + 1);
    }
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"pipe.sql", "The file \"pipe.sql\" is not a regular file (it is a folder, a device or "
                     "a pipe) and was not opened."},
        {"zero.sql", "The file \"zero.sql\" is not a regular file (it is a folder, a device or "
                     "a pipe) and was not opened."},
        {"huge.sql", "The file \"huge.sql\" is larger than 200 MB and was not opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.page().SetSQLCommand("kept");
        MessageBox::BeginScript();
        FileDialogs::BeginScript({folder.Child(c.name)});
        f.OpenSQL();
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message, c.message);
        EXPECT_EQ(f.page().SQLCommand(), "kept");
    }
    FileDialogs::EndScript();
    MessageBox::EndScript();
}

TEST(SQLEditorScreen, OpenSQLSaysWhyAnUnreadableFileWasNotOpened) {
    ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT();
    EditorFixture f;
    FolderItem file = TestSupport::NewTempFolder("scripts").Child("secret.sql");
    ASSERT_TRUE(Files::WriteAtomically(file, "SELECT 1;"));
    ASSERT_EQ(chmod(file.NativePath().c_str(), 0), 0);
    f.page().SetSQLCommand("kept");
    MessageBox::BeginScript();
    FileDialogs::BeginScript({file});
    f.OpenSQL();
    FileDialogs::EndScript();
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "The file \"secret.sql\" could not be read: Permission denied.");
    MessageBox::EndScript();
    EXPECT_EQ(f.page().SQLCommand(), "kept");
}

// A large script is read piece by piece on its own thread: the handler
// returns at once, and the status bar shows how far the read is.
TEST(SQLEditorScreen, ALargeScriptIsReadWhileTheWindowAnswers) {
    EditorFixture f;
    FolderItem file = TestSupport::NewTempFolder("scripts").Child("big.sql");
    std::string sql;
    while (sql.size() < (size_t(8) << 20))
        sql += "INSERT INTO Customers(Name) VALUES ('a name of some length');\n";
    ASSERT_TRUE(Files::WriteAtomically(file, sql));
    FileDialogs::BeginScript({file});
    f.page().ProcessCommand("OpenSQL");
    EXPECT_TRUE(f.page().IsOpeningFile()) << "the handler returned before the read";
    // Saving in the middle of the read would cut the script short: nothing
    // is asked or written until it is in.
    EXPECT_FALSE(f.page().SaveSQL());
    EXPECT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(f.status->Last(), "The script is still being read; save it when it is in.");
    f.status->Texts.clear();
    LoopWhile([&] { return f.page().IsOpeningFile(); });
    FileDialogs::EndScript();
    EXPECT_EQ(ReadFile(file), sql);
    EXPECT_EQ(f.page().SQLCommand().size(), sql.size());
    EXPECT_FALSE(f.page().HasUnsavedText());
    ASSERT_FALSE(f.status->Texts.empty());
    EXPECT_EQ(f.status->Texts[0].rfind("Reading \u201Cbig.sql\u201D\u2026 ", 0), 0u)
        << f.status->Texts[0];
    EXPECT_EQ(f.status->Last(), "");
}

TEST(SQLEditorScreen, AScriptSavedUnchangedKeepsItsBytesAndItsLineEnds) {
    EditorFixture f;
    FolderItem folder = TestSupport::NewTempFolder("line-ends");
    MessageBox::BeginScript();
    const struct {
        const char* name;
        std::string bytes;
        // The bytes after a Return and "x" typed at the end of the text.
        std::string afterReturn;
    } cases[] = {
        {"crlf", "ab\r\ncd\r\nef\r\n", "ab\r\ncd\r\nef\r\n\r\nx"},
        {"lf without a last line end", "ab\ncd", "ab\ncd\nx"},
        {"cr", "ab\rcd\r", "ab\rcd\r\rx"},
        {"mixed", "a\r\nb\nc", "a\r\nb\nc\r\nx"},
        {"byte-order mark", "\xEF\xBB\xBFSELECT 1;\r\n", "\xEF\xBB\xBFSELECT 1;\r\n\r\nx"},
        {"one line", "SELECT 1;", "SELECT 1;\nx"},
    };
    // A new script has LF line ends.
    CodeEditField& field = *f.page().SQLField();
    field.SetFocus();
    for (const char* key : {"a", "\r", "b"})
        SimulatedInput::Key(field, key);
    FolderItem fresh = folder.Child("fresh.sql");
    FileDialogs::BeginScript({fresh});
    f.page().ProcessCommand("SaveSQL");
    EXPECT_EQ(ReadFile(fresh), "a\nb");
    FileDialogs::EndScript();

    for (const auto& c : cases) {
        FolderItem script = folder.Child("script.sql");
        ASSERT_TRUE(Files::WriteAtomically(script, c.bytes));
        FileDialogs::BeginScript(std::vector<FolderItem>(6, script));
        f.OpenSQL();
        // Opened and saved again and again: the same bytes each time.
        for (int round = 0; round < 2; ++round) {
            f.page().ProcessCommand("SaveSQL");
            f.OpenSQL();
        }
        EXPECT_EQ(ReadFile(script), c.bytes) << c.name;
        // A line the editor makes ends as the script's lines do.
        field.SetSelStart(field.TextLength());
        SimulatedInput::Key(field, "\r");
        SimulatedInput::Key(field, "x");
        f.page().ProcessCommand("SaveSQL");
        EXPECT_EQ(ReadFile(script), c.afterReturn) << c.name;
        FileDialogs::EndScript();
    }
    MessageBox::EndScript();
}

TEST(SQLEditorScreen, ASaveIntoAFolderWithoutWriteAccessIsReported) {
    ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT();
    EditorFixture f;
    f.page().SetSQLCommand("SELECT 1");
    FolderItem locked = TestSupport::NewTempFolder("locked");
    ASSERT_EQ(chmod(locked.NativePath().c_str(), 0500), 0);
    MessageBox::BeginScript();
    FileDialogs::BeginScript({locked.Child("out.sql")});
    f.page().ProcessCommand("SaveSQL");
    FileDialogs::EndScript();
    chmod(locked.NativePath().c_str(), 0700);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    const std::string message = MessageBox::ShownMessages()[0].message;
    MessageBox::EndScript();
    EXPECT_EQ(message.rfind("The SQL could not be saved to \"out.sql\".", 0), 0u) << message;
    EXPECT_FALSE(locked.Child("out.sql").Exists());
}

namespace {
// A table of n rows for the long-load tests.
std::string ManyRows(int n) {
    return "CREATE TABLE big(a INTEGER, b TEXT, c REAL, d TEXT, e INTEGER);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(n) +
           ") INSERT INTO big SELECT i, 'Name ' || i, i * 0.5, NULL, i % 7 FROM n;";
}

} // namespace

TEST(SQLEditorScreen, ALongLoadTurnsTheEventLoopAndAdmitsNoSecondRun) {
    EditorFixture f(ManyRows(3000));
    int turns = 0;
    bool runningSeen = false;
    int changes = 0;
    f.page().RunningChanged = [&] { ++changes; };
    {
        EveryTurn every([&] {
            ++turns;
            runningSeen = runningSeen || (f.page().IsRunning() && SQLEditorScreen::RunInProgress());
            // A second run, here or from another page, is refused.
            if (f.page().IsRunning()) {
                f.page().ProcessCommand("RunSQL");
                f.page().RunSQL(true);
            }
        });
        f.Run("SELECT * FROM big");
    }
    EXPECT_GT(turns, 100);
    EXPECT_TRUE(runningSeen);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(f.page().IsRunning());
    EXPECT_FALSE(SQLEditorScreen::RunInProgress());
    EXPECT_EQ(f.grid().RowCount(), 3000);
    EXPECT_EQ(f.Rows()[2999], "3000|Name 3000|1500|NULL|4");
    EXPECT_EQ(f.status->Last(), "3000 rows found");
    EXPECT_EQ(f.status->Texts[0], "Loading\u2026 1024 rows");
}

TEST(SQLEditorScreen, ALoadStopsWhenItsPageOrWindowGoes) {
    SQLiteDatabasePtr seed = NewDatabase(ManyRows(3000));
    FolderItem file = seed->DatabaseFile;
    seed->Close();
    auto controller = std::make_shared<DatabaseController>();
    ASSERT_TRUE(controller->ConnectToSQLite(file));

    // The tab closes: the page is released in the middle of its run.
    {
        auto window = std::make_shared<Window>();
        window->SetBounds(30, 30, 600, 400);
        auto page = std::make_shared<SQLEditorScreen>();
        window->AddControl(page);
        window->Show();
        page->Constructor(controller);
        page->StatusText = std::make_shared<RecordingSink>();
        page->SetSQLCommand("SELECT * FROM big");
        SQLEditorScreen* raw = page.get();
        int turns = 0;
        {
            EveryTurn every([&] {
                if (++turns == 50 && page) {
                    window->RemoveControl(page);
                    page.reset();
                }
            });
            raw->RunSQL(false);
            LoopWhile([] { return SQLEditorScreen::RunInProgress(); });
        }
        EXPECT_FALSE(page);
        EXPECT_FALSE(SQLEditorScreen::RunInProgress());
        window->CloseWindow();
    }

    // The window closes: the run stops and reports nothing more.
    {
        ShownPage<SQLEditorScreen> shown;
        auto status = std::make_shared<RecordingSink>();
        shown.page->Constructor(controller);
        shown.page->StatusText = status;
        shown.page->SetSQLCommand("SELECT * FROM big");
        int turns = 0;
        {
            EveryTurn every([&] {
                if (++turns == 50)
                    shown.window->CloseWindow();
            });
            shown.page->RunSQL(false);
            LoopWhile([&] { return shown.page->IsRunning(); });
        }
        EXPECT_LT(shown.page->ResultList()->RowCount(), 3000);
        EXPECT_TRUE(status->Texts.empty() || status->Last().rfind("Loading", 0) == 0)
            << status->Last();
        EXPECT_FALSE(shown.page->IsRunning());
    }
    controller->Close();
}

TEST(SQLEditorScreen, StatementsThatCannotRunInATransactionRunOutsideTheRunsUnit) {
    AutoCommitSetting autoCommit(true);
    EditorFixture f("CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                    "CREATE TABLE child(p REFERENCES parent(id));");
    SQLiteDatabasePtr other = NewDatabase("CREATE TABLE o(a);", "attached.sqlite");
    FolderItem attached = other->DatabaseFile;
    other->Close();
    struct Case {
        std::string sql, status, check, value;
    } cases[] = {
        {"PRAGMA foreign_keys = ON", "No rows found", "PRAGMA foreign_keys", "1"},
        {"PRAGMA journal_mode=WAL", "1 row found", "PRAGMA journal_mode", "wal"},
        {"VACUUM", "No rows found", "SELECT 1", "1"},
        {"ATTACH DATABASE '" + attached.NativePath() + "' AS other", "No rows found",
         "SELECT count(*) FROM pragma_database_list WHERE name = 'other'", "1"},
        {"DETACH other", "No rows found",
         "SELECT count(*) FROM pragma_database_list WHERE name = 'other'", "0"},
        // Foreign keys are now enforced.
        {"INSERT INTO child VALUES (7)", "19: FOREIGN KEY constraint failed (rolled back)",
         "SELECT count(*) FROM child", "0"},
        // The run's own pending work is something pending too.
        {"INSERT INTO parent VALUES (1); VACUUM",
         "VACUUM cannot run while changes are pending: commit or roll them back first (rolled "
         "back)",
         "SELECT count(*) FROM parent", "0"},
        {"SELECT 1; PRAGMA foreign_keys = OFF; INSERT INTO parent VALUES (2)", "1 row found",
         "PRAGMA foreign_keys", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        f.Run(c.sql);
        EXPECT_EQ(f.status->Last(), c.status);
        EXPECT_EQ(Scalar(f.db(), c.check), c.value);
        EXPECT_FALSE(f.db()->InTransaction());
    }
    EXPECT_EQ(Scalar(f.db(), "SELECT group_concat(id) FROM parent"), "2");

    // With changes pending in the user's transaction they are refused, and
    // what is pending stays.
    AutoCommitSetting off(false);
    f.Run("INSERT INTO parent VALUES (3)");
    for (const char* sql : {"PRAGMA foreign_keys = ON", "BEGIN", "VACUUM"}) {
        SCOPED_TRACE(sql);
        f.Run(sql);
        EXPECT_EQ(f.status->Last(),
                  std::string(Text::StartsWith(sql, "PRAGMA") ? "PRAGMA foreign_keys" : sql) +
                      " cannot run while changes are pending: commit or roll them back first");
        EXPECT_TRUE(f.db()->InTransaction());
    }
    EXPECT_EQ(Scalar(f.db(), "PRAGMA foreign_keys"), "0");
    EXPECT_EQ(Scalar(f.db(), "SELECT group_concat(id) FROM parent"), "2,3");
}

TEST(SQLEditorScreen, AStoppedStatementTakesOnlyItselfBack) {
    AutoCommitSetting off(false);
    EditorFixture f("CREATE TABLE t(x);");
    f.Run("INSERT INTO t VALUES ('pending')");
    ASSERT_TRUE(f.db()->InTransaction());
    // A second page on the connection runs the long statement; its tab
    // closes while the statement stands in its step.
    {
        auto window = std::make_shared<Window>();
        auto page = std::make_shared<SQLEditorScreen>();
        window->AddControl(page);
        window->Show();
        page->Constructor(f.controller);
        page->SetSQLCommand("INSERT INTO t VALUES ('run'); WITH RECURSIVE s(i) AS (SELECT 1 UNION "
                            "ALL SELECT i + 1 FROM s WHERE i < 50000000) INSERT INTO t SELECT i "
                            "FROM s");
        page->RunSQL(false);
        LoopWhile([&] { return page->IsRunning() && !f.db()->IsBusy(); });
        ASSERT_TRUE(f.db()->IsBusy());
        window->RemoveControl(page);
        page.reset();
        window->CloseWindow();
    }
    EXPECT_FALSE(SQLEditorScreen::RunInProgress());
    EXPECT_FALSE(f.controller->IsHeld());
    // The long statement is undone, the statement before it of the same
    // run stays pending as it would after a failure, and so does the edit
    // from before the run.
    EXPECT_TRUE(f.db()->InTransaction());
    EXPECT_EQ(Scalar(f.db(), "SELECT group_concat(x) FROM t"), "pending,run");
    f.page().ProcessCommand("Commit");
    auto other = std::make_shared<SQLiteDatabase>();
    other->DatabaseFile = f.file;
    ASSERT_TRUE(other->Connect());
    EXPECT_EQ(Scalar(other, "SELECT group_concat(x) FROM t"), "pending,run");
    other->Close();
}

// The script and export dialogs start next to the database, never in the
// working folder; the folder last chosen for a kind of file is where the
// next dialog of that kind starts, while it exists.
TEST(SQLEditorScreen, FileDialogsStartNearTheDatabaseAndRememberTheLastFolder) {
    PreferencesModule::InitializePrefs();
    EditorFixture f;
    const FolderItem near = f.file.Parent();
    FolderItem other = TestSupport::NewTempFolder("elsewhere");
    FileDialogs::BeginScript({FolderItem(), other.Child("q.sql")});
    f.page().ProcessCommand("OpenSQL"); // cancelled: nothing is remembered
    f.page().SetSQLCommand("SELECT 1");
    f.page().ProcessCommand("SaveSQL");    // saved elsewhere
    f.page().ProcessCommand("OpenSQL");    // starts where the script went
    f.page().ProcessCommand("ExportData"); // exports keep a folder of their own
    std::filesystem::remove_all(other.Path());
    f.page().ProcessCommand("SaveSQL"); // the remembered folder is gone
    const auto& shown = FileDialogs::ShownDialogs();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].initialFolder, near);
    EXPECT_EQ(shown[1].initialFolder, near);
    EXPECT_EQ(shown[2].initialFolder, other);
    EXPECT_EQ(shown[3].initialFolder, near);
    EXPECT_EQ(shown[4].initialFolder, near);
    EXPECT_EQ(PreferencesModule::AppPrefs->Get("LastSQLFolder").StringValue(), other.NativePath());
    FileDialogs::EndScript();
    PreferencesModule::InitializePrefs();
}

namespace {

// A comparison's script names the file it changes: the page runs it on
// that file only, and on another says why it ran nothing.
TEST(SQLEditorScreen, AComparisonsScriptRunsOnlyOnTheFileItNames) {
    EditorFixture f;
    DatabaseCompare::Script script;
    script.Target = FolderItem(f.file.Path().parent_path() / "other.sqlite");
    script.Model = f.file;
    script.Statements = {"DELETE FROM Customers"};
    f.Run(script.Text());
    EXPECT_EQ(f.status->Last(), "This script changes \u201c" + script.Target.NativePath() +
                                    "\u201d, not this database: it was not run.");
    // A part of it neither.
    f.page().SetSQLCommand(script.Text());
    f.page().RunSQL(false, SqlRunScope::CurrentStatement);
    f.WaitForRun();
    EXPECT_EQ(f.status->Last().find("This script changes"), 0u) << f.status->Last();
    EXPECT_EQ(Scalar(f.db(), "SELECT count(*) FROM Customers"), "2");

    script.Target = f.file;
    f.Run(script.Text());
    EXPECT_EQ(Scalar(f.db(), "SELECT count(*) FROM Customers"), "0") << f.status->Last();
}

} // namespace
