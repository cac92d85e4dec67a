// The table details page on real database files: its structure panels, the
// row loading with limit and filter, cell edits on every key shape (each
// read back from the file), insertion, deletion, read-only objects, the page
// commands and the export.
#include "pages/TableDetailsScreen.h"
#include "PagesTestSupport.h"
#include "app/MainMenu.h"
#include "app/Resources.h"
#include "platform/Thread.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

using namespace PagesTest;

namespace {

constexpr uint32_t kKeywordColour = 0x0000C0; // as the shipped SQL definition colours keywords

// Lets the editors' highlighters finish and delivers what they reported.
void FinishHighlighting() {
    Cooperative::RunThreadsUntilIdle();
    while (MessageBus::Queue() && !MessageBus::Queue()->queue.empty())
        MessageBus::Queue()->Event_Action();
}

int PixelsOfColour(const PicturePtr& picture, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x)
            n += picture->Pixel(x, y).RGB() == rgb;
    return n;
}

// The colour of the first highlighted word of the editor's line.
uint32_t FirstWordColour(CodeEditField& e, int64_t line) {
    const auto& words = e.lines()->getLine(line)->words;
    return words.empty() ? 0xFFFFFFFF : words.front()->TextColor.RGB();
}

struct Page : ShownPage<TableDetailsScreen> {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr db;
    std::shared_ptr<RecordingSink> status = std::make_shared<RecordingSink>();
    std::vector<DBObjectPtr> objects;

    explicit Page(const std::string& script) : ShownPage(600, 400) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
        db = controller->ConnectionForTesting();
        page->Constructor(controller);
        page->StatusText = status;
        page->DetailsTab()->SetValue(1);
        MessageBox::BeginScript(); // no box may wait for a person
    }
    ~Page() { MessageBox::EndScript(); }
    void Open(const std::string& name) {
        objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8).value_or(objects);
        for (auto& o : objects)
            if (o->Name == name) {
                page->Load(o, objects);
                WaitForLoad();
                return;
            }
        FAIL() << "no object " << name;
    }
    // The rows load on the page's thread.
    void WaitForLoad() {
        LoopWhile([this] { return page->IsLoading(); });
    }
    ListboxBase& Grid() { return *page->TableDataList(); }
    std::vector<std::string> Headings() {
        std::vector<std::string> h;
        for (int c = 0; c < Grid().ColumnCount(); ++c)
            h.push_back(Grid().Heading(c));
        return h;
    }
    // Opens the cell as the user does (click, Data > Edit Data), types and
    // ends the edit with Return.
    void Edit(int64_t row, int column, const std::string* text) {
        ListboxTest::ClickCell(Grid(), row, column);
        page->ProcessCommand("Edit");
        ASSERT_TRUE(Grid().IsEditing());
        if (text)
            ListboxTest::TypeText(Grid(), *text);
        ListboxTest::PressKey(Grid(), std::string(1, Keys::Return));
    }
    void Edit(int64_t row, int column, const std::string& text) { Edit(row, column, &text); }
};

TEST(TableDetailsScreen, StructurePanels) {
    Page p("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT NOT NULL DEFAULT 'x', c);"
           "CREATE UNIQUE INDEX t_ba ON t(b, a);"
           "CREATE TRIGGER zt AFTER INSERT ON T BEGIN SELECT 1; END;"
           "CREATE TRIGGER at AFTER DELETE ON t BEGIN SELECT 2; END;"
           "CREATE TABLE other(x); CREATE TRIGGER ot AFTER INSERT ON other BEGIN SELECT 3; END;");
    p.Open("t");
    ListboxBase& cols = *p.page->ColumnList();
    ASSERT_EQ(cols.RowCount(), 3);
    EXPECT_EQ(cols.RowTexts(0), (std::vector<std::string>{"a", "INTEGER", "", "", ""}));
    EXPECT_EQ(cols.RowTexts(1), (std::vector<std::string>{"b", "TEXT", "", "", "'x'"}));
    EXPECT_EQ(cols.RowTexts(2), (std::vector<std::string>{"c", "", "", "", ""}));
    EXPECT_EQ(cols.ColumnAlignment(2), Listbox::AlignCenter);
    EXPECT_EQ(p.page->ColumnMenu()->ListCount(), 3);
    EXPECT_EQ(p.page->SQLField()->Text(), p.objects.empty() ? "" : p.page->Table()->SQL);
    // Clicks on "Key" and "Default" do not select the row.
    p.page->DetailsTab()->SetValue(0);
    ListboxTest::ClickCell(cols, 1, 2);
    ListboxTest::ClickCell(cols, 1, 4);
    EXPECT_EQ(cols.ListIndex(), -1);
    ListboxTest::ClickCell(cols, 1, 3);
    EXPECT_EQ(cols.ListIndex(), 1);
    // The key picture in row a, the tick in row b, nothing under the rows.
    PicturePtr pic = ListboxTest::Render(cols);
    auto inked = [&](int64_t row, int column) {
        int x, y, w, h;
        cols.CellBounds(row, column, x, y, w, h);
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) {
                Color c = pic->Pixel(xx, yy);
                n += c.Red < 200 || c.Green < 200;
            }
        return n;
    };
    EXPECT_GT(inked(0, 2), 10);
    EXPECT_EQ(inked(0, 3), 0);
    EXPECT_GT(inked(1, 3), 10);
    EXPECT_EQ(inked(2, 2) + inked(2, 3), 0);
    ListboxBase& idx = *p.page->IndexList();
    ASSERT_EQ(idx.RowCount(), 1);
    EXPECT_EQ(idx.RowTexts(0), (std::vector<std::string>{"t_ba", "", "b, a"}));
    ListboxBase& trg = *p.page->TriggerList();
    ASSERT_EQ(trg.RowCount(), 2); // by name, table name compared without case
    EXPECT_EQ(trg.Cell(0, 0), "at");
    EXPECT_EQ(trg.Cell(1, 0), "zt");
    EXPECT_EQ(trg.ListIndex(), 0);
    EXPECT_NE(p.page->TriggerSQLField()->Text().find("SELECT 2"), std::string::npos);
    trg.SetListIndex(1);
    EXPECT_NE(p.page->TriggerSQLField()->Text().find("SELECT 1"), std::string::npos);
    // Reloading "other" empties the trigger field of the earlier selection.
    p.Open("other");
    EXPECT_EQ(trg.RowCount(), 1);
    p.db->SQLExecute("DROP TRIGGER ot");
    p.db->Commit();
    p.Open("other");
    EXPECT_EQ(trg.RowCount(), 0);
    EXPECT_EQ(p.page->TriggerSQLField()->Text(), "");
}

TEST(TableDetailsScreen, LoadsRowsWithTheLimitAndReportsTheCount) {
    Page p("CREATE TABLE [Order s](id INTEGER PRIMARY KEY, name TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
           " INSERT INTO [Order s] SELECT i, 'n' || i FROM n;"
           "INSERT INTO [Order s] VALUES (5000000000, 'big');");
    p.Open("Order s");
    // The table is scanned in rowid order (a load may go on after a rowid).
    const std::string rows = "SELECT rowid, * FROM [Order s] NOT INDEXED";
    EXPECT_EQ(p.page->DataQuery(), rows + " LIMIT 50");
    EXPECT_EQ(p.Grid().RowCount(), 50);
    EXPECT_EQ(p.status->Last(), "50 rows");
    EXPECT_EQ(p.Headings(), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(p.Grid().ColumnWidth(0), "100");
    EXPECT_EQ(p.Grid().RowTag(3).Int64Value(), 4);
    struct Case {
        const char* limit;
        const char* clause;
    };
    for (Case c :
         {Case{"0", ""}, Case{"-3", ""}, Case{"", ""}, Case{"abc", ""}, Case{"2.9", " LIMIT 2"},
          Case{"1e30", ""}, Case{" 7rows", " LIMIT 7"}, Case{"inf", ""}}) {
        p.page->RowLimitField()->SetText(c.limit);
        EXPECT_EQ(p.page->DataQuery(), rows + c.clause) << c.limit;
    }
    p.page->RowLimitField()->SetText("1");
    p.page->ProcessCommand("LOAD");
    p.WaitForLoad();
    EXPECT_EQ(p.status->Last(), "1 row");
    p.page->LimitRowsCheck()->SetValue(false);
    p.page->ProcessCommand("load");
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().RowCount(), 61);
    EXPECT_EQ(p.Grid().RowTag(60).Int64Value(), 5000000000LL);
    // A widened column keeps its width across loads.
    p.Grid().SetColumnWidth(1, "250");
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().ColumnWidth(1), "250");
    // A load that fails says why and keeps the headings.
    p.db->SQLExecute("DROP TABLE [Order s]");
    p.db->Commit();
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().RowCount(), 0);
    EXPECT_EQ(p.Headings(), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(p.status->Last(), "1: no such table: Order s");
}

