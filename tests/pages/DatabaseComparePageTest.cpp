// The comparison page on real files: what its lists show, the rows of a
// big table read as only the differing ones, Cancel, the scripts and Apply
// with its one question; the other file's bytes never change.
#include "pages/DatabaseComparePage.h"

#include "PagesTestSupport.h"
#include "platform/gui/MessageBox.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <algorithm>

using namespace PagesTest;

namespace {

// Drives the comparison page in a shown window over two real database files built from SQL
// scripts. The fixture makes and closes both files, then connects the controller to the first; the
// second reaches the page as a file, through Start. Tests read the list of differences, click a
// row to fill the detail list, and follow scripts and Apply through the two callbacks. The page
// works on after a call has returned, so a test waits for IsBusy to turn false before it reads
// results. Message box answers are scripted before the click that asks for them, and the messages
// are taken before EndScript.
struct ComparePage {
    FolderItem here, there;
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<DatabaseComparePage> page;
    std::vector<std::string> scripts;
    int applied = 0;

    // The first script builds the database the page may change, the second the one it is compared
    // with. The window is shown and its events processed before a test starts, so that clicks and
    // cell bounds meet a page already laid out.
    ComparePage(const std::string& hereSQL, const std::string& thereSQL) {
        SQLiteDatabasePtr a = NewDatabase(hereSQL, "here.sqlite");
        here = a->DatabaseFile;
        a->Close();
        SQLiteDatabasePtr b = NewDatabase(thereSQL, "there.sqlite");
        there = b->DatabaseFile;
        b->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(here));
        page = std::make_shared<DatabaseComparePage>(controller);
        window->SetBounds(30, 30, 600, 400);
        window->AddControl(page);
        page->SetBounds(0, 0, 600, 400);
        window->Show();
        // Both callbacks hold a pointer to this fixture, so it must stay where it was built for as
        // long as the page can call them.
        page->OpenScript = [this](const std::string& sql) { scripts.push_back(sql); };
        page->Applied = [this] { ++applied; };
        SimulatedInput::ProcessEvents();
    }
    // The body runs before the members are destroyed: the window closes and the connection is let
    // go while the page and the members its callbacks write to still exist.
    ~ComparePage() {
        window->CloseWindow();
        controller->Close();
    }
    // Start returns before the comparison is done, so this waits for it. It can be called again on
    // the same page, as the Cancel test does.
    void Compare() {
        page->Start(there);
        Wait();
    }
    // A timeout is a fatal failure, but ASSERT returns from this function alone: the calling test
    // goes on and may then fail on stale results too.
    void Wait() {
        ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsBusy(); }));
    }
    // Matches the whole text of column 1 and gives -1 when no row has it. Schema rows carry their
    // kind there ("index ia", "table items"), so Row("items") finds the row for the table's
    // contents, not its schema row.
    int64_t Row(const std::string& object) {
        auto& list = *page->DifferenceList();
        for (int64_t r = 0; r < list.RowCount(); ++r)
            if (list.Cell(r, 1) == object)
                return r;
        return -1;
    }
};

