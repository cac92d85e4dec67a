/*
 * Checks the saved tabs and the database records against a real settings database. AddTab stores
 * single rows, DeleteAll and ReplaceAll work on the tabs of one DatabaseID, and TabsOf turns what
 * is left into text to compare. DatabaseInfo rows are looked up by path and saved again, which has
 * to hit the same row. The tab tests also check that no transaction is left open.
 */
#include "SettingsDbFixture.h"

using Vantor::DBConnection;
using Vantor::DBObject;
using Vantor::DBObjectPtr;

namespace {

class SettingsRecordsTest : public SettingsDbTest {
protected:
    void SetUp() override {
        SettingsDbTest::SetUp();
        mConn = ConnectSettings();
    }

    // Selected is left unset, which is why such rows end in a bare colon in TabsOf.
    void AddTab(int64_t databaseID, const std::string& name) {
        auto tab = DBObject::New<Tab>();
        tab->Operator_Lookup("DatabaseID", Variant(databaseID));
        tab->Operator_Lookup("TabName", Variant(name));
        tab->Operator_Lookup("TabType", Variant("Table"));
        ASSERT_TRUE(tab->Save());
    }

    // "name:type:selected" for each Tab row of the database, in row order.
    std::vector<std::string> TabsOf(int64_t databaseID) {
        std::vector<std::string> out;
        auto probe = DBObject::New<Tab>();
        const std::string where = "DatabaseID=" + std::to_string(databaseID);
        for (const DBObjectPtr& tab : probe->GetAll(where, ""))
            out.push_back(tab->Operator_Lookup("TabName").StringValue() + ":" +
                          tab->Operator_Lookup("TabType").StringValue() + ":" +
                          tab->Operator_Lookup("Selected").StringValue());
        return out;
    }

    Vantor::DBConnectionPtr mConn;
};

} // namespace