TEST(TableDetailsScreen, FilterEscapesItsValueAndStartsOnTheFirstColumn) {
    Page p("CREATE TABLE people(name TEXT, city TEXT);"
           "INSERT INTO people VALUES ('O''Brien', 'Cork'), ('Ann', NULL), ('Bo', 'x');");
    p.Open("people");
    EXPECT_FALSE(p.page->ColumnMenu()->Enabled());
    GuiTest::Click(*p.page->FilterCheck());
    EXPECT_TRUE(p.page->ColumnMenu()->Enabled());
    EXPECT_TRUE(p.page->FilterValueField()->Enabled());
    EXPECT_EQ(p.Grid().RowCount(), 3); // toggling does not load
    p.page->FilterValueField()->TypeText("O'Br");
    // The pattern is bound: the value as typed between two per-cent signs.
    const std::string query = p.page->DataQuery();
    EXPECT_EQ(query, "SELECT rowid, * FROM [people] NOT INDEXED WHERE [name] LIKE ? LIMIT 50");
    ASSERT_EQ(p.page->DataQueryParameters().size(), 1u);
    EXPECT_EQ(p.page->DataQueryParameters()[0].StringValue(), "%O'Br%");
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    ASSERT_EQ(p.Grid().RowCount(), 1);
    EXPECT_EQ(p.Grid().Cell(0, 0), "O'Brien");
    // An empty value on "city" matches every row whose city is not NULL.
    p.page->ColumnMenu()->SetListIndex(1);
    p.page->FilterValueField()->SetText("");
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().RowCount(), 2);
    p.Open("people"); // a reload keeps the chosen column
    EXPECT_EQ(p.page->ColumnMenu()->Text(), "city");
    GuiTest::Click(*p.page->FilterCheck());
    EXPECT_FALSE(p.page->FilterValueField()->Enabled());
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().RowCount(), 3);
}

// Every column shows on the Data tab, and a copy of a row takes all of them,
// also of a table of the engine's most columns (its last one read row by
// row); the empty grid of a table without rows has every heading too.
TEST(TableDetailsScreen, EveryColumnShowsAndIsCopied) {
    for (int columns : {70, 2000}) {
        SCOPED_TRACE(columns);
        std::string sql = "CREATE TABLE wide(";
        for (int i = 0; i < columns; ++i)
            sql += (i ? ", c" : "c") + std::to_string(i);
        const std::string last = "c" + std::to_string(columns - 1);
        sql += "); CREATE TABLE empty AS SELECT * FROM wide;"
               "INSERT INTO wide(c0, " +
               last + ") VALUES (1, 'last');";
        Page p(sql);
        p.Open("wide");
        EXPECT_EQ(p.page->ColumnList()->RowCount(), columns);
        EXPECT_EQ(p.page->ColumnMenu()->ListCount(), columns);
        ASSERT_EQ(p.Grid().ColumnCount(), columns);
        EXPECT_EQ(p.Grid().Heading(columns - 1), last);
        EXPECT_EQ(p.Grid().Cell(0, 0), "1");
        EXPECT_EQ(p.Grid().Cell(0, columns - 1), "last");
        ListboxTest::ClickCell(p.Grid(), 0, 0);
        ListboxTest::ClickCellWith(p.Grid(), 0, columns - 1, true, false);
        p.Grid().CopySelection(false);
        const std::string copied = Clipboard::Text();
        EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), columns - 1);
        EXPECT_EQ(copied.substr(0, 2), "1\t");
        EXPECT_EQ(copied.substr(copied.find_last_of('\t') + 1, 4), "last");
        // The last column is edited as the others are.
        p.Edit(0, columns - 1, "edited");
        EXPECT_EQ(Scalar(p.db, "SELECT " + last + " FROM wide"), "edited");
        p.Open("empty");
        ASSERT_EQ(p.Grid().ColumnCount(), columns);
        EXPECT_EQ(p.Grid().Heading(columns - 1), last);
    }
}

// Cell edits on every key shape: the row changed is the one shown, found by
// a rowid alias that no column shadows; names with quotes and brackets stay
// one identifier.
TEST(TableDetailsScreen, CellEditsChangeExactlyTheirRowOnEveryKeyShape) {
    struct Shape {
        const char* create;
        const char* table;
        const char* nameColumn;         // as SQL
        int gridColumn;                 // of that column
        const char* alias;              // empty: by its key, or read-only
        const char* insert;             // columns and values, ?1 the name
        const char* readOnly = nullptr; // why the rows cannot be edited
    };
    const Shape shapes[] = {
        {"CREATE TABLE s(name TEXT, n INTEGER)", "s", "name", 0, "rowid", "(name) VALUES (?1)"},
        {"CREATE TABLE s(id INTEGER PRIMARY KEY, name TEXT)", "s", "name", 1, "rowid",
         "(name) VALUES (?1)"},
        {"CREATE TABLE s(code TEXT PRIMARY KEY, name TEXT)", "s", "name", 1, "rowid",
         "(code, name) VALUES (?1, ?1)"},
        {"CREATE TABLE s(a INT, b INT, name TEXT, PRIMARY KEY(a, b))", "s", "name", 2, "rowid",
         "(a, b, name) VALUES (1, length(?1), ?1)"},
        {"CREATE TABLE s(rowid TEXT, name TEXT)", "s", "name", 1, "oid",
         "(rowid, name) VALUES ('r', ?1)"},
        {"CREATE TABLE s(rowid, OID, name)", "s", "name", 2, "_rowid_", "(name) VALUES (?1)"},
        {"CREATE TABLE \"we\"\"ird]t\"(\"na]me\" TEXT, [q\"c] TEXT)", "we\"ird]t", "\"na]me\"", 0,
         "rowid", "(\"na]me\") VALUES (?1)"},
        {"CREATE TABLE s(k TEXT PRIMARY KEY, name TEXT) WITHOUT ROWID", "s", "name", 1, "",
         "(k, name) VALUES (?1, ?1)"},
        {"CREATE TABLE s(a INT, \"b\"\"]\" TEXT COLLATE NOCASE, name TEXT, PRIMARY KEY (\"b\"\"]\","
         " a)) WITHOUT ROWID",
         "s", "name", 2, "", "(a, \"b\"\"]\", name) VALUES (1, upper(?1), ?1)"},
        {"CREATE TABLE s(rowid, oid, _rowid_, name)", "s", "name", 3, "", "(name) VALUES (?1)",
         "3 rows (read-only: its columns named rowid, oid and _rowid_ hide its rowid)"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.create);
        std::string quoted = "\"" + Text::ReplaceAll(shape.table, "\"", "\"\"") + "\"";
        Page p(std::string(shape.create) + ";");
        for (const char* name : {"Alice", "Bob", "Cy"}) {
            p.db->SQLExecuteBound("INSERT INTO " + quoted + shape.insert, {Variant(name)});
            ASSERT_FALSE(p.db->Error()) << p.db->ErrorMessage();
        }
        p.db->Commit();
        p.Open(shape.table);
        ASSERT_EQ(p.Grid().RowCount(), 3);
        EXPECT_EQ(p.page->RowIDAlias(), shape.alias);
        std::string names =
            "SELECT group_concat(" + std::string(shape.nameColumn) + ", ',') FROM " + quoted;
        EXPECT_EQ(p.page->IsReadOnly(), shape.readOnly != nullptr);
        if (shape.readOnly) {
            EXPECT_FALSE(p.page->EditDataButton()->Enabled());
            EXPECT_FALSE(p.page->DataActionBar()->hasAddButton);
            EXPECT_EQ(p.status->Last(), shape.readOnly);
            ListboxTest::ClickCell(p.Grid(), 1, shape.gridColumn);
            p.page->ProcessCommand("Edit");
            EXPECT_FALSE(p.Grid().IsEditing());
            // A try to edit says why it cannot.
            EXPECT_EQ(p.status->Last(),
                      "The rows of s cannot be changed: its columns named rowid, oid and _rowid_ "
                      "hide its rowid");
            continue;
        }
        EXPECT_EQ(p.status->Last(), "3 rows");
        int64_t row = -1;
        for (int64_t r = 0; r < 3; ++r)
            if (p.Grid().Cell(r, shape.gridColumn) == "Bob")
                row = r;
        ASSERT_GE(row, 0);
        p.Edit(row, shape.gridColumn, "Bobby");
        EXPECT_EQ(Scalar(p.db, names), "Alice,Bobby,Cy");
        p.Edit(row, shape.gridColumn, "BOBBY"); // a change of case is a change
        EXPECT_EQ(Scalar(p.db, names), "Alice,BOBBY,Cy");
        EXPECT_FALSE(p.db->InTransaction()); // AutoCommit is on
    }
}

TEST(TableDetailsScreen, UnchangedCellsAreNeverWrittenAndValuesTakeTheColumnsAffinity) {
    AutoCommitSetting autoCommit(false);
    Page p("CREATE TABLE v(d REAL, n INTEGER, t TEXT, z);"
           "INSERT INTO v VALUES (3.14159265, 7, NULL, 'abc');");
    p.Open("v");
    EXPECT_EQ(p.Grid().RowTexts(0), (std::vector<std::string>{"3.1416", "7", "NULL", "abc"}));
    for (int c = 0; c < 4; ++c)
        p.Edit(0, c, nullptr); // opened and closed without typing
    EXPECT_EQ(Scalar(p.db, "SELECT d = 3.14159265 AND typeof(t) = 'null' FROM v"), "1");
    EXPECT_FALSE(p.db->InTransaction());
    p.Edit(0, 1, "42");
    p.Edit(0, 3, "42");
    EXPECT_EQ(Scalar(p.db, "SELECT typeof(n) || ' ' || n || ' ' || typeof(z) FROM v"),
              "integer 42 text");
    EXPECT_TRUE(p.db->InTransaction()); // AutoCommit off: the write waits
    p.db->Rollback();
    EXPECT_EQ(Scalar(p.db, "SELECT n FROM v"), "7");
}

