// The rows of a table on real database files: the alias choice on every key
// shape, the data query (limit, a bound filter on the whole values), the
// shown values of every type in every text encoding (of a huge value only
// its first bytes, proven by a connection that refuses to load any value
// whole), and writes that are units of their own.
#include "db/TableRows.h"
#include "DBTestSupport.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <string>

using namespace DBTest;

namespace {

constexpr size_t kPrefix = 4001;

// A controller on a new file made by the script (pre runs first).
DatabaseControllerPtr Open(const std::string& script, const std::string& pre = "") {
    SQLiteDatabasePtr seed = NewDatabase(script, pre);
    seed->Close();
    auto controller = std::make_shared<DatabaseController>();
    EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
    return controller;
}

std::string Scalar(const DatabaseControllerPtr& db, const std::string& sql) {
    RecordSetPtr rs = db->SQLSelect(sql);
    if (!rs || rs->IsEOF())
        return "<none>";
    return rs->IdxField(1).IsNull() ? "NULL" : rs->IdxField(1).StringValue();
}

// The connection refuses to load any value longer than this: a read that
// loads one whole fails with "string or blob too big".
void RefuseWholeValuesOver(const DatabaseControllerPtr& db, int bytes) {
    sqlite3_limit(db->ConnectionForTesting()->Handle(), SQLITE_LIMIT_LENGTH, bytes);
}

TEST(TableRows, ChoosesAnAliasNoColumnShadowsOrIsReadOnly) {
    struct Case {
        const char* create;
        const char* type;
        const char* alias;
        const char* reason;
    };
    const Case cases[] = {
        {"CREATE TABLE s(name TEXT)", "table", "rowid", ""},
        {"CREATE TABLE s(id INTEGER PRIMARY KEY, name TEXT)", "table", "rowid", ""},
        {"CREATE TABLE s(ROWID TEXT, name TEXT)", "table", "oid", ""},
        {"CREATE TABLE s(rowid, oid, name)", "table", "_rowid_", ""},
        {"CREATE TABLE s(rowid, oid, _rowid_)", "table", "",
         "its columns named rowid, oid and _rowid_ hide its rowid"},
        // Found by its primary key instead.
        {"CREATE TABLE s(k PRIMARY KEY, v) WITHOUT ROWID", "table", "", ""},
        {"CREATE VIEW s AS SELECT 1 AS one", "view", "", "a view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        DatabaseControllerPtr db = Open(std::string(c.create) + ";");
        TableRows rows(db, "s", c.type);
        EXPECT_EQ(rows.RowIDAlias(), c.alias);
        EXPECT_EQ(rows.IsReadOnly(), *c.reason != 0);
        EXPECT_EQ(rows.ReadOnlyReason(), c.reason);
        auto read = rows.Select({}, kPrefix, 62);
        ASSERT_TRUE(read) << rows.ErrorMessage();
        db->Close();
    }
    // No connection at all: read-only, and nothing runs.
    TableRows none(nullptr, "s", "table");
    EXPECT_TRUE(none.IsReadOnly());
    EXPECT_FALSE(none.Select({}, kPrefix, 62));
}

// Every kind of value, in each text encoding: numbers and NULL exact and of
// their type, short texts and BLOBs whole, long ones cut to a prefix of the
// whole value that splits no character, and no value loaded whole.
TEST(TableRows, ShownValuesAreExactOrAPrefixNeverTheWholeHugeValue) {
    const std::string script =
        "CREATE TABLE v(id INTEGER PRIMARY KEY, x, y);"
        "INSERT INTO v(x, y) VALUES (9007199254740993, -0.5), (NULL, ''), ('short', x''),"
        " ('Ω' || printf('%.*c', 4000, 'a'), x'00ff')," // 2 + 4000 bytes in UTF-8
        " (replace(printf('%.*c', 3000, 'x'), 'x', 'é'), randomblob(4001)),"
        " (replace(printf('%.*c', 30000, 'x'), 'x', '😀'), randomblob(300000)),"
        " (printf('%.*c', 100000, 'x') || 'end', zeroblob(100000));"
        "ALTER TABLE v ADD COLUMN late TEXT DEFAULT 'later';";
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        DatabaseControllerPtr db =
            Open(script, std::string("PRAGMA encoding = '") + encoding + "'");
        // The whole values, read before the limit.
        std::vector<std::vector<Variant>> whole;
        for (RecordSetPtr rs = db->SQLSelect("SELECT x, y, late FROM v ORDER BY id");
             rs && !rs->IsEOF(); rs->MoveNext())
            whole.push_back(
                {rs->IdxField(1).Value(), rs->IdxField(2).Value(), rs->IdxField(3).Value()});
        ASSERT_EQ(whole.size(), 7u);
        RefuseWholeValuesOver(db, 50000);
        TableRows rows(db, "v", "table");
        auto read = rows.Select({}, kPrefix, 62);
        ASSERT_TRUE(read) << rows.ErrorMessage();
        ASSERT_EQ(read->ColumnCount(), 4);
        EXPECT_EQ(read->ColumnName(1), "x");
        size_t r = 0;
        for (; !read->IsEOF(); read->MoveNext(), ++r) {
            ASSERT_LT(r, whole.size());
            EXPECT_EQ(read->RowID(), int64_t(r + 1));
            EXPECT_EQ(read->Value(0).Int64Value(), int64_t(r + 1));
            for (int c = 1; c <= 3; ++c) {
                SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
                const Variant& w = whole[r][size_t(c - 1)];
                Variant shown = read->Value(c);
                ASSERT_EQ(shown.GetType(), w.GetType());
                const std::string s = shown.StringValue(), full = w.StringValue();
                // What is more than a few prefixes long is cut; what is not
                // cut comes whole.
                EXPECT_TRUE(read->IsCut(c) || full.size() <= 4 * kPrefix);
                if (!read->IsCut(c)) {
                    EXPECT_EQ(s, full);
                    continue;
                }
                EXPECT_GE(s.size(), kPrefix);
                EXPECT_LE(s.size(), 3 * kPrefix);
                EXPECT_EQ(full.compare(0, s.size(), s), 0);
                EXPECT_TRUE(w.GetType() != Variant::Type::String || s.size() == full.size() ||
                            (uint8_t(full[s.size()]) & 0xC0) != 0x80);
            }
        }
        EXPECT_EQ(r, whole.size());
        EXPECT_FALSE(rows.Error()) << rows.ErrorMessage();
        // The whole value is there when asked for (and the limit is the
        // engine's again).
        RefuseWholeValuesOver(db, 1000000000);
        Variant value;
        ASSERT_TRUE(rows.ReadValue(7, "x", value));
        EXPECT_EQ(value.StringValue().size(), 100003u);
        EXPECT_FALSE(rows.ReadValue(99, "x", value));
        auto one = rows.SelectRow(6, kPrefix, 62);
        ASSERT_TRUE(one && !one->IsEOF());
        EXPECT_TRUE(one->IsCut(2));
        one->MoveNext();
        EXPECT_TRUE(one->IsEOF());
        db->Close();
    }
}

// A load that meets a long value reads the rest of the rows by prefix,
// going on after the last rowid read: every row once, in rowid order, the
// limit counted across both queries.
TEST(TableRows, ALoadThatMeetsALongValueGoesOnAfterTheLastRowRead) {
    DatabaseControllerPtr db =
        Open("CREATE TABLE t(k TEXT, v); CREATE INDEX kv ON t(k, v);"
             "INSERT INTO t VALUES ('c', 1), ('a', 2), ('d', zeroblob(100000)), ('b', 4),"
             " ('e', 5);");
    TableRows rows(db, "t", "table");
    auto keys = [&](int64_t limit) {
        TableRows::Selection s;
        s.limit = limit;
        std::vector<std::string> out;
        auto read = rows.Select(s, kPrefix, 62);
        EXPECT_TRUE(read) << rows.ErrorMessage();
        for (; read && !read->IsEOF(); read->MoveNext())
            out.push_back(read->Value(0).StringValue() + (read->IsCut(1) ? "*" : ""));
        EXPECT_FALSE(rows.Error()) << rows.ErrorMessage();
        return out;
    };
    sqlite3* h = db->ConnectionForTesting()->Handle();
    const int own = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1);
    EXPECT_EQ(keys(0), (std::vector<std::string>{"c", "a", "d*", "b", "e"}));
    EXPECT_EQ(keys(4), (std::vector<std::string>{"c", "a", "d*", "b"}));
    EXPECT_EQ(keys(2), (std::vector<std::string>{"c", "a"}));
    // The rows lowered the connection's length limit for their steps only.
    EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1), own);
}

