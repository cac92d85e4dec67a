// The editable pragmas, set and read back on real files (and, for the
// settings the file keeps, read again by a new connection); the foreign key
// check; the index statements.
#include "db/PragmaSettings.h"

#include "DBTestSupport.h"

#include <gtest/gtest.h>

namespace pragma_settings_test {

SQLiteDatabasePtr Reopen(const FolderItem& file) {
    auto db = std::make_shared<SQLiteDatabase>();
    db->DatabaseFile = file;
    EXPECT_TRUE(db->Connect()) << db->ErrorMessage();
    return db;
}

TEST(PragmaSettings, SetAndReadBack) {
    struct Case {
        const char* name;
        const char* value;
        const char* readBack;
        // True where SQLite stores the setting in the database file, as with user_version.
        // Settings such as foreign_keys belong to one connection and are not compared after
        // reopening.
        bool keptByFile;
    } cases[] = {
        {"foreign_keys", "on", "ON", false},
        {"journal_mode", "wal", "WAL", true},
        {"synchronous", "FULL", "FULL", false},
        {"user_version", "42", "42", true},
        {"application_id", "-7", "-7", true},
        {"auto_vacuum", "INCREMENTAL", "INCREMENTAL", true},
        {"page_size", "8192", "8192", true},
        {"cache_size", "-4000", "-4000", false},
        {"busy_timeout", "2500", "2500", false},
        {"secure_delete", "FAST", "FAST", false},
        {"case_sensitive_like", "ON", "ON", false},
        {"recursive_triggers", "1", "ON", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, so that a setting kept by the file, such as WAL mode,
        // cannot influence the next case.
        FolderItem file = DBTest::NewFile();
        auto db =
            DBTest::NewDatabase("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);", "", file);
        // The table already exists with two rows here. SQLite gives an existing file another
        // page_size, or moves it to INCREMENTAL auto_vacuum, only by rebuilding it with VACUUM, so
        // reading the new value back shows that the rebuild took place.
        auto result = PragmaSettings::Apply(*db, c.name, c.value);
        EXPECT_TRUE(result.Ok) << result.Message;
        EXPECT_EQ(result.Message, "");
        // The value comes back in one normal spelling whatever was typed: "wal" gives "WAL" and
        // "1" for recursive_triggers gives "ON".
        EXPECT_EQ(result.Value, c.readBack);
        EXPECT_EQ(PragmaSettings::Read(*db, c.name), c.readBack);
        if (c.keptByFile) {
            // Closing first leaves the new connection alone with the file, so the value below
            // cannot come from state of the old one.
            db->Close();
            auto again = Reopen(file);
            EXPECT_EQ(PragmaSettings::Read(*again, c.name), c.readBack);
            // The rows must survive the change, which matters most for the settings that rewrite
            // the whole file.
            EXPECT_EQ(again->SQLSelect("SELECT count(*) FROM t")->IdxField(1).StringValue(), "2");
        }
    }
}

// busy_timeout stays the connection's wait after a commit, which sets the
// connection's own wait again.
TEST(PragmaSettings, BusyTimeoutOutlivesACommit) {
    auto db = DBTest::NewDatabase("CREATE TABLE t(a)");
    ASSERT_TRUE(PragmaSettings::Apply(*db, "busy_timeout", "4321").Ok);
    db->SQLExecute("INSERT INTO t VALUES (1)");
    // The insert left a transaction open, so this commit really ends one.
    db->Commit();
    EXPECT_EQ(PragmaSettings::Read(*db, "busy_timeout"), "4321");
}

TEST(PragmaSettings, Refusals) {
    auto db = DBTest::NewDatabase("CREATE TABLE t(a)");
    struct Case {
        const char* name;
        const char* value;
        const char* message;
    } cases[] = {
        {"user_version", "1; DROP TABLE t", "The value of user_version must be a whole number."},
        {"journal_mode", "wal; DROP TABLE t",
         "The value of journal_mode must be one of DELETE, "
         "TRUNCATE, PERSIST, MEMORY, WAL, OFF."},
        {"foreign_keys", "maybe", "The value of foreign_keys must be ON or OFF."},
        {"writable_schema", "ON", "\"writable_schema\" is not a setting that can be changed here."},
    };
    // The cases share one database, so the checks at the end of the test cover the side effects of
    // every refused value together.
    for (const Case& c : cases) {
        auto result = PragmaSettings::Apply(*db, c.name, c.value);
        EXPECT_FALSE(result.Ok) << c.name;
        EXPECT_EQ(result.Message, c.message);
    }
    // This leaves a change pending. The value 3 is valid in itself, so the refusal below can only
    // be due to the open transaction.
    db->SQLExecute("INSERT INTO t VALUES (1)");
    auto result = PragmaSettings::Apply(*db, "user_version", "3");
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "Commit or roll back the pending changes first: user_version is "
                              "changed outside any transaction.");
    db->Rollback();
    EXPECT_EQ(PragmaSettings::Read(*db, "user_version"), "0");
    // The one schema entry is t: neither of the values with a DROP TABLE behind the semicolon was
    // run as SQL.
    EXPECT_EQ(db->SQLSelect("SELECT count(*) FROM sqlite_master")->IdxField(1).StringValue(), "1");
}

// SQLite may keep another value than the one asked: the result says so.
TEST(PragmaSettings, WhatSQLiteKeepsIsShown) {
    auto db = DBTest::NewDatabase("CREATE TABLE t(a)");
    // SQLite ignores a page size that is not a power of two without raising an error, so Ok stays
    // true and only Value and Message tell that 4096 was kept.
    auto result = PragmaSettings::Apply(*db, "page_size", "1000"); // not a power of two
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Value, "4096");
    EXPECT_EQ(result.Message, "SQLite kept page_size at 4096.");
}