TEST(TableDetailsScreen, TabWalksTheCellsAndEachComparesWithItsOwnText) {
    Page p("CREATE TABLE w(a TEXT, b TEXT); INSERT INTO w VALUES ('a0','b0'),('a1','b1');");
    p.Open("w");
    ListboxTest::ClickCell(p.Grid(), 0, 1);
    p.page->ProcessCommand("Edit");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab)); // last column: next row
    EXPECT_EQ(p.Grid().EditingRow(), 1);
    EXPECT_EQ(p.Grid().EditingColumn(), 0);
    ListboxTest::TypeText(p.Grid(), "A1");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
    EXPECT_EQ(p.Grid().EditingColumn(), 1); // opened b1, untouched
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
    EXPECT_EQ(p.Grid().EditingRow(), 0); // from the last cell back to the first
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Escape));
    EXPECT_EQ(Scalar(p.db, "SELECT group_concat(a || b, ',') FROM w"), "a0b0,A1b1");
    // An edit asked for outside the grid does nothing.
    p.page->RowLimitField()->SetText("1");
    ListboxTest::ClickCell(p.Grid(), 1, 1);
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    p.page->ProcessCommand("Edit");
    EXPECT_FALSE(p.Grid().IsEditing());
}

// A row typed into a WITHOUT ROWID table goes in, shows what the file holds
// (its key's affinity applied) and is then edited by its key.
TEST(TableDetailsScreen, ARowTypedIntoAWithoutRowidTableIsInsertedAndEditedByItsKey) {
    Page p("CREATE TABLE k(code INTEGER PRIMARY KEY, note TEXT DEFAULT 'new') WITHOUT ROWID;"
           "INSERT INTO k VALUES (1, 'one');");
    p.Open("k");
    p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
    ListboxTest::TypeText(p.Grid(), "7");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    p.Grid().SetListIndex(0);
    EXPECT_EQ(Scalar(p.db, "SELECT group_concat(typeof(code) || code || note, ',') FROM k"),
              "integer1one,integer7new");
    EXPECT_TRUE(p.Grid().HasRowTag(1));
    EXPECT_EQ(p.Grid().RowTexts(1), (std::vector<std::string>{"7", "new"}));
    p.Edit(1, 1, "seven");
    EXPECT_EQ(Scalar(p.db, "SELECT note FROM k WHERE code = 7"), "seven");
}

TEST(TableDetailsScreen, InsertionNamesOnlyTheTypedColumns) {
    Page p("CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
           " city TEXT DEFAULT 'Paris', n INTEGER);"
           "INSERT INTO people(name) VALUES ('Ann');");
    p.Open("people");
    p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
    EXPECT_EQ(p.Grid().RowCount(), 2);
    EXPECT_EQ(p.Grid().EditingRow(), 1);
    EXPECT_EQ(p.Grid().EditingColumn(), 0);
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab)); // the key is left untyped
    ListboxTest::TypeText(p.Grid(), "Zoe");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    EXPECT_EQ(Scalar(p.db, "SELECT count(*) FROM people"), "1"); // not before the row is left
    EXPECT_EQ(p.status->Last(), "1 row");
    p.Grid().SetListIndex(0);
    EXPECT_EQ(p.status->Last(), "2 rows") << "the count follows the row in";
    EXPECT_EQ(Scalar(p.db, "SELECT id || ' ' || name || ' ' || city || ' ' || typeof(n)"
                           " FROM people WHERE name = 'Zoe'"),
              "2 Zoe Paris null");
    EXPECT_EQ(p.Grid().RowTag(1).Int64Value(), 2);
    // The row shows what the file holds: the key given and the defaults.
    EXPECT_EQ(p.Grid().RowTexts(1), (std::vector<std::string>{"2", "Zoe", "Paris", "NULL"}));
    p.Edit(1, 3, "5"); // now an existing row: the edit updates it
    EXPECT_EQ(Scalar(p.db, "SELECT n FROM people WHERE id = 2"), "5");
    // A constraint failure shows the message; the row waits untagged.
    p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
    ListboxTest::TypeText(p.Grid(), "Ann");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Escape));
    p.Grid().EditCell(2, 1); // reopen through the grid and end it with a change
    ListboxTest::TypeText(p.Grid(), "Ann");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    p.Grid().SetListIndex(0);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "people DB Error: UNIQUE constraint failed: people.name");
    EXPECT_FALSE(p.Grid().HasRowTag(2));
    // Removing a row that was never saved drops it from the grid only.
    p.Grid().SetListIndex(2);
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    EXPECT_EQ(p.Grid().RowCount(), 2);
    EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Scalar(p.db, "SELECT count(*) FROM people"), "2");
}

TEST(TableDetailsScreen, ATypedIntegerPrimaryKeyIsInsertedAsTyped) {
    Page p("CREATE TABLE Invoice(InvoiceId INTEGER PRIMARY KEY, Total REAL, Note TEXT"
           " DEFAULT 'none');"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 420)"
           " INSERT INTO Invoice(InvoiceId, Total) SELECT i, i FROM n;");
    p.page->LimitRowsCheck()->SetValue(false);
    p.Open("Invoice");
    ASSERT_EQ(p.Grid().RowCount(), 420);
    p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
    ListboxTest::TypeText(p.Grid(), "9999");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
    ListboxTest::TypeText(p.Grid(), "12.5");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    p.Grid().SetListIndex(0);
    EXPECT_EQ(Scalar(p.db, "SELECT group_concat(Total || ' ' || Note) FROM Invoice"
                           " WHERE InvoiceId > 420"),
              "12.5 none");
    EXPECT_EQ(Scalar(p.db, "SELECT InvoiceId FROM Invoice WHERE InvoiceId > 420"), "9999");
    EXPECT_EQ(p.Grid().RowTag(420).Int64Value(), 9999);
    EXPECT_EQ(p.Grid().RowTexts(420), (std::vector<std::string>{"9999", "12.5", "none"}));
    // A key that is already taken is refused, and nothing is inserted.
    p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
    ListboxTest::TypeText(p.Grid(), "7");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    p.Grid().SetListIndex(0);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "Invoice DB Error: UNIQUE constraint failed: Invoice.InvoiceId");
    EXPECT_EQ(Scalar(p.db, "SELECT count(*) FROM Invoice"), "421");
    EXPECT_FALSE(p.db->InTransaction());
}

TEST(TableDetailsScreen, AKeyEditMovesTheRowsTagWithTheRow) {
    Page p("CREATE TABLE k(id INTEGER PRIMARY KEY, v TEXT); INSERT INTO k VALUES (1,'a'),(2,'b');");
    p.Open("k");
    const std::string rows = "SELECT group_concat(id || v, ',') FROM (SELECT * FROM k ORDER BY id)";
    p.Edit(1, 0, "3");
    p.Edit(0, 0, "2");
    EXPECT_EQ(Scalar(p.db, rows), "2a,3b");
    p.Edit(1, 1, "B2");
    EXPECT_EQ(Scalar(p.db, rows), "2a,3B2");
    EXPECT_EQ(p.Grid().RowTag(0).Int64Value(), 2);
    EXPECT_EQ(p.Grid().RowTag(1).Int64Value(), 3);
    // Remove deletes the row the grid shows.
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.Grid().SetListIndex(1);
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    EXPECT_EQ(Scalar(p.db, rows), "2a");
    // A table whose columns take the name rowid is written by another alias.
    Page q("CREATE TABLE r(rowid TEXT, n INTEGER PRIMARY KEY, w TEXT);"
           "INSERT INTO r VALUES ('x', 5, 'p'), ('y', 6, 'q');");
    q.Open("r");
    ASSERT_EQ(q.page->RowIDAlias(), "oid");
    q.Edit(0, 1, "60");
    q.Edit(1, 1, "5");
    q.Edit(0, 2, "P");
    EXPECT_EQ(Scalar(q.db, "SELECT group_concat(n || w, ',') FROM (SELECT * FROM r ORDER BY n)"),
              "5q,60P");
}