// Generated columns move the stored places of the columns after them: such
// a table's values are read whole and come right.
TEST(TableRows, TablesWithGeneratedColumnsReadTheirValuesRight) {
    DatabaseControllerPtr db =
        Open("CREATE TABLE g(a TEXT, v TEXT GENERATED ALWAYS AS (a || '!') VIRTUAL, c TEXT,"
             " s TEXT GENERATED ALWAYS AS (c || '?') STORED, d BLOB);"
             "INSERT INTO g(a, c, d) VALUES ('A', 'C', x'44');");
    TableRows rows(db, "g", "table");
    auto read = rows.Select({}, kPrefix, 62);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ColumnCount(), 5);
    std::vector<std::string> texts;
    for (int c = 0; c < 5; ++c)
        texts.push_back(read->Value(c).StringValue());
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "A!", "C", "C?", "D"}));
}

TEST(TableRows, DataQueryBindsTheFilterAndFiltersTheWholeValues) {
    DatabaseControllerPtr db =
        Open("CREATE TABLE p(name TEXT, city TEXT);"
             "INSERT INTO p VALUES ('O''Brien', 'Cork'), ('Ann', NULL), ('O''B%ne', 'x'),"
             " (printf('%.*c', 100000, 'y') || 'needle', 'far');");
    TableRows rows(db, "p", "table");
    auto names = [&](const TableRows::Selection& s) {
        std::vector<std::string> out;
        auto read = rows.Select(s, kPrefix, 62);
        EXPECT_TRUE(read) << rows.ErrorMessage();
        for (; read && !read->IsEOF(); read->MoveNext())
            out.push_back(read->Value(1).StringValue());
        return out;
    };
    TableRows::Selection s;
    s.filtered = true;
    s.filterColumn = "name";
    s.filterText = "O'B";
    EXPECT_EQ(rows.DataQuery(s, 62).find("O'B"), std::string::npos);
    EXPECT_EQ(rows.DataQueryParameters(s)[0].StringValue(), "%O'B%");
    EXPECT_EQ(names(s).size(), 2u);
    s.filterText = "%ne"; // the user's wildcards act as wildcards
    EXPECT_EQ(names(s).size(), 2u);
    s.filterText = "x' OR '1'='1"; // a quote ends nothing
    EXPECT_TRUE(names(s).empty());
    s.filterText = "needle"; // beyond what any cell shows
    s.filterColumn = "name";
    EXPECT_EQ(names(s).size(), 1u);
    s.filterColumn = "city";
    s.filterText = "";
    EXPECT_EQ(names(s), (std::vector<std::string>{"Cork", "x", "far"}));
    s.limit = 2;
    EXPECT_EQ(names(s).size(), 2u);
    s.filterColumn = "nosuch";
    EXPECT_FALSE(rows.Select(s, kPrefix, 62));
    EXPECT_EQ(rows.ErrorMessage(), "no such column: nosuch");
}

