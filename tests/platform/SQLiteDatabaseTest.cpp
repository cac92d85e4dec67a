/*
 * Runs a SQLite connection class and its record sets against real database files and checks what
 * callers may rely on. Most tests build a new file through NewDB, run SQL, then look at the
 * returned record set, the connection's error state and whether a transaction is open. Writing
 * statements open a transaction by themselves that lasts until Commit or Rollback, so many tests
 * commit their setup first to start from a closed one. Later tests step statements inside
 * cooperative threads, open a second connection to the same file to see what was committed or
 * locked, and compare file bytes after read-only use.
 */
#include "platform/SQLiteDatabase.h"
#include "support/EventLoop.h"
#include "support/SpecialFiles.h"
#include "testkit/TestSupport.h"

#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/Yield.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <string>
#include <vector>

namespace {
// Gives a connection that is already open on a newly created file, so callers go straight to SQL
// without calling Connect. The check is an EXPECT because gtest's ASSERT macros return without a
// value and cannot stand in a function that returns one.
SQLiteDatabasePtr NewDB() {
    auto db = std::make_shared<SQLiteDatabase>();
    db->DatabaseFile = TestSupport::NewTempFolder("sq").Child("a.sqlite");
    EXPECT_TRUE(db->CreateDatabaseFile());
    return db;
}
} // namespace

TEST(SQLiteDatabase, ImplicitTransactionUntilCommit) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)");
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    // The CREATE TABLE opened this transaction. Schema changes are transactional in SQLite, so
    // without the Commit that follows, the later Rollback would take the table away along with the
    // rows.
    EXPECT_TRUE(db->InTransaction());
    db->Commit();
    EXPECT_FALSE(db->InTransaction());
    db->SQLExecute("INSERT INTO t(b) VALUES ('x'); INSERT INTO t(b) VALUES ('y')");
    // Both inserts of the one call ran: the table was empty, so the rows got rowids 1 and 2, and
    // the last one is reported.
    EXPECT_EQ(db->LastRowID(), 2);
    db->Rollback();
    auto rs = db->SQLSelect("SELECT count(*) FROM t");
    ASSERT_TRUE(rs);
    // The rollback took both rows, while the table itself, committed earlier, is still there to be
    // counted.
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 0);
    EXPECT_FALSE(db->InTransaction()); // a read opens nothing
    db->Rollback();                    // nothing open: no error
    EXPECT_FALSE(db->Error());
}

TEST(SQLiteDatabase, ErrorsArePerStatement) {
    auto db = NewDB();
    // A statement that cannot be prepared gives a null record set, so callers must test the
    // pointer before reading. The code 1 below is SQLite's general SQLITE_ERROR.
    EXPECT_EQ(db->SQLSelect("SELEC 1"), nullptr);
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorCode(), 1);
    EXPECT_NE(db->ErrorMessage().find("syntax error"), std::string::npos);
    db->SQLExecute("SELECT 1");
    // A statement that succeeds clears the error of the one before it, so the error state has to
    // be read before the next call on the connection.
    EXPECT_FALSE(db->Error());
    EXPECT_FALSE(db->SQLExecuteOne("SELECT 1; DROP TABLE x"));
}

TEST(SQLiteDatabase, ConnectNeverCreates) {
    SQLiteDatabase db;
    db.DatabaseFile = TestSupport::NewTempFolder("sq").Child("missing.sqlite");
    EXPECT_FALSE(db.Connect());
    EXPECT_TRUE(db.Error());
    // SQLite's plain open creates a file that is missing. Connect must fail instead and leave
    // nothing behind, or a mistyped path would turn into an empty database.
    EXPECT_FALSE(db.DatabaseFile.Exists());
}

TEST(SQLiteDatabase, EditUpdateAndFieldSchema) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE [my t](id INTEGER PRIMARY KEY, name TEXT NOT NULL, v REAL)");
    db->SQLExecute("INSERT INTO [my t](name, v) VALUES ('a', 1.5)");
    // The rowid is selected along with the name because Update needs it to find the row again.
    // Fields count from 1, so the name edited below is field 2.
    auto rs = db->SQLSelect("SELECT rowid, name FROM [my t]");
    ASSERT_TRUE(rs && !rs->IsEOF());
    rs->Edit();
    rs->IdxField(2).SetStringValue("b");
    EXPECT_TRUE(rs->Update()) << db->ErrorMessage();
    rs->Close();
    rs = db->SQLSelect("SELECT name, v FROM [my t]");
    EXPECT_EQ(rs->IdxField(1).StringValue(), "b");
    // Field finds a column without regard to case: "V" reaches the column v. The value keeps its
    // stored type, a real, and is not turned into text on the way.
    EXPECT_EQ(rs->Field("V").Value().GetType(), Variant::Type::Double);
    auto fs = db->FieldSchema("my t");
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->IdxField(1).StringValue(), "id");
    // The third schema column tells whether the column belongs to the primary key, which is true
    // for id.
    EXPECT_TRUE(fs->IdxField(3).BooleanValue());
    // A table that does not exist gives null and not an empty schema, so the two cases can be told
    // apart.
    EXPECT_EQ(db->FieldSchema("nope"), nullptr);
}

// ---------------------------------------------------------------- more cases

namespace {
// Reads the first field of the first row as an integer. A failed select gives -1, which no count
// can be, so an error never passes for an empty table. A select opens no transaction, so calling
// this between steps does not disturb what InTransaction reports.
int64_t Count(const SQLiteDatabasePtr& db, const std::string& sql) {
    RecordSetPtr rs = db->SQLSelect(sql);
    return rs ? rs->IdxField(1).Int64Value() : -1;
}
} // namespace

// Which statements open the implicit transaction, and that the exempt ones
// still run.
TEST(SQLiteDatabase, WhichStatementsBeginATransaction) {
    struct Case {
        const char* sql;
        bool opens;
    } cases[] = {
        {"INSERT INTO t VALUES (1)", true},
        {"  -- a note\n/* and more */ UPDATE t SET a = 2", true},
        {"CREATE TEMP TABLE x(a)", true},
        {"ANALYZE", true},
        {"BEGIN", true},
        {"SAVEPOINT s", true},
        {"SELECT * FROM t", false},
        {"PRAGMA user_version = 7", false},
        {"/* c */ pragma foreign_keys = on", false},
        {"VACUUM", false},
        {"ATTACH ':memory:' AS m", false},
        {"EXPLAIN INSERT INTO t VALUES (1)", false},
        {"EXPLAIN QUERY PLAN DELETE FROM t", false},
    };
    for (const Case& c : cases) {
        // Each case gets its own database, because a BEGIN or SAVEPOINT left open by one case
        // would decide the result of the next.
        auto db = NewDB();
        db->SQLExecute("CREATE TABLE t(a)");
        // Without this commit the transaction opened by CREATE TABLE would still be open, and the
        // cases that expect none would fail.
        db->Commit();
        db->SQLExecute(c.sql);
        EXPECT_FALSE(db->Error()) << c.sql << ": " << db->ErrorMessage();
        EXPECT_EQ(db->InTransaction(), c.opens) << c.sql;
    }
}