TEST(TableDetailsScreen, AFailedWriteLeavesTheFileAsItWasAndShowsTheStoredValue) {
    const char* const schema =
        "CREATE TABLE Track(id INTEGER PRIMARY KEY, Name TEXT UNIQUE);"
        "CREATE TABLE log(m);"
        "CREATE TRIGGER tu AFTER UPDATE ON Track WHEN new.Name = 'RockX' BEGIN"
        " INSERT INTO log VALUES ('update'); SELECT RAISE(FAIL, 'no X please'); END;"
        "CREATE TRIGGER ti AFTER INSERT ON Track WHEN new.Name = 'PopX' BEGIN"
        " INSERT INTO log VALUES ('insert'); SELECT RAISE(FAIL, 'no X please'); END;"
        "INSERT INTO Track VALUES (1, 'Rock'), (2, 'Jazz');";
    const std::string state = "SELECT (SELECT group_concat(Name) FROM Track) || ' ' ||"
                              " (SELECT count(*) FROM log)";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        AutoCommitSetting autoCommit(on);
        Page p(schema);
        p.Open("Track");
        if (!on)
            p.Edit(1, 1, "Blues"); // waits in the user's transaction
        p.Edit(0, 1, "RockX");
        EXPECT_EQ(p.status->Last(), "Error updating row: no X please");
        EXPECT_EQ(p.Grid().Cell(0, 1), "Rock");
        EXPECT_EQ(Scalar(p.db, state), on ? "Rock,Jazz 0" : "Rock,Blues 0");
        EXPECT_EQ(p.db->InTransaction(), !on);
        // A failed insertion leaves nothing either.
        p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
        ListboxTest::TypeText(p.Grid(), "PopX");
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
        p.Grid().SetListIndex(0);
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message, "Track DB Error: no X please");
        EXPECT_EQ(Scalar(p.db, state), on ? "Rock,Jazz 0" : "Rock,Blues 0");
        EXPECT_EQ(p.db->InTransaction(), !on);
        if (on) {
            // No lock is held: another program can write.
            auto other = std::make_shared<SQLiteDatabase>();
            other->DatabaseFile = p.db->DatabaseFile;
            other->BusyTimeoutMs = 0;
            ASSERT_TRUE(other->Connect());
            other->SQLExecute("INSERT INTO log VALUES ('other')");
            EXPECT_FALSE(other->Error()) << other->ErrorMessage();
            other->Commit();
            // The next, unrelated edit commits only itself.
            p.Edit(1, 1, "Soul");
            EXPECT_EQ(Scalar(other, state), "Rock,Soul 1");
            other->Close();
        } else {
            p.db->Rollback();
            EXPECT_EQ(Scalar(p.db, state), "Rock,Jazz 0");
        }
    }
}

// Another program's view of the file, waiting for no lock.
SQLiteDatabasePtr OtherProgram(const SQLiteDatabasePtr& db) {
    auto other = std::make_shared<SQLiteDatabase>();
    other->DatabaseFile = db->DatabaseFile;
    other->BusyTimeoutMs = 0;
    EXPECT_TRUE(other->Connect());
    return other;
}

// With AutoCommit on, a commit that another program's open read blocks is
// reported with the reason; the edit stays pending (the grid and the
// connection have it, the file not yet) and the next commit writes it.
TEST(TableDetailsScreen, ACommitThatAReaderBlocksIsReportedAndTheEditStaysPending) {
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insertion" : "edit");
        Page p("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (1, 'a');");
        p.db->CommitBusyTimeoutMs = 50;
        p.Open("t");
        SQLiteDatabasePtr reader = OtherProgram(p.db);
        reader->SQLExecute("BEGIN");
        RecordSetPtr reading = reader->SQLSelect("SELECT name FROM t");
        ASSERT_TRUE(reading);
        if (insert) {
            p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
            ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
            ListboxTest::TypeText(p.Grid(), "b");
            ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
            p.Grid().SetListIndex(0);
        } else {
            p.Edit(0, 1, "b");
        }
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message,
                  "The changes could not be committed. The database is locked by another "
                  "program.");
        EXPECT_TRUE(p.db->InTransaction());
        const std::string names = "SELECT group_concat(name, ',') FROM t";
        EXPECT_EQ(Scalar(reader, names), "a");
        EXPECT_EQ(Scalar(p.db, names), insert ? "a,b" : "b");
        reading->Close();
        reader->Rollback();
        p.controller->Commit();
        EXPECT_FALSE(p.controller->Error()) << p.controller->ErrorMessage();
        EXPECT_EQ(Scalar(reader, names), insert ? "a,b" : "b");
        EXPECT_FALSE(p.db->InTransaction());
        reader->Close();
    }
}

// An edit of a row that another program deleted changes nothing: it says
// so, and the grid shows the file's rows again.
TEST(TableDetailsScreen, AnEditOfARowAnotherProgramDeletedSaysSoAndReloads) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        AutoCommitSetting autoCommit(on);
        Page p("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);"
               "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');");
        p.Open("t");
        ASSERT_EQ(p.Grid().RowCount(), 3);
        SQLiteDatabasePtr other = OtherProgram(p.db);
        other->SQLExecute("DELETE FROM t WHERE id = 2");
        other->Commit();
        p.Edit(1, 1, "B");
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message,
                  "The row was changed or deleted by another program");
        EXPECT_FALSE(p.db->InTransaction());
        p.WaitForLoad();
        ASSERT_EQ(p.Grid().RowCount(), 2);
        EXPECT_EQ(p.Grid().Cell(1, 1), "c");
        EXPECT_EQ(Scalar(other, "SELECT group_concat(name, ',') FROM t"), "a,c");
        other->Close();
    }
}

TEST(TableDetailsScreen, HugeCellsShowCutAndAreEditedCopiedAndExportedWhole) {
    Page p("CREATE TABLE big(id INTEGER PRIMARY KEY, t TEXT, b BLOB);"
           "INSERT INTO big VALUES (1, 'é' || printf('%.*c', 100000, 'x'), zeroblob(200000)),"
           " (2, 'small', x'41');");
    p.Open("big");
    ASSERT_EQ(p.Grid().RowCount(), 2);
    EXPECT_LE(p.Grid().Listbox::Cell(0, 1).size(), ListboxBase::DisplayTextLimit + 3);
    EXPECT_LE(p.Grid().Listbox::Cell(0, 2).size(), ListboxBase::DisplayTextLimit + 3);
    EXPECT_EQ(p.Grid().Cell(1, 1), "small");
    PicturePtr shown = ListboxTest::Render(p.Grid());
    EXPECT_GT(shown->Width(), 0);
    // Copying the row gives the whole values, read from the file (the BLOB
    // as its hexadecimal digits).
    p.Grid().SetListIndex(0);
    p.Grid()._EditCopy_Action();
    EXPECT_EQ(Clipboard::Text().size(), 1 + 1 + 2 + 100000 + 1 + 400000u);
    // Editing opens the whole text; the edit writes the whole text.
    ListboxTest::ClickCell(p.Grid(), 0, 1);
    p.page->ProcessCommand("Edit");
    ASSERT_TRUE(p.Grid().IsEditing());
    std::string opened = ListboxTest::EditorText(p.Grid());
    EXPECT_EQ(opened.size(), 2 + 100000u);
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::End));
    ListboxTest::PressKey(p.Grid(), "y");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    EXPECT_EQ(Scalar(p.db, "SELECT length(t) || substr(t, -2) FROM big WHERE id = 1"), "100002xy");
    EXPECT_LE(p.Grid().Listbox::Cell(0, 1).size(), ListboxBase::DisplayTextLimit + 3);
    // Export writes the whole values.
    FolderItem f = TestSupport::NewTempFolder("export").Child("data.txt");
    p.Grid().ExportData(f);
    std::string exported = ReadFile(f);
    // (A BLOB as its hexadecimal digits.)
    EXPECT_EQ(exported.size(), 7 + 2 + 100003 + 1 + 400000 + 1 + 11u);
    EXPECT_EQ(exported.substr(exported.size() - 11), "2\tsmall\t41\n");
}

// A load reads of a text or BLOB value only what its cell shows: with the
// connection refusing to load any value of more than 50,000 bytes, the page
// still opens on rows of larger values, and numbers come exact; the whole
// values are read when they are needed.
TEST(TableDetailsScreen, LoadingReadsOfAHugeValueOnlyWhatItsCellShows) {
    Page p("CREATE TABLE big(id INTEGER PRIMARY KEY, t TEXT, b BLOB, n);"
           "INSERT INTO big VALUES (1, printf('%.*c', 100000, 'x'), zeroblob(200000), 2.5),"
           " (2, 'small', NULL, 12345678901234567);");
    sqlite3_limit(p.db->Handle(), SQLITE_LIMIT_LENGTH, 50000);
    p.Open("big");
    EXPECT_EQ(p.status->Last(), "2 rows");
    ASSERT_EQ(p.Grid().RowCount(), 2);
    EXPECT_TRUE(p.Grid().IsCut(0, 1));
    EXPECT_TRUE(p.Grid().IsCut(0, 2));
    EXPECT_EQ(p.Grid().Listbox::Cell(0, 1), std::string(4000, 'x') + "\u2026");
    EXPECT_EQ(p.Grid().Cell(0, 3), "2.5");
    EXPECT_EQ(p.Grid().RowTexts(1),
              (std::vector<std::string>{"2", "small", "NULL", "12345678901234567"}));
    sqlite3_limit(p.db->Handle(), SQLITE_LIMIT_LENGTH, 1000000000);
    p.Grid().SetListIndex(0);
    p.Grid()._EditCopy_Action();
    EXPECT_EQ(Clipboard::Text().size(), 1 + 1 + 100000 + 1 + 400000 + 1 + 3u);
}