// Each write is a unit: a failed one leaves the file as it was and no
// transaction that it opened; a kept one stays for the caller to commit.
TEST(TableRows, WritesAreUnitsOfTheirOwn) {
    DatabaseControllerPtr db =
        Open("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
             "CREATE TABLE log(x);"
             "CREATE TRIGGER guard AFTER UPDATE ON t WHEN new.name = 'bad' BEGIN"
             " INSERT INTO log VALUES (1); SELECT RAISE(FAIL, 'no bad names'); END;"
             "INSERT INTO t VALUES (1, 'a'), (2, 'b');");
    SQLiteDatabasePtr file = db->ConnectionForTesting();
    TableRows rows(db, "t", "table");
    int64_t newRowID = 0;
    EXPECT_FALSE(rows.UpdateCell(1, "name", Variant("bad"), newRowID));
    EXPECT_EQ(rows.ErrorMessage(), "no bad names");
    EXPECT_EQ(newRowID, 1);
    EXPECT_FALSE(file->InTransaction());
    EXPECT_EQ(Scalar(db, "SELECT group_concat(name) FROM t"), "a,b");
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM log"), "0");
    // A key edit answers the row's new rowid.
    ASSERT_TRUE(rows.UpdateCell(2, "id", Variant("7"), newRowID));
    EXPECT_EQ(newRowID, 7);
    ASSERT_TRUE(rows.UpdateCell(7, "name", Variant("B"), newRowID));
    EXPECT_EQ(newRowID, 7);
    EXPECT_TRUE(file->InTransaction()); // the caller commits
    db->Commit();
    // A typed key goes in as typed; a failed insertion leaves nothing.
    DatabaseRecord typed;
    typed.Column("id", Variant("9999"));
    typed.Column("name", Variant("z"));
    int64_t rowid = 0;
    ASSERT_TRUE(rows.InsertRow(typed, rowid));
    EXPECT_EQ(rowid, 9999);
    db->Commit();
    DatabaseRecord nameless;
    nameless.Column("id", Variant("5"));
    EXPECT_FALSE(rows.InsertRow(nameless, rowid));
    EXPECT_NE(rows.ErrorMessage().find("NOT NULL"), std::string::npos);
    EXPECT_FALSE(file->InTransaction());
    ASSERT_TRUE(rows.DeleteRow(1));
    EXPECT_EQ(Scalar(db, "SELECT group_concat(id || name) FROM t"), "7B,9999z");
    // Read-only rows write nothing.
    TableRows view(db, "t", "view");
    EXPECT_FALSE(view.UpdateCell(7, "name", Variant("x"), newRowID));
    EXPECT_FALSE(view.DeleteRow(7));
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM t"), "2");
}

