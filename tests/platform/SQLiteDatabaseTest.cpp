#include "platform/SQLiteDatabase.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

namespace {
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
    EXPECT_TRUE(db->InTransaction());
    db->Commit();
    EXPECT_FALSE(db->InTransaction());
    db->SQLExecute("INSERT INTO t(b) VALUES ('x'); INSERT INTO t(b) VALUES ('y')");
    EXPECT_EQ(db->LastRowID(), 2);
    db->Rollback();
    auto rs = db->SQLSelect("SELECT count(*) FROM t");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 0);
    EXPECT_FALSE(db->InTransaction()); // a read opens nothing
    db->Rollback();                    // nothing open: no error
    EXPECT_FALSE(db->Error());
}

TEST(SQLiteDatabase, ErrorsArePerStatement) {
    auto db = NewDB();
    EXPECT_EQ(db->SQLSelect("SELEC 1"), nullptr);
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorCode(), 1);
    EXPECT_NE(db->ErrorMessage().find("syntax error"), std::string::npos);
    db->SQLExecute("SELECT 1");
    EXPECT_FALSE(db->Error());
    EXPECT_FALSE(db->SQLExecuteOne("SELECT 1; DROP TABLE x"));
}

TEST(SQLiteDatabase, ConnectNeverCreates) {
    SQLiteDatabase db;
    db.DatabaseFile = TestSupport::NewTempFolder("sq").Child("missing.sqlite");
    EXPECT_FALSE(db.Connect());
    EXPECT_TRUE(db.Error());
    EXPECT_FALSE(db.DatabaseFile.Exists());
}

TEST(SQLiteDatabase, EditUpdateAndFieldSchema) {
    auto db = NewDB();
    db->SQLExecute("CREATE TABLE [my t](id INTEGER PRIMARY KEY, name TEXT NOT NULL, v REAL)");
    db->SQLExecute("INSERT INTO [my t](name, v) VALUES ('a', 1.5)");
    auto rs = db->SQLSelect("SELECT rowid, name FROM [my t]");
    ASSERT_TRUE(rs && !rs->IsEOF());
    rs->Edit();
    rs->IdxField(2).SetStringValue("b");
    EXPECT_TRUE(rs->Update()) << db->ErrorMessage();
    rs->Close();
    rs = db->SQLSelect("SELECT name, v FROM [my t]");
    EXPECT_EQ(rs->IdxField(1).StringValue(), "b");
    EXPECT_EQ(rs->Field("V").Value().GetType(), Variant::Type::Double);
    auto fs = db->FieldSchema("my t");
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->IdxField(1).StringValue(), "id");
    EXPECT_TRUE(fs->IdxField(3).BooleanValue());
    EXPECT_EQ(db->FieldSchema("nope"), nullptr);
}