TEST(DatabaseComparePage, ListsDifferencesAndShowsARowsChangedCells) {
    ComparePage p("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b); INSERT INTO t VALUES(1,'x',1),"
                  "(2,'y',2); CREATE TABLE same(x); CREATE INDEX ia ON t(a);",
                  "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b); INSERT INTO t VALUES(1,'x',10),"
                  "(3,'z',3); CREATE TABLE same(x); CREATE INDEX ia ON t(a, b);");
    // Taken before the comparison starts, so that the check at the end covers all that the page
    // did with the other file.
    const std::string otherBytes = ReadFile(p.there);
    p.Compare();
    auto& list = *p.page->DifferenceList();
    // One schema row, then the tables same and t. The tables' own SQL is equal on both sides, so
    // neither adds a schema row.
    ASSERT_EQ(list.RowCount(), 3);
    // The schema row is ticked (its check cell's text is "1").
    EXPECT_EQ(list.RowTexts(0), (std::vector<std::string>{"1", "index ia", "SQL differs"}));
    EXPECT_EQ(list.Cell(1, 1), "same");
    EXPECT_EQ(list.Cell(1, 2), "same rows");
    // A table without differences is listed but not ticked, since it has nothing to script or
    // apply.
    EXPECT_FALSE(list.CellCheck(1, 0));
    // Row 2 is missing there, row 3 is missing here, and row 1 has b = 1 against b = 10.
    EXPECT_EQ(list.Cell(2, 2), "1 only here, 1 only there, 1 changed");
    EXPECT_TRUE(list.CellCheck(2, 0));

    ListboxTest::ClickCell(list, p.Row("t"), 1);
    auto& detail = *p.page->DetailList();
    // The detail rows are grouped by kind, not sorted by key: the changed row has id 1 and still
    // comes last.
    ASSERT_EQ(detail.RowCount(), 3);
    EXPECT_EQ(detail.RowTexts(0), (std::vector<std::string>{"only here", "2", "y", "2"}));
    EXPECT_EQ(detail.RowTexts(1), (std::vector<std::string>{"only there", "3", "z", "3"}));
    EXPECT_EQ(detail.RowTexts(2), (std::vector<std::string>{"changed", "1", "x", "1 \u2192 10"}));
    // The changed cell is marked, the unchanged ones are not.
    PicturePtr pic = ListboxTest::Render(detail);
    // Samples row 2, the changed one, close to the cell's top right corner, where the short values
    // leave the background bare.
    auto background = [&](int column) {
        int x = 0, y = 0, w = 0, h = 0;
        detail.CellBounds(2, column, x, y, w, h);
        return pic->Pixel(x + w - 2, y + 1);
    };
    // Column 0 holds the kind of difference, so column 3 is b, which changed, and column 2 is a,
    // which did not.
    EXPECT_NE(background(3), background(2));

    // The index's SQL side by side, the differing line marked.
    ListboxTest::ClickCell(list, 0, 1);
    // The same detail list now serves the index: its earlier three rows are replaced by one with
    // this side's SQL on the left and the other's on the right.
    ASSERT_EQ(detail.RowCount(), 1);
    EXPECT_EQ(detail.RowTexts(0),
              (std::vector<std::string>{"CREATE INDEX ia ON t(a)", "CREATE INDEX ia ON t(a, b)"}));
    EXPECT_EQ(ReadFile(p.there), otherBytes);
}

TEST(DatabaseComparePage, ABigTableShowsOnlyItsDifferingRows) {
    const std::string rows = "CREATE TABLE t(id INTEGER PRIMARY KEY, v);"
                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 200000) INSERT INTO t SELECT x, x FROM c;";
    // The update negates v for the ids 20000, 40000 and so on up to 200000: ten of the 200000 rows
    // differ.
    ComparePage p(rows, rows + "UPDATE t SET v = -v WHERE id % 20000 = 0;");
    p.Compare();
    ListboxTest::ClickCell(*p.page->DifferenceList(), p.Row("t"), 1);
    auto& detail = *p.page->DetailList();
    ASSERT_EQ(detail.RowCount(), 10);
    // Column 0 is the kind and column 1 the id, so column 2 is v; the lowest differing id comes
    // first.
    EXPECT_EQ(detail.Cell(0, 2), "20000 \u2192 -20000");
}