// Text built from names runs as exactly one statement: anything after it but
// blanks and comments is refused and nothing runs.
TEST(SQLiteDatabase, OneStatementOnly) {
    // A closing semicolon, blanks and comments may follow the statement. Anything else after it is
    // refused, even text that is not SQL, such as "garbage". Text holding no statement at all is
    // refused too, since exactly one is required and not at most one.
    struct Case {
        const char* sql;
        bool ok;
    } cases[] = {
        {"INSERT INTO t VALUES (1)", true},
        {"INSERT INTO t VALUES (1);", true},
        {"INSERT INTO t VALUES (1); -- done", true},
        {"INSERT INTO t VALUES (1) /* c */ ;  ", true},
        {"INSERT INTO t VALUES (1); DROP TABLE t", false},
        {"INSERT INTO t VALUES (1); garbage", false},
        {"INSERT INTO t VALUES (1);; INSERT INTO t VALUES (2)", false},
        {"", false},
        {"  -- only a comment", false},
    };
    for (const Case& c : cases) {
        auto db = NewDB();
        db->SQLExecute("CREATE TABLE t(a)");
        EXPECT_EQ(db->SQLExecuteOne(c.sql), c.ok) << c.sql;
        EXPECT_EQ(db->Error(), !c.ok) << c.sql;
        // A refused text must not have run its first statement either: "INSERT ...; DROP TABLE t"
        // leaves the table in place with 0 rows, where an accepted text leaves 1.
        EXPECT_EQ(Count(db, "SELECT count(*) FROM t"), c.ok ? 1 : 0) << c.sql;
        // The select form follows the same rule. It comes after the count because an accepted
        // INSERT runs a second time here and would make the count 2. An INSERT returns no rows,
        // yet its record set is not null.
        EXPECT_EQ(db->SQLSelectOne(std::string(c.sql)) != nullptr, c.ok) << c.sql;
    }
    auto db = NewDB();
    EXPECT_EQ(db->SQLSelectOne("SELECT 1; SELECT 2"), nullptr);
    EXPECT_EQ(db->ErrorMessage(), "only one statement is allowed here");
}

TEST(SQLiteDatabase, ScriptsRunInOrderAndStopAtTheFirstError) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(a); INSERT INTO t VALUES (1);\n"
                   "INSERT INTO nope VALUES (2); INSERT INTO t VALUES (3);");
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorMessage(), "no such table: nope");
    // The first insert ran and the one after the failure did not: the sum is 1, where running on
    // would give 4. The transaction was opened by the CREATE and not by the failing insert, so the
    // earlier work is kept.
    EXPECT_EQ(Count(db, "SELECT sum(a) FROM t"), 1);
    // A select runs the statements before the last and returns its rows.
    RecordSetPtr rs = db->SQLSelect("INSERT INTO t VALUES (5); SELECT sum(a) FROM t; -- end");
    ASSERT_TRUE(rs) << db->ErrorMessage();
    // The sum is 1 + 5 = 6, so the insert ran before the select. The closing comment does not
    // count as a last statement, or the select's rows would be lost.
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 6);
    // An error in an earlier statement gives null even though the final select is valid. Blank
    // text, next, is an error as well, since there is nothing to return rows from.
    EXPECT_EQ(db->SQLSelect("INSERT INTO nope VALUES (1); SELECT 1"), nullptr);
    EXPECT_EQ(db->SQLSelect("  "), nullptr);
    EXPECT_TRUE(db->Error());
    // A script of many statements (a sample database) runs whole.
    std::string script;
    for (int i = 0; i < 5000; ++i)
        script += "INSERT INTO t VALUES (" + std::to_string(i) + ");\n";
    db->SQLExecute(script);
    EXPECT_FALSE(db->Error());
    // The 5000 rows of the script join the rows 1 and 5 added before, which makes 5002. The failed
    // inserts added none.
    EXPECT_EQ(Count(db, "SELECT count(*) FROM t"), 5002);
    // A literal holding ";" and a comment at the very end of the text.
    db->SQLExecute("INSERT INTO t VALUES ('a;b'); -- the end");
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    // The semicolon inside the quotes belongs to the value. A script cut at each semicolon would
    // have broken this insert in two.
    EXPECT_EQ(Count(db, "SELECT count(*) FROM t WHERE a = 'a;b'"), 1);
}

// Values keep their SQLite type, and bound values go in with the type that
// fits their kind.
TEST(SQLiteDatabase, ValuesKeepTheirType) {
    // The length is given because the value starts with a zero byte, where a plain C string would
    // end. The literal is written in two pieces because "a" is a hex digit and would otherwise be
    // read as part of the \xff escape.
    const std::string blob("\0\xff"
                           "a",
                           3);
    // SQLite has no boolean type, so true goes in and comes back as the integer 1. The smallest
    // 64-bit integer shows that integers do not pass through a double, and the text with a zero
    // byte inside shows that lengths are kept.
    struct Case {
        Variant bound;
        Variant::Type type;
        const char* typeofName;
        std::string text;
    } cases[] = {
        {Variant(), Variant::Type::Nil, "null", ""},
        {Variant(42), Variant::Type::Int64, "integer", "42"},
        {Variant(std::numeric_limits<int64_t>::min()), Variant::Type::Int64, "integer",
         "-9223372036854775808"},
        {Variant(true), Variant::Type::Int64, "integer", "1"},
        {Variant(2.5), Variant::Type::Double, "real", "2.5"},
        {Variant("Größe"), Variant::Type::String, "text", "Größe"},
        {Variant(std::string("a\0b", 3)), Variant::Type::String, "text", std::string("a\0b", 3)},
        {Variant::FromData(blob), Variant::Type::Data, "blob", blob},
    };
    auto db = NewDB();
    // The column has no declared type and so no affinity. SQLite then stores each value as it was
    // bound, while a TEXT column, for one, would turn 42 into text.
    db->SQLExecute("CREATE TABLE v(x)");
    for (const Case& c : cases) {
        db->SQLExecute("DELETE FROM v");
        ASSERT_TRUE(db->SQLExecuteBound("INSERT INTO v VALUES (?)", {c.bound}))
            << db->ErrorMessage();
        RecordSetPtr rs = db->SQLSelect("SELECT x, typeof(x) FROM v");
        ASSERT_TRUE(rs && !rs->IsEOF());
        Variant v = rs->IdxField(1).Value();
        EXPECT_EQ(v.GetType(), c.type) << c.typeofName;
        EXPECT_EQ(rs->IdxField(2).StringValue(), c.typeofName);
        EXPECT_EQ(rs->IdxField(1).StringValue(), c.text) << c.typeofName;
        EXPECT_EQ(rs->IdxField(1).IsNull(), c.type == Variant::Type::Nil);
        if (c.type == Variant::Type::Data) {
            EXPECT_EQ(v.DataValue(), blob);
        }
    }
    // One value for two placeholders is refused with the connection's own message. Left to SQLite,
    // the unbound placeholder would quietly read as NULL.
    EXPECT_FALSE(db->SQLExecuteBound("SELECT ?, ?", {Variant(1)}));
    EXPECT_EQ(db->ErrorMessage(), "wrong number of statement parameters");
    // NULL reads as empty text, 0 and False.
    RecordSetPtr rs = db->SQLSelect("SELECT NULL");
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 0);
    EXPECT_FALSE(rs->IdxField(1).BooleanValue());
    EXPECT_EQ(rs->IdxField(1).DoubleValue(), 0.0);
}

