// The SQL page's Query Plan tab (the tree, its costs, the advice and Create
// Index through the index window), the statement the page hands it, the
// database page's space section, and the recovery window, on real files.
#include "PagesTestSupport.h"
#include "db/FileSpace.h"
#include "pages/CreateIndexWindow.h"
#include "pages/DatabaseInfoScreen.h"
#include "pages/QueryPlanView.h"
#include "pages/RecoverFileWindow.h"
#include "pages/SQLEditorScreen.h"
#include "pages/SqlResultTabs.h"
#include "platform/NumberText.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/TabPanel.h"
#include "support/ShownMessages.h"
#include "testkit/GuiTestSupport.h"

#include <cstdlib>

using namespace PagesTest;

namespace query_insight_pages_test {

// The expected texts below follow from this data: orders has 2 rows, hence "Full scan of 2 rows",
// and neither customer_id nor city is indexed, so both can be proposed. Adding an index, a row or
// a column here changes what the plan tests must expect.
const char* kShop = "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, city TEXT);"
                    "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER, total REAL);"
                    "INSERT INTO customers VALUES (1, 'Ann', 'Oslo'), (2, 'Bo', 'Rome'), "
                    "(3, 'Cy', 'Oslo');"
                    "INSERT INTO orders VALUES (1, 1, 9.5), (2, 3, 2);";

// A controller connected to a fresh file. The connection that fills the file is closed before the
// controller opens it, so the controller starts with no other connection to the file. The message
// script starts last, once connecting is over.
struct Connected {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    FolderItem file;
    explicit Connected(const std::string& script) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        seed->Close();
        file = seed->DatabaseFile;
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        MessageBox::BeginScript();
    }
    // The modal handler a test installs captures that test's locals by reference, so it must not
    // outlive the test.
    ~Connected() {
        Window::SetModalHandlerForTesting(nullptr);
        MessageBox::EndScript();
    }
};

// A SQL page with the text, its caret at caret, asked for the plan.
struct PlanPage {
    ShownPage<SQLEditorScreen> s{700, 460};
    // The order matters: the caret is an offset into the text, and the command picks its statement
    // from both. The constructor does not wait for the plan, so a test has to wait for IsWorking
    // to end before it reads the lists.
    PlanPage(const DatabaseControllerPtr& controller, const std::string& text, int64_t caret) {
        s.page->Constructor(controller);
        s.page->SetSQLCommand(text);
        s.page->SQLField()->SetCaretPos(caret);
        s.page->ProcessCommand("ExplainQueryPlan");
    }
    QueryPlanView& View() const { return *s.page->QueryPlan(); }
};

// Comparing a whole column checks the number of rows and their order along with the texts. An
// empty list gives an empty vector.
std::vector<std::string> Column(Listbox& list, int column) {
    std::vector<std::string> out;
    for (int64_t r = 0; r < list.RowCount(); ++r)
        out.push_back(list.Cell(r, column));
    return out;
}

