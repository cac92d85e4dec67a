// Sorting and filtering the table page's rows, on real files, each case
// against SQLite's own answer for the same WHERE or ORDER BY; the SQL page's
// sort of the values it holds against SQLite's ORDER BY; and the texts that
// values show, copy and export as.
#include "DBTestSupport.h"
#include "db/ColumnFilter.h"
#include "db/GridSort.h"
#include "db/TableRows.h"
#include "db/ValueText.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace DBTest;

namespace {

constexpr size_t kGridPrefix = 4001;

DatabaseControllerPtr OpenGridFile(const std::string& script) {
    SQLiteDatabasePtr seed = NewDatabase(script);
    seed->Close();
    auto controller = std::make_shared<DatabaseController>();
    EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
    return controller;
}

std::vector<int64_t> SQLiteRowIDs(const DatabaseControllerPtr& db, const std::string& sql) {
    std::vector<int64_t> out;
    for (RecordSetPtr rs = db->SQLSelect(sql); rs && !rs->IsEOF(); rs->MoveNext())
        out.push_back(rs->IdxField(1).Int64Value());
    EXPECT_FALSE(db->ConnectionForTesting()->Error())
        << sql << ": " << db->ConnectionForTesting()->ErrorMessage();
    return out;
}

std::vector<int64_t> LoadedRowIDs(TableRows& rows, const TableRows::Selection& s) {
    std::vector<int64_t> out;
    auto read = rows.Select(s, kGridPrefix, 62);
    EXPECT_TRUE(read) << rows.ErrorMessage();
    for (; read && !read->IsEOF(); read->MoveNext())
        out.push_back(read->RowID());
    EXPECT_FALSE(rows.Error()) << rows.ErrorMessage();
    return out;
}

// Values of every storage class in columns of each affinity.
const char* const kMixedValues =
    "CREATE TABLE m(n NUMERIC, t TEXT, b BLOB, i INTEGER);"
    "INSERT INTO m VALUES (10, 'apple', 10, 1), (9.5, 'Apple pie', '9.5', 2),"
    " (NULL, NULL, NULL, NULL), ('', '', '', 3), (-3, '100%', x'00ff', 4),"
    " ('abc', 'a_c', 'abc', 5), (100, '10', 100, 6), (2e3, 'O''Hara', 2.5, 7),"
    " (7, 'zebra', '7', 8), (9223372036854775807, 'x', -1, 9);";

} // namespace

TEST(ColumnFilter, EachExpressionSelectsWhatSQLiteSelectsForTheSameWhere) {
    struct Case {
        const char* column;
        const char* expression;
        const char* where; // SQLite's own form of the condition
    };
    const Case cases[] = {
        {"n", "", "1"},
        {"n", "   ", "1"},
        {"n", "NULL", "n IS NULL"},
        {"t", "null", "t IS NULL"},
        {"n", "NOT NULL", "n IS NOT NULL"},
        {"t", " not   null ", "t IS NOT NULL"},
        {"t", "''", "t = ''"},
        {"b", "''", "b = ''"},
        {"n", "=10", "n = 10"},
        {"n", "= 10", "n = 10"},
        {"n", "=9.5", "n = 9.5"},
        {"b", "=10", "b = 10"},
        {"b", "='9.5'", "b = '9.5'"},
        {"t", "=apple", "t = 'apple'"},
        {"t", "='O''Hara'", "t = 'O''Hara'"},
        {"t", "='ZEBRA' COLLATE NOCASE", "t = 'ZEBRA' COLLATE NOCASE"},
        {"t", "= 'Zebra'  collate   nocase ", "t = 'Zebra' COLLATE NOCASE"},
        {"t", "<>'ZEBRA' COLLATE NOCASE", "t <> 'ZEBRA' COLLATE NOCASE"},
        {"t", "=zebra COLLATE NOCASE", "t = 'zebra COLLATE NOCASE'"},
        {"n", "<>10", "n <> 10"},
        {"n", ">9", "n > 9"},
        {"n", ">= 9.5", "n >= 9.5"},
        {"n", "<7", "n < 7"},
        {"n", "<=-3", "n <= -3"},
        {"b", ">5", "b > 5"},
        {"i", ">4", "i > 4"},
        {"n", ">9223372036854775806", "n > 9223372036854775806"},
        {"t", ">m", "t > 'm'"},
        {"t", "apple", "t LIKE '%apple%'"},
        {"t", "APPLE", "t LIKE '%apple%'"},
        {"t", "100%", "instr(t, '100%') > 0"},
        {"t", "a_c", "instr(t, 'a_c') > 0"},
        {"t", "'Hara", "instr(t, '''Hara') > 0"},
        {"n", "0", "n LIKE '%0%'"},
    };
    DatabaseControllerPtr db = OpenGridFile(kMixedValues);
    TableRows rows(db, "m", "table");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " [" + c.expression + "]");
        TableRows::Selection s;
        s.columnFilters = {{c.column, c.expression}};
        const auto want = SQLiteRowIDs(db, std::string("SELECT rowid FROM m WHERE ") + c.where +
                                               " ORDER BY rowid");
        EXPECT_EQ(LoadedRowIDs(rows, s), want);
    }
    // Several fields and the single filter combine with AND.
    TableRows::Selection s;
    s.filtered = true;
    s.filterColumn = "t";
    s.filterText = "a";
    s.columnFilters = {{"n", ">0"}, {"t", "NOT NULL"}, {"i", "<>6"}};
    EXPECT_EQ(LoadedRowIDs(rows, s),
              SQLiteRowIDs(db, "SELECT rowid FROM m WHERE t LIKE '%a%' AND n > 0 AND t IS NOT NULL"
                               " AND i <> 6 ORDER BY rowid"));
}

