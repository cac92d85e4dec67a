// The view editor on real databases: creating, replacing in a savepoint,
// the query of an existing view, one statement only, committing by the
// preference, and the ways of closing.
#include "dialogs/ViewEditorWindow.h"
#include "DialogTestSupport.h"
#include "app/MainMenu.h"
#include "platform/Ticks.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Keys.h"
#include "prefs/PreferencesModule.h"

#include <sqlite3.h>

namespace {

class ViewEditorTest : public DialogTest {
protected:
    void TearDown() override {
        PreferencesModule::AppPrefs = nullptr;
        DialogTest::TearDown();
    }

    std::shared_ptr<ViewEditorWindow> Editor(const std::string& sql,
                                             const std::string& view = std::string()) {
        auto w = Window::New<ViewEditorWindow>(mController, sql);
        if (!view.empty())
            w->SetView(Object(view));
        return Shown(w);
    }

    static void PressAction(ViewEditorWindow& w) {
        GuiTest::Click(*w.OKCancelControl1()->LeftButton());
    }
    static void PressCancel(ViewEditorWindow& w) {
        GuiTest::Click(*w.OKCancelControl1()->RightButton());
    }

    std::string ViewSQL(const std::string& name) {
        return Value("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = '" +
                     Text::ReplaceAll(name, "'", "''") + "'");
    }
};

TEST_F(ViewEditorTest, QueryOfAStoredViewIsFoundByTokens) {
    struct Case {
        std::string sql, query;
    } cases[] = {
        {"CREATE VIEW v AS SELECT 1", "SELECT 1"},
        {"create view v as\n  select a from t", "select a from t"},
        {"CREATE VIEW [my select] AS SELECT 2", "SELECT 2"},
        {"CREATE VIEW \"as\"\"select\" AS select 3", "select 3"},
        {"CREATE TEMP VIEW IF NOT EXISTS main.selections (a, b) AS VALUES (1,2)", "VALUES (1,2)"},
        {"CREATE VIEW v /* AS SELECT 0 */ -- as select\n AS WITH x AS (SELECT 1) SELECT * FROM x",
         "WITH x AS (SELECT 1) SELECT * FROM x"},
        {"CREATE VIEW `a s` AS SELECT 'AS'", "SELECT 'AS'"},
        {"not a view statement", "not a view statement"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewEditorWindow::ViewQuery(c.sql), c.query) << c.sql;
}

TEST_F(ViewEditorTest, CreatesAViewAndCommitsWithAutoCommit) {
    OpenDatabase({"CREATE TABLE t (a)", "INSERT INTO t VALUES (1)"});
    DB().SQLExecute("INSERT INTO t VALUES (2)"); // pending before the dialog
    auto w = Editor("SELECT a FROM t");
    EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Create");
    EXPECT_EQ(w->ViewSQLField()->Text(), "SELECT a FROM t");
    EXPECT_EQ(w->ViewNameField()->Text(), "");
    EXPECT_FALSE(w->ErrorArea()->Visible());
    w->ViewNameField()->TypeText("my ]view");
    // Return in the name field presses Create.
    w->ViewNameField()->SetFocus();
    SimulatedInput::Key(*w->ViewNameField(), "\r");
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->Cancelled);
    EXPECT_EQ(ViewSQL("my ]view"), "CREATE VIEW \"my ]view\" AS SELECT a FROM t");
    // AutoCommit is on by default: everything pending is committed.
    EXPECT_FALSE(DB().InTransaction());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM \"my ]view\""), "2");
}