TEST(QueryPlanView, ShowsTheTreeItsCostsAndTheIndexThatWouldChangeIt) {
    Connected db(kShop);
    PlanPage page(db.controller,
                  "SELECT o.total FROM customers c JOIN orders o "
                  "ON o.customer_id = c.id WHERE c.city = 'Oslo'",
                  0);
    QueryPlanView* w = &page.View();
    // The view's thread holds the connection while it works.
    EXPECT_TRUE(w->IsWorking());
    EXPECT_TRUE(db.controller->IsHeld());
    // The end of the work and the release of the connection are waited for separately, so nothing
    // below relies on both happening at the same moment.
    LoopWhile([&] { return w->IsWorking(); });
    GuiTest::WaitUntil([&] { return !db.controller->IsHeld(); });
    // Without indexes SQLite scans orders and finds each customer by rowid. The first column keeps
    // the query's aliases (o, c), the second gives the real table names, and the rowid search has
    // no cost text.
    EXPECT_EQ(Column(*w->PlanList(), 0),
              (std::vector<std::string>{"SCAN o", "SEARCH c USING INTEGER PRIMARY KEY (rowid=?)"}));
    EXPECT_EQ(Column(*w->PlanList(), 1), (std::vector<std::string>{"orders", "customers"}));
    EXPECT_EQ(Column(*w->PlanList(), 2), (std::vector<std::string>{"Full scan of 2 rows", ""}));
    EXPECT_EQ(Column(*w->AdviceList(), 0),
              (std::vector<std::string>{
                  "CREATE INDEX main.\"orders_customer_id_idx\" ON \"orders\" (\"customer_id\")",
                  "CREATE INDEX main.\"customers_city_idx\" ON \"customers\" (\"city\")"}));
    // With both proposals in place the join turns round: customers is narrowed by city first, then
    // orders is searched by customer_id. The city index is covering because c.id is the rowid,
    // which each index entry carries, so the table itself is not read.
    EXPECT_EQ(
        Column(*w->AfterList(), 0),
        (std::vector<std::string>{"SEARCH c USING COVERING INDEX customers_city_idx (city=?)",
                                  "SEARCH o USING INDEX orders_customer_id_idx (customer_id=?)"}));
    EXPECT_EQ(w->StatusLabel()->Text(), "2 indexes would change the plan.");
    EXPECT_TRUE(w->CreateIndexButton()->Enabled());

    // Create Index... opens the index window with the proposal filled in;
    // its Create makes the index, and the plan is explained again.
    bool shown = false;
    // The handler runs inside the click on Create Index... and plays the user's part. An ASSERT in
    // it leaves just the lambda, not the test, so shown is checked again after the click.
    Window::SetModalHandlerForTesting([&](Window& modal) {
        auto* index = dynamic_cast<CreateIndexWindow*>(&modal);
        ASSERT_TRUE(index);
        shown = true;
        modal.Show();
        EXPECT_EQ(index->IndexNameField()->Text(), "orders_customer_id_idx");
        // customer_id is the second column of orders, yet it stands in row 0: the proposed column
        // comes first and checked, the others follow unchecked.
        EXPECT_EQ(index->ColumnList()->Cell(0, CreateIndexWindow::NameColumn), "customer_id");
        EXPECT_TRUE(index->ColumnList()->CellCheck(0, CreateIndexWindow::UseColumn));
        EXPECT_FALSE(index->ColumnList()->CellCheck(1, CreateIndexWindow::UseColumn));
        GuiTest::Click(*index->Buttons()->LeftButton());
    });
    // With auto-commit on, the new index is not left as a pending change, which the second
    // connection below could not see.
    AutoCommitSetting autoCommit(true);
    int created = 0;
    w->IndexCreated = [&] { ++created; };
    GuiTest::Click(*w->CreateIndexButton());
    EXPECT_TRUE(shown);
    // Needs the callback and the end of the work, because the lists read below must come from the
    // second explanation, not the first. A second callback would make this wait fail.
    GuiTest::WaitUntil([&] { return created == 1 && !w->IsWorking(); });
    LoopWhile([&] { return w->IsWorking(); });
    // A connection of its own sees what is committed to the file, so this proves more than asking
    // the controller would.
    SQLiteDatabase other;
    other.DatabaseFile = db.file;
    ASSERT_TRUE(other.Connect());
    RecordSetPtr rs =
        other.SQLSelect("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = "
                        "'orders'");
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->IdxField(1).StringValue(), "orders_customer_id_idx");
    other.Close();
    // With it the plan uses it, and the other proposal is left.
    EXPECT_EQ(Column(*w->PlanList(), 0),
              (std::vector<std::string>{
                  "SCAN c", "SEARCH o USING INDEX orders_customer_id_idx (customer_id=?)"}));
    // A step that uses a named index shows the table and the index. The rowid search in the first
    // plan showed the table alone.
    EXPECT_EQ(Column(*w->PlanList(), 1),
              (std::vector<std::string>{"customers", "orders / orders_customer_id_idx"}));
    EXPECT_EQ(Column(*w->AdviceList(), 0),
              std::vector<std::string>{
                  "CREATE INDEX main.\"customers_city_idx\" ON \"customers\" (\"city\")"});
    EXPECT_EQ(w->StatusLabel()->Text(), "One index would change the plan.");
}