TEST_F(SettingsRecordsTest, DeleteAllDeletesOneDatabasesTabsAndCommits) {
    AddTab(1, "a");
    AddTab(2, "b");
    AddTab(1, "c");
    mConn->ClearLog();
    SQLiteDatabase& db = *mConn->ConnectionForTesting();

    // Not positive: nothing executed, and nothing pending is committed.
    db.SQLExecute("INSERT INTO Tab (DatabaseID, TabName) VALUES (9, 'pending')");
    // The raw INSERT has opened a transaction without an explicit BEGIN, so a stray commit in
    // DeleteAll would show as InTransaction turning false.
    ASSERT_TRUE(db.InTransaction());
    EXPECT_FALSE(Tab::DeleteAll(0));
    EXPECT_FALSE(Tab::DeleteAll(-5));
    EXPECT_TRUE(db.InTransaction());

    // No rows to delete is no error; it commits.
    EXPECT_TRUE(Tab::DeleteAll(42));
    // The commit takes the pending row for database 9 with it, as both share the connection.
    EXPECT_FALSE(db.InTransaction());

    EXPECT_TRUE(Tab::DeleteAll(1));
    EXPECT_TRUE(TabsOf(1).empty());
    EXPECT_EQ((std::vector<std::string>{"b:Table:"}), TabsOf(2));
    // TabsOf(1) finds nothing and logs one SELECT; TabsOf(2) logs one and loads one row. What
    // DeleteAll executes does not enter this log.
    EXPECT_EQ(3u, mConn->Log().size()); // only the two GetAll selects and one row load
    EXPECT_FALSE(db.InTransaction());

    ASSERT_TRUE(mConn->SQLExecute("DROP TABLE Tab"));
    // Without the table the delete fails: the call returns false, leaves no transaction open and
    // shows no message.
    EXPECT_FALSE(Tab::DeleteAll(2));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SettingsRecordsTest, ReplaceAllSwapsADatabasesTabsInOneTransaction) {
    AddTab(3, "old1");
    AddTab(3, "old2");
    AddTab(4, "other");

    const std::vector<Tab::Entry> tabs = {
        {"Database", "Database", false},
        {"Customers", "Table", true},
        {"SQL Editor 1", "SQLEditor", false},
    };
    ASSERT_TRUE(Tab::ReplaceAll(3, tabs));
    // True is stored as 1, and false reads back as empty text.
    EXPECT_EQ((std::vector<std::string>{"Database:Database:", "Customers:Table:1",
                                        "SQL Editor 1:SQLEditor:"}),
              TabsOf(3));
    EXPECT_EQ((std::vector<std::string>{"other:Table:"}), TabsOf(4));
    EXPECT_FALSE(mConn->InTransaction());
    EXPECT_FALSE(mConn->ConnectionForTesting()->InTransaction());

    // A row that cannot be written: shown once, and the saved tabs stay whole.
    ASSERT_TRUE(mConn->SQLExecute("CREATE TRIGGER refuse BEFORE INSERT ON Tab "
                                  "WHEN NEW.TabName = 'bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // 'first' goes in before 'bad' is refused. RAISE(ABORT) undoes only the failing statement, so
    // ReplaceAll must roll back the rest for the three old tabs to stand alone again.
    EXPECT_FALSE(Tab::ReplaceAll(3, {{"first", "Table", false}, {"bad", "Table", false}}));
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ(0u, Shown()[0].find("Error saving data to 'Tab' table: refused"));
    EXPECT_EQ((std::vector<std::string>{"Database:Database:", "Customers:Table:1",
                                        "SQL Editor 1:SQLEditor:"}),
              TabsOf(3));
    EXPECT_FALSE(mConn->InTransaction());

    EXPECT_FALSE(Tab::ReplaceAll(0, tabs));
    EXPECT_TRUE(TabsOf(0).empty());
    ASSERT_TRUE(Tab::ReplaceAll(4, {}));
    EXPECT_TRUE(TabsOf(4).empty());
}

TEST_F(SettingsRecordsTest, DatabaseInfoIsFoundAgainByItsPath) {
    // Quotes, great length, non-ASCII letters, control characters and bytes that are not valid
    // UTF-8 have to match in the lookup.
    const std::string paths[] = {
        "/home/o'brien/it's here.sqlite",
        "/data/" + std::string(4000, 'x') + "/deep.db",
        "/tmp/ünïcødé\ttab\nline.sqlite",
        [] {
            std::string bytes; // every byte but NUL
            // An int counter can reach 256 and end the loop; an unsigned char would wrap to 0.
            for (int c = 1; c < 256; ++c)
                bytes.push_back(char(c));
            return bytes;
        }(),
    };
    for (const std::string& path : paths) {
        // A path without a row still gives a record, marked new, which Save then inserts and gives
        // an ID.
        auto info = DBObject::ByColumn<DatabaseInfo>("FullPath", path);
        EXPECT_TRUE(info->IsNew());
        info->Operator_Lookup("FullPath", Variant(path));
        info->Operator_Lookup("Name", Variant(FolderItem::FromPath(path).Name()));
        info->Operator_Lookup("LastAccessedTimestamp", Variant("2024-05-06 07:08:09"));
        ASSERT_TRUE(info->Save());
        const int64_t id = info->Operator_Lookup("ID").Int64Value();
        EXPECT_GT(id, 0);

        auto again = DBObject::ByColumn<DatabaseInfo>("FullPath", path);
        EXPECT_FALSE(again->IsNew());
        EXPECT_EQ(id, again->Operator_Lookup("ID").Int64Value());
        EXPECT_EQ(path, again->Operator_Lookup("FullPath").StringValue());

        // Opening it again updates the one row.
        again->Operator_Lookup("LastAccessedTimestamp", Variant("2024-05-07 00:00:00"));
        ASSERT_TRUE(again->Save());
        EXPECT_EQ(id, again->Operator_Lookup("ID").Int64Value());
    }
    // Four paths are saved twice each; if the second save inserted, the count would be 8.
    EXPECT_EQ(4, Count(*mConn, "SELECT count(*) FROM DatabaseInfo"));
    EXPECT_EQ(4, Count(*mConn, "SELECT count(*) FROM DatabaseInfo "
                               "WHERE LastAccessedTimestamp = '2024-05-07 00:00:00'"));
    EXPECT_TRUE(Shown().empty());
}