// A commit that another program's open read blocks is reported; the view
// is made and waits in the transaction for the next Commit.
TEST_F(ViewEditorTest, ACommitThatAReaderBlocksIsReported) {
    OpenDatabase({"CREATE TABLE t (a)"});
    DB().CommitBusyTimeoutMs = 50;
    SQLiteDatabase reader;
    reader.DatabaseFile = DB().DatabaseFile;
    ASSERT_TRUE(reader.Connect());
    reader.SQLExecute("BEGIN");
    RecordSetPtr reading = reader.SQLSelect("SELECT * FROM t");
    auto w = Editor("SELECT a FROM t");
    w->ViewNameField()->TypeText("v");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The changes could not be committed. The "
                                                    "database is locked by another program."}));
    EXPECT_TRUE(DB().InTransaction());
    reading.reset();
    reader.Rollback();
    DB().Commit();
    EXPECT_FALSE(DB().Error()) << DB().ErrorMessage();
    EXPECT_EQ(ViewSQL("v"), "CREATE VIEW [v] AS SELECT a FROM t");
    reader.Close();
}

TEST_F(ViewEditorTest, WithoutAutoCommitTheViewStaysInTheTransaction) {
    OpenDatabase({"CREATE TABLE t (a)"});
    PreferencesModule::InitializePrefs();
    PreferencesModule::AppPrefs->Set("AutoCommit", Variant(false));
    auto w = Editor("SELECT a FROM t");
    w->ViewNameField()->TypeText("v");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(DB().InTransaction());
    DB().Rollback();
    EXPECT_EQ(ViewSQL("v"), "");
}

TEST_F(ViewEditorTest, FailuresShowInTheErrorAreaAndKeepTheWindowOpen) {
    OpenDatabase({"CREATE TABLE t (a)", "CREATE VIEW taken AS SELECT 1"});
    auto w = Editor("");
    // Empty name and query: the engine's message, the window stays.
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->ErrorArea()->Visible());
    EXPECT_EQ(w->ErrorArea()->Text(), "incomplete input");
    // A second failure shows only its own message.
    w->ViewNameField()->TypeText("taken");
    w->ViewSQLField()->SetText("SELECT a FROM t");
    PressAction(*w);
    EXPECT_EQ(w->ErrorArea()->Text(), "view [taken] already exists");
    // Only one statement is run: a second one is refused, and nothing ran.
    w->ViewNameField()->TypeText("v");
    w->ViewSQLField()->SetText("SELECT a FROM t; DROP TABLE t");
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_FALSE(w->ErrorArea()->Text().empty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('t', 'v')"), "1");
    EXPECT_EQ(ViewSQL("v"), "");
    // Corrected, it closes.
    w->ViewSQLField()->SetText("SELECT a FROM t");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(ViewSQL("v"), "CREATE VIEW [v] AS SELECT a FROM t");
}

TEST_F(ViewEditorTest, ReplacingAViewKeepsTheOldOneWhenTheNewFails) {
    OpenDatabase({"CREATE TABLE t (a, b)", "CREATE VIEW \"select me\" AS\nselect a FROM t"});
    auto w = Editor("", "select me");
    EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Alter");
    EXPECT_EQ(w->ViewNameField()->Text(), "select me");
    EXPECT_EQ(w->ViewSQLField()->Text(), "select a FROM t");

    // A failing definition: rolled back to the savepoint, the old view is
    // there, the error shows.
    w->ViewSQLField()->SetText("SELECT nothing FROM t");
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_NE(w->ErrorArea()->Text().find("nothing"), std::string::npos);
    EXPECT_EQ(ViewSQL("select me"), "CREATE VIEW \"select me\" AS\nselect a FROM t");

    // A second try that works replaces it (under a new name here: the old
    // name is dropped, the new one created).
    w->ViewNameField()->TypeText("chosen");
    w->ViewSQLField()->SetText("SELECT b FROM t");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->Cancelled);
    EXPECT_EQ(ViewSQL("select me"), "");
    EXPECT_EQ(ViewSQL("chosen"), "CREATE VIEW [chosen] AS SELECT b FROM t");
    EXPECT_FALSE(DB().InTransaction());
}