TEST(DatabaseComparePage, CancelStopsTheComparisonInsideItsStatement) {
    const std::string rows = "CREATE TABLE t(id INTEGER PRIMARY KEY, v);"
                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 300000) INSERT INTO t SELECT x, x FROM c;";
    // The many equal rows keep the comparison running long enough for Cancel to be clicked during
    // it; the single change gives the later full run something to find.
    ComparePage p(rows, rows + "UPDATE t SET v = 0 WHERE id = 7;");
    const std::string otherBytes = ReadFile(p.there);
    // Start is called directly because Compare would wait until the work was over.
    p.page->Start(p.there);
    EXPECT_TRUE(p.page->CancelButton()->Enabled());
    // Once the table's comparison has begun, the window answers and Cancel
    // stops it.
    ASSERT_TRUE(GuiTest::WaitUntil(
        [&] { return p.page->StatusLabel()->Text().rfind("Comparing table", 0) == 0; }));
    GuiTest::Click(*p.page->CancelButton());
    // There is no wait here: the page must be idle as soon as the click has been handled.
    EXPECT_FALSE(p.page->IsBusy());
    EXPECT_EQ(p.page->StatusLabel()->Text(), "Cancelled.");
    // A cancelled comparison leaves no partial list, and without a list there is nothing to apply.
    EXPECT_EQ(p.page->DifferenceList()->RowCount(), 0);
    EXPECT_FALSE(p.page->ApplyButton()->Enabled());
    EXPECT_FALSE(p.page->CancelButton()->Enabled());
    // Compared again to the end.
    p.Compare();
    // The two schemas are equal, so the table is row 0. Its one change is id 7, where v is 7 here
    // and 0 there.
    EXPECT_EQ(p.page->DifferenceList()->Cell(0, 2), "0 only here, 0 only there, 1 changed");
    EXPECT_EQ(ReadFile(p.there), otherBytes);
}

TEST(DatabaseComparePage, AReadOnlyDatabaseIsComparedButNotChanged) {
    ComparePage p("CREATE TABLE t(a); INSERT INTO t VALUES(1);", "CREATE TABLE t(a);");
    // The fixture connected for writing, so that connection is closed and the same file opened
    // again read-only under the page.
    p.controller->Close();
    ASSERT_TRUE(p.controller->ConnectReadOnly(p.here));
    const std::string bytes = ReadFile(p.here);
    p.Compare();
    EXPECT_EQ(p.page->DifferenceList()->Cell(0, 2), "1 only here, 0 only there, 0 changed");
    EXPECT_FALSE(p.page->ApplyButton()->Enabled());
    // One answer is enough: the refusal is a single message and takes the place of Apply's
    // question.
    MessageBox::BeginScript({MessageBox::Button::OK});
    // Called directly because the button is disabled; the method must refuse by itself as well.
    p.page->Apply();
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "The database is open read-only: it cannot be changed.");
    MessageBox::EndScript();
    EXPECT_EQ(ReadFile(p.here), bytes);
}

TEST(DatabaseComparePage, ScriptsForTheTickedTablesAndApplyAfterOneQuestion) {
    ComparePage p("CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'x');"
                  "CREATE TABLE u(x); INSERT INTO u VALUES(1);",
                  "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'y');"
                  "CREATE TABLE u(x); INSERT INTO u VALUES(2);");
    // Each table has one differing row, so both start ticked, and leaving u out later shows that
    // its tick decides what is written.
    const std::string otherBytes = ReadFile(p.there);
    p.Compare();
    auto& list = *p.page->DifferenceList();
    // Space on the selected row unticks it and ticks it again.
    list.SetFocus();
    list.SetListIndex(p.Row("u"));
    EXPECT_TRUE(SimulatedInput::Key(list, " "));
    EXPECT_EQ(p.page->ChosenTables(), std::vector<std::string>{"t"});
    EXPECT_TRUE(SimulatedInput::Key(list, " "));
    EXPECT_EQ(p.page->ChosenTables().size(), 2u);
    // A click in column 0 changes the tick; the other tests click column 1 to select a row and
    // show its details.
    ListboxTest::ClickCell(list, p.Row("u"), 0); // untick u
    EXPECT_EQ(p.page->ChosenTables(), std::vector<std::string>{"t"});
    // True asks for the script that makes this database like the other, hence a = 'y'; false asks
    // for the opposite direction, hence a = 'x'. Each script arrives through OpenScript once the
    // page is idle, so the second is requested after the wait.
    p.page->WriteScript(true);
    p.Wait();
    p.page->WriteScript(false);
    p.Wait();
    ASSERT_EQ(p.scripts.size(), 2u);
    EXPECT_NE(p.scripts[0].find("UPDATE \"t\" SET \"a\" = 'y' WHERE \"id\" IS 1;"),
              std::string::npos)
        << p.scripts[0];
    // The name is searched with its quotes, as the statements write it, so a stray letter u
    // elsewhere in the script cannot match.
    EXPECT_EQ(p.scripts[0].find("\"u\""), std::string::npos) << p.scripts[0];
    EXPECT_NE(p.scripts[1].find("SET \"a\" = 'x'"), std::string::npos) << p.scripts[1];

    // Cancelled at the question, nothing changes.
    MessageBox::BeginScript({MessageBox::Button::Cancel, MessageBox::Button::OK});
    GuiTest::Click(*p.page->ApplyButton());
    EXPECT_EQ(p.controller->FirstValue("SELECT a FROM t")->StringValue(), "x");
    GuiTest::Click(*p.page->ApplyButton());
    ASSERT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_EQ(MessageBox::ShownMessages()[1].actionCaption, "Apply");
    // Waiting for the callback alone would be too early: the page compares again after an Apply,
    // and the list checked below is the result of that second run.
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return p.applied == 1 && !p.page->IsBusy(); }));
    MessageBox::EndScript();
    EXPECT_EQ(p.controller->FirstValue("SELECT a FROM t")->StringValue(), "y");
    // The other file has 2 here; u was not ticked, so its own 1 stays.
    EXPECT_EQ(p.controller->FirstValue("SELECT x FROM u")->Int64Value(), 1);
    EXPECT_FALSE(p.controller->IsHeld());
    // Compared again: only the table left out still differs.
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Cell(p.Row("t"), 2), "same rows");
    EXPECT_EQ(ReadFile(p.there), otherBytes);
}