TEST(SQLiteDatabase, RecordSetNavigationAndBounds) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(Id, Name); INSERT INTO t VALUES (1, 'a'), (2, 'b')");
    RecordSetPtr rs = db->SQLSelect("SELECT Id, Name AS Label FROM t ORDER BY Id");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(rs->ColumnName(2), "Label");
    // The alias replaces the column's name in the result: "label" finds it in any case, while the
    // table's own name for it, "Name", throws below. Positions run from 1 to FieldCount, so 0 and
    // 3 throw here.
    EXPECT_EQ(rs->Field("label").StringValue(), "a");
    EXPECT_EQ(rs->IdxField(1).Name(), "Id");
    EXPECT_THROW(rs->IdxField(0), OutOfBoundsException);
    EXPECT_THROW(rs->IdxField(3), OutOfBoundsException);
    EXPECT_THROW(rs->Field("Name"), OutOfBoundsException);
    rs->MoveNext();
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 2);
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    // After the last row a field reads as Nil and does not throw, so a loop that looks one row too
    // far gets empty values.
    EXPECT_TRUE(rs->IdxField(1).Value().IsNil());
    rs->MoveNext(); // past the end: stays there
    EXPECT_TRUE(rs->IsEOF());

    RecordSetPtr empty = db->SQLSelect("SELECT * FROM t WHERE 0");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsEOF());
    // A result without rows still knows its columns, so headings can be built from it.
    EXPECT_EQ(empty->FieldCount(), 2);

    // Closing the connection ends its open record sets; a record set may
    // outlive its connection.
    RecordSetPtr open = db->SQLSelect("SELECT * FROM t");
    ASSERT_FALSE(open->IsEOF());
    // The record set still stands on a row when its connection closes. From here it must answer as
    // one that is at its end, with empty fields and a MoveNext that does nothing, even once the
    // connection object has been let go.
    db->Close();
    EXPECT_TRUE(open->IsEOF());
    EXPECT_EQ(open->IdxField(2).StringValue(), "");
    open->MoveNext();
    db.reset();
    EXPECT_TRUE(open->IsEOF());
}

TEST(SQLiteDatabase, FieldSchemaTypeCodes) {
    // Only INTEGER, in any case, maps to Int64, while INT and BIGINT map to Integer. A length or
    // precision in brackets does not change the type, and a column declared without any type
    // counts as Blob.
    struct Case {
        const char* declared;
        FieldType type;
    } cases[] = {
        {"INTEGER", FieldType::Int64},      {"integer", FieldType::Int64},
        {"INT", FieldType::Integer},        {"BIGINT", FieldType::Integer},
        {"TEXT", FieldType::Text},          {"VARCHAR(20)", FieldType::Text},
        {"CLOB", FieldType::Text},          {"REAL", FieldType::Double},
        {"DOUBLE", FieldType::Double},      {"FLOAT", FieldType::Double},
        {"BLOB", FieldType::Blob},          {"", FieldType::Blob},
        {"BOOLEAN", FieldType::Boolean},    {"DATE", FieldType::Date},
        {"DATETIME", FieldType::TimeStamp}, {"TIMESTAMP", FieldType::TimeStamp},
        {"NUMERIC", FieldType::Decimal},    {"DECIMAL(10,2)", FieldType::Decimal},
    };
    auto db = NewDB();
    std::string create = "CREATE TABLE t(";
    // Builds one column for each case, so the text starts "CREATE TABLE t(c0 INTEGER PRIMARY KEY,
    // c1 integer NOT NULL, c2 INT". Only c0 is a key and only c1 is NOT NULL, so the loop below
    // can check both flags by the index alone.
    for (size_t i = 0; i < std::size(cases); ++i)
        create += std::string(i ? ", " : "") + "c" + std::to_string(i) + " " + cases[i].declared +
                  (i == 0 ? " PRIMARY KEY" : "") + (i == 1 ? " NOT NULL" : "");
    db->SQLExecute(create + ")");
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    RecordSetPtr fs = db->FieldSchema("t");
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->ColumnName(2), "FieldType");
    // The schema rows come in the order the columns were declared, so the record set and the case
    // list are walked in step. The EOF check after the loop rules out extra rows.
    for (size_t i = 0; i < std::size(cases); ++i, fs->MoveNext()) {
        ASSERT_FALSE(fs->IsEOF());
        EXPECT_EQ(fs->Field("ColumnName").StringValue(), "c" + std::to_string(i));
        EXPECT_EQ(fs->IdxField(2).IntegerValue(), int(cases[i].type)) << cases[i].declared;
        EXPECT_EQ(fs->IdxField(3).BooleanValue(), i == 0) << cases[i].declared;
        EXPECT_EQ(fs->Field("NotNull").BooleanValue(), i == 1) << cases[i].declared;
    }
    EXPECT_TRUE(fs->IsEOF());
}

// The rowid alias as the engine resolves it; asking leaves the error state.
TEST(SQLiteDatabase, RowIDAliasColumn) {
    auto db = NewDB();
    // Table a has a plain alias. Table b has no rowid, so its key is no alias. In the third table
    // two of the rowid names belong to real columns, but oid is still free to ask by. In d all
    // three names are taken.
    db->SQLExecute("CREATE TABLE a(Key INTEGER PRIMARY KEY, v);"
                   "CREATE TABLE b(k INTEGER PRIMARY KEY) WITHOUT ROWID;"
                   "CREATE TABLE [c \"q\"](_rowid_ TEXT, rowid, k INTEGER PRIMARY KEY);"
                   "CREATE TABLE d(rowid, _rowid_, oid, k INTEGER PRIMARY KEY);");
    // A broken statement sets an error on purpose. The lookups that follow, among them one for a
    // missing table, must leave this error and its code 1 as they found them.
    db->SQLExecute("SELEC");
    ASSERT_TRUE(db->Error());
    EXPECT_EQ(db->RowIDAliasColumn("a"), "Key");
    EXPECT_EQ(db->RowIDAliasColumn("A"), "Key");
    EXPECT_EQ(db->RowIDAliasColumn("b"), "");
    EXPECT_EQ(db->RowIDAliasColumn("c \"q\""), "k");
    // Every rowid name is taken by a column: the alias cannot be told.
    EXPECT_EQ(db->RowIDAliasColumn("d"), "");
    EXPECT_EQ(db->RowIDAliasColumn("missing"), "");
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorCode(), 1);
}

// The text handed out in a database's own encoding converts back to the
// same text.
TEST(SQLiteDatabase, EncodedStringValue) {
    const std::string text = "Größe 😀";
    for (const char* dbEncoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        auto db = std::make_shared<SQLiteDatabase>();
        db->DatabaseFile = TestSupport::NewTempFolder("sq").Child("e.sqlite");
        ASSERT_TRUE(db->CreateDatabaseFile());
        db->SQLExecute(std::string("PRAGMA encoding = '") + dbEncoding + "'");
        db->SQLExecute("CREATE TABLE t(a); INSERT INTO t VALUES ('" + text + "'), (NULL)");
        for (TextEncoding e : {TextEncoding::UTF8, TextEncoding::UTF16, TextEncoding::UTF16LE,
                               TextEncoding::UTF16BE, TextEncoding::UTF32}) {
            // "a IS NULL" is 0 for the text and 1 for the NULL, so the text always comes first and
            // the NULL second.
            RecordSetPtr rs = db->SQLSelect("SELECT a FROM t ORDER BY a IS NULL");
            std::string bytes = rs->IdxField(1).EncodedStringValue(e);
            // Generic UTF-16 carries its byte order in a byte-order mark.
            std::string expected = Text::ConvertEncoding(text, TextEncoding::UTF8, e);
            // FF FE is the little-endian mark: generic UTF-16 is handed out as that mark followed
            // by little-endian units, whatever byte order the database stores. Converting back
            // must drop the mark again to give the same text.
            if (e == TextEncoding::UTF16)
                expected = "\xFF\xFE" + expected;
            EXPECT_EQ(bytes, expected) << dbEncoding << " " << int(e);
            EXPECT_EQ(Text::ConvertEncoding(bytes, e, TextEncoding::UTF8), text)
                << dbEncoding << " " << int(e);
            EXPECT_EQ(rs->IdxField(1).StringValue(), text);
            rs->MoveNext();
            EXPECT_EQ(
                Text::ConvertEncoding(rs->IdxField(1).EncodedStringValue(e), e, TextEncoding::UTF8),
                "");
        }
    }
}