TEST(ColumnFilter, TypedTextIsBoundNeverPastedIntoTheQuery) {
    DatabaseControllerPtr db = OpenGridFile(kMixedValues);
    TableRows rows(db, "m", "table");
    const std::pair<const char*, const char*> typed[] = {
        {"=x'; DROP TABLE m; --", "t = 'x''; DROP TABLE m; --'"},
        {"x') OR 1=1 --", "instr(t, 'x'') OR 1=1 --') > 0"},
        {">0 OR 1=1", "t > '0 OR 1=1'"},
        {"%_", "instr(t, '%_') > 0"},
        {"='x' COLLATE NOCASE; DROP", "t = '''x'' COLLATE NOCASE; DROP'"},
        {"='x' COLLATE \"NOCASE\"", "t = '''x'' COLLATE \"NOCASE\"'"},
    };
    for (const auto& [text, where] : typed) {
        SCOPED_TRACE(text);
        TableRows::Selection s;
        s.columnFilters = {{"t", text}};
        EXPECT_EQ(LoadedRowIDs(rows, s),
                  SQLiteRowIDs(db, std::string("SELECT rowid FROM m WHERE ") + where +
                                       " ORDER BY rowid"));
        EXPECT_EQ(rows.DataQuery(s, 62).find(text), std::string::npos);
    }
    EXPECT_EQ(SQLiteRowIDs(db, "SELECT count(*) FROM m"), std::vector<int64_t>{10});
    // A column whose name needs quoting is named exactly.
    const ColumnFilter::Condition c = ColumnFilter::Parse(">1", "we]ird");
    EXPECT_EQ(c.sql, "\"we]ird\" > ?");
    ASSERT_EQ(c.params.size(), 1u);
    EXPECT_EQ(c.params[0].GetType(), Variant::Type::Int64);
    EXPECT_EQ(ColumnFilter::ValueOf("2.5").GetType(), Variant::Type::Double);
    EXPECT_EQ(ColumnFilter::ValueOf("'2.5'").GetType(), Variant::Type::String);
    EXPECT_EQ(ColumnFilter::ValueOf("2.5x").GetType(), Variant::Type::String);
}