// Values show as the grid shows them: NULL grey (by its style), a BLOB in
// hexadecimal or described, two values in a changed cell; numbers SQLite
// calls equal say so; a table on one side only lists its rows.
TEST(DatabaseComparePage, ValuesShowAsTheGridShowsThem) {
    // Forty hexadecimal digits make 20 bytes, a BLOB the list describes by its size, while the
    // two-byte ones below are written out.
    const std::string big = "X'" + std::string(40, 'A') + "'";
    ComparePage p("CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES(1, NULL),"
                  "(2, X'00FF'), (3, 'NULL'), (4, 0.0), (5, 1);"
                  "CREATE TABLE mine(a, b); INSERT INTO mine VALUES(NULL, " +
                      big + ");",
                  "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES(1, 5),"
                  "(2, X'00FE'), (3, NULL), (4, -0.0), (5, 1.0);");
    p.Compare();
    auto& list = *p.page->DifferenceList();
    auto& detail = *p.page->DetailList();
    ListboxTest::ClickCell(list, p.Row("t"), 1);
    // All five rows count as changed, even ids 4 and 5, whose values SQLite's own comparison finds
    // equal.
    ASSERT_EQ(detail.RowCount(), 5);
    EXPECT_EQ(detail.Cell(0, 2), "NULL \u2192 5");
    EXPECT_EQ(detail.Cell(1, 2), "x'00FF' \u2192 x'00FE'");
    // Here the left side is the text 'NULL' and the right side a real NULL: the words are the same
    // and the text alone cannot tell them apart.
    EXPECT_EQ(detail.Cell(2, 2), "NULL \u2192 NULL");
    // The grid shows both as "0": the cell shows their exact literals.
    EXPECT_EQ(detail.Cell(3, 2), "0.0 \u2192 -0.0 (SQLite calls them equal)");
    EXPECT_EQ(detail.Cell(4, 2), "1 \u2192 1.0 (SQLite calls them equal)");
    // The changed cell draws its NULL grey: the darkest pixel where it
    // starts is lighter than where a number starts in the row below.
    PicturePtr pic = ListboxTest::Render(detail);
    // Gives the smallest sum of red, green and blue within the first 14 pixels of the cell, over
    // its full height. White is 765, so a lower result means darker text.
    auto darkest = [&](int64_t row) {
        int x = 0, y = 0, w = 0, h = 0;
        detail.CellBounds(row, 2, x, y, w, h);
        int least = 3 * 255;
        for (int i = x; i < x + 14; ++i)
            for (int j = y; j < y + h; ++j) {
                const Color c = pic->Pixel(i, j);
                least = std::min(least, c.Red + c.Green + c.Blue);
            }
        return least;
    };
    // Row 0 starts with NULL and row 4 with the digit 1. The margin of 60 keeps small differences
    // in smoothing from deciding the result.
    EXPECT_GT(darkest(0), darkest(4) + 60);

    ListboxTest::ClickCell(list, p.Row("mine"), 1);
    ASSERT_EQ(detail.RowCount(), 1);
    EXPECT_EQ(detail.RowTexts(0),
              (std::vector<std::string>{"only here", "NULL", "BLOB (20 bytes)"}));
    // Column 0 is the kind, so these are a and b. A value from one side fills its cell alone, and
    // the cell's style can tell what it is.
    EXPECT_EQ(detail.CellStyle(0, 1), Listbox::StyleNull);
    EXPECT_EQ(detail.CellStyle(0, 2), Listbox::StyleBlob);
}

