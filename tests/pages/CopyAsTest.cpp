// Copy As on both grids, through their real context menus: the selected
// block as SQL INSERTs replayed into an empty table (compared by typeof()
// and hex()), as JSON read by a real parser, as CSV and as a Markdown table;
// the table page's INSERTs name its table, the SQL page's "result".
#include "PagesTestSupport.h"
#include "db/CsvImporter.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/MessageBox.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/TestSupport.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <fstream>
#include <limits>

using namespace PagesTest;

namespace {

// NULL, empty text and BLOB, a BLOB the grid shows cut, reals with more
// digits than the grid shows, the integer limits, and texts with quotes,
// commas, line ends and pipes.
const char* const kTable = "CREATE TABLE \"odd \"\"t\"\"\"(id INTEGER PRIMARY KEY, n, r REAL, "
                           "t TEXT, b BLOB)";
const char* const kRows =
    "INSERT INTO \"odd \"\"t\"\"\" VALUES "
    "(1, NULL, 0.1 + 0.2, 'it''s, \"q\"' || char(10) || 'a | b', x'00FF10'),"
    "(2, -9223372036854775808, 1e-300, '', x''),"
    "(3, 9223372036854775807, 3.0, 'cr' || char(13) || char(10), zeroblob(5000)),"
    "(4, 'NULL', 1e308, NULL, NULL);";

std::string Script() {
    return std::string(kTable) + ";" + kRows;
}

// Every value of the table's rows by its type and bytes.
std::string Stored(sqlite3* db, const std::string& table) {
    std::string out;
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT typeof(id), hex(id), typeof(n), hex(n), typeof(r), quote(r), "
                            "typeof(t), hex(t), typeof(b), hex(b) FROM " +
                            table + " ORDER BY id";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))) + " ";
        out += "\n";
    }
    sqlite3_finalize(s);
    return out;
}

// Chooses an item of the Copy As submenu from the grid's context menu on
// the cell; false when it is not there or disabled.
bool CopyAs(ListboxBase& grid, int64_t row, int column, const std::string& name) {
    bool found = false;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
        MenuItemPtr sub = m.Child("CopyAs");
        MenuItemPtr item = sub ? sub->Child(name) : nullptr;
        found = item && item->Enabled && sub->Enabled;
        return found ? item : nullptr;
    });
    ListboxTest::ClickCell(grid, row, column, 3, 3, true);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    return found;
}

void SelectAll(ListboxBase& grid) {
    grid.SetFocus();
    ListboxTest::ClickCell(grid, 0, 0);
    ListboxTest::ClickCellWith(grid, grid.RowCount() - 1, grid.ColumnCount() - 1, true, false);
}

struct TablePage : ShownPage<TableDetailsScreen> {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr db;
    TablePage() : ShownPage(700, 450) {
        SQLiteDatabasePtr seed = NewDatabase(Script());
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
        db = controller->ConnectionForTesting();
        page->Constructor(controller);
        page->StatusText = std::make_shared<RecordingSink>();
        page->DetailsTab()->SetValue(1);
        auto objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8)
                           .value_or(std::vector<DBObjectPtr>());
        for (auto& o : objects)
            if (o->Name == "odd \"t\"")
                page->Load(o, objects);
        LoopWhile([this] { return page->IsLoading(); });
    }
    ~TablePage() { controller->Close(); }
    ListboxBase& Grid() { return *page->TableDataList(); }
};

struct SqlPage {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{700, 450};
    SqlPage() {
        SQLiteDatabasePtr seed = NewDatabase(Script());
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
        shown.page->Constructor(controller);
        shown.page->StatusText = std::make_shared<RecordingSink>();
    }
    ~SqlPage() { controller->Close(); }
    void Run(const std::string& sql) {
        shown.page->SetSQLCommand(sql);
        shown.page->ProcessCommand("RunSQL");
        LoopWhile([&] { return shown.page->IsRunning(); });
    }
    ListboxBase& Grid() { return *shown.page->ResultList(); }
};

// Runs the INSERTs into a new database holding the table empty, and gives
// its rows.
std::string Replayed(const std::string& createTable, const std::string& inserts,
                     const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, createTable.c_str(), nullptr, nullptr, &error), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, inserts.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << "\n"
        << inserts;
    sqlite3_free(error);
    const std::string rows = Stored(db, table);
    sqlite3_close(db);
    return rows;
}

} // namespace