// Another program on the same file, through SQLite's C API.
struct OtherProgram {
    sqlite3* db = nullptr;
    explicit OtherProgram(const DatabaseControllerPtr& controller) {
        const std::string path = controller->ConnectionForTesting()->DatabaseFile.NativePath();
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~OtherProgram() { sqlite3_close(db); }
    void Run(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
    }
    // The first field of the first row as text ("<none>" for no row).
    std::string Text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        std::string text = "<none>";
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return text;
    }
};

// A write given what its column showed writes only while the file still
// holds that, byte for byte and of the same storage class: neither the
// column's affinity nor its collation makes another program's change look
// like the value shown. Refused, it writes nothing, leaves no transaction
// and says the row was changed; a change to another column of the row
// stays and the write goes through.
TEST(TableRows, AWriteGivenWhatWasShownNeverOverwritesAnotherProgramsChange) {
    const std::string script =
        "CREATE TABLE t(id INTEGER PRIMARY KEY, n, i INTEGER, r REAL, s TEXT COLLATE NOCASE,"
        " b BLOB, v);"
        "INSERT INTO t VALUES (1, NULL, 5, 0.1, 'abc', x'00FF', 5);";
    struct Case {
        const char* column;
        const char* change; // what the other program sets the column to
    };
    const Case cases[] = {
        {"n", "0"},                       // NULL, then a value
        {"i", "6"},                       // an integer
        {"r", "0.1 + 1e-16"},             // a real one bit away
        {"s", "'ABC'"},                   // equal under the column's NOCASE
        {"b", "x'00FE'"},                 // a BLOB
        {"v", "'5'"},                     // the same digits as text
        {"i", "NULL"},                    // a value, then NULL
        {"s", "'abc' || char(0) || 'x'"}, // more bytes after a NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " := " + c.change);
        DatabaseControllerPtr db = Open(script);
        TableRows rows(db, "t", "table");
        TableRows::StoredValue shown;
        ASSERT_TRUE(rows.ReadStoredValue(1, c.column, 1 << 20, shown));
        OtherProgram other(db);
        other.Run(std::string("UPDATE t SET ") + c.column + " = " + c.change);
        const std::string theirs = other.Text(std::string("SELECT quote(") + c.column + ") FROM t");
        int64_t newRowID = 0;
        EXPECT_FALSE(rows.UpdateCell(1, c.column, Variant("mine"), newRowID, &shown));
        EXPECT_TRUE(rows.RowChanged());
        EXPECT_FALSE(rows.RowGone());
        EXPECT_EQ(rows.ErrorMessage(), TableRows::RowChangedMessage);
        EXPECT_FALSE(db->ConnectionForTesting()->InTransaction());
        EXPECT_EQ(other.Text(std::string("SELECT quote(") + c.column + ") FROM t"), theirs);
        // Shown as it is now, the write goes through.
        ASSERT_TRUE(rows.ReadStoredValue(1, c.column, 1 << 20, shown));
        EXPECT_TRUE(rows.UpdateCell(1, c.column, Variant("mine"), newRowID, &shown))
            << rows.ErrorMessage();
        db->Commit();
        EXPECT_EQ(other.Text(std::string("SELECT ") + c.column + " FROM t"), "mine");
        db->Close();
    }
    // Another column of the row changed: the write of this one goes
    // through, and the other program's change stays.
    DatabaseControllerPtr db = Open(script);
    TableRows rows(db, "t", "table");
    TableRows::StoredValue shown;
    ASSERT_TRUE(rows.ReadStoredValue(1, "i", 1 << 20, shown));
    OtherProgram other(db);
    other.Run("UPDATE t SET s = 'theirs'");
    int64_t newRowID = 0;
    EXPECT_TRUE(rows.UpdateCell(1, "i", Variant(int64_t(7)), newRowID, &shown));
    db->Commit();
    EXPECT_EQ(other.Text("SELECT i || ',' || s FROM t"), "7,theirs");
    db->Close();
}