// The schema rows are ticked like the tables and their ticks govern their
// statements; Apply's question names a table it drops with its rows.
TEST(DatabaseComparePage, SchemaRowsAreTickedAndTheQuestionNamesADroppedTable) {
    ComparePage p(
        "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'x');"
        "CREATE INDEX ia ON t(a); CREATE TABLE items(v); INSERT INTO items VALUES(1),(2);",
        "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'y');"
        "CREATE INDEX ia ON t(a DESC);");
    // The table items is listed twice: as a schema row, because it exists here alone, and as a
    // table with rows. Each has its own tick.
    p.Compare();
    auto& list = *p.page->DifferenceList();
    ASSERT_EQ(list.Cell(0, 1), "index ia");
    EXPECT_TRUE(list.CellCheck(0, 0));
    ASSERT_EQ(list.Cell(1, 1), "table items");
    EXPECT_TRUE(list.CellCheck(1, 0));
    p.page->WriteScript(true);
    p.Wait();
    ListboxTest::ClickCell(list, 0, 0); // untick the index
    // The same script again with one tick fewer: every INDEX statement must go while the DROP
    // TABLE stays.
    p.page->WriteScript(true);
    p.Wait();
    ASSERT_EQ(p.scripts.size(), 2u);
    EXPECT_NE(p.scripts[0].find("DROP INDEX \"ia\";"), std::string::npos) << p.scripts[0];
    EXPECT_EQ(p.scripts[1].find("INDEX"), std::string::npos) << p.scripts[1];
    EXPECT_NE(p.scripts[1].find("DROP TABLE \"items\";"), std::string::npos) << p.scripts[1];
    EXPECT_NE(p.scripts[1].find("-- Run on: \"" + p.here.NativePath() + "\""), std::string::npos);

    // Cancelled, so items and its two rows are still there for the second Apply below.
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    GuiTest::Click(*p.page->ApplyButton());
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_NE(MessageBox::ShownMessages()[0].explanation.find(
                  "The table \u201citems\u201d is dropped with its 2 rows."),
              std::string::npos)
        << MessageBox::ShownMessages()[0].explanation;
    MessageBox::EndScript();
    // Unticked (its schema row and its rows), it is not dropped, and the
    // question does not name it.
    ListboxTest::ClickCell(list, 1, 0);
    // Both ticks go: the schema row's covers the DROP TABLE, this one the table's rows.
    ListboxTest::ClickCell(list, p.Row("items"), 0);
    MessageBox::BeginScript({MessageBox::Button::OK});
    GuiTest::Click(*p.page->ApplyButton());
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return p.applied == 1 && !p.page->IsBusy(); }));
    // Index 0 is the question of the new script; the earlier one, which did name the table, is no
    // longer in the list.
    EXPECT_EQ(MessageBox::ShownMessages()[0].explanation.find("items"), std::string::npos);
    MessageBox::EndScript();
    EXPECT_EQ(p.controller->FirstValue("SELECT count(*) FROM items")->Int64Value(), 2);
    EXPECT_EQ(p.controller->FirstValue("SELECT a FROM t")->StringValue(), "y");
    // The index was unticked before the first Apply and stays so: it keeps its plain column and
    // does not get the other file's DESC.
    EXPECT_EQ(
        p.controller->FirstValue("SELECT sql FROM sqlite_schema WHERE name = 'ia'")->StringValue(),
        "CREATE INDEX ia ON t(a)");
}

