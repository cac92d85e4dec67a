// A SQL run holds its connection: on real database files, with a TableDetailsScreen
// and other SQL editors on the same controller, what they try while the run
// goes on (a cell edit, Commit, a page load, completion) neither joins nor
// disturbs the run, and what had to wait happens once the run has ended.
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"

#include "PagesTestSupport.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <algorithm>

using namespace PagesTest;

namespace {

struct SharedConnection {
    FolderItem file;
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> editor{600, 400};
    std::shared_ptr<RecordingSink> editorStatus = std::make_shared<RecordingSink>();
    ShownPage<TableDetailsScreen> table{600, 400};
    std::shared_ptr<RecordingSink> tableStatus = std::make_shared<RecordingSink>();

    explicit SharedConnection(const std::string& script) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        editor.page->Constructor(controller);
        editor.page->StatusText = editorStatus;
        table.page->Constructor(controller);
        table.page->StatusText = tableStatus;
        table.page->DetailsTab()->SetValue(1);
        MessageBox::BeginScript();
    }
    ~SharedConnection() {
        MessageBox::EndScript();
        controller->Close();
    }
    SQLiteDatabasePtr db() { return controller->ConnectionForTesting(); }
    DBObjectPtr Object(const std::string& name) {
        auto objects = SchemaHelpers::GetSchemaObjects(db(), TextEncoding::UTF8);
        for (const DBObjectPtr& o : objects.value_or(std::vector<DBObjectPtr>()))
            if (o->Name == name)
                return o;
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    // Starts the run and turns the loop until it stands where the case needs
    // it (its rows loading, or its one statement inside its step).
    void StartRun(const std::string& sql, const std::function<bool()>& standing) {
        editor.page->SetSQLCommand(sql);
        editor.page->ProcessCommand("RunSQL");
        ASSERT_TRUE(controller->IsHeld());
        LoopWhile([&] { return editor.page->IsRunning() && !standing(); });
        ASSERT_TRUE(editor.page->IsRunning()) << "the run ended too soon";
    }
    void WaitForRun() {
        LoopWhile([this] { return editor.page->IsRunning() || controller->IsHeld(); });
        // What waited for the connection runs after it.
        LoopWhile([this] { return table.page->IsLoading(); });
    }
    // The file as another program sees it.
    std::string FromFile(const std::string& sql) {
        auto other = std::make_shared<SQLiteDatabase>();
        other->DatabaseFile = file;
        EXPECT_TRUE(other->Connect());
        std::string value = Scalar(other, sql);
        other->Close();
        return value;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& m : MessageBox::ShownMessages())
            out.push_back(m.message);
        return out;
    }
};

std::string BigTable(int rows) {
    return "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a');"
           "CREATE TABLE big(a, b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
           "FROM n WHERE i < " +
           std::to_string(rows) + ") INSERT INTO big SELECT i, 'row ' || i FROM n;";
}

const char* const kLongStatement =
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 400000) "
    "INSERT INTO blobs SELECT randomblob(20) FROM s";

} // namespace