// A long value shown by its first bytes is compared by its storage class,
// its size and those bytes, read in part in either text encoding.
TEST(TableRows, AValueShownInPartIsComparedByItsSizeAndFirstBytes) {
    for (const char* encoding : {"UTF-8", "UTF-16le"}) {
        for (const char* change :
             {"", "'ab' || substr(big, 2)", "big || 'y'", "CAST(big AS BLOB)", "substr(big, 2)"}) {
            SCOPED_TRACE(std::string(encoding) + ", " + (*change ? change : "unchanged"));
            DatabaseControllerPtr db =
                Open("CREATE TABLE t(id INTEGER PRIMARY KEY, big);"
                     "INSERT INTO t VALUES (1, 'é' || printf('%.*c', 100000, 'x'));",
                     std::string("PRAGMA encoding = '") + encoding + "';");
            TableRows rows(db, "t", "table");
            TableRows::StoredValue shown;
            ASSERT_TRUE(rows.ReadStoredValue(1, "big", 4000, shown));
            ASSERT_TRUE(shown.partial);
            OtherProgram other(db);
            if (*change)
                other.Run(std::string("UPDATE t SET big = ") + change);
            int64_t newRowID = 0;
            const bool written = rows.UpdateCell(1, "big", Variant("mine"), newRowID, &shown);
            EXPECT_EQ(written, !*change) << rows.ErrorMessage();
            EXPECT_EQ(rows.RowChanged(), bool(*change));
            db->Commit();
            EXPECT_EQ(other.Text("SELECT big = 'mine' FROM t"), *change ? "0" : "1");
            db->Close();
        }
    }
}