TEST(QueryPlanView, SaysWhatStopsItAndStopsWhenItsPageCloses) {
    Connected db(kShop);
    // Another work holds the connection: nothing is explained.
    {
        // The hold lasts for this block. Page is declared after it and so goes first, and the next
        // page finds the connection free.
        DatabaseController::HoldingPtr held = db.controller->Hold("a SQL run");
        PlanPage page(db.controller, "SELECT * FROM customers", 0);
        EXPECT_FALSE(page.View().IsWorking());
        EXPECT_EQ(page.View().StatusLabel()->Text(), db.controller->BusyMessage());
    }
    auto page = std::make_unique<PlanPage>(db.controller, "SELECT nosuch FROM customers", 0);
    // w points into the page, so it must not be used once the page is reset further down.
    QueryPlanView& w = page->View();
    LoopWhile([&] { return w.IsWorking(); });
    GuiTest::WaitUntil([&] { return !db.controller->IsHeld(); });
    // SQLite's own error follows the fixed prefix. A failed plan leaves no rows and nothing to
    // create an index from.
    EXPECT_EQ(w.StatusLabel()->Text(), "The plan could not be read: no such column: nosuch");
    EXPECT_EQ(w.PlanList()->RowCount(), 0);
    EXPECT_FALSE(w.CreateIndexButton()->Enabled());
    // Asked again, on the same tab.
    page->s.page->SetSQLCommand("SELECT * FROM customers WHERE city = 'x'");
    page->s.page->ProcessCommand("ExplainQueryPlan");
    EXPECT_EQ(&page->View(), &w);
    EXPECT_TRUE(w.IsWorking());
    EXPECT_TRUE(db.controller->IsHeld());
    // The page goes (its tab closed) while it works: the connection is free
    // again at once.
    const std::weak_ptr<SQLEditorScreen> gone = page->s.page;
    // The window and the test each own the page, so both must let go. If the working thread or a
    // queued callback kept a strong reference too, gone would not expire.
    page->s.window->RemoveControl(page->s.page);
    page->s.page.reset();
    EXPECT_TRUE(gone.expired());
    // Checked without a wait on purpose: destroying the page must itself end the work and release
    // the connection.
    EXPECT_FALSE(db.controller->IsHeld());
}