TEST(TableDetailsScreen, DeletionAsksAndNeverCommits) {
    Page p("CREATE TABLE d(x); INSERT INTO d VALUES (1), (2), (3);");
    p.Open("d");
    MessageBox::BeginScript({MessageBox::Button::Cancel, MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(
        *p.page->DataActionBar()); // nothing selected
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    p.Grid().SetListIndex(1);
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    EXPECT_EQ(Scalar(p.db, "SELECT count(*) FROM d"), "3");
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    p.WaitForLoad();
    ASSERT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_EQ(MessageBox::ShownMessages()[1].message,
              "Are you sure you want to delete the selected row?");
    EXPECT_EQ(MessageBox::ShownMessages()[1].actionCaption, "Delete");
    EXPECT_EQ(Scalar(p.db, "SELECT group_concat(x) FROM d"), "1,3");
    EXPECT_EQ(p.Grid().RowCount(), 2);
    EXPECT_EQ(p.status->Texts[p.status->Texts.size() - 2], "Row deleted");
    EXPECT_EQ(p.status->Last(), "2 rows");
    EXPECT_TRUE(p.db->InTransaction());
}

TEST(TableDetailsScreen, ViewsLoadReadOnly) {
    Page p("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);"
           "CREATE VIEW V AS SELECT a * 10 AS b FROM t;"
           "CREATE TRIGGER vt INSTEAD OF INSERT ON v BEGIN SELECT 1; END;");
    p.Open("V");
    EXPECT_TRUE(p.page->IsView());
    EXPECT_EQ(p.Grid().RowCount(), 2);
    EXPECT_EQ(p.Grid().Cell(1, 0), "20");
    EXPECT_EQ(p.status->Last(), "2 rows (read-only: a view)");
    EXPECT_EQ(p.page->IndexList()->RowCount(), 0);
    EXPECT_EQ(p.page->TriggerList()->RowCount(), 1);
    EXPECT_FALSE(p.page->EditDataButton()->Enabled());
    EXPECT_FALSE(p.page->DataActionBar()->hasRemovebutton);
    p.page->DetailsTab()->SetValue(0);
    ListboxTest::ClickCell(p.Grid(), 0, 0);
    p.page->ProcessCommand("eDiT");
    EXPECT_EQ(p.page->DetailsTab()->Value(), 1);
    EXPECT_FALSE(p.Grid().IsEditing());
}

TEST(TableDetailsScreen, ExportDataWritesTheDataGridWhicheverPanelShows) {
    Page p("CREATE TABLE e(id, name); INSERT INTO e VALUES (1, 'Ann'), (2, NULL);");
    p.Open("e");
    p.page->DetailsTab()->SetValue(0);
    FolderItem f = TestSupport::NewTempFolder("export").Child("data.txt");
    FileDialogs::BeginScript({f, FolderItem()});
    p.page->ProcessCommand("exportdata");
    p.page->ProcessCommand("ExportData"); // cancelled
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 2u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, "data.txt");
    FileDialogs::EndScript();
    LoopWhile([&] { return p.Grid().IsExporting(); });
    // NULL is an empty field.
    EXPECT_EQ(ReadFile(f), "id\tname\n1\tAnn\n2\t\n");
    p.page->ProcessCommand("RunSQL"); // not a command of this page
    EXPECT_EQ(p.page->DetailsTab()->Value(), 0);
}

} // namespace

namespace {

TEST(TableDetailsScreen, SQLAndTriggerFieldsAreReadOnlyEditorsAndOnlyTheSQLIsColoured) {
    std::string columns;
    for (int i = 0; i < 40; ++i)
        columns += (i ? ",\n  c" : "\n  c") + std::to_string(i) + " TEXT";
    columns += ",\n  " + std::string(300, 'w') + " TEXT"; // wider than the field
    Page p("CREATE TABLE t(" + columns +
           ");"
           "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END;");
    p.Open("t");
    CodeEditField& sql = *p.page->SQLField();
    CodeEditField& trigger = *p.page->TriggerSQLField();
    EXPECT_EQ(sql.Text(), p.page->Table()->SQL);
    EXPECT_EQ(trigger.Text(), "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END");
    for (CodeEditField* e : {&sql, &trigger}) {
        EXPECT_TRUE(e->ReadOnly());
        EXPECT_FALSE(e->Options().EnableAutocomplete);
        EXPECT_TRUE(e->DisplayLineNumbers());
        EXPECT_EQ(e->TextSize(), 12); // the layout's 0 becomes the editor's default
        // Nothing the edit path does changes the stored SQL.
        const std::string before = e->Text();
        e->SelectAll();
        e->SetSelText("DROP TABLE t");
        e->Insert(0, "x");
        EXPECT_EQ(e->Text(), before);
        e->SetSelStart(0);
    }
    ASSERT_TRUE(sql.SyntaxDefinition());
    EXPECT_FALSE(trigger.SyntaxDefinition());
    // Keys and the Edit menu through the real dispatch: nothing is typed,
    // Cut only copies, Paste changes nothing.
    p.window->SetMenuBar(MainMenu::SharedInstance());
    p.page->DetailsTab()->SetValue(4);
    trigger.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return trigger.HasFocus(); }));
    for (const char* key : {"x", "\r", "\b"})
        SimulatedInput::Key(trigger, key);
    SimulatedInput::Key(trigger, "a", false, true);
    SimulatedInput::Key(trigger, "x", false, true);
    EXPECT_EQ(Clipboard::Text(), trigger.Text());
    SimulatedInput::Key(trigger, "v", false, true);
    EXPECT_EQ(trigger.Text(), "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END");
    trigger.SetSelStart(0);

    FinishHighlighting();
    EXPECT_EQ(FirstWordColour(sql, 0), kKeywordColour); // CREATE
    p.page->DetailsTab()->SetValue(2);
    SimulatedInput::ProcessEvents();
    EXPECT_GT(PixelsOfColour(sql.Snapshot(), kKeywordColour), 10);
    p.page->DetailsTab()->SetValue(4);
    SimulatedInput::ProcessEvents();
    PicturePtr triggerShot = trigger.Snapshot();
    EXPECT_EQ(PixelsOfColour(triggerShot, kKeywordColour), 0);
    EXPECT_GT(PixelsOfColour(triggerShot, 0x000000), 10); // its text, in black

    // The SQL panel's own bars: the vertical one scrolls the editor, and the
    // editor keeps it in step.
    ScrollBar& vertical = *p.page->VerticalScroller();
    ScrollBar& horizontal = *p.page->HorizontalScroller();
    EXPECT_TRUE(vertical.Visible());
    EXPECT_TRUE(horizontal.Visible());
    EXPECT_GT(vertical.Maximum(), 0) << "43 lines do not fit";
    vertical.SetValue(5);
    EXPECT_EQ(sql.ScrollPosition(), 5);
    sql.SetScrollPosition(2);
    EXPECT_EQ(vertical.Value(), 2);
    EXPECT_GT(horizontal.Maximum(), 30) << "the long line does not fit";
    horizontal.SetValue(30);
    EXPECT_EQ(sql.ScrollPositionX(), 30);
    EXPECT_EQ(sql.ScrollPosition(), 2);
}

// Points the resource loaders at a folder of the test's own for its life.
struct ResourceFolder {
    FolderItem folder = TestSupport::NewTempFolder("resources");
    ResourceFolder() { Resources::SetResourceFolderForTesting(folder); }
    ~ResourceFolder() { Resources::SetResourceFolderForTesting(FolderItem()); }
};

// The read-only SQL panels have a find bar each: Ctrl+F in the panel and
// Edit > Find... open the one of the tab shown, never a replace row; the
// panel and its scroll bar make room for it and get it back.
TEST(TableDetailsScreen, TheReadOnlySQLPanelsFindInTheirOwnBar) {
    Page p("CREATE TABLE t(alpha INTEGER PRIMARY KEY, beta TEXT, gamma TEXT);"
           "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 'TEXT'; END;");
    p.Open("t");
    p.window->SetMenuBar(MainMenu::SharedInstance());
    CodeEditField& sql = *p.page->SQLField();
    FindBar& bar = *p.page->SQLFindBar();
    p.page->DetailsTab()->SetValue(2);
    const int top = sql.Top(), height = sql.Height(), barTop = p.page->VerticalScroller()->Top();
    sql.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return sql.HasFocus(); }));
    SimulatedInput::Key(sql, "f", false, true);
    ASSERT_TRUE(bar.IsOpen());
    EXPECT_EQ(sql.Top(), top + FindBar::kRowHeight);
    EXPECT_EQ(sql.Height(), height - FindBar::kRowHeight);
    EXPECT_EQ(p.page->VerticalScroller()->Top(), barTop + FindBar::kRowHeight);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return bar.FindField()->HasFocus(); }));
    for (const char* key : {"T", "E", "X", "T"})
        SimulatedInput::Key(*bar.FindField(), key, true);
    EXPECT_EQ(bar.CountLabel()->Text(), "2 matches");
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Return));
    EXPECT_EQ(sql.SelStart(), int64_t(sql.Text().find("TEXT")));
    EXPECT_EQ(sql.SelText(), "TEXT");
    // Replace is find only here; the text stays as stored.
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*p.window, "EditMenu", "EditReplace"));
    EXPECT_FALSE(bar.ReplaceShown());
    EXPECT_EQ(bar.ReplaceAll(), 0u);
    EXPECT_EQ(sql.Text(), p.page->Table()->SQL);
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Escape));
    EXPECT_FALSE(bar.IsOpen());
    EXPECT_EQ(sql.Top(), top);
    EXPECT_EQ(sql.Height(), height);
    EXPECT_EQ(p.page->VerticalScroller()->Top(), barTop);

    // The Triggers tab's own bar, by the menu; another tab has none.
    p.page->DetailsTab()->SetValue(4);
    p.page->TriggerList()->SetFocus();
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*p.window, "EditMenu", "EditFind"));
    FindBar& triggerBar = *p.page->TriggerFindBar();
    ASSERT_TRUE(triggerBar.IsOpen());
    EXPECT_FALSE(bar.IsOpen());
    triggerBar.FindField()->SetText("text");
    EXPECT_EQ(triggerBar.CountLabel()->Text(), "1 match");
    triggerBar.Close();
    p.page->DetailsTab()->SetValue(1);
    p.page->TableDataList()->SetFocus();
    EXPECT_FALSE(GuiTest::ChooseMenuItem(*p.window, "EditMenu", "EditFind")) << "disabled";
    EXPECT_FALSE(bar.IsOpen());
    EXPECT_FALSE(triggerBar.IsOpen());
}