// A crafted file cannot load code or have its schema rewritten through SQL.
TEST(SQLiteDatabase, DefensiveConnection) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(a)");
    db->Commit();
    db->SQLExecute("SELECT load_extension('/nonexistent/x')");
    EXPECT_TRUE(db->Error());
    db->SQLExecute("PRAGMA writable_schema = ON");
    db->SQLExecute("UPDATE sqlite_master SET sql = 'CREATE TABLE t(b)' WHERE name = 't'");
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorMessage(), "table sqlite_master may not be modified");
}

TEST(SQLiteDatabase, CreateConnectAndKeys) {
    FolderItem file = TestSupport::NewTempFolder("sq").Child("c.sqlite");
    SQLiteDatabase a;
    a.DatabaseFile = file;
    // With a key set, creation fails and leaves no file behind. Clearing the key lets the same
    // object create the file, so the failed try has not spoiled it.
    a.EncryptionKey = "secret";
    EXPECT_FALSE(a.CreateDatabaseFile());
    EXPECT_FALSE(file.Exists());
    a.EncryptionKey.clear();
    ASSERT_TRUE(a.CreateDatabaseFile());
    // The table name holds a quote and one column name a blank, so InsertRecord only works if it
    // quotes the names it puts into its SQL.
    a.SQLExecute("CREATE TABLE [odd \"name\"](id INTEGER PRIMARY KEY, [a b] TEXT, c)");
    DatabaseRecord r;
    // The quote in this value would end a literal if it were pasted into the SQL. It is replaced
    // two lines down: the last value set for a column wins, and "z" is what the second connection
    // reads.
    r.Column("a b", Variant("x'y"));
    r.Column("c", Variant(2.5));
    r.Column("A B", Variant("z")); // the same column, without regard to case
    EXPECT_TRUE(a.InsertRecord("odd \"name\"", r)) << a.ErrorMessage();
    EXPECT_EQ(a.LastRowID(), 1);
    // A record without any column still inserts a row, of defaults only, and the engine gives it
    // the next id, 2.
    EXPECT_TRUE(a.InsertRecord("odd \"name\"", DatabaseRecord()));
    EXPECT_EQ(a.LastRowID(), 2);
    a.SQLExecute("INSERT INTO [odd \"name\"](id) VALUES (1)");
    // 19 is SQLITE_CONSTRAINT. The failed insert ends only itself: the two rows before it are
    // still pending and are committed next.
    EXPECT_EQ(a.ErrorCode(), 19);
    EXPECT_EQ(a.ErrorMessage(), "UNIQUE constraint failed: odd \"name\".id");
    // The second connection below sees only committed rows, so the commit has to come before the
    // file is opened again.
    a.Commit();
    a.Close();
    EXPECT_FALSE(a.IsConnected());
    a.SQLExecute("SELECT 1");
    EXPECT_EQ(a.ErrorMessage(), "The database is not connected");

    SQLiteDatabase b;
    b.DatabaseFile = file;
    ASSERT_TRUE(b.Connect());
    RecordSetPtr rs = b.SQLSelect("SELECT [a b], c FROM [odd \"name\"] WHERE id = 1");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1).StringValue(), "z");
    EXPECT_EQ(rs->IdxField(2).DoubleValue(), 2.5);
    SQLiteDatabase none;
    EXPECT_FALSE(none.Connect());
    EXPECT_EQ(none.ErrorMessage(), "No database file was given");
}

TEST(SQLiteDatabase, EditAndUpdateRows) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(id INTEGER PRIMARY KEY, flag, name TEXT);"
                   "INSERT INTO t VALUES (1, 0, 'a'), (2, 0, 'b');");
    db->Commit();
    // Selected through its INTEGER PRIMARY KEY column instead of rowid.
    RecordSetPtr rs = db->SQLSelect("SELECT id, flag, name FROM t ORDER BY id");
    rs->MoveNext();
    rs->Edit();
    // Row 2 is the one being edited, after the MoveNext. The boolean is stored as the integer 1
    // and the empty Variant as NULL, which the select below checks through typeof and IS NULL.
    rs->IdxField(2).SetValue(Variant(true));
    rs->IdxField(3).SetValue(Variant());
    EXPECT_TRUE(rs->Update()) << db->ErrorMessage();
    // Update writes inside the implicit transaction like other writing statements, so the edit is
    // pending until a Commit.
    EXPECT_TRUE(db->InTransaction());
    rs->Close();
    rs = db->SQLSelect("SELECT typeof(flag), flag, name IS NULL FROM t WHERE id = 2");
    EXPECT_EQ(rs->IdxField(1).StringValue(), "integer");
    EXPECT_EQ(rs->IdxField(2).Int64Value(), 1);
    EXPECT_TRUE(rs->IdxField(3).BooleanValue());
    rs->Close();

    // Each refusal has its own reason. The first select has an editable column but nothing that
    // names the row; the second has the rowid, but its last column is computed and has no place in
    // the table to write to.
    struct Case {
        const char* select;
        const char* message;
    } refused[] = {
        {"SELECT name FROM t", "The row cannot be edited: its rowid is not selected"},
        {"SELECT rowid, upper(name) FROM t", "This column cannot be edited"},
    };
    for (const Case& c : refused) {
        rs = db->SQLSelect(c.select);
        rs->Edit();
        // The last field is the one to edit in both selects: field 1 in the first and field 2 in
        // the second.
        rs->IdxField(rs->FieldCount()).SetStringValue("x");
        EXPECT_FALSE(rs->Update()) << c.select;
        EXPECT_EQ(db->ErrorMessage(), c.message);
        rs->Close();
    }
    rs = db->SQLSelect("SELECT rowid, name FROM t");
    // Update without Edit fails, and a value set outside edit mode is dropped. Once Edit is
    // called, Update has nothing to write and succeeds, so the ignored text must not turn up in
    // the table.
    EXPECT_FALSE(rs->Update()); // not in edit mode
    rs->IdxField(2).SetStringValue("ignored outside edit mode");
    rs->Edit();
    EXPECT_TRUE(rs->Update()); // nothing changed
    rs->Close();
    EXPECT_EQ(Count(db, "SELECT count(*) FROM t WHERE name = 'x' OR name LIKE 'ignored%'"), 0);
}

