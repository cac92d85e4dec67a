// The SQL menu's statement commands in a main window with the real page:
// Run Current Statement by its key through the menu bar, Run SQL's caption
// with a selection, a click on the status text of an error, and the SQL
// history kept in the settings database, listed after a reopen and opened
// again in a new editor.
#include "MainWindowFixture.h"

#include "pages/SQLEditorScreen.h"
#include "platform/gui/Keys.h"
#include "settingsdb/SettingsRecords.h"
#include "testkit/AccessibleTree.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

class SQLHistoryWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealSQLEditorPages = true;
    }
    static std::shared_ptr<SQLEditorScreen> Editor(MainWindow& w) {
        auto tabs = w.Tabs();
        return std::dynamic_pointer_cast<SQLEditorScreen>(tabs->Screen(tabs->value()));
    }
    static void WaitForRuns() {
        for (int i = 0; i < 20000000 && SQLEditorScreen::RunInProgress(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        GuiTest::ProcessEvents();
    }
    // The editor of a new tab, with the focus.
    std::shared_ptr<SQLEditorScreen> NewEditor(MainWindow& w) {
        EXPECT_TRUE(GuiTest::ChooseMenuItem(w, "SQLMenu", "SQLAddSQLEditor"));
        std::shared_ptr<SQLEditorScreen> page = Editor(w);
        CodeEditField& field = *page->SQLField();
        field.SetFocus();
        EXPECT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
        return page;
    }
    static std::string EntryText(MainWindow& w, const std::string& menu, const std::string& name) {
        for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(w, menu))
            if (e.name == name)
                return e.text + (e.enabled ? "" : " (disabled)");
        return "<none>";
    }
    static std::string Scalar(const FolderItem& file, const std::string& sql) {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        if (!db.Connect())
            return "<no file>";
        RecordSetPtr rs = db.SQLSelect(sql);
        const std::string v = rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : "<none>";
        if (rs)
            rs->Close();
        db.Close();
        return v;
    }
};

} // namespace

TEST_F(SQLHistoryWindowTest, TheStatementAtTheCaretRunsByItsKeyAndRunSQLSaysSelection) {
    FolderItem file = MusicDatabase();
    auto w = Opened(file);
    std::shared_ptr<SQLEditorScreen> page = NewEditor(*w);
    CodeEditField& field = *page->SQLField();
    page->SetSQLCommand("INSERT INTO Albums (Title) VALUES ('Two');\n"
                        "INSERT INTO Albums (Title) VALUES ('Three');");
    field.SetCaretPos(10);
    EXPECT_EQ(EntryText(*w, "SQLMenu", "SQLRunCurrentStatement"), "Run &Current Statement");
    EXPECT_EQ(EntryText(*w, "SQLMenu", "SQLRunSQL"), "&Run SQL");

    // Ctrl+Shift+Return goes through the window's menu bar.
    SimulatedInput::Key(field, std::string(1, Keys::Return), true, true);
    WaitForRuns();
    EXPECT_EQ(Scalar(file, "SELECT group_concat(Title, '|') FROM Albums"), "One|Two");

    // With a selection Run SQL says so, and runs only it.
    field.SetSelStart(field.Text().find("INSERT", 10));
    field.SetSelLength(int64_t(std::string("INSERT INTO Albums (Title) VALUES ('Three')").size()));
    EXPECT_EQ(EntryText(*w, "SQLMenu", "SQLRunSQL"), "&Run Selection");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLRunSQL"));
    WaitForRuns();
    EXPECT_EQ(Scalar(file, "SELECT group_concat(Title, '|') FROM Albums"), "One|Two|Three");
    field.SetSelLength(0);
    EXPECT_EQ(EntryText(*w, "SQLMenu", "SQLRunSQL"), "&Run SQL");

    // An error's place is in the status bar; a click on it selects the token.
    page->SetSQLCommand("SELECT 1;\nSELECT Title, nosuch FROM Albums");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLRunSQL"));
    WaitForRuns();
    EXPECT_EQ(w->MainStatus()->Text(), "line 2, column 15: no such column: nosuch");
    SimulatedInput::Click(*w->MainStatus(), 20, 10);
    EXPECT_EQ(field.SelText(), "nosuch");
}