// The table page sorts in SQL: by the column and then the rowid, the limit
// taking the first rows of the sorted table, with the filters; and again
// after an edit.
TEST(TableRowsSort, SortedLoadsMatchSQLitesOrderByWithTheLimit) {
    DatabaseControllerPtr db = OpenGridFile(kMixedValues);
    TableRows rows(db, "m", "table");
    struct Case {
        const char* column;
        bool descending;
        int64_t limit;
        const char* filter; // on column t
        const char* orderBy;
    };
    const Case cases[] = {
        {"n", false, 0, "", "n, rowid"},         {"n", true, 0, "", "n DESC, rowid"},
        {"b", false, 0, "", "b, rowid"},         {"t", false, 3, "", "t, rowid"},
        {"t", true, 4, "", "t DESC, rowid"},     {"i", false, 1, "", "i, rowid"},
        {"n", false, 0, "NOT NULL", "n, rowid"}, {"n", true, 2, "a", "n DESC, rowid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.descending ? " desc" : "") + " limit " +
                     std::to_string(c.limit) + " filter " + c.filter);
        TableRows::Selection s;
        s.sortColumn = c.column;
        s.sortDescending = c.descending;
        s.limit = c.limit;
        std::string where;
        if (*c.filter) {
            s.columnFilters = {{"t", c.filter}};
            where = std::string(" WHERE ") +
                    (std::string(c.filter) == "a" ? "t LIKE '%a%'" : "t IS NOT NULL");
        }
        std::string sql = "SELECT rowid FROM m" + where + " ORDER BY " + c.orderBy;
        if (c.limit)
            sql += " LIMIT " + std::to_string(c.limit);
        EXPECT_EQ(LoadedRowIDs(rows, s), SQLiteRowIDs(db, sql));
    }
    // An edit moves the row in the next sorted load.
    TableRows::Selection s;
    s.sortColumn = "n";
    s.limit = 2;
    int64_t moved = 0;
    ASSERT_TRUE(rows.UpdateCell(9, "n", Variant(int64_t(-100)), moved));
    EXPECT_EQ(LoadedRowIDs(rows, s), (std::vector<int64_t>{3, 9}));
}

// A sorted load that meets a value too long to load whole reads the rest
// by prefix from its place in the sort's order: every row once, in order.
TEST(TableRowsSort, ASortedLoadThatMeetsALongValueGoesOnInTheSameOrder) {
    // With an index on the column the sorted rows stream and the long
    // value turns up part-way; without, it turns up before the first row.
    for (const char* index : {"", "CREATE INDEX tk ON t(k);"}) {
        SCOPED_TRACE(index);
        DatabaseControllerPtr db = OpenGridFile(
            std::string("CREATE TABLE t(k TEXT, v);") + index +
            "INSERT INTO t VALUES ('c', 1), ('a', 2), ('d', zeroblob(100000)), ('b', 4),"
            " ('e', 5), ('a', 6);");
        TableRows rows(db, "t", "table");
        for (bool descending : {false, true})
            for (int64_t limit : {0, 3, 5}) {
                SCOPED_TRACE(std::to_string(limit) + (descending ? " desc" : ""));
                TableRows::Selection s;
                s.sortColumn = "k";
                s.sortDescending = descending;
                s.limit = limit;
                std::string sql = std::string("SELECT rowid FROM t ORDER BY k") +
                                  (descending ? " DESC" : "") + ", rowid" +
                                  (limit ? " LIMIT " + std::to_string(limit) : std::string());
                EXPECT_EQ(LoadedRowIDs(rows, s), SQLiteRowIDs(db, sql));
            }
        db->Close();
    }
}

namespace {
// The rows of m (by rowid) in GridSort's order of the column's values as a
// grid holds them, as rowids.
std::vector<int64_t> HeldOrder(const DatabaseControllerPtr& db, const std::string& column,
                               bool descending) {
    std::vector<std::string> exact;
    std::vector<ValueText::Kind> kinds;
    for (RecordSetPtr rs = db->SQLSelect("SELECT " + column + " FROM m ORDER BY rowid");
         rs && !rs->IsEOF(); rs->MoveNext()) {
        const Variant v = rs->IdxField(1).Value();
        kinds.push_back(ValueText::KindOf(v));
        exact.push_back(ValueText::ExactText(v));
    }
    std::vector<GridSort::Key> keys;
    for (size_t i = 0; i < exact.size(); ++i)
        keys.push_back(GridSort::KeyOf(kinds[i], exact[i]));
    std::vector<int64_t> got;
    for (int64_t i : GridSort::Order(keys, descending))
        got.push_back(i + 1);
    return got;
}
} // namespace

// The SQL page sorts the values it holds: its order is SQLite's ORDER BY of
// the same values, types mixed, NULL first, equal values in their order.
TEST(GridSort, TheOrderOfHeldValuesIsSQLitesOrderBy) {
    DatabaseControllerPtr db = OpenGridFile(
        std::string(kMixedValues) +
        "INSERT INTO m(n, t, b) VALUES (10.0, 'apple', x'00'), (9007199254740993, 'b', x''),"
        " (9007199254740992.0, 'B', 'é'), (-0.0, 'a', 'e'), (1e300, char(0x10FFFF), 0),"
        " (-9223372036854775808, '', x'00ff');");
    for (const char* column : {"n", "t", "b", "i"})
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::string(column) + (descending ? " desc" : ""));
            EXPECT_EQ(HeldOrder(db, column, descending),
                      SQLiteRowIDs(db, std::string("SELECT rowid FROM m ORDER BY ") + column +
                                           (descending ? " DESC" : "") + ", rowid"));
        }
}