// An Apply that fails changed nothing: its message is shown and stays in
// the status; nothing compares again over it.
TEST(DatabaseComparePage, AFailedApplyStaysReported) {
    // The other file's child row refers to parent 99, which neither file has, so inserting it here
    // breaks the foreign key and the Apply fails.
    ComparePage p("CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                  "CREATE TABLE child(id INTEGER PRIMARY KEY, p REFERENCES parent(id));",
                  "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                  "CREATE TABLE child(id INTEGER PRIMARY KEY, p REFERENCES parent(id));"
                  "INSERT INTO child VALUES(1, 99);");
    const std::string bytes = ReadFile(p.here);
    p.Compare();
    // The first OK accepts the question, the second closes the message about the failure.
    MessageBox::BeginScript({MessageBox::Button::OK, MessageBox::Button::OK});
    GuiTest::Click(*p.page->ApplyButton());
    ASSERT_TRUE(GuiTest::WaitUntil(
        [&] { return MessageBox::ShownMessages().size() == 2 && !p.page->IsBusy(); }));
    // Copied so that it can still be read after EndScript.
    const MessageBox::Shown failure = MessageBox::ShownMessages()[1];
    MessageBox::EndScript();
    EXPECT_EQ(failure.kind, MessageBox::Kind::Stop);
    EXPECT_EQ(failure.message.rfind("Nothing was changed: ", 0), 0u) << failure.message;
    EXPECT_EQ(p.page->StatusLabel()->Text(), failure.message);
    // Gives a comparison queued behind the message its chance to run; the status must still hold
    // the failure afterwards.
    GuiTest::ProcessEvents();
    EXPECT_EQ(p.page->StatusLabel()->Text(), failure.message);
    EXPECT_EQ(p.applied, 0);
    EXPECT_FALSE(p.controller->IsHeld());
    EXPECT_EQ(ReadFile(p.here), bytes);
}

// The page at the size it gets in a window on a small screen (a 1400 x
// 900 screen at scale 2 leaves it 484 pixels): every button lies inside it,
// none on another, each caption whole. The suite runs this at scale 2.
TEST(DatabaseComparePage, TheButtonsFitANarrowPage) {
    ComparePage p("CREATE TABLE t(a);", "CREATE TABLE t(a);");
    p.window->SetBounds(30, 30, 484, 380);
    p.page->SetBounds(0, 0, 484, 380);
    SimulatedInput::ProcessEvents();
    std::vector<Control*> buttons;
    // Picks the push buttons out of all the page's controls; the count below makes a button that
    // is added or lost show up here.
    for (const ControlPtr& c : p.page->Controls())
        if (dynamic_cast<PushButton*>(c.get()))
            buttons.push_back(c.get());
    ASSERT_EQ(buttons.size(), 5u);
    for (Control* b : buttons) {
        SCOPED_TRACE(b->Name);
        EXPECT_GE(b->Left(), 0);
        EXPECT_LE(b->Left() + b->Width(), p.page->Width());
        EXPECT_LE(b->Top() + b->Height(), p.page->Height());
        GuiTest::CaptionFit fit = GuiTest::CaptionFitOf(*b);
        EXPECT_LE(fit.text, fit.room) << "the caption is wider than its button";
        for (Control* other : buttons) {
            // Two buttons overlap when each starts before the other ends, both across and down.
            // The comparisons are strict, so touching is allowed: one from 0 to 80 and the next
            // from 80 pass.
            const bool covers = other != b && b->Left() < other->Left() + other->Width() &&
                                other->Left() < b->Left() + b->Width() &&
                                b->Top() < other->Top() + other->Height() &&
                                other->Top() < b->Top() + b->Height();
            EXPECT_FALSE(covers) << "covers " << other->Name;
        }
    }
}

} // namespace