// An edit reaches exactly the row it was read from, or is refused: a column
// that only looks like the rowid (a real column named oid or rowid, one
// column of a composite INTEGER key) must never pick the row. In every table
// the row named n1 has rowid 1, and the look-alike columns hold 3 there, the
// rowid of the row named n3.
TEST(SQLiteDatabase, EditsNeverReachAnotherRow) {
    // The flag says whether the selected columns pin down the row beyond doubt. Adding the true
    // rowid makes the composite key table editable. A table with a real column named rowid is
    // editable only through its INTEGER PRIMARY KEY, and a WITHOUT ROWID table is never editable
    // here, though its key is unique.
    struct Case {
        const char* script;
        const char* select;
        bool editable;
    } cases[] = {
        {"CREATE TABLE t(k INTEGER PRIMARY KEY, name);"
         "INSERT INTO t VALUES (1, 'n1'), (2, 'n2'), (3, 'n3')",
         "SELECT k, name FROM t", true},
        {"CREATE TABLE t(k INTEGER PRIMARY KEY, name);"
         "INSERT INTO t VALUES (1, 'n1'), (2, 'n2'), (3, 'n3')",
         "SELECT rowid, name FROM t", true},
        {"CREATE TABLE t(k, name); INSERT INTO t VALUES (3, 'n1'), (2, 'n2'), (1, 'n3')",
         "SELECT _rowid_, name FROM t", true},
        {"CREATE TABLE t(a INTEGER, b INTEGER, name, PRIMARY KEY(a, b));"
         "INSERT INTO t VALUES (3, 3, 'n1'), (2, 2, 'n2'), (1, 1, 'n3')",
         "SELECT * FROM t", false},
        {"CREATE TABLE t(a INTEGER, b INTEGER, name, PRIMARY KEY(a, b));"
         "INSERT INTO t VALUES (3, 3, 'n1'), (2, 2, 'n2'), (1, 1, 'n3')",
         "SELECT rowid, * FROM t", true},
        {"CREATE TABLE t(oid INTEGER, name);"
         "INSERT INTO t VALUES (3, 'n1'), (2, 'n2'), (1, 'n3')",
         "SELECT oid, name FROM t", false},
        {"CREATE TABLE t(rowid TEXT, name);"
         "INSERT INTO t VALUES (3, 'n1'), (2, 'n2'), (1, 'n3')",
         "SELECT rowid, name FROM t", false},
        {"CREATE TABLE t(rowid TEXT, name);"
         "INSERT INTO t VALUES (3, 'n1'), (2, 'n2'), (1, 'n3')",
         // The engine names this result "rowid" as it names the real column.
         "SELECT _rowid_, name FROM t", false},
        {"CREATE TABLE t(rowid TEXT, id INTEGER PRIMARY KEY, name);"
         "INSERT INTO t VALUES (3, 1, 'n1'), (2, 2, 'n2'), (1, 3, 'n3')",
         "SELECT id, name FROM t", true},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, name) WITHOUT ROWID;"
         "INSERT INTO t VALUES (1, 'n1'), (2, 'n2'), (3, 'n3')",
         "SELECT id, name FROM t", false},
    };
    for (const Case& c : cases) {
        auto db = NewDB();
        db->SQLExecute(c.script);
        ASSERT_FALSE(db->Error()) << c.script << ": " << db->ErrorMessage();
        RecordSetPtr rs = db->SQLSelect(std::string(c.select) + " ORDER BY name");
        ASSERT_TRUE(rs) << db->ErrorMessage();
        // Ordering by name puts n1 first in each table. An edit led by a look-alike column would
        // use the value 3 and change n3 instead.
        rs->Edit(); // the row named n1
        rs->Field("name").SetStringValue("edited");
        bool updated = rs->Update();
        rs->Close();
        std::string what = std::string(c.script) + " / " + c.select;
        EXPECT_EQ(updated, c.editable) << what << ": " << db->ErrorMessage();
        // Two counts are needed. An edit that hit n3 would also leave one "edited" row, but n1
        // would still be there, which the second count notices.
        EXPECT_EQ(Count(db, "SELECT count(*) FROM t WHERE name = 'edited'"), updated ? 1 : 0)
            << what;
        EXPECT_EQ(Count(db, "SELECT count(*) FROM t WHERE name = 'n1'"), updated ? 0 : 1) << what;
    }
}

TEST(SQLiteDatabase, StatementsOneAtATime) {
    auto db = NewDB();
    const std::string sql = "CREATE TABLE t(a); ; INSERT INTO t VALUES (1), (2);\n"
                            "SELECT a FROM t ORDER BY a; -- trailing comment\n";
    // The position is a byte offset into the text. Each call starts there and moves it past the
    // statement it took, so the same variable has to be handed to the next call.
    size_t at = 0;
    RecordSetPtr create = db->SQLSelectNext(sql, at);
    ASSERT_TRUE(create) << db->ErrorMessage();
    // A statement that returns no rows still gives a record set, one with no fields. Null is kept
    // for the end of the text and for failure, and Error tells those two apart.
    EXPECT_EQ(create->FieldCount(), 0);
    EXPECT_TRUE(db->InTransaction()); // a writing statement began one
    create->Close();
    RecordSetPtr insert = db->SQLSelectNext(sql, at); // the empty statement is skipped
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->FieldCount(), 0);
    insert->Close();
    EXPECT_EQ(db->LastRowID(), 2); // it ran when it was stepped once
    RecordSetPtr select = db->SQLSelectNext(sql, at);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->FieldCount(), 1);
    EXPECT_EQ(select->IdxField(1).Int64Value(), 1);
    select->Close();
    EXPECT_EQ(db->SQLSelectNext(sql, at), nullptr); // only the comment is left
    EXPECT_FALSE(db->Error());
    EXPECT_EQ(at, sql.size());

    at = 0;
    const std::string bad = "INSERT INTO t VALUES (3); SELEC 1; INSERT INTO t VALUES (4)";
    ASSERT_TRUE(db->SQLSelectNext(bad, at));
    EXPECT_EQ(db->SQLSelectNext(bad, at), nullptr);
    EXPECT_TRUE(db->Error());
    // The failure moves the position to the end of the text, so a loop that calls on until null
    // stops by itself. The next call then finds nothing left, returns null and clears the error.
    EXPECT_EQ(at, bad.size()); // nothing after the failure is reached
    EXPECT_EQ(db->SQLSelectNext(bad, at), nullptr);
    EXPECT_FALSE(db->Error());
}

namespace {

// A statement long enough to be stopped while it yields from its step.
const char* const kLongInsert = "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                "WHERE i < 50000000) INSERT INTO t SELECT i FROM s";
// Counts to 50 million without touching a table, so a stop can be tried on a statement that only
// reads as well as on one that writes.
const char* const kLongRead = "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                              "WHERE i < 50000000) SELECT count(*) FROM s";

// While one of these lives, each yield counts as due, so a statement gives way during its step
// without waiting for time to pass. The destructor also runs when an ASSERT leaves the test early.
// It sets the switch to false and not to its earlier value, so the lives of two of these must not
// overlap.
struct EveryYieldDue {
    EveryYieldDue() {
        EnsureTestEventLoop();
        Cooperative::SetEveryYieldDueForTesting(true);
    }
    ~EveryYieldDue() { Cooperative::SetEveryYieldDueForTesting(false); }
};

// Starts the statement on a thread and turns the scheduler until it yields
// from inside its step.
ThreadPtr StartInThread(const SQLiteDatabasePtr& db, const std::string& sql, int& errorCode) {
    // The thread's work copies the connection pointer and the SQL but keeps the error code by
    // reference, so the caller's variable must live until the thread has ended. The code is read
    // straight after the statement, before Undo can change the connection's state.
    auto thread = std::make_shared<Thread>();
    thread->RunEvent = [db, sql, &errorCode] {
        // The statement alone is undone when it fails: a savepoint around it.
        SQLiteSavepoint statement(*db);
        db->SQLExecute(sql);
        errorCode = db->ErrorCode();
        if (db->Error())
            statement.Undo();
    };
    thread->Run();
    // At most 1000 turns are made, so a statement that never yields, or fails at once, makes the
    // check below fail and does not hang the test.
    for (int i = 0; i < 1000 && !db->IsBusy(); ++i)
        Cooperative::RunThreadsTurn();
    EXPECT_TRUE(db->IsBusy());
    return thread;
}

} // namespace

