// Files that are not what they should be, and databases another connection
// holds: each gets a clear result through Error and ErrorMessage, and no
// file is made or changed.
#include "db/DatabaseController.h"
#include "db/SchemaHelpers.h"

#include "DBTestSupport.h"
#include "support/RecordedSqliteSleeps.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

void WriteFile(const FolderItem& f, const std::string& bytes) {
    std::ofstream(f.Path(), std::ios::binary) << bytes;
}

std::string ReadFile(const FolderItem& f) {
    std::string bytes;
    Files::ReadAll(f, bytes);
    return bytes;
}

} // namespace

TEST(BadInput, FilesThatCannotBeOpened) {
    struct Case {
        const char* what;
        std::function<void(const FolderItem&)> make;
        const char* message;
    } cases[] = {
        {"missing file", [](const FolderItem&) {}, "unable to open database file"},
        {"missing folder", nullptr, "unable to open database file"},
        {"text file", [](const FolderItem& f) { WriteFile(f, "just some text\n"); },
         "file is not a database"},
        {"random bytes",
         [](const FolderItem& f) {
             std::string junk(8192, '\0');
             for (size_t i = 0; i < junk.size(); ++i)
                 junk[i] = char(i * 7919 % 251);
             WriteFile(f, junk);
         },
         "file is not a database"},
        {"folder", [](const FolderItem& f) { f.CreateAsFolder(); },
         "it is not a regular file (it is a folder, a device, a pipe or a socket)"},
    };
    for (const Case& c : cases) {
        FolderItem file = DBTest::NewFile();
        if (c.make)
            c.make(file);
        else
            file = file.Parent().Child("no such folder").Child("x.sqlite");
        bool existed = file.Exists();
        std::string before = existed && !file.IsDirectory() ? ReadFile(file) : "";

        DatabaseController controller;
        EXPECT_FALSE(controller.ConnectToSQLite(file)) << c.what;
        EXPECT_TRUE(controller.Error()) << c.what;
        EXPECT_EQ(controller.ErrorMessage(), c.message) << c.what;
        EXPECT_EQ(file.Exists(), existed) << c.what;
        if (existed && !file.IsDirectory()) {
            EXPECT_EQ(ReadFile(file), before) << c.what << ": the file was changed";
        }
        // Nothing further works, and nothing raises.
        controller.SQLExecute("CREATE TABLE t(a)");
        EXPECT_TRUE(controller.Error()) << c.what;
        auto objects =
            SchemaHelpers::GetSchemaObjects(controller.ConnectionForTesting(), TextEncoding::UTF8);
        ASSERT_TRUE(objects) << c.what;
        EXPECT_TRUE(objects->empty()) << c.what;
    }
}

// A database that may be read but not written: its rows read as ever, and a
// write fails with the engine's read-only error.
TEST(BadInput, ReadOnlyDatabase) {
    struct Case {
        const char* what;
        std::function<bool(const FolderItem&)> protect; // false: cannot here
    } cases[] = {
        // The file format's write version above 2 makes the engine refuse writes.
        {"write version 3",
         [](const FolderItem& f) {
             std::fstream s(f.Path(), std::ios::in | std::ios::out | std::ios::binary);
             s.seekp(18);
             s.put('\3');
             return bool(s);
         }},
        // The superuser may write a file without write permission.
        {"no write permission",
         [](const FolderItem& f) {
             std::filesystem::permissions(f.Path(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read);
             return geteuid() != 0;
         }},
    };
    for (const Case& c : cases) {
        FolderItem file = DBTest::NewFile();
        DBTest::NewDatabase("CREATE TABLE t(a); INSERT INTO t VALUES (1);", "", file)->Close();
        if (!c.protect(file)) {
            GTEST_LOG_(INFO) << c.what << ": not checked as the superuser";
            continue;
        }
        DatabaseController controller;
        ASSERT_TRUE(controller.ConnectToSQLite(file)) << c.what << controller.ErrorMessage();
        RecordSetPtr rs = controller.SQLSelect("SELECT a FROM t");
        ASSERT_TRUE(rs) << c.what;
        EXPECT_EQ(rs->IdxField(1).Int64Value(), 1);
        rs->Close();
        controller.SQLExecute("INSERT INTO t VALUES (2)");
        EXPECT_TRUE(controller.Error()) << c.what;
        EXPECT_EQ(controller.ErrorMessage(), "attempt to write a readonly database") << c.what;
        EXPECT_EQ(controller.ConnectionForTesting()->ErrorCode(), SQLITE_READONLY);
        controller.Rollback();
        EXPECT_FALSE(SchemaHelpers::RenameTable(controller.ConnectionForTesting(), "t", "u"));
        EXPECT_EQ(
            SchemaHelpers::GetSchemaObjects(controller.ConnectionForTesting(), TextEncoding::UTF8)
                ->size(),
            1u);
    }
}

// Another connection holds the database: a statement waits the short busy
// time-out (on SQLite's clock, which the test records instead of sleeping),
// then fails with the engine's error; once the other connection lets go, the
// same statement works.
TEST(BadInput, DatabaseLockedByAnotherConnection) {
    RecordedSqliteSleeps sleeps;
    FolderItem file = DBTest::NewFile();
    DBTest::NewDatabase("CREATE TABLE t(a)", "", file)->Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.NativePath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);

    DatabaseController controller;
    ASSERT_TRUE(controller.ConnectToSQLite(file));
    // The time-out is taken when connecting.
    controller.ConnectionForTesting()->BusyTimeoutMs = 50;
    ASSERT_TRUE(controller.ConnectionForTesting()->Connect());

    // The other connection is writing: reading still works, writing waits.
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES (9)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const int64_t start = sleeps.Milliseconds();
    controller.SQLExecute("INSERT INTO t VALUES (1)");
    const int64_t waited = sleeps.Milliseconds() - start;
    EXPECT_TRUE(controller.Error());
    EXPECT_EQ(controller.ErrorMessage(), "database is locked");
    EXPECT_EQ(controller.ConnectionForTesting()->ErrorCode(), SQLITE_BUSY);
    EXPECT_GE(waited, 40);
    DBTest::RecordingSink status;
    EXPECT_TRUE(SchemaHelpers::ReportDatabaseError(controller.ConnectionForTesting(), &status));
    EXPECT_EQ(status.Texts.back(), "5: database is locked");
    RecordSetPtr rs = controller.SQLSelect("SELECT count(*) FROM t");
    ASSERT_TRUE(rs) << controller.ErrorMessage();
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 0);
    rs->Close();
    controller.Rollback(); // lets the other connection commit

    // The other connection holds it exclusively: even reading fails.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(controller.SQLSelect("SELECT count(*) FROM t"), nullptr);
    EXPECT_EQ(controller.ErrorMessage(), "database is locked");
    auto objects =
        SchemaHelpers::GetSchemaObjects(controller.ConnectionForTesting(), TextEncoding::UTF8);
    ASSERT_TRUE(objects);
    EXPECT_TRUE(objects->empty());

    // Let go: the write goes through and nothing was lost.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    controller.SQLExecute("INSERT INTO t VALUES (2)");
    EXPECT_FALSE(controller.Error()) << controller.ErrorMessage();
    controller.Commit();
    EXPECT_FALSE(controller.Error()) << controller.ErrorMessage();
    rs = controller.SQLSelect("SELECT group_concat(a) FROM t");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1).StringValue(), "9,2");
    rs->Close();
    sqlite3_close(other);
}