TEST(ConnectionHold, ACellEditDuringARunIsRefusedAndNeverCommitsTheRunsWork) {
    AutoCommitSetting autoCommit(true);
    // Rows enough that the run still loads them after the few event-loop
    // turns that follow the moment it stands: the run gets a slice of
    // several milliseconds per turn, tens of thousands of rows.
    SharedConnection c(BigTable(800000));
    c.table.page->Load(c.Object("t"), {});
    LoopWhile([&] { return c.table.page->IsLoading(); });
    ListboxBase& grid = *c.table.page->TableDataList();
    ASSERT_EQ(grid.RowCount(), 1);

    // The user opens a cell and types, then the run starts in the other tab.
    ListboxTest::ClickCell(grid, 0, 1);
    c.table.page->ProcessCommand("Edit");
    ASSERT_TRUE(grid.IsEditing());
    ListboxTest::TypeText(grid, "edited");
    c.StartRun("insert into t values(100,'run'); select * from big; insert into nosuch values(1);",
               [&] { return c.editor.page->ResultList()->RowCount() > 2000; });

    // Return ends the edit while the rows load; Commit and Rollback are
    // asked for too.
    ListboxTest::PressKey(grid, std::string(1, Keys::Return));
    c.editor.page->ProcessCommand("Commit");
    c.editor.page->ProcessCommand("Rollback");
    EXPECT_EQ(grid.Cell(0, 1), "a") << "the cell shows its text from before the edit";
    c.WaitForRun();

    EXPECT_EQ(c.editorStatus->Last(), "1: no such table: nosuch (rolled back)");
    EXPECT_EQ(c.FromFile("SELECT group_concat(id || '|' || v) FROM t"), "1|a");
    EXPECT_FALSE(c.db()->InTransaction());
    const std::vector<std::string> messages = c.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "The database is busy: a SQL run is in progress. The change was not "
                           "made: wait for it to end, then try again.");
    EXPECT_EQ(
        messages[1],
        "A SQL run is in progress: nothing was committed. Wait for it to end, then try again.");
    EXPECT_EQ(messages[2], "A SQL run is in progress: nothing was rolled back. Wait for it to "
                           "end, then try again.");

    // Once the run has ended the same edit goes in.
    c.table.page->Load(c.Object("t"), {});
    LoopWhile([&] { return c.table.page->IsLoading(); });
    ListboxTest::ClickCell(grid, 0, 1);
    c.table.page->ProcessCommand("Edit");
    ASSERT_TRUE(grid.IsEditing());
    ListboxTest::TypeText(grid, "edited");
    ListboxTest::PressKey(grid, std::string(1, Keys::Return));
    EXPECT_EQ(c.FromFile("SELECT v FROM t WHERE id = 1"), "edited");
}

TEST(ConnectionHold, APageOpenedDuringALongStatementLoadsWhenItEnds) {
    AutoCommitSetting autoCommit(true);
    SharedConnection c("CREATE TABLE blobs(x); CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                       "INSERT INTO t VALUES (1, 'a'), (2, 'b');");
    DBObjectPtr t = c.Object("t");
    c.StartRun(kLongStatement, [&] { return c.db()->IsBusy(); });
    c.table.page->Load(t, {});
    c.table.page->ProcessCommand("Load");
    c.WaitForRun();

    // The run was not disturbed, and the page is whole.
    EXPECT_EQ(c.FromFile("SELECT count(*) FROM blobs"), "400000");
    EXPECT_EQ(c.editorStatus->Last(), "No rows found");
    TableDetailsScreen& page = *c.table.page;
    EXPECT_EQ(page.ColumnList()->RowCount(), 2);
    EXPECT_EQ(page.ColumnMenu()->ListCount(), 2);
    EXPECT_TRUE(page.EditDataButton()->Enabled());
    EXPECT_FALSE(page.IsReadOnly());
    EXPECT_EQ(page.TableDataList()->RowCount(), 2);
    EXPECT_EQ(c.tableStatus->Last(), "2 rows");
}

TEST(ConnectionHold, CompletionWordsFollowTheSchemaOnceItCanBeRead) {
    AutoCommitSetting autoCommit(true);
    SharedConnection c("CREATE TABLE blobs(x); CREATE TABLE Customers(Name TEXT);");
    c.StartRun(kLongStatement, [&] { return c.db()->IsBusy(); });
    // A second editor is made while the run holds the connection.
    ShownPage<SQLEditorScreen> second{600, 400};
    second.page->Constructor(c.controller);
    auto words = [&](const std::string& prefix) {
        return second.page->SQLField_AutocompleteOptionsForPrefix(*second.page->SQLField(), prefix)
            ->Options;
    };
    EXPECT_TRUE(words("Custo").empty()) << "nothing can be read during the run";
    c.WaitForRun();
    EXPECT_EQ(words("Custo"), (std::vector<std::string>{"Customers", "Customers.Name"}));

    // A change of the schema, here by a run of the other editor.
    c.editor.page->SetSQLCommand("CREATE TABLE Custard(Flavour TEXT)");
    c.editor.page->ProcessCommand("RunSQL");
    c.WaitForRun();
    EXPECT_EQ(words("Cust"), (std::vector<std::string>{"Custard", "Custard.Flavour", "Customers",
                                                       "Customers.Name"}));
}