TEST(SQLiteDatabase, AStoppedStatementUndoesItselfAndKeepsWhatWasPending) {
    EveryYieldDue due;
    for (const char* statement : {kLongInsert, kLongRead}) {
        SCOPED_TRACE(statement);
        auto db = NewDB();
        db->SQLExecute("CREATE TABLE t(x)");
        db->Commit();
        db->SQLExecute("INSERT INTO t VALUES (-1)"); // pending
        ASSERT_TRUE(db->InTransaction());
        int errorCode = -1;
        ThreadPtr thread = StartInThread(db, statement, errorCode);
        // No further turns are run after Kill, so the thread must be over when Kill returns. The
        // error code has changed from -1 to 9, which shows that the thread's function went on past
        // the interrupted statement and had the chance to undo it.
        thread->Kill();
        EXPECT_EQ(thread->State(), Thread::ThreadStates::NotRunning);
        EXPECT_EQ(errorCode, 9); // SQLITE_INTERRUPT
        EXPECT_FALSE(db->IsBusy());
        // Only the stopped statement is undone; the pending row is still
        // there to commit, and the connection takes values again.
        EXPECT_TRUE(db->InTransaction());
        // Only the pending row is counted. Rows that the long insert had already written must be
        // gone, and the long read never had any.
        EXPECT_EQ(Count(db, "SELECT count(*) FROM t"), 1);
        EXPECT_TRUE(
            db->SQLExecuteBound("INSERT INTO t VALUES (?)", {Variant(std::string(100, 'v'))}))
            << db->ErrorMessage();
        db->Commit();
        EXPECT_FALSE(db->Error()) << db->ErrorMessage();
        // A second connection sees only what reached the file: the row that was pending before the
        // stop and the one bound after it, 2 in all.
        auto other = std::make_shared<SQLiteDatabase>();
        other->DatabaseFile = db->DatabaseFile;
        ASSERT_TRUE(other->Connect());
        EXPECT_EQ(Count(other, "SELECT count(*) FROM t"), 2);
        other->Close();
    }
}

TEST(SQLiteDatabase, OthersRefusedDuringAStepLeaveTheStatementsOutcomeAlone) {
    EveryYieldDue due;
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(x)");
    db->Commit();
    int errorCode = -1;
    // 20000 rows are enough for the statement to be caught in its step and few enough for it to
    // run to its end here.
    const std::string shortInsert = "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                    "FROM s WHERE i < 20000) INSERT INTO t SELECT i FROM s";
    ThreadPtr thread = StartInThread(db, shortInsert, errorCode);
    // Another context is refused while the statement stands in its step.
    EXPECT_EQ(db->SQLSelect("SELECT 1"), nullptr);
    // 5 is SQLITE_BUSY. The Commit that follows comes at the same bad moment; its own result is
    // not checked, only that the insert still finishes with all its rows.
    EXPECT_EQ(db->ErrorCode(), 5);
    db->Commit();
    for (int i = 0; i < 100000 && thread->State() != Thread::ThreadStates::NotRunning; ++i)
        Cooperative::RunThreadsTurn();
    // The statement finished as if nobody had asked.
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM t"), 20000);
}

namespace {
// A second connection to the file, which waits for no lock.
SQLiteDatabasePtr Other(const SQLiteDatabasePtr& db) {
    // With a timeout of 0 a locked file gives an error at once, so a test can ask about a lock
    // without waiting for it. The connection is separate from the first one and sees only what
    // that one has committed.
    auto other = std::make_shared<SQLiteDatabase>();
    other->DatabaseFile = db->DatabaseFile;
    other->BusyTimeoutMs = 0;
    EXPECT_TRUE(other->Connect());
    return other;
}

// Whether another program could write to the file now.
bool OthersCanWrite(const SQLiteDatabasePtr& db) {
    // Tries a real write, because a lock shows only when one is attempted. The insert is there for
    // the case that the probe table exists already, when the CREATE alone would write nothing. The
    // rollback and close leave the file as it was, with no lock of this connection.
    SQLiteDatabasePtr other = Other(db);
    other->SQLExecute("CREATE TABLE IF NOT EXISTS probe(x); INSERT INTO probe VALUES (1)");
    bool ok = !other->Error();
    other->Rollback();
    other->Close();
    return ok;
}
} // namespace

// A statement that fails after the connection began a transaction for it
// rolls that transaction back: no lock is left, and nothing of it waits for
// a later commit. A transaction that was open before keeps its earlier work.
TEST(SQLiteDatabase, AFailedStatementEndsOnlyTheTransactionItBegan) {
    // The last two fail after a row has gone in. A plain INSERT takes back its own rows, but
    // INSERT OR FAIL keeps those before the error, so the row 2 disappears only if the transaction
    // itself is rolled back.
    const char* const failing[] = {
        "ALTER TABLE t RENAME TO u",                            // the name is taken
        "ALTER TABLE t ADD COLUMN a",                           // a duplicate column
        "CREATE TABLE u(x)",                                    // exists
        "INSERT INTO t VALUES (1), (NULL)",                     // NOT NULL, part-way
        "INSERT OR FAIL INTO t SELECT 2 UNION ALL SELECT NULL", // keeps its first row
    };
    for (const char* sql : failing) {
        SCOPED_TRACE(sql);
        auto db = NewDB();
        db->SQLExecute("CREATE TABLE t(a NOT NULL); CREATE TABLE u(b); INSERT INTO t VALUES (0)");
        db->Commit();
        // The script call and the single-statement call must clean up alike. The second pass also
        // starts from what the first left behind, so a transaction still open from it would show.
        for (int way = 0; way < 2; ++way) {
            if (way == 0)
                db->SQLExecute(sql);
            else
                EXPECT_FALSE(db->SQLExecuteOne(sql));
            EXPECT_TRUE(db->Error());
            EXPECT_FALSE(db->InTransaction());
            EXPECT_TRUE(OthersCanWrite(db));
        }
        // Inside an open transaction the earlier work stays pending.
        db->SQLExecute("INSERT INTO t VALUES (5)");
        // The insert before this opened the transaction, so the failing statement did not begin it
        // and must not end it. After the commit a second connection finds the row 5, and the table
        // still under its own name.
        db->SQLExecute(sql);
        EXPECT_TRUE(db->Error());
        EXPECT_TRUE(db->InTransaction());
        db->Commit();
        EXPECT_EQ(Count(Other(db), "SELECT count(*) FROM t WHERE a = 5"), 1);
        EXPECT_EQ(Count(Other(db), "SELECT count(*) FROM sqlite_master WHERE name = 't'"), 1);
    }
}

// A COMMIT that another program's reader blocks fails after the busy wait,
// says so, and leaves the transaction open for the next Commit, which then
// goes through once the reader has finished.
TEST(SQLiteDatabase, ACommitBlockedByAReaderStaysPending) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(a); INSERT INTO t VALUES (1)");
    db->Commit();
    // Keeps the wait for the blocked commit short, so the test does not sit out a longer timeout.
    db->CommitBusyTimeoutMs = 50;
    SQLiteDatabasePtr reader = Other(db);
    // The open transaction and the unfinished select hold a shared lock on the file. The UPDATE
    // can still run beside it, but the commit needs the file to itself and fails.
    reader->SQLExecute("BEGIN");
    RecordSetPtr open = reader->SQLSelect("SELECT a FROM t");
    ASSERT_TRUE(open);
    db->SQLExecute("UPDATE t SET a = 2");
    db->Commit();
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorCode(), 5); // SQLITE_BUSY
    EXPECT_TRUE(db->InTransaction());
    // The change is still there for its own connection: the failed commit has neither written it
    // nor thrown it away.
    EXPECT_EQ(Count(db, "SELECT a FROM t"), 2);
    // Both steps are needed to free the file: the select is closed first, then the transaction
    // that still holds the read lock is ended.
    open->Close();
    reader->Rollback();
    db->Commit();
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Count(reader, "SELECT a FROM t"), 2);
}

