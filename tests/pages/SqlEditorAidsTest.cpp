// The SQL page's tabs of a run's results: which tabs a run of several
// statements gives and what each holds, the result grid beside them, the
// cap on the tabs of a long script, and a statement grid's own sort and
// export. SQL > Format on the page's editor, and the check of the
// statements in view while typing.
#include "pages/SqlResultTabs.h"

#include "PagesTestSupport.h"
#include "pages/SQLEditorScreen.h"
#include "pages/SqlLiveCheck.h"
#include "platform/Ticks.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/TabPanel.h"
#include "prefs/PreferencesModule.h"

using namespace PagesTest;

namespace {

using TabStrings = std::vector<std::string>;

struct ResultTabsFixture {
    FolderItem file;
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{600, 400};
    std::shared_ptr<RecordingSink> status = std::make_shared<RecordingSink>();

    ResultTabsFixture() {
        SQLiteDatabasePtr seed = NewDatabase("CREATE TABLE t (a INTEGER, b TEXT);"
                                             "INSERT INTO t VALUES (2, 'two'), (1, 'one');");
        file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        page().Constructor(controller);
        page().StatusText = status;
    }
    ~ResultTabsFixture() { controller->Close(); }
    SQLEditorScreen& page() { return *shown.page; }
    SqlResultTabs& tabs() { return page().ResultTabs(); }
    void Run(const std::string& sql) {
        page().SetSQLCommand(sql);
        page().ProcessCommand("RunSQL");
        LoopWhile([this] { return page().IsRunning(); });
    }
    static TabStrings Rows(ListboxBase& grid) {
        TabStrings out;
        for (int64_t r = 0; r < grid.RowCount(); ++r)
            out.push_back(Text::Join(grid.RowTexts(r), "|"));
        return out;
    }
    // Each statement tab as "rows: r1; r2" or its note.
    TabStrings StatementTabs() {
        TabStrings out;
        for (size_t i = 0; i < tabs().StatementTabCount(); ++i)
            if (ListboxBase* grid = tabs().StatementGrid(i))
                out.push_back("rows: " + Text::Join(Rows(*grid), "; "));
            else
                out.push_back(tabs().StatementNote(i));
        return out;
    }
};

} // namespace

TEST(SqlResultTabs, EachStatementOfARunKeepsItsResult) {
    struct Case {
        const char* sql;
        TabStrings captions;
        TabStrings tabs;
        TabStrings resultGrid; // what the page's result grid holds
        std::string status;
    } cases[] = {
        // One statement: no statement tabs, the grid and its chart.
        {"SELECT a FROM t ORDER BY a", {"Result", "Chart"}, {}, {"1", "2"}, "2 rows found"},
        {"SELECT a FROM t ORDER BY a; SELECT b FROM t WHERE a = 2",
         {"Result", "Chart", "1 SELECT a FROM t ORDER BY a", "2 SELECT b FROM t WHERE a = 2"},
         {"rows: 1; 2", "rows: two"},
         {"two"},
         "1 row found"},
        {"SELECT count(*) FROM t;\nUPDATE t SET b = 'x' WHERE a >= 1;\nSELECT nme FROM t;",
         {"Result", "Chart", "1 SELECT count(*) FROM t", "2 UPDATE t SET b = 'x' WHERE a >\u2026",
          "3 SELECT nme FROM t"},
         {"rows: 2", "2 rows changed", "line 3, column 8: no such column: nme (rolled back)"},
         {},
         "line 3, column 8: no such column: nme (rolled back)"},
        // The error first: the run stops there, with its one tab.
        {"SELEC 1; SELECT 2",
         {"Result", "Chart", "1 SELEC 1"},
         {"line 1, column 1: near \"SELEC\": syntax error"},
         {},
         "line 1, column 1: near \"SELEC\": syntax error"},
        {"-- make it\nCREATE TABLE u (x); DELETE FROM u; DROP TABLE u",
         {"Result", "Chart", "1 CREATE TABLE u (x)", "2 DELETE FROM u", "3 DROP TABLE u"},
         {"Command completed successfully", "0 rows changed", "Command completed successfully"},
         {},
         "No rows found"},
    };
    ResultTabsFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        f.Run(c.sql);
        EXPECT_EQ(f.tabs().Captions(), c.captions);
        EXPECT_EQ(f.StatementTabs(), c.tabs);
        EXPECT_EQ(ResultTabsFixture::Rows(*f.page().ResultList()), c.resultGrid);
        EXPECT_EQ(f.status->Last(), c.status);
        // The last statement's tab is shown, else the result.
        EXPECT_TRUE(f.tabs().Panel().Visible());
        EXPECT_EQ(f.tabs().Panel().Value(), c.captions.size() > 2 ? int(c.captions.size()) - 1 : 0);
    }
    // In the tabs the grids follow the page's size.
    f.Run("SELECT 1; SELECT 2");
    f.page().SetBounds(0, 0, 700, 500);
    const int below = f.tabs().Panel().Height() - f.tabs().TopOfPages();
    EXPECT_EQ(f.page().ResultList()->Height(), below);
    EXPECT_EQ(f.tabs().StatementGrid(1)->Height(), below);
    EXPECT_EQ(f.page().ResultList()->Width(), 700);
    // Back to one statement: the grid on its tab, in front.
    f.Run("SELECT 1");
    EXPECT_EQ(f.tabs().Captions(), (TabStrings{"Result", "Chart"}));
    EXPECT_EQ(f.tabs().Panel().Value(), 0);
    EXPECT_EQ(f.page().ResultList()->Height(), below);
    EXPECT_TRUE(f.page().ResultList()->Visible());
}