TEST(ForeignKeyCheck, ListsTheRowsThatBreakAKey) {
    // Inserting orphans works only while foreign key enforcement is off. In c, row 2 has x = 2
    // without such an id, row 3 has the unmatched pair (q, r), and row 4 passes because NULL
    // refers to nothing. The second table has no rowid, so its message cannot give a row number.
    auto db = DBTest::NewDatabase(R"sql(
CREATE TABLE p(id INTEGER PRIMARY KEY, a, b, UNIQUE (a, b));
CREATE TABLE c(x REFERENCES p(id), y, z, FOREIGN KEY (y, z) REFERENCES p(a, b));
CREATE TABLE "w r"(k PRIMARY KEY, x REFERENCES p) WITHOUT ROWID;
INSERT INTO p VALUES (1, 'a', 'b');
INSERT INTO c VALUES (1, 'a', 'b'), (2, 'a', 'b'), (1, 'q', 'r'), (NULL, NULL, NULL);
INSERT INTO "w r" VALUES ('k', 5);
)sql");
    auto list = ForeignKeyCheck::Run(*db);
    ASSERT_TRUE(list);
    std::vector<std::string> lines;
    for (const auto& v : *list)
        lines.push_back(ForeignKeyCheck::Describe(v));
    // Sorting makes the comparison independent of the order in which the check reports the rows.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "a row of \"w r\": (x) has no match in \"p\"",
                         "the row 2 of \"c\": (x) has no match in \"p\"",
                         "the row 3 of \"c\": (y, z) has no match in \"p\"",
                     }));
    db->SQLExecute("CREATE TABLE bad(q REFERENCES p(a))"); // a alone is no unique key
    db->SQLExecute("INSERT INTO bad VALUES (1)");
    // SQLite accepts the faulty key when the table is created and complains only when the check
    // runs. Run then returns no list at all, which differs from an empty list, the result for a
    // database without violations.
    EXPECT_FALSE(ForeignKeyCheck::Run(*db));
    EXPECT_NE(db->ErrorMessage().find("foreign key mismatch"), std::string::npos);
}

TEST(IndexSQL, StatementsAndRefusals) {
    auto db = DBTest::NewDatabase("CREATE TABLE \"t\"\"x\"(a, \"b c\", d); INSERT INTO \"t\"\"x\" "
                                  "VALUES (1, 2, 3), (1, 3, NULL)");
    // The flag beside each name means descending. Quotes and spaces in the names test the quoting,
    // where an inner double quote is doubled.
    std::vector<IndexSQL::IndexColumn> cols{{"a", false}, {"b c", true}};
    std::string sql = IndexSQL::Create("i\"1", "t\"x", cols, true, "d IS NOT NULL");
    EXPECT_EQ(sql,
              "CREATE UNIQUE INDEX main.\"i\"\"1\" ON \"t\"\"x\" (\"a\", \"b c\" DESC) WHERE d "
              "IS NOT NULL");
    EXPECT_TRUE(db->SQLExecuteOne(sql)) << db->ErrorMessage();
    auto rs = db->SQLSelect("SELECT count(*) FROM pragma_index_xinfo('i\"1') WHERE key");
    EXPECT_EQ(rs->IdxField(1).StringValue(), "2");
    // A SELECT still open on the connection can make SQLite refuse the DROP INDEX that follows.
    rs->Close();
    EXPECT_TRUE(db->SQLExecuteOne(IndexSQL::DropIndex("i\"1")));

    EXPECT_EQ(IndexSQL::Problem("", cols, ""), "The index has no name.");
    EXPECT_EQ(IndexSQL::Problem("i", {}, ""), "The index has no columns.");
    EXPECT_EQ(IndexSQL::Problem("i", cols, "1); DROP TABLE x; --"),
              "The WHERE condition is not one expression: it closes a parenthesis it did not "
              "open.");
    EXPECT_EQ(IndexSQL::Problem("i", cols, "a = 1; DROP TABLE x"),
              "The WHERE condition is not one expression: it holds a \";\".");
    // A trailing line comment is allowed, and the next statement runs such an index to show that
    // the comment swallows nothing the statement needs.
    EXPECT_EQ(IndexSQL::Problem("i", cols, "a > 0 -- positive"), "");
    EXPECT_TRUE(db->SQLExecuteOne(IndexSQL::Create("j", "t\"x", cols, false, "a > 0 -- positive")))
        << db->ErrorMessage();

    db->SQLExecute("CREATE TRIGGER \"tr\"\"g\" AFTER INSERT ON \"t\"\"x\" BEGIN SELECT 1; END");
    EXPECT_TRUE(db->SQLExecuteOne(IndexSQL::DropTrigger("tr\"g"))) << db->ErrorMessage();
}

} // namespace pragma_settings_test