// Rows are deleted only while they hold what they showed: one changed by
// another program (in any column) fails the deletion whole; one another
// program deleted already is no failure.
TEST(TableRows, DeletionsOfRowsShownSkipNoneChangedAndPassOverRowsGone) {
    DatabaseControllerPtr db = Open("CREATE TABLE t(id INTEGER PRIMARY KEY, name, note);"
                                    "INSERT INTO t VALUES (1, 'a', NULL), (2, 'b', NULL),"
                                    " (3, 'c', x'01');");
    TableRows rows(db, "t", "table");
    auto shownRow = [&](int64_t rowid) {
        TableRows::ShownRow row;
        for (const char* column : {"id", "name", "note"}) {
            TableRows::ShownCell cell{column, {}};
            EXPECT_TRUE(rows.ReadStoredValue(rowid, column, 1 << 20, cell.value));
            row.push_back(cell);
        }
        return row;
    };
    std::vector<TableRows::ShownRow> shown = {shownRow(1), shownRow(2), shownRow(3)};
    OtherProgram other(db);
    other.Run("UPDATE t SET note = 'theirs' WHERE id = 2");
    EXPECT_FALSE(rows.DeleteRows({1, 2, 3}, &shown));
    EXPECT_TRUE(rows.RowChanged());
    EXPECT_EQ(rows.ChangedRowID(), 2);
    EXPECT_FALSE(db->ConnectionForTesting()->InTransaction());
    EXPECT_EQ(other.Text("SELECT group_concat(id) FROM t"), "1,2,3");
    // Row 3 gone meanwhile: rows 1 and 3 go without a word.
    other.Run("DELETE FROM t WHERE id = 3");
    const std::vector<TableRows::ShownRow> oneAndThree = {shown[0], shown[2]};
    EXPECT_TRUE(rows.DeleteRows({1, 3}, &oneAndThree)) << rows.ErrorMessage();
    db->Commit();
    EXPECT_EQ(other.Text("SELECT group_concat(id || note) FROM t"), "2theirs");
    db->Close();
}