// When the engine ends the open transaction itself (a trigger's
// RAISE(ROLLBACK)), the connection says so once, with the engine's message;
// a unit (savepoint) of its own transaction loses nothing else and is not
// reported.
TEST(SQLiteDatabase, TheEngineEndingTheTransactionIsReported) {
    auto db = NewDB();
    // The trigger fires only for the value 9, so the other statements run normally. Its body holds
    // a semicolon, which must not split the script in the middle of the trigger.
    db->SQLExecute("CREATE TABLE t(a); CREATE TRIGGER no AFTER UPDATE ON t WHEN new.a = 9"
                   " BEGIN SELECT RAISE(ROLLBACK, 'nine is refused'); END;"
                   "INSERT INTO t VALUES (1)");
    db->Commit();
    std::vector<std::string> ended;
    db->SetTransactionEndedHandler([&](const std::string& why) { ended.push_back(why); });
    db->SQLExecute("INSERT INTO t VALUES (2)");
    db->SQLExecute("UPDATE t SET a = 9 WHERE a = 1");
    EXPECT_TRUE(db->Error());
    EXPECT_FALSE(db->InTransaction());
    // One report, with the trigger's own text. The row 2 was pending and went with the
    // transaction, so the count below is 1, the committed row alone.
    EXPECT_EQ(ended, (std::vector<std::string>{"nine is refused"}));
    EXPECT_EQ(Count(db, "SELECT count(*) FROM t"), 1);
    // A failure that leaves the transaction open is no such end.
    db->SQLExecute("INSERT INTO t VALUES (3)");
    db->SQLExecute("INSERT INTO nope VALUES (1)");
    EXPECT_TRUE(db->InTransaction());
    // A rollback the caller asks for is no surprise and is not reported either: the list stays at
    // one entry.
    db->Rollback();
    EXPECT_EQ(ended.size(), 1u);
    // Through a record set as well, and within a unit that is not alone.
    db->SQLExecute("INSERT INTO t VALUES (4)");
    {
        // The row 4 is pending outside this unit, so the engine's rollback loses more than the
        // unit itself and is reported as the second end. Undo then meets a savepoint that is
        // already gone.
        SQLiteSavepoint unit(*db);
        EXPECT_EQ(db->SQLSelectBound("UPDATE t SET a = ? RETURNING a", {Variant(9)}), nullptr);
        unit.Undo();
    }
    EXPECT_EQ(ended.size(), 2u);
    {
        SQLiteSavepoint unit(*db); // its own transaction: nothing else is lost
        db->SQLExecute("UPDATE t SET a = 9");
        unit.Undo();
    }
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_FALSE(db->InTransaction());
}

// A step under a lowered length limit refuses a value longer than it (the
// record set ends with SQLITE_TOOBIG), steps the rows under it, and puts the
// connection's own limit back after every step; a limit above the
// connection's own leaves the lower one in force.
TEST(SQLiteDatabase, AStepUnderALengthLimitRefusesLongerValuesAndPutsTheLimitBack) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE t(v); INSERT INTO t VALUES ('a'), (zeroblob(500)), ('b');");
    db->Commit();
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    // The raw handle lets the test read the limit past the class. A new value of -1 leaves
    // SQLite's limit as it is and only returns it.
    sqlite3* h = db->Handle();
    const int own = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1);
    struct Case {
        const char* label;
        int limit;
        std::vector<std::string> values;
        bool tooBig;
    } cases[] = {
        {"the long value refused", 100, {"a"}, true},
        {"a limit that admits it", 1000, {"a", "500", "b"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The second column brings the whole value into the row, so the limit applies to it, while
        // the first gives something short to compare: the text itself, or a blob's length such as
        // "500".
        RecordSetPtr rs = db->SQLSelect("SELECT CASE WHEN typeof(v) = 'blob' THEN length(v) "
                                        "ELSE v END, v FROM t");
        ASSERT_TRUE(rs) << db->ErrorMessage();
        std::vector<std::string> seen;
        // The first row was already stepped by SQLSelect under the connection's own limit, so the
        // given limit applies from the second row on. With 100 the 500-byte value ends the record
        // set there and "b" is never reached; with 1000 all three rows come.
        for (; !rs->IsEOF(); rs->MoveNextUnderLengthLimit(c.limit)) {
            seen.push_back(rs->IdxField(1).StringValue());
            EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1), own);
        }
        EXPECT_EQ(seen, c.values);
        EXPECT_EQ(db->Error(), c.tooBig);
        if (c.tooBig) {
            EXPECT_EQ(db->ErrorCode(), SQLITE_TOOBIG);
        }
        EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1), own);
    }
    // The connection's own lower limit stays in force under a higher one.
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 100);
    RecordSetPtr rs = db->SQLSelect("SELECT v FROM t");
    ASSERT_TRUE(rs);
    // The lower of the two limits counts: 1000 is asked for, but the connection's own 100 still
    // refuses the 500-byte value in the second row.
    rs->MoveNextUnderLengthLimit(1000);
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(db->ErrorCode(), SQLITE_TOOBIG);
    EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1), 100);
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, own);
}

// The views a load reads a row by are the row's values, of every type and in
// every encoding a database may store text in; the integer read of a field
// is its Int64Value. Past the last row, and in a record set built in memory,
// they answer as the fields do.
TEST(SQLiteDatabase, RowViewsAreTheFieldsValues) {
    const std::string text = "Größe 😀";
    for (const char* dbEncoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(dbEncoding);
        auto db = std::make_shared<SQLiteDatabase>();
        db->DatabaseFile = TestSupport::NewTempFolder("sq").Child("v.sqlite");
        ASSERT_TRUE(db->CreateDatabaseFile());
        db->SQLExecute(std::string("PRAGMA encoding = '") + dbEncoding + "'");
        db->SQLExecute("CREATE TABLE t(a, b, c, d, e, f)");
        db->SQLExecute("INSERT INTO t VALUES (NULL, -9223372036854775808, 2.5, '" + text +
                       "', x'00ff10', ''), (7, 9223372036854775807, -0.125, x'', '', 'z')");
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
        // The rowid comes first, so the columns a to f are fields 2 to 7, and 8 is the first
        // position out of range.
        RecordSetPtr rs = db->SQLSelect("SELECT rowid, * FROM t ORDER BY rowid");
        ASSERT_TRUE(rs);
        using T = FieldValueView::Type;
        // Only the member that fits the type is compared below; the zeros and empty texts in the
        // others are fillers.
        struct Expected {
            T type;
            int64_t integer;
            double real;
            std::string bytes;
        };
        const std::vector<std::vector<Expected>> rows = {
            {{T::Integer, 1, 0, ""},
             {T::Null, 0, 0, ""},
             {T::Integer, std::numeric_limits<int64_t>::min(), 0, ""},
             {T::Real, 0, 2.5, ""},
             {T::Text, 0, 0, text},
             {T::Blob, 0, 0, std::string("\x00\xff\x10", 3)},
             {T::Text, 0, 0, ""}},
            {{T::Integer, 2, 0, ""},
             {T::Integer, 7, 0, ""},
             {T::Integer, std::numeric_limits<int64_t>::max(), 0, ""},
             {T::Real, 0, -0.125, ""},
             {T::Blob, 0, 0, ""},
             {T::Text, 0, 0, ""},
             {T::Text, 0, 0, "z"}},
        };
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_FALSE(rs->IsEOF());
            for (size_t i = 0; i < rows[r].size(); ++i) {
                SCOPED_TRACE(testing::Message() << "row " << r << " field " << i + 1);
                const Expected& want = rows[r][i];
                FieldValueView v;
                rs->ViewField(int(i + 1), v);
                EXPECT_EQ(v.type, want.type);
                if (want.type == T::Integer) {
                    EXPECT_EQ(v.integer, want.integer);
                }
                if (want.type == T::Real) {
                    EXPECT_EQ(v.real, want.real);
                }
                if (want.type == T::Text || want.type == T::Blob) {
                    EXPECT_EQ(std::string(v.bytes), want.bytes);
                }
                // Checked for each field and not just the integers, so the direct read must also
                // agree with the field on what a NULL, a real, a text or a blob gives as an
                // integer.
                EXPECT_EQ(rs->RowInt64(int(i + 1)), rs->IdxField(int(i + 1)).Int64Value());
            }
            rs->MoveNext();
        }
        EXPECT_TRUE(rs->IsEOF());
        FieldValueView after;
        // Set to Text beforehand, so that the Null found afterwards must have been written by
        // ViewField and cannot be left over from a fresh view.
        after.type = T::Text;
        rs->ViewField(1, after);
        EXPECT_EQ(after.type, T::Null);
        EXPECT_EQ(rs->RowInt64(2), 0);
        // The range of positions is checked even when there is no row: field 2 reads as 0 there,
        // but field 8 still throws.
        EXPECT_THROW(rs->RowInt64(8), OutOfBoundsException);
    }

    auto db = NewDB();
    db->SQLExecute("CREATE TABLE s(id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    RecordSetPtr schema = db->FieldSchema("s");
    ASSERT_TRUE(schema);
    FieldValueView name;
    schema->ViewField(1, name);
    EXPECT_EQ(name.type, FieldValueView::Type::Text);
    EXPECT_EQ(std::string(name.bytes), "id");
    EXPECT_EQ(schema->RowInt64(3), schema->IdxField(3).Int64Value());
    // Field 3 is the primary key flag, which is 1 for id. The fixed number keeps the comparison
    // above from passing with two equal but wrong reads.
    EXPECT_EQ(schema->RowInt64(3), 1);
}