// Offsets count characters, not bytes. The second statement starts at 10 and its quote is at 17;
// 12 characters from there end with the space after FROM. Since é takes two bytes in UTF-8,
// counting bytes would lose that space. A selection is returned as it is, even when it is no whole
// statement, and the caret is then ignored.
TEST(QueryPlanView, TheStatementIsTheSelectionElseTheOneAtTheCaret) {
    const std::string text = "SELECT 1;\nSELECT 'é', 2 FROM t;\nSELECT 3";
    struct Case {
        int64_t selStart, selLength, caret;
        const char* statement;
    } cases[] = {
        {0, 0, 3, "SELECT 1;"},
        {0, 0, 14, "SELECT 'é', 2 FROM t;"},
        {0, 0, 40, "SELECT 3"},
        {17, 12, 0, "'é', 2 FROM "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryPlanView::StatementToExplain(text, c.selStart, c.selLength, c.caret),
                  c.statement);
}

TEST(QueryPlanView, TheSqlPagesCommandShowsItInATabBesideTheResults) {
    Connected db(kShop);
    PlanPage page(db.controller, "SELECT 1;\nSELECT * FROM customers WHERE city = 'Oslo';", 15);
    SqlResultTabs& tabs = page.s.page->ResultTabs();
    EXPECT_EQ(tabs.Captions(), (std::vector<std::string>{"Result", "Chart", "Query Plan"}));
    EXPECT_TRUE(tabs.IsShown());
    // Tabs count from 0, so 2 is Query Plan. The caret at 15 lies in the second statement, which
    // starts at 10.
    EXPECT_EQ(tabs.Panel().Value(), 2);
    QueryPlanView& shown = page.View();
    EXPECT_TRUE(shown.Visible());
    LoopWhile([&] { return shown.IsWorking(); });
    GuiTest::WaitUntil([&] { return !db.controller->IsHeld(); });
    EXPECT_EQ(Column(*shown.PlanList(), 0), std::vector<std::string>{"SCAN customers"});
    EXPECT_EQ(shown.AdviceList()->Cell(0, 0),
              "CREATE INDEX main.\"customers_city_idx\" ON \"customers\" (\"city\")");
    // The lists fill the tab and follow it.
    EXPECT_GT(shown.PlanList()->Width(), 0);
    EXPECT_LE(shown.AfterList()->Left() + shown.AfterList()->Width(), shown.Width());

    // A run brings the result forward and keeps the plan's tab; a run of
    // several statements puts its tabs after it.
    page.s.page->SetSQLCommand("SELECT 1; SELECT 2;");
    page.s.page->RunSQL(false);
    GuiTest::WaitUntil([&] { return !page.s.page->IsRunning(); });
    EXPECT_EQ(tabs.Captions(), (std::vector<std::string>{"Result", "Chart", "Query Plan",
                                                         "1 SELECT 1", "2 SELECT 2"}));
    // The same view with the same rows: the run neither rebuilt the tab nor replaced its plan,
    // although the page's text is now different.
    EXPECT_EQ(&page.View(), &shown);
    EXPECT_EQ(Column(*shown.PlanList(), 0), std::vector<std::string>{"SCAN customers"});
}

// ---- the space section

int64_t RowOf(Listbox& list, const std::string& label) {
    // Returns the first exact match from the top, so "big" does not find "big_body (index)". A
    // label used in an earlier section would hide a later one.
    for (int64_t r = 0; r < list.RowCount(); ++r)
        if (list.Cell(r, 0) == label)
            return r;
    return -1;
}

// Gives a readable mismatch instead of reading row -1 when the label is not in the list.
std::string ValueOrMissing(Listbox& list, const std::string& label) {
    const int64_t r = RowOf(list, label);
    return r < 0 ? "<missing>" : list.Cell(r, 1);
}

TEST(DatabaseInfoSpace, ListsTablesAndIndexesBySizeWithTheFreePages) {
    // Dropping gone, whose 20 blobs of 4000 bytes fill pages of their own, is what leaves free
    // pages. Of the four objects expected below, the script leaves three: big, its index and
    // small. The fourth is SQLite's schema table.
    Connected db("CREATE TABLE big(id INTEGER PRIMARY KEY, body TEXT);"
                 "CREATE INDEX big_body ON big(body);"
                 "CREATE TABLE small(x);"
                 "CREATE TABLE gone(x);"
                 "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 500) "
                 "INSERT INTO big(body) SELECT printf('%0100d', i) FROM r;"
                 "INSERT INTO gone SELECT zeroblob(4000) FROM big LIMIT 20;"
                 "DROP TABLE gone;");
    ShownPage<DatabaseInfoScreen> s(432, 390);
    s.page->DBController = db.controller;
    s.page->LoadProperties();
    Listbox& l = *s.page->PropertyList();
    const int64_t header = RowOf(l, DatabaseInfoScreen::SpaceHeader);
    ASSERT_GT(header, 0);
    // The expected figures come from the same reader the page shows, so the comparisons test
    // wording and order. The checks on 500 rows, 500 entries and free pages above zero test the
    // measuring itself.
    const FileSpace::Report report = FileSpace::Read(*db.controller);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(l.Cell(header + 1, 0), "Space used");
    EXPECT_EQ(l.Cell(header + 1, 1), FileSpace::SizeText(db.file.Length()) + " in " +
                                         std::to_string(report.pageCount) + " pages of 4.0 KB");
    // Biggest first, each with its size, pages, share and rows (an index's
    // entries).
    ASSERT_EQ(report.objects.size(), 4u);
    for (size_t i = 0; i < report.objects.size(); ++i) {
        const FileSpace::Object& o = report.objects[i];
        const bool index = o.type == "index";
        EXPECT_EQ(l.Cell(header + 2 + int64_t(i), 0), o.name + (index ? " (index)" : ""));
        // The share is a fraction, so 0.25 is shown as 25 percent. An index says "entries" even
        // for one; a table says "row" for exactly one and "rows" otherwise, also for the empty
        // table small.
        EXPECT_EQ(l.Cell(header + 2 + int64_t(i), 1),
                  FileSpace::SizeText(o.bytes) + ", " + std::to_string(o.pages) +
                      (o.pages == 1 ? " page, " : " pages, ") +
                      NumberText::Format(o.share * 100, 1) + "%, " + std::to_string(o.rows) +
                      (index         ? " entries"
                       : o.rows == 1 ? " row"
                                     : " rows"));
        if (i > 0) {
            // Equal sizes are allowed, since small tables can each take a single page.
            EXPECT_GE(report.objects[i - 1].bytes, o.bytes);
        }
    }
    EXPECT_NE(RowOf(l, "big_body (index)"), -1);
    // The leading comma and space keep a count such as 1500 from matching.
    EXPECT_NE(l.Cell(RowOf(l, "big"), 1).find(", 500 rows"), std::string::npos);
    EXPECT_NE(l.Cell(RowOf(l, "big_body (index)"), 1).find(", 500 entries"), std::string::npos);
    const int64_t free = RowOf(l, "Free pages");
    ASSERT_GT(free, header);
    EXPECT_EQ(l.Cell(free, 1), std::to_string(report.freePages) + " pages, " +
                                   FileSpace::SizeText(report.VacuumEstimate()));
    EXPECT_GT(report.freePages, 0);
    EXPECT_EQ(l.Cell(RowOf(l, "VACUUM estimate"), 1),
              "would give back about " + FileSpace::SizeText(report.VacuumEstimate()));

    // Read again on the page's thread, holding the connection, with the
    // same rows at its end.
    const std::vector<std::string> before = Column(l, 1);
    s.page->ReadSpace();
    // Both checks come before the event loop runs again, while the read is still under way.
    EXPECT_TRUE(s.page->IsReadingSpace());
    EXPECT_TRUE(db.controller->IsHeld());
    LoopWhile([&] { return s.page->IsReadingSpace(); });
    GuiTest::WaitUntil([&] { return !db.controller->IsHeld(); });
    EXPECT_EQ(Column(l, 1), before);

    // A change of a setting stops the read instead of being refused.
    s.page->ReadSpace();
    ASSERT_TRUE(s.page->IsReadingSpace());
    // The read holds the connection, and a setting changed under a hold is normally refused as
    // busy. Here the page must give up its own read first.
    s.page->ChangeSetting("user_version", "7");
    // The message text is evaluated only when the check fails, so index 0 is not read from an
    // empty list.
    EXPECT_TRUE(MessageBox::ShownMessages().empty()) << TestSupport::ShownMessageTexts()[0];
    EXPECT_EQ(db.controller->ReadSetting("user_version"), "7");
}

TEST(DatabaseInfoSpace, ABigFilesSpaceOnceReadIsReadAgainAfterAChange) {
    // Over the size read at once: the space waits for a click, and once
    // read it is read again when a change loads the page again; without a
    // change the page is left as it is.
    Connected db("CREATE TABLE blobs(id INTEGER PRIMARY KEY, b BLOB);"
                 "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 300) "
                 "INSERT INTO blobs(b) SELECT zeroblob(60000) FROM r;");
    // 300 blobs of 60000 bytes make about 18 MB. If the limit were raised above that, the space
    // would be read at once and the test would no longer cover the click.
    ASSERT_GT(db.file.Length(), DatabaseInfoScreen::kSpaceAtOnceBytes);
    ShownPage<DatabaseInfoScreen> s(432, 390);
    s.page->DBController = db.controller;
    s.page->LoadProperties();
    Listbox& l = *s.page->PropertyList();
    // rfind from position 0 returning 0 means the text starts with these words.
    EXPECT_EQ(l.Cell(RowOf(l, "Space used"), 1).rfind("Click to read", 0), 0u);
    EXPECT_FALSE(s.page->LoadIfChanged()) << "nothing changed";
    s.page->ReadSpace();
    LoopWhile([&] { return s.page->IsReadingSpace(); });
    GuiTest::WaitUntil([&] { return !db.controller->IsHeld(); });
    ASSERT_NE(RowOf(l, "blobs"), -1);
    EXPECT_NE(l.Cell(RowOf(l, "blobs"), 1).find(", 300 rows"), std::string::npos);

    // Deleted rows leave free pages and the file keeps its length, so it is still over the limit.
    // The new read therefore comes from the space having been read before, not from a smaller
    // file.
    db.controller->SQLExecute("DELETE FROM blobs WHERE id > 100");
    db.controller->Commit();
    ASSERT_TRUE(s.page->LoadIfChanged());
    LoopWhile([&] { return s.page->IsReadingSpace(); });
    GuiTest::WaitUntil([&] { return !db.controller->IsHeld(); });
    ASSERT_NE(RowOf(l, "blobs"), -1);
    EXPECT_NE(l.Cell(RowOf(l, "blobs"), 1).find(", 100 rows"), std::string::npos)
        << l.Cell(RowOf(l, "blobs"), 1);
    EXPECT_EQ(ValueOrMissing(l, "freelist_count"),
              db.controller->PragmaValue("freelist_count")->StringValue());
    // The read that followed the reload does not itself count as a change.
    EXPECT_FALSE(s.page->LoadIfChanged());
}

// ---- recovery

TEST(RecoverFileWindow, RecoversBesideTheFileReportsAndOpensTheNewOne) {
    SQLiteDatabasePtr seed =
        NewDatabase("CREATE TABLE a(id INTEGER PRIMARY KEY, t);"
                    "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 300) "
                    "INSERT INTO a SELECT i, printf('row %d', i) FROM r;",
                    "damaged.db");
    seed->Close();
    const FolderItem damaged = seed->DatabaseFile;
    {
        // Overwrites exactly the 16 bytes of SQLite's header string. Opening for both reading and
        // writing keeps the rest of the file, so the 300 rows are still there to recover, and the
        // block closes the stream before anything reads the file.
        std::fstream io(damaged.NativePath(), std::ios::in | std::ios::out | std::ios::binary);
        io.write("not a database!!", 16);
    }
    MessageBox::BeginScript();
    if (FileRecovery::FindShell().empty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    FolderItem opened;
    auto w = RecoverFileWindow::Start(damaged, [&](const FolderItem& f) { opened = f; });
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsRecovering());
    EXPECT_TRUE(w->IsOpen());
    // The callback sets opened, so a valid item means the recovery has ended. The window must be
    // closed by then.
    GuiTest::WaitUntil([&] { return opened.IsValid(); });
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(opened.Name(), "damaged-recovered.db");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message.rfind(
                  "Recovered 1 table with 300 rows into \"damaged-recovered.db\".", 0),
              0u)
        << MessageBox::ShownMessages()[0].message;

    // Cancel: no new file.
    MessageBox::BeginScript();
    // Cleared first, or the file from the first recovery would make the later check fail.
    opened = FolderItem();
    w = RecoverFileWindow::Start(damaged, [&](const FolderItem& f) { opened = f; });
    GuiTest::Click(*w->CancelButton());
    EXPECT_FALSE(w->IsRecovering());
    LoopWhile([&] { return false; });
    // The first recovery's file still exists beside the damaged one, so a second would need a new
    // name, and that is the name looked for.
    EXPECT_FALSE(damaged.Parent().Child("damaged-recovered-2.db").Exists());
    EXPECT_FALSE(opened.IsValid());
    EXPECT_TRUE(MessageBox::ShownMessages().empty());

    // Without the shell nothing starts, and the user is told why.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH was copied into a string because setenv may invalidate the pointer from getenv.
    // It is restored straight after Start, before the checks, so a failing check cannot leave
    // later tests without it.
    setenv("PATH", "/nonexistent", 1);
    auto none = RecoverFileWindow::Start(damaged);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(none);
    EXPECT_EQ(TestSupport::ShownMessageTexts(),
              std::vector<std::string>{FileRecovery::kNoShellMessage});
    MessageBox::EndScript();
}

} // namespace query_insight_pages_test