// A WITHOUT ROWID table's rows are found by their primary key for every
// read and write, under the same rule that what another program changed is
// never overwritten; a key edit keeps the row's handle, which every
// TableRows of the table on the connection shares.
TEST(TableRows, RowsOfAWithoutRowidTableAreFoundByTheirKey) {
    const std::string script =
        "CREATE TABLE k(code TEXT COLLATE NOCASE, n REAL, b BLOB, note, PRIMARY KEY (code, n, b))"
        " WITHOUT ROWID;"
        "INSERT INTO k VALUES ('abc', 0.5, x'00', 'first'), ('ABD', 0.5, x'00', 'second'),"
        " ('abc', 0.25, x'00ff', 'third');";
    DatabaseControllerPtr db = Open(script);
    TableRows rows(db, "k", "table");
    ASSERT_FALSE(rows.IsReadOnly());
    EXPECT_EQ(rows.KeyColumns(), (std::vector<std::string>{"code", "n", "b"}));
    std::map<std::string, int64_t> handles; // note → handle
    {
        auto read = rows.Select({}, kPrefix, 62);
        ASSERT_TRUE(read) << rows.ErrorMessage();
        ASSERT_EQ(read->ColumnCount(), 4);
        for (; !read->IsEOF(); read->MoveNext())
            handles[read->Value(3).StringValue()] = read->RowID();
    }
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(std::set<int64_t>({handles["first"], handles["second"], handles["third"]}).size(),
              3u);
    OtherProgram other(db);
    auto file = [&] {
        return other.Text(
            "SELECT group_concat(code || '|' || quote(n) || '|' || hex(b) || '|' ||"
            " typeof(note) || ':' || note, ' ') FROM (SELECT * FROM k ORDER BY note)");
    };
    // An edit of one row, shown as it is.
    TableRows::StoredValue shown;
    ASSERT_TRUE(rows.ReadStoredValue(handles["third"], "note", 1 << 20, shown));
    EXPECT_EQ(shown.value.StringValue(), "third");
    int64_t newRowID = 0;
    ASSERT_TRUE(rows.UpdateCell(handles["third"], "note", Variant("3rd"), newRowID, &shown))
        << rows.ErrorMessage();
    EXPECT_EQ(newRowID, handles["third"]);
    db->Commit();
    // An edit of the key: the handle follows the row.
    ASSERT_TRUE(rows.ReadStoredValue(handles["first"], "code", 1 << 20, shown));
    ASSERT_TRUE(rows.UpdateCell(handles["first"], "code", Variant("zz"), newRowID, &shown));
    EXPECT_EQ(newRowID, handles["first"]);
    ASSERT_TRUE(rows.UpdateCell(handles["first"], "note", Variant(int64_t(1)), newRowID));
    db->Commit();
    EXPECT_EQ(file(), "zz|0.5|00|integer:1 abc|0.25|00FF|text:3rd ABD|0.5|00|text:second");
    // Another TableRows of the table knows the same rows by the same handles.
    TableRows again(db, "k", "table");
    Variant value;
    ASSERT_TRUE(again.ReadValue(handles["second"], "note", value));
    EXPECT_EQ(value.StringValue(), "second");
    // Another program's change is never overwritten, a row it deleted is
    // gone, and neither writes anything.
    ASSERT_TRUE(rows.ReadStoredValue(handles["second"], "note", 1 << 20, shown));
    other.Run("UPDATE k SET note = 'theirs' WHERE note = 'second'");
    EXPECT_FALSE(rows.UpdateCell(handles["second"], "note", Variant("mine"), newRowID, &shown));
    EXPECT_TRUE(rows.RowChanged());
    other.Run("DELETE FROM k WHERE note = 'theirs'");
    EXPECT_FALSE(rows.UpdateCell(handles["second"], "note", Variant("mine"), newRowID));
    EXPECT_TRUE(rows.RowGone());
    EXPECT_FALSE(db->ConnectionForTesting()->InTransaction());
    // A new row answers its handle; rows are deleted only while they hold
    // what they showed.
    DatabaseRecord record;
    record.Column("code", Variant("new"));
    record.Column("n", Variant("2"));
    record.Column("b", Variant::FromData("\x01"));
    int64_t added = 0;
    ASSERT_TRUE(rows.InsertRow(record, added)) << rows.ErrorMessage();
    ASSERT_TRUE(rows.ReadValue(added, "n", value));
    EXPECT_EQ(value.GetType(), Variant::Type::Double);
    db->Commit();
    TableRows::ShownRow newRow, thirdRow;
    for (const char* column : {"code", "n", "b", "note"}) {
        TableRows::ShownCell cell{column, {}};
        ASSERT_TRUE(rows.ReadStoredValue(added, column, 1 << 20, cell.value));
        newRow.push_back(cell);
        ASSERT_TRUE(rows.ReadStoredValue(handles["third"], column, 1 << 20, cell.value));
        thirdRow.push_back(cell);
    }
    other.Run("UPDATE k SET note = 'changed' WHERE code = 'new'");
    std::vector<TableRows::ShownRow> both = {thirdRow, newRow};
    EXPECT_FALSE(rows.DeleteRows({handles["third"], added}, &both));
    EXPECT_EQ(rows.ChangedRowID(), added);
    both.pop_back();
    ASSERT_TRUE(rows.DeleteRows({handles["third"]}, &both)) << rows.ErrorMessage();
    db->Commit();
    EXPECT_EQ(file(), "zz|0.5|00|integer:1 new|2.0|01|text:changed");
    // A handle never given finds no row.
    EXPECT_FALSE(rows.ReadValue(9999, "note", value));
    EXPECT_FALSE(rows.UpdateCell(9999, "note", Variant("x"), newRowID));
    EXPECT_TRUE(rows.RowGone());
    db->Close();
}

} // namespace