TEST(SQLiteDatabase, OnlyARegularFileIsOpenedAndNothingWaitsOnAnother) {
    const FolderItem folder = TestSupport::NewTempFolder("special");
    for (const TestSupport::SpecialFile& special :
         TestSupport::MakeSpecialFiles(folder, "shop.db")) {
        SCOPED_TRACE(special.kind);
        // Opening, opening read-only and creating are tried in turn, each on a new connection
        // object, so an error left by one way cannot pass for the error of the next.
        for (int way = 0; way < 3; ++way) {
            SQLiteDatabase db;
            db.DatabaseFile = special.file;
            const bool opened = way == 0   ? db.Connect()
                                : way == 1 ? db.ConnectReadOnly()
                                           : db.CreateDatabaseFile();
            EXPECT_FALSE(opened) << way;
            EXPECT_EQ(db.ErrorCode(), SQLITE_CANTOPEN) << way;
            EXPECT_EQ(db.ErrorMessage(), SQLiteDatabase::NotRegularFileMessage) << way;
        }
    }
}

TEST(SQLiteDatabase, AReadOnlyConnectionMakesAndWritesNoFile) {
    const FolderItem folder = TestSupport::NewTempFolder("ro");
    const FolderItem file = folder.Child("shop.db");
    const FolderItem other = folder.Child("other.db");
    for (const FolderItem& f : {file, other}) {
        SQLiteDatabase make;
        make.DatabaseFile = f;
        ASSERT_TRUE(make.CreateDatabaseFile());
        make.SQLExecute("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2)");
        make.Commit();
        ASSERT_FALSE(make.Error()) << make.ErrorMessage();
    }
    const FolderItem empty = folder.Child("empty.db");
    // VACUUM INTO accepts a target that exists as long as it is empty, so an empty file could be
    // filled where a non-empty one could not. Its length is checked again after the refusals.
    ASSERT_TRUE(Files::WriteAtomically(empty, ""));
    std::string fileBytes, otherBytes;
    // The bytes of both databases are kept from before the read-only connection opens, to be
    // compared once it has closed.
    ASSERT_TRUE(Files::ReadAll(file, fileBytes));
    ASSERT_TRUE(Files::ReadAll(other, otherBytes));

    SQLiteDatabase db;
    db.DatabaseFile = file;
    ASSERT_TRUE(db.ConnectReadOnly());
    const std::string dir = folder.NativePath() + "/";
    const std::string refused = "The database is open read-only, so no file is made or written: ";
    // The message names the target as the statement would use it: the two pieces 'co' and 'py.db'
    // appear joined as copy.db. A file URI that asks for creation with mode=rwc is refused like a
    // plain name and shown as written.
    struct Case {
        std::string sql;
        std::string message;
    } refusals[] = {
        {"VACUUM INTO '" + dir + "copy.db'",
         refused + "the statement would write \"" + dir + "copy.db\"."},
        {"VACUUM INTO '" + dir + "empty.db'",
         refused + "the statement would write \"" + dir + "empty.db\"."},
        {"VACUUM main INTO '" + dir + "co' || 'py.db'",
         refused + "the statement would write \"" + dir + "copy.db\"."},
        {"ATTACH '" + dir + "new.db' AS n",
         refused + "the statement would write \"" + dir + "new.db\"."},
        {"ATTACH 'file:" + dir + "new.db?mode=rwc' AS n",
         refused + "the statement would write \"file:" + dir + "new.db?mode=rwc\"."},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.sql);
        db.SQLExecute(c.sql);
        EXPECT_TRUE(db.Error());
        // The refusal carries SQLITE_AUTH and the connection's own text, unlike the
        // SQLITE_READONLY that a write to an attached table gives further down.
        EXPECT_EQ(db.ErrorCode(), SQLITE_AUTH);
        EXPECT_EQ(db.ErrorMessage(), c.message);
    }
    // A name computed or bound is opened read-only: a new file is not made.
    db.SQLExecute("ATTACH '" + dir + "' || 'new.db' AS n");
    EXPECT_TRUE(db.Error());
    db.SQLExecuteBound("ATTACH ? AS n", {Variant(dir + "new.db")});
    EXPECT_TRUE(db.Error());
    EXPECT_FALSE(folder.Child("copy.db").Exists());
    EXPECT_FALSE(folder.Child("new.db").Exists());
    EXPECT_EQ(empty.Length(), 0);

    // What reads only goes on: another file attached (read-only, as the
    // connection is), a database in memory, a temporary table.
    db.SQLExecute("ATTACH '" + dir + "other.db' AS o");
    EXPECT_FALSE(db.Error()) << db.ErrorMessage();
    EXPECT_TRUE(db.SQLExecuteBound("ATTACH ? AS p", {Variant(dir + "other.db")}))
        << db.ErrorMessage();
    RecordSetPtr rs = db.SQLSelect("SELECT count(*) FROM o.t");
    ASSERT_TRUE(rs) << db.ErrorMessage();
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 2);
    rs.reset();
    // The attached file follows the connection: its rows can be read, but writing to it fails with
    // the engine's read-only code.
    db.SQLExecute("INSERT INTO o.t VALUES (3)");
    EXPECT_EQ(db.ErrorCode(), SQLITE_READONLY);
    // A database in memory and a temporary table are no part of the files on disk, so writing to
    // them is allowed. The insert opens a transaction as usual, which the rollback below ends.
    db.SQLExecute("ATTACH ':memory:' AS m; SELECT count(*) FROM m.sqlite_master;"
                  "CREATE TEMP TABLE n(a); INSERT INTO n VALUES (1)");
    EXPECT_FALSE(db.Error()) << db.ErrorMessage();
    db.Rollback();
    db.Close();
    std::string after;
    ASSERT_TRUE(Files::ReadAll(file, after));
    EXPECT_EQ(after, fileBytes);
    ASSERT_TRUE(Files::ReadAll(other, after));
    EXPECT_EQ(after, otherBytes);

    // A connection that can write makes its copy.
    SQLiteDatabase writer;
    writer.DatabaseFile = file;
    ASSERT_TRUE(writer.Connect());
    // This is the first statement refused above, now run on a connection that may write. It also
    // shows that the earlier refusal came from the read-only connection and not from the path or
    // the SQL.
    writer.SQLExecute("VACUUM INTO '" + dir + "copy.db'");
    EXPECT_FALSE(writer.Error()) << writer.ErrorMessage();
    EXPECT_TRUE(folder.Child("copy.db").Exists());
}