// Texts and BLOBs that share a long start and differ in the bytes after it,
// around the 8 bytes the sort compares in place: ends within them or past
// them, zero bytes at the end, equal values, one that shares no start.
TEST(GridSort, TextsThatShareTheirStartSortAsSQLiteSortsThem) {
    const std::string p = "'note for row '";
    std::string values;
    for (const char* rest :
         {"'1'", "'12345678'", "'123456789'", "'12345678'", "'1234567' || char(0)", "''", "'2'",
          "'12345678' || char(0)", "'1234567800'", "'12345679'", "'1'", "'0000000000000'",
          "'1' || char(0)", "char(0)", "'1234567'", "'123456'", "'123456' || char(0)"})
        values += std::string(values.empty() ? "" : ",") + "(" + p + " || " + rest + ", CAST(" + p +
                  " || " + rest + " AS BLOB))";
    values += ", ('note for row', x'6E6F7465'), ('note for row 1', CAST('note for row' AS BLOB) "
              "|| x'00'), ('note for row 1', CAST('note for row' AS BLOB) || x'0000'),"
              " (NULL, x'6E6F746500'), (NULL, x'6E6F74650000'), (NULL, x'6E6F7465')";
    for (const char* extra : {"", ", ('other', x'00')"}) {
        SCOPED_TRACE(extra);
        DatabaseControllerPtr db =
            OpenGridFile("CREATE TABLE m(t TEXT, b BLOB); INSERT INTO m VALUES " + values + extra +
                         "; INSERT INTO m(t, b) SELECT t, b FROM m ORDER BY rowid DESC;");
        for (const char* column : {"t", "b"})
            for (bool descending : {false, true}) {
                SCOPED_TRACE(std::string(column) + (descending ? " desc" : ""));
                EXPECT_EQ(HeldOrder(db, column, descending),
                          SQLiteRowIDs(db, std::string("SELECT rowid FROM m ORDER BY ") + column +
                                               (descending ? " DESC" : "") + ", rowid"));
            }
        db->Close();
    }
}

TEST(ValueText, GridCopyAndExportTexts) {
    struct Case {
        Variant value;
        const char* grid;
        const char* field;
    };
    const Case cases[] = {
        {Variant(), "NULL", ""},
        {Variant(int64_t(-42)), "-42", "-42"},
        {Variant(0.1 + 0.2), "0.3", "0.30000000000000004"},
        {Variant(3.14159265358979), "3.1416", "3.14159265358979"},
        {Variant(1e-300), "1e-300", "1e-300"},
        {Variant(-4e-5), "-4e-05", "-4e-05"},
        {Variant(1e300), "1e+300", "1e+300"},
        {Variant(std::string("NULL")), "NULL", "NULL"},
        {Variant::FromData(std::string("\x00\xff\x10", 3)), "x'00FF10'", "00FF10"},
        {Variant::FromData(std::string()), "x''", ""},
        {Variant::FromData(std::string(17, 'a')), "BLOB (17 bytes)",
         "6161616161616161616161616161616161"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ValueText::GridText(c.value), c.grid);
        EXPECT_EQ(ValueText::Field(ValueText::KindOf(c.value), ValueText::ExactText(c.value)),
                  c.field);
    }
    // A real's exported text reads back to the same double.
    for (double d : {0.1, 1.0 / 3, -2.5e-7, 123456789.123456789, 1.7976931348623157e308}) {
        double back = 0;
        ASSERT_TRUE(TextToDouble(ValueText::ExactText(Variant(d)), back));
        EXPECT_EQ(back, d);
    }
    EXPECT_EQ(ValueText::BlobText("", 1), "BLOB (1 byte)");
    EXPECT_EQ(ValueText::BlobTooltip(std::string("\x89PNG\r\n\x1a\n\0\0", 10), 5000),
              "BLOB of 5000 bytes (PNG image)");
    EXPECT_EQ(ValueText::BlobTooltip("\xFF\xD8\xFF\xE0", 4), "BLOB of 4 bytes (JPEG image)");
    EXPECT_EQ(ValueText::BlobTooltip("GIF89a..", 8), "BLOB of 8 bytes (GIF image)");
    EXPECT_EQ(ValueText::BlobTooltip("GIF90a", 6), "BLOB of 6 bytes");
}
