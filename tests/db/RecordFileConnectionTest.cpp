// The record file's connection on real files: it opens only a file that is
// there, creates one only when asked, and a failed statement reports the
// engine's code of its failure and leaves no transaction behind.
#include "db/RecordFileConnection.h"
#include "DBTestSupport.h"
#include "platform/Exceptions.h"

#include <sqlite3.h>

namespace {

int64_t Count(SQLiteDatabase& db, const std::string& table) {
    RecordSetPtr rs = db.SQLSelect("SELECT count(*) FROM " + table);
    EXPECT_TRUE(rs) << db.ErrorMessage();
    return rs ? rs->IdxField(1).Int64Value() : -1;
}

} // namespace

TEST(RecordFileConnection, OpensOnlyAnExistingFileAndCreatesOneOnlyWhenAsked) {
    RecordFileConnection conn;
    EXPECT_FALSE(conn.HasDatabase());
    EXPECT_FALSE(conn.DatabaseFile().IsValid());
    EXPECT_THROW(conn.Open(), NilObjectException);
    EXPECT_THROW(conn.LastErrorCode(), NilObjectException);

    const FolderItem file = DBTest::NewFile();
    conn.Prepare(file, 1000);
    EXPECT_TRUE(conn.HasDatabase());
    EXPECT_EQ(file, conn.DatabaseFile());
    EXPECT_FALSE(conn.Open());
    EXPECT_EQ(SQLITE_CANTOPEN, conn.LastErrorCode());
    EXPECT_FALSE(file.Exists());

    // A key the engine cannot honour fails rather than make a plain file.
    conn.Prepare(file, 1000, "secret");
    EXPECT_FALSE(conn.Create(file));
    EXPECT_FALSE(file.Exists());

    // Create names the file it makes; the connection then reads it.
    const FolderItem made = file.Parent().Child("made.sqlite");
    conn.Prepare(file, 1000);
    ASSERT_TRUE(conn.Create(made));
    EXPECT_EQ(made, conn.DatabaseFile());
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(std::optional<int64_t>(0), conn.UserVersion());
    conn.Close();
    EXPECT_EQ(made, conn.DatabaseFile());

    // A file that is not a database is not opened.
    const FolderItem junk = file.Parent().Child("junk.sqlite");
    ASSERT_TRUE(Files::WriteAtomically(junk, std::string(4096, 'x')));
    conn.Prepare(junk, 1000);
    EXPECT_FALSE(conn.Open());
    EXPECT_EQ(SQLITE_NOTADB, conn.LastErrorCode());
}

TEST(RecordFileConnection, AFailedStatementReportsItsCodeAndLeavesNoTransactionBehind) {
    const FolderItem file = DBTest::NewFile();
    RecordFileConnection conn;
    conn.Prepare(file, 1000);
    ASSERT_TRUE(conn.Create(file));
    SQLiteDatabase reader;
    reader.DatabaseFile = file;
    ASSERT_TRUE(reader.Connect());

    // Outside a transaction of its own each statement commits.
    int code = -1;
    ASSERT_TRUE(
        conn.ExecuteCommitting("CREATE TABLE t (a UNIQUE); INSERT INTO t VALUES (1)", false, code));
    EXPECT_EQ(-1, code); // untouched on success
    EXPECT_EQ(1, Count(reader, "t"));

    // A refused statement gives its code; the rollback of its implicit
    // transaction does not hide why it failed.
    EXPECT_FALSE(conn.ExecuteCommitting("INSERT INTO t VALUES (1)", false, code));
    EXPECT_EQ(SQLITE_CONSTRAINT, code);
    EXPECT_EQ(SQLITE_CONSTRAINT, conn.LastErrorCode());
    EXPECT_NE(std::string::npos, conn.LastErrorMessage().find("UNIQUE"));
    EXPECT_FALSE(conn.ConnectionForTesting()->InTransaction());
    // The next statement starts clean.
    EXPECT_TRUE(conn.Execute("SELECT 1"));
    EXPECT_EQ(0, conn.LastErrorCode());

    code = -1;
    EXPECT_FALSE(conn.Select("SELECT * FROM nowhere", code));
    EXPECT_EQ(SQLITE_ERROR, code);
    EXPECT_NE(std::string::npos, conn.LastErrorMessage().find("no such table"));

    // Inside its own transaction nothing is committed, and a failed
    // statement leaves the transaction open.
    ASSERT_TRUE(conn.Begin());
    EXPECT_FALSE(conn.Begin());
    EXPECT_NE(std::string::npos, conn.LastErrorMessage().find("within a transaction"));
    ASSERT_TRUE(conn.ExecuteCommitting("INSERT INTO t VALUES (2)", true, code));
    EXPECT_FALSE(conn.ExecuteCommitting("INSERT INTO t VALUES (2)", true, code));
    EXPECT_EQ(SQLITE_CONSTRAINT, code);
    EXPECT_TRUE(conn.ConnectionForTesting()->InTransaction());
    EXPECT_EQ(1, Count(reader, "t"));
    conn.Commit();
    EXPECT_EQ(2, Count(reader, "t"));
}