TEST(CopyAs, BothGridsCopyTheirBlockAsInsertsThatReplayToTheSameValues) {
    MessageBox::BeginScript();
    TablePage table;
    ASSERT_EQ(table.Grid().RowCount(), 4);
    ASSERT_TRUE(table.Grid().IsCut(2, 4));
    const std::string stored = Stored(table.db->Handle(), "\"odd \"\"t\"\"\"");
    SelectAll(table.Grid());
    ASSERT_TRUE(CopyAs(table.Grid(), 1, 1, "CopyAsSqlInsert"));
    const std::string inserts = Clipboard::Text();
    EXPECT_EQ(inserts.substr(0, inserts.find(" VALUES")),
              "INSERT INTO \"odd \"\"t\"\"\" (\"id\", \"n\", \"r\", \"t\", \"b\")");
    EXPECT_EQ(Replayed(kTable, inserts, "\"odd \"\"t\"\"\""), stored);

    // The SQL page's result, into "result".
    SqlPage sql;
    sql.Run("SELECT * FROM \"odd \"\"t\"\"\" ORDER BY id");
    ASSERT_EQ(sql.Grid().RowCount(), 4);
    SelectAll(sql.Grid());
    ASSERT_TRUE(CopyAs(sql.Grid(), 0, 0, "CopyAsSqlInsert"));
    EXPECT_EQ(Clipboard::Text().substr(0, 21), "INSERT INTO \"result\" ");
    EXPECT_EQ(Replayed("CREATE TABLE result(id INTEGER PRIMARY KEY, n, r REAL, t TEXT, b BLOB)",
                       Clipboard::Text(), "result"),
              stored);
    MessageBox::EndScript();
}

TEST(CopyAs, JsonCsvAndMarkdownCopiesOfTheSelectedCells) {
    MessageBox::BeginScript();
    SqlPage sql;
    sql.Run("SELECT id, n, r, t FROM \"odd \"\"t\"\"\" ORDER BY id");
    ListboxBase& g = sql.Grid();
    ASSERT_EQ(g.RowCount(), 4);
    // Rows 0 to 1, columns 1 to 3.
    g.SetFocus();
    ListboxTest::ClickCell(g, 0, 1);
    ListboxTest::ClickCellWith(g, 1, 3, true, false);

    ASSERT_TRUE(CopyAs(g, 0, 1, "CopyAsJson"));
    const nlohmann::json json = nlohmann::json::parse(Clipboard::Text());
    ASSERT_EQ(json.size(), 2u);
    EXPECT_TRUE(json[0]["n"].is_null());
    EXPECT_EQ(json[0]["r"].get<double>(), 0.1 + 0.2);
    EXPECT_EQ(json[0]["t"], "it's, \"q\"\na | b");
    EXPECT_EQ(json[1]["n"].get<int64_t>(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(json[1]["r"].get<double>(), 1e-300);
    EXPECT_EQ(json[1]["t"], "");
    EXPECT_EQ(json[0].size(), 3u) << "only the selected columns";

    ASSERT_TRUE(CopyAs(g, 0, 1, "CopyAsCsv"));
    EXPECT_EQ(Clipboard::Text(), "n,r,t\n"
                                 ",0.30000000000000004,\"it's, \"\"q\"\"\na | b\"\n"
                                 "-9223372036854775808,1e-300,\"\"\n");
    ASSERT_TRUE(CopyAs(g, 0, 1, "CopyAsMarkdown"));
    EXPECT_EQ(Clipboard::Text(), "| n | r | t |\n| --- | --- | --- |\n"
                                 "|  | 0.30000000000000004 | it's, \"q\"<br>a \\| b |\n"
                                 "| -9223372036854775808 | 1e-300 | \"\" |\n");

    MessageBox::EndScript();
}

// The CSV copy of the block without its BLOB column, saved and read back
// through the CSV import, gives the same values (NULL, empty text, the text
// "NULL", reals in full, the integer limits, quotes and line ends). CSV
// carries no types, so the table it goes into types the untyped column as
// numbers where they are numbers.
TEST(CopyAs, ACsvCopyImportedBackGivesTheSameValues) {
    MessageBox::BeginScript();
    TablePage table;
    ASSERT_EQ(table.Grid().RowCount(), 4);
    table.Grid().SetFocus();
    ListboxTest::ClickCell(table.Grid(), 0, 0);
    ListboxTest::ClickCellWith(table.Grid(), 3, 3, true, false);
    ASSERT_TRUE(CopyAs(table.Grid(), 0, 0, "CopyAsCsv"));
    const FolderItem csv = TestSupport::NewTempFolder("copycsv").Child("copy.csv");
    std::ofstream(csv.NativePath(), std::ios::binary) << Clipboard::Text();

    SQLiteDatabase back;
    back.DatabaseFile = TestSupport::NewTempFolder("copycsv").Child("back.db");
    ASSERT_TRUE(back.CreateDatabaseFile());
    back.SQLExecute("CREATE TABLE back(id INTEGER PRIMARY KEY, n NUMERIC, r REAL, t TEXT, b BLOB)");
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "back";
    const CsvImportResult r = CsvImporter::Run(back, csv, options);
    ASSERT_TRUE(r.Done) << r.Error << "\n" << Clipboard::Text();
    back.Commit();
    EXPECT_EQ(Stored(back.Handle(), "back"),
              Stored(table.db->Handle(), "(SELECT id, n, r, t, NULL AS b FROM \"odd \"\"t\"\"\")"))
        << Clipboard::Text();
    back.Close();
    MessageBox::EndScript();
}