TEST(TableDetailsScreen, ASyntaxDefinitionThatDoesNotLoadLeavesTheSQLUncoloured) {
    for (const char* definition : {"", "<otherRoot version=\"1.0\"/>",
                                   "<highlightDefinition version=\"2.0\"/>", "<broken"}) {
        SCOPED_TRACE(definition);
        ResourceFolder resources;
        if (*definition) {
            std::ofstream out(resources.folder.Child("SQL.xmldata").Path());
            out << definition;
        }
        Page p("CREATE TABLE t(a)");
        p.Open("t");
        EXPECT_FALSE(p.page->SQLField()->SyntaxDefinition());
        EXPECT_EQ(p.page->SQLField()->Text(), "CREATE TABLE t(a)");
    }
}

TEST(TableDetailsScreen, ThePagesEditorsGoWithThePage) {
    std::weak_ptr<CodeEditField> sql, trigger;
    {
        Page p("CREATE TABLE t(a); CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END;");
        p.Open("t");
        sql = p.page->SQLField();
        trigger = p.page->TriggerSQLField();
        p.window->RemoveControl(p.page);
    }
    FinishHighlighting();
    EXPECT_TRUE(sql.expired());
    EXPECT_TRUE(trigger.expired());
}

} // namespace

// The rows load on a thread while the event loop runs, where the tab may
// close and drop the page: the load stops with it and leaves nothing behind.
TEST(TableDetailsScreen, ATabClosedDuringTheRowLoadLeavesNothingDangling) {
    Page p("CREATE TABLE big(a INTEGER, b TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
           " INSERT INTO big SELECT i, 'row ' || i FROM n;");
    p.objects = SchemaHelpers::GetSchemaObjects(p.db, TextEncoding::UTF8).value_or(p.objects);
    DBObjectPtr big;
    for (auto& o : p.objects)
        if (o->Name == "big")
            big = o;
    ASSERT_TRUE(big);
    std::weak_ptr<TableDetailsScreen> watch = p.page;
    TableDetailsScreen* raw = p.page.get();
    int turns = 0;
    {
        EveryTurn every([&] {
            if (++turns == 50 && p.page) {
                p.window->RemoveControl(p.page);
                p.page.reset();
            }
        });
        raw->Load(big, p.objects);
        LoopWhile([&] {
            auto page = watch.lock();
            return page && page->IsLoading();
        });
    }
    EXPECT_GE(turns, 50);
    EXPECT_TRUE(watch.expired());
}

// ---- stored values the user did not change, BLOBs and long values

namespace {

// One text of a query run on the file by a connection of its own.
std::string FileScalar(const SQLiteDatabasePtr& db, const std::string& sql) {
    sqlite3* h = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(db->DatabaseFile.Path().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            out = t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return out;
}

// Every column's storage class and bytes, as the file holds them.
std::string StoredRow(const SQLiteDatabasePtr& db, const std::string& table,
                      const std::vector<std::string>& columns) {
    std::string sql = "SELECT ''";
    for (const std::string& c : columns)
        sql += " || typeof(" + c + ") || ':' || quote(" + c + ") || ' '";
    return FileScalar(db, sql + " FROM " + table);
}

const char* const kSaveToFileItem = "Save to File\xE2\x80\xA6";

} // namespace

TEST(TableDetailsScreen, CellsOpenedAndLeftWithoutTypingKeepTheirBytesAndStorageClass) {
    Page p("CREATE TABLE b(id INTEGER PRIMARY KEY, raw BLOB, png, bad TEXT, i, r, n, t TEXT);"
           "INSERT INTO b VALUES (1, X'00FF10', X'89504E470D0A1A0A0000000D49484452', "
           "CAST(X'41FF42' AS TEXT), 7, 1.5, NULL, 'abc');");
    const std::vector<std::string> columns{"id", "raw", "png", "bad", "i", "r", "n", "t"};
    const std::string before = StoredRow(p.db, "b", columns);
    ASSERT_NE(before.find("blob:X'00FF10'"), std::string::npos) << before;
    p.Open("b");
    ASSERT_EQ(p.Grid().ColumnCount(), 8);

    // Each cell opened as the user opens it and left with Return.
    struct Shown {
        int column;
        std::string editorText;
        bool readOnly;
    };
    for (const Shown& s : std::vector<Shown>{{1, "00FF10", true},
                                             {2, "89504E470D0A1A0A0000000D49484452", true},
                                             {3, "41FF42", true},
                                             {4, "7", false},
                                             {5, "1.5", false},
                                             {6, "", false},
                                             {7, "abc", false}}) {
        SCOPED_TRACE(s.column);
        ListboxTest::ClickCell(p.Grid(), 0, s.column);
        p.page->ProcessCommand("Edit");
        ASSERT_TRUE(p.Grid().IsEditing());
        EXPECT_EQ(ListboxTest::EditorText(p.Grid()), s.editorText);
        EXPECT_EQ(p.Grid().IsEditorReadOnly(), s.readOnly);
        if (s.readOnly) {
            EXPECT_NE(p.status->Last().find("read-only, shown as hexadecimal"), std::string::npos)
                << p.status->Last();
            // Typing into the read-only editor changes nothing.
            ListboxTest::TypeText(p.Grid(), "zz");
            EXPECT_EQ(ListboxTest::EditorText(p.Grid()), s.editorText);
        }
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
        EXPECT_FALSE(p.Grid().IsEditing());
        EXPECT_EQ(StoredRow(p.db, "b", columns), before);
    }

    // Tab walks through the whole row, every cell opened and left.
    ListboxTest::ClickCell(p.Grid(), 0, 0);
    p.page->ProcessCommand("Edit");
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab)));
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Escape));
    EXPECT_EQ(StoredRow(p.db, "b", columns), before);
    EXPECT_FALSE(p.db->InTransaction());
    // The grid still shows the BLOB cell as loaded (the editor did not
    // write its digits into it).
    EXPECT_EQ(p.Grid().FullCell(0, 1), std::string("\0\xFF\x10", 3));
}

// A NULL cell's editor opens empty, showing NULL as a grey placeholder:
// F2, End and typed text store what was typed, not "NULL" and the typing;
// left without typing, or with the typing taken back, the value stays NULL
// and the cell shows NULL.
TEST(TableDetailsScreen, ANullCellsEditorOpensEmptyAndWritesOnlyWhatWasTyped) {
    Page p("CREATE TABLE n(id INTEGER PRIMARY KEY, a TEXT, b, c REAL);"
           "INSERT INTO n VALUES (1, NULL, NULL, NULL);");
    p.Open("n");
    ListboxBase& g = p.Grid();
    ASSERT_EQ(g.RowCount(), 1);
    g.SetFocus();
    const int64_t height = g.RowHeight();

    ListboxTest::ClickCell(g, 0, 1);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "F2"));
    ASSERT_TRUE(g.IsEditing());
    EXPECT_EQ(ListboxTest::EditorText(g), "");
    // The placeholder is drawn grey: no black text but the caret.
    const CellInk placeholder = InkIn(g, 0, 1);
    EXPECT_GT(placeholder.grey, 20);
    EXPECT_LE(placeholder.dark, height);
    // The keys go to the open editor through the engine's dispatch.
    for (const std::string& key : {std::string(1, Keys::End), std::string(" "), std::string("X")})
        ASSERT_TRUE(ListboxTest::PressKey(g, key));
    ASSERT_TRUE(ListboxTest::PressKey(g, std::string(1, Keys::Return)));
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(StoredRow(p.db, "n", {"a", "b", "c"}), "text:' X' null:NULL null:NULL ");
    EXPECT_EQ(g.Cell(0, 1), " X");

    // Opened and left; typed and taken back, then left.
    ListboxTest::ClickCell(g, 0, 2);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "F2"));
    ASSERT_TRUE(ListboxTest::PressKey(g, std::string(1, Keys::Return)));
    ListboxTest::ClickCell(g, 0, 3);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "F2"));
    for (const char* key : {"N", "U", "L", "L"})
        ASSERT_TRUE(ListboxTest::PressKey(g, key));
    // What the user typed is black, unlike the placeholder.
    EXPECT_GT(InkIn(g, 0, 3).dark, 2 * height);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ListboxTest::PressKey(g, std::string(1, Keys::Backspace)));
    ASSERT_TRUE(ListboxTest::PressKey(g, std::string(1, Keys::Return)));
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(StoredRow(p.db, "n", {"a", "b", "c"}), "text:' X' null:NULL null:NULL ");
    for (int column : {2, 3}) {
        EXPECT_EQ(g.Cell(0, column), "NULL");
        EXPECT_EQ(g.CellStyle(0, column), Listbox::StyleNull);
    }
    EXPECT_FALSE(p.db->InTransaction());
}

