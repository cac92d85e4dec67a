// Foreign keys in the main window: the "Enforce foreign keys" preference
// applied to the connection of every window, and Tools > Foreign Key Check
// through the menu's dispatch.
#include "mainwindow/MainWindowFixture.h"

namespace {

// Proves that the foreign-key preference reaches the connection of a window opened after it was
// set, and that the key check finds rows already in a file that break a key. KeyedDatabase
// supplies one parent with two children, so one test can watch a refused insert and a cascading
// delete. The other test runs the check through the menu action, repairs the file and runs it
// again.
class ForeignKeysTest : public MainWindowTest {
protected:
    void TearDown() override {
        // One test turns the preference off. It must be put back before the base teardown, which
        // sets AppPrefs to null.
        PreferencesModule::AppPrefs->Set("EnforceForeignKeys", true);
        MainWindowTest::TearDown();
    }
    FolderItem KeyedDatabase() {
        return MakeDatabase("keys.db",
                            {"CREATE TABLE p (id INTEGER PRIMARY KEY)",
                             "CREATE TABLE c (x INTEGER REFERENCES p (id) ON DELETE "
                             "CASCADE)",
                             "INSERT INTO p VALUES (1)", "INSERT INTO c VALUES (1), (1)"});
    }
};

TEST_F(ForeignKeysTest, ThePreferenceDecidesForEveryWindow) {
    FolderItem file = KeyedDatabase();
    auto on = Opened(file);
    EXPECT_EQ(on->DBController()->ReadSetting("foreign_keys"), "ON");
    // Enforced: a row without its parent is refused, a parent's delete
    // cascades.
    on->DBController()->SQLExecute("INSERT INTO c VALUES (7)");
    EXPECT_TRUE(on->DBController()->Error());
    on->DBController()->SQLExecute("DELETE FROM p");
    EXPECT_FALSE(on->DBController()->Error());
    // Both children pointed at parent 1, so the cascade takes the count from 2 to 0. The refused 7
    // would have made it 1.
    EXPECT_EQ(on->DBController()->SQLSelect("SELECT COUNT(*) FROM c")->IdxField(1).Int64Value(), 0);
    on->Rollback();

    PreferencesModule::AppPrefs->Set("EnforceForeignKeys", false);
    // Opened after the change, while the first window is still open.
    auto off = Opened(MakeDatabase("other.db", {"CREATE TABLE t (a)"}));
    EXPECT_EQ(off->DBController()->ReadSetting("foreign_keys"), "OFF");
}

TEST_F(ForeignKeysTest, ForeignKeyCheckListsTheRowsThatBreakAKey) {
    auto w = Opened(MakeDatabase("broken.db", {"CREATE TABLE p (id INTEGER PRIMARY KEY)",
                                               "CREATE TABLE c (x INTEGER REFERENCES p (id))",
                                               "INSERT INTO p VALUES (1)",
                                               "INSERT INTO c VALUES (1), (5), (6)"}));
    EXPECT_TRUE(w->HandleMenuAction("DatabaseForeignKeyCheck"));
    WaitForTool(w.get());
    // Table c has no integer primary key, so SQLite numbers its rows 1, 2, 3 in insert order. The
    // values 5 and 6 are therefore reported as rows 2 and 3.
    EXPECT_EQ(Messages(), std::vector<std::string>{"2 rows break a foreign key:\n"
                                                   "the row 2 of \"c\": (x) has no match in "
                                                   "\"p\"\nthe row 3 of \"c\": (x) has no match "
                                                   "in \"p\""});

    // Starts a new message list, so that the second report is compared alone.
    MessageBox::BeginScript();
    w->DBController()->SQLExecute("DELETE FROM c WHERE x > 1");
    w->Commit();
    EXPECT_TRUE(w->HandleMenuAction("DatabaseForeignKeyCheck"));
    WaitForTool(w.get());
    EXPECT_EQ(Messages(), std::vector<std::string>{"No row breaks a foreign key."});
}

} // namespace