TEST(SqlResultTabs, ALongScriptKeepsTheFirstTabsAndSaysHowManyMoreRan) {
    ResultTabsFixture f;
    std::string script;
    for (int i = 1; i <= 1000; ++i)
        script += "SELECT " + std::to_string(i) + " AS n;\n";
    f.Run(script);
    ASSERT_EQ(f.tabs().StatementTabCount(), SqlResultTabs::kMaxStatementTabs);
    const TabStrings captions = f.tabs().Captions();
    ASSERT_EQ(captions.size(), SqlResultTabs::kMaxStatementTabs + 3);
    EXPECT_EQ(captions[51], "50 SELECT 50 AS n");
    EXPECT_EQ(captions.back(), "\u2026");
    EXPECT_EQ(ResultTabsFixture::Rows(*f.tabs().StatementGrid(49)), TabStrings{"50"});
    EXPECT_EQ(ResultTabsFixture::Rows(*f.page().ResultList()), TabStrings{"1000"});
    EXPECT_EQ(f.status->Last(), "1 row found");
}

TEST(SqlResultTabs, AStatementGridSortsAndExportsItsOwnRows) {
    ResultTabsFixture f;
    f.Run("SELECT a, b FROM t; SELECT 'last' AS x");
    ListboxBase& first = *f.tabs().StatementGrid(0);
    ASSERT_EQ(ResultTabsFixture::Rows(first), (TabStrings{"2|two", "1|one"}));
    first.Event_HeadingClick(0);
    LoopWhile([&] { return ResultTabsFixture::Rows(first).front() != "1|one"; });
    EXPECT_EQ(ResultTabsFixture::Rows(first), (TabStrings{"1|one", "2|two"}));
    // The result grid is left as it was.
    EXPECT_EQ(ResultTabsFixture::Rows(*f.page().ResultList()), TabStrings{"last"});

    // Export Data writes the grid of the tab shown.
    f.tabs().Panel().ClickTab(2);
    EXPECT_EQ(&f.tabs().ShownGrid(), &first);
    FolderItem out = TestSupport::NewTempFolder("tabexport").Child("data.txt");
    FileDialogs::BeginScript({out});
    f.page().ProcessCommand("ExportData");
    FileDialogs::EndScript();
    LoopWhile([&] { return first.IsExporting(); });
    EXPECT_EQ(ReadFile(out), "a\tb\n1\tone\n2\ttwo\n");

    // A new run takes the old tabs away, their sort with them.
    f.Run("SELECT 1; SELECT 2");
    EXPECT_EQ(f.tabs().StatementTabCount(), 2u);
    EXPECT_EQ(f.tabs().Captions()[2], "1 SELECT 1");
}