// A write the table refuses leaves the cell showing the stored value as a
// value, not as its grid text: a NULL stays a NULL (copied empty), a real
// keeps every digit for the copy.
TEST(TableDetailsScreen, ARefusedWriteShowsTheStoredValueAsAValue) {
    Page p("CREATE TABLE k(id INTEGER PRIMARY KEY, v CHECK (v IS NULL OR length(v) > 3),"
           " r REAL CHECK (r <> 2));"
           "INSERT INTO k VALUES (1, NULL, 0.1 + 0.2);");
    p.Open("k");
    ListboxBase& g = p.Grid();
    for (int column : {1, 2}) {
        ListboxTest::ClickCell(g, 0, column);
        p.page->ProcessCommand("Edit");
        ASSERT_TRUE(ListboxTest::TypeText(g, "2"));
        ASSERT_TRUE(ListboxTest::PressKey(g, std::string(1, Keys::Return)));
        EXPECT_NE(p.status->Last().find("CHECK constraint failed"), std::string::npos)
            << p.status->Last();
    }
    EXPECT_EQ(StoredRow(p.db, "k", {"v", "r"}), "null:NULL real:3.00000000000000044408e-01 ");
    EXPECT_EQ(g.CellStyle(0, 1), Listbox::StyleNull);
    EXPECT_EQ(g.Cell(0, 2), "0.3");
    g.SetFocus();
    ListboxTest::ClickCell(g, 0, 1);
    ListboxTest::ClickCellWith(g, 0, 2, true, false);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+C"));
    EXPECT_EQ(Clipboard::Text(), "\t0.30000000000000004");
}

TEST(TableDetailsScreen, AnEditedValueKeepsItsStorageClass) {
    // Untyped columns keep what is bound: an edit of a number gives a number
    // when the text reads as one, and text otherwise.
    Page p("CREATE TABLE k(i, r, t); INSERT INTO k VALUES (7, 1.5, 'x');");
    p.Open("k");
    struct Case {
        int column;
        const char* typed;
        const char* stored;
    };
    for (const Case& c : std::vector<Case>{{0, "42", "integer:42"},
                                           {0, "-3", "integer:-3"},
                                           {0, "2.5", "real:2.5"},
                                           {0, "4 apples", "text:'4 apples'"},
                                           {1, "3", "real:3.0"},
                                           {1, " 8", "text:' 8'"},
                                           {2, "9", "text:'9'"}}) {
        SCOPED_TRACE(c.typed);
        // Each case starts from the value's own class.
        p.db->SQLExecute("UPDATE k SET i = 7, r = 1.5, t = 'x'");
        p.db->Commit();
        p.Open("k");
        p.Edit(0, c.column, c.typed);
        const std::string name = c.column == 0 ? "i" : c.column == 1 ? "r" : "t";
        EXPECT_EQ(
            FileScalar(p.db, "SELECT typeof(" + name + ") || ':' || quote(" + name + ") FROM k"),
            c.stored);
    }
}

TEST(TableDetailsScreen, ALongValueOpensReadOnlyOnItsFirstPartAndSavesWhole) {
    // 3 MiB of text and 2 MiB of bytes: both far above what the editor takes whole.
    Page p("CREATE TABLE big(id INTEGER PRIMARY KEY, doc TEXT, data BLOB);"
           "INSERT INTO big VALUES (1, 'small', X'01');"
           "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3) "
           "INSERT INTO big SELECT k + 1, printf('%.*c', 3145728 - 1, 'a') || 'Z', "
           "CAST(zeroblob(2097152) || X'FF' AS BLOB) FROM n WHERE k = 1;");
    const std::string before =
        FileScalar(p.db, "SELECT length(doc) || ' ' || length(data) || ' ' || "
                         "hex(substr(data, -1)) || substr(doc, -1) FROM big WHERE id = 2");
    ASSERT_EQ(before, "3145728 2097153 FFZ");
    p.Open("big");
    ASSERT_EQ(p.Grid().RowCount(), 2);

    ListboxTest::ClickCell(p.Grid(), 1, 1);
    p.page->ProcessCommand("Edit");
    ASSERT_TRUE(p.Grid().IsEditing());
    EXPECT_TRUE(p.Grid().IsEditorReadOnly());
    const std::string shown = ListboxTest::EditorText(p.Grid());
    EXPECT_LE(shown.size(), size_t(64 * 1024));
    EXPECT_GT(shown.size(), size_t(1000));
    EXPECT_EQ(shown, std::string(shown.size(), 'a'));
    EXPECT_NE(p.status->Last().find("3.0 MB"), std::string::npos) << p.status->Last();
    EXPECT_NE(p.status->Last().find(kSaveToFileItem), std::string::npos);
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab)); // on to the BLOB
    EXPECT_TRUE(p.Grid().IsEditorReadOnly());
    EXPECT_EQ(ListboxTest::EditorText(p.Grid()).substr(0, 8), "00000000");
    EXPECT_NE(p.status->Last().find("BLOB of 2.0 MB"), std::string::npos) << p.status->Last();
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    EXPECT_EQ(FileScalar(p.db, "SELECT length(doc) || ' ' || length(data) || ' ' || "
                               "hex(substr(data, -1)) || substr(doc, -1) FROM big WHERE id = 2"),
              before);

    // Save to File... in the context and action menus writes the whole
    // stored value of the cell they were opened on.
    int menus = 0;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) {
        ++menus;
        for (size_t i = 0; i < m.Count(); ++i)
            if (m.Item(i)->Text == kSaveToFileItem && m.Item(i)->Enabled)
                return m.Item(i);
        return MenuItemPtr();
    });
    FolderItem folder = TestSupport::NewTempFolder("savevalue");
    FolderItem textFile = folder.Child("doc.txt");
    FolderItem blobFile = folder.Child("data.bin");
    FileDialogs::BeginScript({textFile, blobFile});
    ListboxTest::ClickCell(p.Grid(), 1, 1, 3, 3, true);
    LoopWhile([&] { return p.page->IsSavingValue(); });
    ListboxTest::ClickCell(p.Grid(), 1, 2);
    p.page->DataPanel().DataActionBar_ActionButtonAction(*p.page->DataActionBar());
    LoopWhile([&] { return p.page->IsSavingValue(); });
    FileDialogs::EndScript();
    MenuItem::SetPopUpChooserForTesting(nullptr);
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(ReadFile(textFile), std::string(3145727, 'a') + "Z");
    EXPECT_EQ(ReadFile(blobFile), std::string(2097152, '\0') + "\xFF");
    EXPECT_NE(p.status->Last().find("Saved 2.0 MB to data.bin"), std::string::npos)
        << p.status->Last();
    EXPECT_EQ(FileScalar(p.db, "SELECT length(doc) || ' ' || length(data) || ' ' || "
                               "hex(substr(data, -1)) || substr(doc, -1) FROM big WHERE id = 2"),
              before);
}

// ---- changes another program makes while the page shows the rows

// The other program's change after the cell's editor opened is kept: the
// typed text is not written, the page says why and the row shows what the
// file holds; a change to another column of the row stays, and the edit of
// this column then goes through. Set to NULL compares what the grid shows.
TEST(TableDetailsScreen, AnEditNeverOverwritesAChangeAnotherProgramMade) {
    Page p("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, city TEXT);"
           "INSERT INTO customers VALUES (9, 'Customer 9', 'Here'), (10, 'Customer 10', 'Too');");
    p.Open("customers");
    SQLiteDatabasePtr other = OtherProgram(p.db);
    const std::string row9 = "SELECT name || '/' || city FROM customers WHERE id = 9";
    ListboxTest::ClickCell(p.Grid(), 0, 1);
    p.page->ProcessCommand("Edit");
    ASSERT_TRUE(p.Grid().IsEditing());
    other->SQLExecute("UPDATE customers SET name = 'Changed by other' WHERE id = 9");
    other->Commit();
    ListboxTest::TypeText(p.Grid(), "Mine");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    EXPECT_EQ(FileScalar(p.db, row9), "Changed by other/Here");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "The row was changed by another program: nothing was written. The row shows "
              "what the file holds now.");
    EXPECT_EQ(p.status->Last(), "Error updating row: The row was changed by another program");
    EXPECT_EQ(p.Grid().Cell(0, 1), "Changed by other");
    EXPECT_FALSE(p.db->InTransaction());
    // Another column changed: this column's edit goes through, and the row
    // shows both.
    other->SQLExecute("UPDATE customers SET city = 'There' WHERE id = 9");
    other->Commit();
    p.Edit(0, 1, "Mine");
    EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(FileScalar(p.db, row9), "Mine/There");
    EXPECT_EQ(p.Grid().Cell(0, 2), "There");
    // Set to NULL on a cell whose value changed since the grid showed it.
    other->SQLExecute("UPDATE customers SET name = 'Later' WHERE id = 10");
    other->Commit();
    MenuItem::SetPopUpChooserForTesting([](MenuItem& menu, int, int) -> MenuItemPtr {
        for (size_t i = 0; i < menu.Count(); ++i)
            if (menu.Item(i)->Text == "Set to NULL")
                return menu.Item(i);
        return nullptr;
    });
    ListboxTest::ClickCell(p.Grid(), 1, 1);
    p.page->ProcessCommand("Edit");
    other->SQLExecute("UPDATE customers SET name = 'Later still' WHERE id = 10");
    other->Commit();
    p.page->DataPanel().DataActionBar_ActionButtonAction(*p.page->DataActionBar());
    MenuItem::SetPopUpChooserForTesting(nullptr);
    EXPECT_EQ(FileScalar(p.db, "SELECT quote(name) FROM customers WHERE id = 10"), "'Later still'");
    EXPECT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_EQ(p.Grid().Cell(1, 1), "Later still");
    other->Close();
}