// The engine's widest table and view: 2,000 columns, which a "*" beside the
// rowid would take one past the engine's limit of fields. The columns shown
// are read by name, with the rowid, so the rows stay editable; asked for
// every column, every one is read (the table's last one row by row, as
// the query has no field left for it), a WITHOUT ROWID table's too.
TEST(TableRows, TheWidestTablesAndViewsAreReadAndTheirRowsEdited) {
    std::string columns, values;
    for (int i = 1; i <= 2000; ++i) {
        columns += (i > 1 ? ", c" : "c") + std::to_string(i);
        values += (i > 1 ? ", " : "") + std::to_string(i * 10);
    }
    DatabaseControllerPtr db =
        Open("CREATE TABLE w(" + columns + ");INSERT INTO w VALUES (" + values + "), (" + values +
             ");CREATE VIEW wv AS SELECT * FROM w;"
             "CREATE TABLE k(" +
             columns +
             ", PRIMARY KEY (c1, c2)) WITHOUT ROWID;"
             "INSERT INTO k VALUES (" +
             values +
             ");"
             "UPDATE w SET c2000 = 'last' WHERE rowid = 2;");
    struct Case {
        const char* name;
        const char* type;
        int maxColumns;
        int shown;
    };
    for (const Case& c : {Case{"w", "table", 62, 62}, Case{"w", "table", 5000, 2000},
                          Case{"wv", "view", 62, 62}, Case{"wv", "view", 5000, 2000}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.maxColumns));
        TableRows rows(db, c.name, c.type);
        TableRows::Selection s;
        s.filtered = true; // on a column beyond those shown
        s.filterColumn = "c1999";
        s.filterText = "19990";
        auto read = rows.Select(s, kPrefix, c.maxColumns);
        ASSERT_TRUE(read) << rows.ErrorMessage();
        ASSERT_EQ(read->ColumnCount(), c.shown);
        EXPECT_EQ(read->ColumnName(c.shown - 1), "c" + std::to_string(c.shown));
        int n = 0;
        for (; !read->IsEOF(); read->MoveNext(), ++n) {
            EXPECT_EQ(read->Value(0).Int64Value(), 10);
            if (n == 1 && c.shown == 2000)
                EXPECT_EQ(read->Value(c.shown - 1).StringValue(), "last");
            else
                EXPECT_EQ(read->Value(c.shown - 1).Int64Value(), c.shown * 10);
            EXPECT_FALSE(read->IsCut(c.shown - 1));
            EXPECT_EQ(read->RowID(), rows.IsReadOnly() ? 0 : n + 1);
        }
        EXPECT_FALSE(rows.Error()) << rows.ErrorMessage();
        EXPECT_EQ(n, 2);
    }
    TableRows rows(db, "w", "table");
    int64_t moved = 0;
    ASSERT_TRUE(rows.UpdateCell(2, "c1", Variant("edited"), moved)) << rows.ErrorMessage();
    EXPECT_EQ(moved, 2);
    auto row = rows.SelectRow(2, kPrefix, 62);
    ASSERT_TRUE(row && !row->IsEOF()) << rows.ErrorMessage();
    EXPECT_EQ(row->Value(0).StringValue(), "edited");
    EXPECT_EQ(Scalar(db, "SELECT c1 FROM w WHERE rowid = 2"), "edited");
    // The last column of a WITHOUT ROWID table of 2,000 columns, read and
    // edited by its key.
    TableRows keyed(db, "k", "table");
    auto read = keyed.Select({}, kPrefix, 5000);
    ASSERT_TRUE(read && !read->IsEOF()) << keyed.ErrorMessage();
    ASSERT_EQ(read->ColumnCount(), 2000);
    EXPECT_EQ(read->Value(1999).Int64Value(), 20000);
    const int64_t handle = read->RowID();
    read.reset();
    ASSERT_TRUE(keyed.UpdateCell(handle, "c2000", Variant("end"), moved)) << keyed.ErrorMessage();
    EXPECT_EQ(Scalar(db, "SELECT c2000 || c1999 FROM k"), "end19990");
}