TEST_F(ViewEditorTest, AReplacementThatCannotBeQueriedKeepsTheOldViewAndNoLock) {
    struct Case {
        const char* label;
        std::string query;
        bool pendingBefore;
    } cases[] = {
        {"a condition on a missing column", "SELECT a FROM t WHERE nosuch = 1", false},
        {"a missing table in a join", "SELECT t.a FROM t JOIN gone USING (a)", false},
        {"a create that fails outright", "SELECT missing FROM t", false},
        {"the user's own transaction stays", "SELECT a FROM t WHERE nosuch = 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (mController)
            mController->Close();
        mFolder.Child("test.db").Delete();
        OpenDatabase({"CREATE TABLE t (a)", "CREATE VIEW v AS SELECT a FROM t"});
        if (c.pendingBefore)
            DB().SQLExecute("INSERT INTO t VALUES (1)");
        auto w = Editor("", "v");
        w->ViewSQLField()->SetText(c.query);
        PressAction(*w);
        EXPECT_TRUE(w->IsOpen());
        EXPECT_TRUE(w->ErrorArea()->Visible());
        EXPECT_NE(w->ErrorArea()->Text().find("no such"), std::string::npos)
            << w->ErrorArea()->Text();
        EXPECT_EQ(ViewSQL("v"), "CREATE VIEW v AS SELECT a FROM t");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM v"), c.pendingBefore ? "1" : "0");
        EXPECT_EQ(DB().InTransaction(), c.pendingBefore);
        PressCancel(*w);

        // Another program sees the old view and, unless the user's own
        // transaction is open, can write.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((mFolder.Child("test.db").NativePath()).c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr),
                  c.pendingBefore ? SQLITE_BUSY : SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT sql FROM sqlite_schema WHERE name = 'v'", -1, &st,
                           nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                     "CREATE VIEW v AS SELECT a FROM t");
        sqlite3_finalize(st);
        sqlite3_close(other);
    }
}

TEST_F(ViewEditorTest, ReplacingWithoutAutoCommitLeavesItPending) {
    OpenDatabase({"CREATE TABLE t (a)", "CREATE VIEW v AS SELECT a FROM t"});
    PreferencesModule::InitializePrefs();
    PreferencesModule::AppPrefs->Set("AutoCommit", Variant(false));
    auto w = Editor("", "v");
    w->ViewSQLField()->SetText("SELECT a AS x FROM t");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(DB().InTransaction());
    EXPECT_EQ(ViewSQL("v"), "CREATE VIEW [v] AS SELECT a AS x FROM t");
    DB().Rollback();
    EXPECT_EQ(ViewSQL("v"), "CREATE VIEW v AS SELECT a FROM t");
}

TEST_F(ViewEditorTest, TheSQLFieldIsAnEditorWhoseEditsAreWhatCreateSends) {
    OpenDatabase({"CREATE TABLE t (a, b)"});
    std::string query = "SELECT a\n  FROM t";
    for (int i = 0; i < 60; ++i)
        query += "\n -- line " + std::to_string(i);
    auto w = Editor(query);
    CodeEditField& field = *w->ViewSQLField();
    EXPECT_FALSE(field.ReadOnly());
    EXPECT_FALSE(field.SyntaxDefinition());
    EXPECT_FALSE(field.Options().EnableAutocomplete);
    EXPECT_TRUE(field.DisplayLineNumbers());
    EXPECT_EQ(field.TabWidth(), 4);
    EXPECT_EQ(field.TextSize(), 12);
    EXPECT_EQ(field.Text(), query);
    EXPECT_FALSE(field.CanUndo()) << "the starting text begins the history";

    // The window's bars drive the editor, and the editor keeps them in step.
    ScrollBar& vertical = *w->VerticalScroller();
    EXPECT_TRUE(vertical.Visible());
    EXPECT_TRUE(w->HorizontalScroller()->Visible());
    EXPECT_GT(vertical.Maximum(), 0);
    vertical.SetValue(7);
    EXPECT_EQ(field.ScrollPosition(), 7);
    field.SetScrollPosition(3);
    EXPECT_EQ(vertical.Value(), 3);

    // Edits through the editor's edit path are what CREATE VIEW gets.
    field.SetSelStart(int64_t(std::string("SELECT a").size()));
    field.SetSelText(", b");
    EXPECT_TRUE(field.CanUndo());
    w->ViewNameField()->TypeText("v");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(ViewSQL("v"), "CREATE VIEW [v] AS SELECT a, b" + query.substr(8));
}

