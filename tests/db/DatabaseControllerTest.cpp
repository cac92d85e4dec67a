#include "db/DatabaseController.h"

#include "DBTestSupport.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

TEST(DatabaseController, NeverConnected) {
    DatabaseController c;
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(c.ErrorMessage(), "");
    EXPECT_FALSE(c.IsASQLiteDatabase());
    EXPECT_EQ(c.SQLiteDB(), nullptr);
    EXPECT_EQ(c.DBEncoding(), TextEncoding::UTF8);
    c.Close();
    c.Commit();
    c.Rollback();
    EXPECT_THROW(c.SQLExecute("SELECT 1"), NilObjectException);
    EXPECT_THROW(c.SQLSelect("SELECT 1"), NilObjectException);
}

TEST(DatabaseController, StatementsAndTheirErrors) {
    FolderItem file = DBTest::NewFile();
    DBTest::NewDatabase("CREATE TABLE t(a)", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    EXPECT_TRUE(c.IsASQLiteDatabase());
    ASSERT_NE(c.SQLiteDB(), nullptr);

    c.SQLExecute("INSERT INTO nope VALUES (1)");
    EXPECT_TRUE(c.Error());
    EXPECT_EQ(c.ErrorMessage(), "no such table: nope");
    c.SQLExecute("INSERT INTO t VALUES (1)");
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(c.ErrorMessage(), "");

    EXPECT_EQ(c.SQLSelect("SELECT * FROM nope"), nullptr);
    EXPECT_TRUE(c.Error());
    RecordSetPtr rs = c.SQLSelect("PRAGMA INTEGRITY_CHECK");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->IdxField(1).StringValue(), "ok");
}

// Rollback drops what was written since the last commit; Commit keeps it for
// every other connection to see.
TEST(DatabaseController, CommitAndRollback) {
    FolderItem file = DBTest::NewFile();
    auto other = DBTest::NewDatabase("CREATE TABLE t(a)", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    auto count = [&other] {
        return other->SQLSelect("SELECT count(*) FROM t")->IdxField(1).Int64Value();
    };
    c.SQLExecute("INSERT INTO t VALUES (1)");
    c.Rollback();
    EXPECT_EQ(count(), 0);
    c.SQLExecute("INSERT INTO t VALUES (2)");
    c.Commit();
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(count(), 1);
    c.Commit(); // nothing open
    EXPECT_FALSE(c.Error());
}

TEST(DatabaseController, CloseKeepsTheClosedConnection) {
    FolderItem file = DBTest::NewFile();
    DBTest::NewDatabase("", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    SQLiteDatabasePtr first = c.SQLiteDB();
    c.Close();
    EXPECT_EQ(c.SQLiteDB(), first);
    EXPECT_FALSE(first->IsConnected());
    c.SQLExecute("SELECT 1"); // a closed connection reports, it does not raise
    EXPECT_TRUE(c.Error());
    // A new connect replaces the connection.
    ASSERT_TRUE(c.ConnectToSQLite(file));
    EXPECT_NE(c.SQLiteDB(), first);
    c.SQLExecute("SELECT 1");
    EXPECT_FALSE(c.Error());
}

TEST(DatabaseController, EncodingOfTheDatabase) {
    struct Case {
        const char* pragma;
        TextEncoding expected;
    } cases[] = {
        {"PRAGMA encoding = 'UTF-8'", TextEncoding::UTF8},
        {"PRAGMA encoding = 'UTF-16le'", TextEncoding::UTF16LE},
        {"PRAGMA encoding = 'UTF-16be'", TextEncoding::UTF16BE},
    };
    for (const Case& k : cases) {
        FolderItem file = DBTest::NewFile();
        DBTest::NewDatabase("CREATE TABLE t(a)", k.pragma, file);
        DatabaseController c;
        ASSERT_TRUE(c.ConnectToSQLite(file));
        EXPECT_EQ(c.DBEncoding(), k.expected) << k.pragma;
        // Cached: the closed connection is not asked again.
        c.Close();
        EXPECT_EQ(c.DBEncoding(), k.expected) << k.pragma;
    }
}

TEST(DatabaseController, FailedConnectKeepsTheConnection) {
    FolderItem missing = DBTest::NewFile("missing.sqlite");
    DatabaseController c;
    EXPECT_FALSE(c.ConnectToSQLite(missing));
    EXPECT_FALSE(missing.Exists());
    EXPECT_TRUE(c.IsASQLiteDatabase());
    EXPECT_NE(c.SQLiteDB(), nullptr);
    EXPECT_TRUE(c.Error());
    // The encoding query fails: generic UTF-16, and it stays so.
    EXPECT_EQ(c.DBEncoding(), TextEncoding::UTF16);
    EXPECT_EQ(c.DBEncoding(), TextEncoding::UTF16);
}