TEST_F(SQLHistoryWindowTest, RunsAreKeptPerFileAndListedAfterAReopen) {
    FolderItem file = MusicDatabase();
    FolderItem other = MusicDatabase("other.db");
    {
        auto w = Opened(file);
        std::shared_ptr<SQLEditorScreen> page = NewEditor(*w);
        page->SetSQLCommand("SELECT Title FROM Albums");
        SimulatedInput::Key(*page->SQLField(), std::string(1, Keys::Return), false, true);
        WaitForRuns();
        page->SetSQLCommand("SELECT nosuch FROM Albums");
        SimulatedInput::Key(*page->SQLField(), std::string(1, Keys::Return), false, true);
        WaitForRuns();
        auto o = Opened(other);
        std::shared_ptr<SQLEditorScreen> otherPage = NewEditor(*o);
        otherPage->SetSQLCommand("SELECT 42");
        SimulatedInput::Key(*otherPage->SQLField(), std::string(1, Keys::Return), false, true);
        WaitForRuns();
        MessageBox::BeginScript(std::vector<MessageBox::Button>(4, MessageBox::Button::DontSave));
        w->CloseWindow(true);
        o->CloseWindow(true);
        GuiTest::ProcessEvents();
    }
    // Nothing of the rows is kept, only the text and how it went.
    EXPECT_EQ(Scalar(Vantor::DBConnection::Default->ConnectionForTesting()->DatabaseFile,
                     "SELECT count(*) FROM SqlHistory WHERE Outcome LIKE '%One%'"),
              "0");

    auto w = Opened(file);
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLHistory"));
    std::shared_ptr<SqlHistoryWindow> history = w->HistoryWindow();
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->IsOpen());
    Listbox& list = *history->HistoryList();
    ASSERT_EQ(list.RowCount(), 2) << "only this file's runs";
    EXPECT_EQ(list.Cell(0, 4), "SELECT nosuch FROM Albums") << "newest first";
    EXPECT_EQ(list.Cell(0, 3), "line 1, column 8: no such column: nosuch");
    EXPECT_EQ(list.Cell(1, 4), "SELECT Title FROM Albums");
    EXPECT_EQ(list.Cell(1, 3), "1 row found");
    EXPECT_EQ(list.Cell(1, 2), "1");
    // A screen reader names the filter and the list, which no label stands by.
    EXPECT_EQ(AccessibleTree::At(*history->FilterField()).name, "Filter");
    EXPECT_EQ(AccessibleTree::At(list).name, "SQL History");

    // The filter narrows the list as it is typed.
    history->FilterField()->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return history->FilterField()->HasFocus(); }));
    for (char c : std::string("TITLE"))
        SimulatedInput::Key(*history->FilterField(), std::string(1, c), true);
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Cell(0, 4), "SELECT Title FROM Albums");

    // A double click opens the SQL in a new editor, unsaved.
    const int64_t tabs = w->Tabs()->tabCount();
    list.SetListIndex(0);
    ASSERT_TRUE(history->OpenRow(list.ListIndex()));
    EXPECT_EQ(w->Tabs()->tabCount(), tabs + 1);
    ASSERT_TRUE(Editor(*w));
    EXPECT_EQ(Editor(*w)->SQLCommand(), "SELECT Title FROM Albums");
    EXPECT_TRUE(Editor(*w)->HasUnsavedText());

    // The window goes with its main window.
    MessageBox::BeginScript({MessageBox::Button::DontSave});
    w->CloseWindow(true);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(history->IsOpen());
}

TEST_F(SQLHistoryWindowTest, TheNewestThousandRunsOfAFileAreKept) {
    auto record = [](const std::string& path, int i) {
        SqlHistoryEntry run;
        run.DatabasePath = path;
        run.SQL = "SELECT " + std::to_string(i);
        run.Outcome = "No rows found";
        return SqlHistory::Record(run);
    };
    ASSERT_TRUE(record("/data/a.db", 0));
    ASSERT_TRUE(record("/data/b.db", -1));
    // The runs in between written at once, as a thousand runs would have.
    SQLiteDatabase& db = *Vantor::DBConnection::Default->ConnectionForTesting();
    db.SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1003) "
                  "INSERT INTO SqlHistory (DatabasePath, SQL) SELECT '/data/a.db', 'SELECT ' || i "
                  "FROM n");
    db.Commit();
    ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    ASSERT_TRUE(record("/data/a.db", 1004));
    const std::vector<SqlHistoryEntry> runs = SqlHistory::List("/data/a.db");
    ASSERT_EQ(runs.size(), 1000u);
    EXPECT_EQ(runs.front().SQL, "SELECT 1004");
    EXPECT_EQ(runs.back().SQL, "SELECT 5");
    EXPECT_EQ(SqlHistory::List("/data/b.db").size(), 1u) << "another file's runs stay";
    // A filter is text, not a pattern.
    EXPECT_EQ(SqlHistory::List("/data/a.db", "T 100%").size(), 0u);
    EXPECT_EQ(SqlHistory::List("/data/a.db", "t 100").size(), 6u); // 100, 1000 to 1004
}