// The editor ends the lines of a new text with CR, but the database ends a
// "--" comment only at LF: the query goes to the database with LF line
// ends, so a comment never swallows the lines after it.
TEST_F(ViewEditorTest, TypedQueryWithTheEditMenuThroughTheRealDispatch) {
    OpenDatabase({"CREATE TABLE t (a, b)", "INSERT INTO t VALUES (1, 2), (3, 4)"});
    auto w = Window::New<ViewEditorWindow>(mController, "");
    w->SetMenuBar(MainMenu::SharedInstance());
    Shown(w);
    w->ViewNameField()->TypeText("typed");
    CodeEditField& field = *w->ViewSQLField();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    auto type = [&](const std::string& text) {
        for (char c : text)
            SimulatedInput::Key(field, std::string(1, c));
    };
    auto newLine = [&] { SimulatedInput::Key(field, std::string(1, Keys::Return)); };
    type("SELECT b -- the second column");
    // Return in the editor is a new line, not the default button.
    newLine();
    EXPECT_TRUE(w->IsOpen());
    type("FROM t");
    newLine();
    type("WHERE a > 1");
    const std::string typed = "SELECT b -- the second column\rFROM t\rWHERE a > 1";
    EXPECT_EQ(field.Text(), typed);
    // Edit > Select All, Cut and Paste by their shortcuts.
    SimulatedInput::Key(field, "a", false, true);
    SimulatedInput::Key(field, "x", false, true);
    EXPECT_EQ(field.Text(), "");
    EXPECT_EQ(Clipboard::Text(), typed);
    SimulatedInput::Key(field, "v", false, true);
    EXPECT_EQ(field.Text(), typed);
    EXPECT_TRUE(w->IsOpen());
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(ViewSQL("typed"),
              "CREATE VIEW [typed] AS SELECT b -- the second column\nFROM t\nWHERE a > 1");
    EXPECT_EQ(Value("SELECT group_concat(b) FROM typed"), "4");
}

// The window as the program makes it has no menu bar: the editor's own
// keys cut, copy, paste, select all, undo and redo.
TEST_F(ViewEditorTest, TheEditingKeysWorkInTheQueryFieldOfAWindowWithoutAMenuBar) {
    OpenDatabase({"CREATE TABLE t (a)"});
    auto w = Editor("");
    ASSERT_EQ(w->MenuBar(), nullptr);
    CodeEditField& field = *w->ViewSQLField();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    // Keys well apart, so that each edit is an undo step of its own.
    int64_t ticks = 1000;
    Ticks::SetClockForTesting([&] { return ticks; });
    auto keys = [&](const std::string& combination) {
        ticks += 200;
        SimulatedInput::KeyCombination(field, combination);
    };
    Clipboard::SetText("SELECT a FROM t");
    keys("Ctrl+V");
    EXPECT_EQ(field.Text(), "SELECT a FROM t");
    keys("Ctrl+Z");
    EXPECT_EQ(field.Text(), "");
    keys("Ctrl+Y");
    EXPECT_EQ(field.Text(), "SELECT a FROM t");
    keys("Ctrl+A");
    EXPECT_EQ(field.SelLength(), field.TextLength());
    keys("Ctrl+X");
    EXPECT_EQ(field.Text(), "");
    keys("Ctrl+Shift+Z");
    EXPECT_EQ(field.Text(), "") << "nothing to redo after a new edit";
    keys("Ctrl+Z");
    EXPECT_EQ(field.Text(), "SELECT a FROM t");
    field.SetSelStart(0);
    field.SetSelLength(6);
    Clipboard::SetText("");
    keys("Ctrl+C");
    EXPECT_EQ(Clipboard::Text(), "SELECT");
    EXPECT_TRUE(w->IsOpen());
    Ticks::SetClockForTesting(nullptr);
}