TEST(SqlResultTabs, CaptionsShowTheStatementsFirstWords) {
    struct Case {
        const char* statement;
        const char* caption;
    } cases[] = {
        {"SELECT 1;", "7 SELECT 1"},
        {"/* lead */ -- line\n  select\n\t a ,b\n FROM  t", "7 select a ,b FROM t"},
        {"SELECT 'a\nb' AS x", "7 SELECT 'a b' AS x"},
        {"INSERT INTO very_long_table_name VALUES (1)", "7 INSERT INTO very_long_table_na\u2026"},
        {"SELECT 'ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöü' AS x", "7 SELECT 'ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄ\u2026"},
        {"SELECT 'open", "7 SELECT 'open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlResultTabs::CaptionOf(7, c.statement), c.caption) << c.statement;
}

TEST(SQLEditorFormat, FormatsTheSelectionOrTheTextAsOneUndoStep) {
    ResultTabsFixture f;
    CodeEditField& field = *f.page().SQLField();
    const std::string typed = "select a from t where a=1;\nselect b from t";
    f.page().SetSQLCommand(typed);

    // The selection only: the second statement, selected afterwards.
    const int64_t second = int64_t(typed.find("select b"));
    field.SetSelStart(second);
    field.SetSelLength(int64_t(typed.size()) - second);
    f.page().ProcessCommand("FormatSQL");
    EXPECT_EQ(f.page().SQLCommand(), "select a from t where a=1;\nSELECT b\nFROM t");
    EXPECT_EQ(field.SelText(), "SELECT b\nFROM t");

    // The whole text, keywords as the preference says; one Undo takes it
    // back, a second the first format.
    if (!PreferencesModule::AppPrefs)
        PreferencesModule::InitializePrefs();
    PreferencesModule::AppPrefs->Set("SQLKeywordCase", Variant(std::string("lower")));
    field.SetSelStart(0);
    f.page().ProcessCommand("FormatSQL");
    EXPECT_EQ(f.page().SQLCommand(), "select a\nfrom t\nwhere a = 1;\nselect b\nfrom t");
    field.Undo();
    EXPECT_EQ(f.page().SQLCommand(), "select a from t where a=1;\nSELECT b\nFROM t");
    field.Undo();
    EXPECT_EQ(f.page().SQLCommand(), typed);

    // A text the engine could not read whole is left as it is.
    f.page().SetSQLCommand("select 'open");
    EXPECT_FALSE(f.page().FormatSQL());
    EXPECT_EQ(f.page().SQLCommand(), "select 'open");
    EXPECT_NE(f.status->Last().find("not formatted"), std::string::npos);
    PreferencesModule::InitializePrefs();
}

TEST(SQLEditorLiveCheck, MarksWhatWouldFailAfterAPauseAndRunsNothing) {
    ResultTabsFixture f;
    Ticks::SetVirtualTimeForTesting(true);
    CodeEditField& field = *f.page().SQLField();
    SqlLiveCheck& check = f.page().LiveCheck();
    const std::string text = "UPDATE t SET b = 'x';\nSELECT nme FROM t;\nCREATE TABLE u (x);\n"
                             "SELECT x FROM u;";
    f.page().SetSQLCommand(text);
    Ticks::AdvanceVirtualTime(SqlLiveCheck::kPauseMs - 1);
    EXPECT_TRUE(check.Marks().empty()) << "not before the pause is over";
    Ticks::AdvanceVirtualTime(1);
    LoopWhile([&] { return check.IsPending(); });
    ASSERT_EQ(check.Marks().size(), 1u);
    const SqlLiveCheck::Mark mark = check.Marks()[0];
    EXPECT_EQ(mark.chars.offset, int64_t(text.find("nme")));
    EXPECT_EQ(mark.chars.length, 3);
    EXPECT_EQ(mark.message, "no such column: nme");
    EXPECT_FALSE(mark.cannotTell);
    // Nothing ran: the rows and the schema are as they were.
    EXPECT_EQ(TestSupport::SqliteRows(f.controller->ConnectionForTesting()->Handle(),
                                      "SELECT group_concat(b) FROM t; SELECT count(*) FROM "
                                      "sqlite_schema WHERE name = 'u'"),
              "two,one");
    EXPECT_FALSE(f.controller->HasPendingChanges());

    // The mouse over the token shows the message, elsewhere none.
    double x = 0, bottom = 0;
    const int64_t line = field.LineNumAtCharPos(mark.chars.offset);
    field.XYAtCharPos(mark.chars.offset + 1, line, x, bottom);
    check.MouseMove(int(x) + 1, int(bottom) - 4);
    EXPECT_EQ(field.HelpTag(), "no such column: nme");
    check.MouseMove(1, 1);
    EXPECT_EQ(field.HelpTag(), "");

    // An edit takes the mark away at once; the check after it finds the
    // statement mended.
    field.SetSelStart(mark.chars.offset);
    field.SetSelLength(3);
    field.SetSelText("a");
    EXPECT_TRUE(check.Marks().empty());
    Ticks::AdvanceVirtualTime(SqlLiveCheck::kPauseMs);
    LoopWhile([&] { return check.IsPending(); });
    EXPECT_TRUE(check.Marks().empty());

    // With the preference off no check comes.
    if (!PreferencesModule::AppPrefs)
        PreferencesModule::InitializePrefs();
    PreferencesModule::AppPrefs->Set("CheckSQLWhileTyping", Variant(false));
    f.page().SetSQLCommand("SELECT nosuch FROM t");
    Ticks::AdvanceVirtualTime(SqlLiveCheck::kPauseMs);
    EXPECT_FALSE(check.IsPending());
    EXPECT_TRUE(check.Marks().empty());
    PreferencesModule::AppPrefs->Set("CheckSQLWhileTyping", Variant(true));
    Ticks::SetVirtualTimeForTesting(false);
}