// A row read again after a write fills each grid column from the file's
// column of its name: a column another program dropped or moved since the
// load shifts no value into another column's cell.
TEST(TableDetailsScreen, ARowShownAgainFindsItsColumnsByNameAfterAnotherProgramsSchemaChange) {
    const std::vector<std::vector<std::string>> changes = {
        {"ALTER TABLE t DROP COLUMN a"},
        {"CREATE TABLE t2(id INTEGER PRIMARY KEY, c TEXT, b TEXT, a TEXT)",
         "INSERT INTO t2 SELECT id, c, b, a FROM t", "DROP TABLE t", "ALTER TABLE t2 RENAME TO t"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.front());
        Page p("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT);"
               "INSERT INTO t VALUES (1, 'a1', 'b1', 'c1');");
        p.Open("t");
        SQLiteDatabasePtr other = OtherProgram(p.db);
        for (const std::string& sql : change) {
            other->SQLExecute(sql);
            ASSERT_FALSE(other->Error()) << sql << ": " << other->ErrorMessage();
        }
        other->Commit();
        p.Edit(0, 2, "B");
        EXPECT_EQ(FileScalar(p.db, "SELECT b FROM t WHERE id = 1"), "B");
        EXPECT_EQ(p.Grid().Cell(0, 1), "a1");
        EXPECT_EQ(p.Grid().Cell(0, 2), "B");
        EXPECT_EQ(p.Grid().Cell(0, 3), "c1");
        other->Close();
    }
}

// Delete Rows deletes no row that another program changed since the grid
// showed it (in any column, NULL to a value too): it says so, deletes none
// and shows the rows as stored; a row the other program deleted is no
// obstacle.
TEST(TableDetailsScreen, DeleteRowsDeletesNoRowAnotherProgramChanged) {
    // Reals and big integers compare exactly as the grid holds them, and
    // texts and BLOBs the grid shows cut by their first part.
    Page p("CREATE TABLE d(id INTEGER PRIMARY KEY, v, note);"
           "INSERT INTO d VALUES (1, 'a', 0.1), (2, 'b', NULL), (3, 'c', x'00'),"
           " (4, printf('%.*c', 100000, 'x'), 1e-300), (5, 9007199254740993, zeroblob(70000));");
    p.Open("d");
    SQLiteDatabasePtr other = OtherProgram(p.db);
    other->SQLExecute("UPDATE d SET note = 'theirs' WHERE id = 2");
    other->Commit();
    ListboxTest::ClickCell(p.Grid(), 0, 0);
    ListboxTest::ClickCellWith(p.Grid(), 2, 0, true, false);
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    p.WaitForLoad();
    EXPECT_EQ(FileScalar(p.db, "SELECT group_concat(id) FROM d"), "1,2,3,4,5");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_EQ(MessageBox::ShownMessages()[1].message,
              "The row was changed by another program since it was shown: nothing was "
              "deleted. The rows show what the file holds now.");
    EXPECT_EQ(p.Grid().Cell(1, 2), "theirs");
    EXPECT_FALSE(p.db->InTransaction());
    // The same for one row; shown again, it goes, and a row deleted by the
    // other program in between is no obstacle.
    other->SQLExecute("UPDATE d SET v = 'A' WHERE id = 1");
    other->Commit();
    p.Grid().SetListIndex(0);
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    p.WaitForLoad();
    EXPECT_EQ(FileScalar(p.db, "SELECT group_concat(id) FROM d"), "1,2,3,4,5");
    EXPECT_EQ(p.Grid().Cell(0, 1), "A");
    // A change in the first part of a long text stops its deletion too.
    other->SQLExecute("UPDATE d SET v = 'y' || substr(v, 2) WHERE id = 4");
    other->Commit();
    p.Grid().SetListIndex(3);
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    p.WaitForLoad();
    EXPECT_EQ(FileScalar(p.db, "SELECT count(*) FROM d"), "5");
    EXPECT_EQ(MessageBox::ShownMessages().size(), 2u);
    other->SQLExecute("DELETE FROM d WHERE id = 3");
    other->Commit();
    ListboxTest::ClickCell(p.Grid(), 0, 0);
    ListboxTest::ClickCellWith(p.Grid(), 4, 0, true, false);
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    p.WaitForLoad();
    p.controller->Commit();
    EXPECT_EQ(FileScalar(p.db, "SELECT count(*) FROM d"), "0");
    other->Close();
}

namespace {
// Another program holding a lock on the file through SQLite's C API.
struct LockingProgram {
    sqlite3* db = nullptr;
    explicit LockingProgram(const SQLiteDatabasePtr& file, const char* begin) {
        EXPECT_EQ(
            sqlite3_open_v2(file->DatabaseFile.Path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Release() {
        if (db)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~LockingProgram() { Release(); }
};
} // namespace

// With AutoCommit on, a cell write that another program's lock blocks
// (BEGIN IMMEDIATE or EXCLUSIVE) loses nothing: after the wait the value
// stays pending, shown in its cell and in its editor, the status says the
// database is locked, and once the lock goes the page writes and commits
// it by itself. An edit of another program made meanwhile still wins.
TEST(TableDetailsScreen, AWriteThatAnotherProgramsLockBlocksStaysPendingUntilItGoesIn) {
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        Page p("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, n INTEGER);"
               "INSERT INTO t VALUES (1, 'a', 1), (2, 'b', 2);");
        p.db->CommitBusyTimeoutMs = 50;
        p.Open("t");
        int changes = 0;
        p.page->PendingChanged = [&] { ++changes; };
        auto lock = std::make_unique<LockingProgram>(p.db, begin);
        p.Edit(0, 1, "typed");
        EXPECT_EQ(p.page->BlockedWriteCount(), 1);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(p.Grid().Cell(0, 1), "typed");
        EXPECT_EQ(p.status->Last(), "The database is locked by another program: the change is "
                                    "pending. It is written once the lock is gone, or by Commit.");
        EXPECT_TRUE(MessageBox::ShownMessages().empty());
        // Its editor opens on the value that waits; typed again, the new
        // value waits instead.
        ListboxTest::ClickCell(p.Grid(), 0, 1);
        p.page->ProcessCommand("Edit");
        ASSERT_TRUE(p.Grid().IsEditing());
        EXPECT_EQ(ListboxTest::EditorText(p.Grid()), "typed");
        ListboxTest::TypeText(p.Grid(), "typed again");
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
        // A second cell, of the other row, waits too.
        p.Edit(1, 2, "22");
        EXPECT_EQ(p.page->BlockedWriteCount(), 2);
        EXPECT_EQ(FileScalar(p.db, "SELECT group_concat(name || n) FROM t"),
                  std::string(begin) == "BEGIN IMMEDIATE" ? "a1,b2" : "<none>");
        // The lock goes; the page writes both and commits them.
        lock->Release();
        LoopWhile([&] { return p.page->BlockedWriteCount() > 0; });
        EXPECT_EQ(FileScalar(p.db, "SELECT group_concat(name || ':' || typeof(n) || n) FROM t"),
                  "typed again:integer1,b:integer22");
        EXPECT_EQ(p.Grid().Cell(1, 2), "22");
        EXPECT_FALSE(p.db->InTransaction());
        EXPECT_TRUE(MessageBox::ShownMessages().empty());
        EXPECT_GE(changes, 3);
    }
    // Another program changed the cell while its write waited: the write,
    // tried again, writes nothing and says so.
    Page p("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (1, 'a');");
    p.db->CommitBusyTimeoutMs = 50;
    p.Open("t");
    auto lock = std::make_unique<LockingProgram>(p.db, "BEGIN IMMEDIATE");
    p.Edit(0, 1, "mine");
    ASSERT_EQ(p.page->BlockedWriteCount(), 1);
    sqlite3_exec(lock->db, "UPDATE t SET name = 'theirs'; COMMIT", nullptr, nullptr, nullptr);
    LoopWhile([&] { return p.page->BlockedWriteCount() > 0; });
    EXPECT_EQ(FileScalar(p.db, "SELECT name FROM t"), "theirs");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message,
              "The row was changed by another program: nothing was written. The row shows "
              "what the file holds now.");
    EXPECT_EQ(p.Grid().Cell(0, 1), "theirs");
}