TEST_F(ViewEditorTest, TheEditorGoesWithItsWindow) {
    OpenDatabase({"CREATE TABLE t (a)"});
    std::weak_ptr<CodeEditField> field;
    {
        auto w = Window::New<ViewEditorWindow>(mController, "SELECT a FROM t");
        w->Show();
        GuiTest::ProcessEvents();
        field = w->ViewSQLField();
        CloseBox(*w);
    }
    GuiTest::ProcessEvents();
    EXPECT_TRUE(field.expired());
    // A window dropped without being closed lets its editor go as well.
    {
        auto w = Window::New<ViewEditorWindow>(mController, "SELECT a FROM t");
        field = w->ViewSQLField();
    }
    GuiTest::ProcessEvents();
    EXPECT_TRUE(field.expired());
}

TEST_F(ViewEditorTest, CancelEscapeAndTheCloseBoxRunNothing) {
    OpenDatabase({"CREATE TABLE t (a)"});
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        auto w = Editor("SELECT a FROM t");
        w->ViewNameField()->TypeText("v");
        if (how == 0) {
            GuiTest::Click(*w->OKCancelControl1()->RightButton());
        } else if (how == 1) {
            w->ViewNameField()->SetFocus();
            SimulatedInput::Key(*w->ViewNameField(), "\x1b");
        } else {
            CloseBox(*w);
        }
        EXPECT_FALSE(w->IsOpen());
        EXPECT_TRUE(w->Cancelled);
        EXPECT_EQ(ViewSQL("v"), "");
    }
}

} // namespace

// The view's SQL has a find bar: Ctrl+F and Ctrl+H in the editor open it,
// Replace All changes the query in one undo step, and Create takes the
// text as it is then.
TEST_F(ViewEditorTest, FindAndReplaceInTheQuery) {
    OpenDatabase({"CREATE TABLE t (a, b)", "INSERT INTO t VALUES (1, 2), (3, 4)"});
    auto w = Window::New<ViewEditorWindow>(mController, "SELECT a, a + 1 AS aa FROM t WHERE a > 0");
    w->SetMenuBar(MainMenu::SharedInstance());
    Shown(w);
    CodeEditField& field = *w->ViewSQLField();
    FindBar& bar = *w->FindBarControl();
    const int top = field.Top();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    SimulatedInput::Key(field, "h", false, true);
    ASSERT_TRUE(bar.ReplaceShown());
    EXPECT_EQ(field.Top(), top + 2 * FindBar::kRowHeight);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return bar.FindField()->HasFocus(); }));
    SimulatedInput::Key(*bar.FindField(), "a");
    EXPECT_EQ(bar.CountLabel()->Text(), "6 matches");
    SimulatedInput::Click(*bar.WholeWordBox(), 5, bar.WholeWordBox()->Height() / 2);
    ASSERT_TRUE(bar.WholeWordBox()->Value());
    EXPECT_EQ(bar.CountLabel()->Text(), "3 matches");
    bar.ReplaceField()->SetText("b");
    EXPECT_EQ(bar.ReplaceAll(), 3u);
    EXPECT_EQ(field.Text(), "SELECT b, b + 1 AS aa FROM t WHERE b > 0");
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(field.Text(), "SELECT a, a + 1 AS aa FROM t WHERE a > 0") << "one undo step";
    field.Redo();
    EXPECT_EQ(field.Text(), "SELECT b, b + 1 AS aa FROM t WHERE b > 0");
    bar.Close();
    EXPECT_EQ(field.Top(), top);
    w->ViewNameField()->TypeText("vb");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Value("SELECT group_concat(b) FROM vb"), "2,4");
}
