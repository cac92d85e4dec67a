// The settings section of the database information page on real files,
// through the real dispatch: each setting changed as a user does (a value
// chosen from its pop-up menu, or a number typed into its cell), read back
// with SQLite (the file's settings through a connection of its own), and
// the changes refused with their reason (pending changes, a held
// connection, a value of the wrong kind), page_size with its VACUUM.
#include "PagesTestSupport.h"
#include "pages/DatabaseInfoScreen.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/MessageBox.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <sqlite3.h>

using namespace PagesTest;

namespace {

// The first value of the query on a new connection to the file.
std::string FileValue(const FolderItem& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(file.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

struct SettingsPage : ShownPage<DatabaseInfoScreen> {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    FolderItem file;

    explicit SettingsPage(const std::string& script, bool readOnly = false) : ShownPage(432, 390) {
        SQLiteDatabasePtr made = NewDatabase(script);
        made->Close();
        file = made->DatabaseFile;
        EXPECT_TRUE(readOnly ? controller->ConnectReadOnly(file)
                             : controller->ConnectToSQLite(file));
        page->DBController = controller;
        page->LoadProperties();
        MessageBox::BeginScript();
    }
    ~SettingsPage() {
        MenuItem::SetPopUpChooserForTesting(nullptr);
        MessageBox::EndScript();
    }
    Listbox& List() { return *page->PropertyList(); }
    // The row of the setting in the settings section.
    int64_t Row(const std::string& name) {
        bool inSection = false;
        for (int64_t r = 0; r < List().RowCount(); ++r) {
            if (List().Cell(r, 0) == DatabaseInfoScreen::SettingsHeader)
                inSection = true;
            else if (inSection && List().Cell(r, 0) == name)
                return r;
        }
        ADD_FAILURE() << "no setting " << name;
        return -1;
    }
    std::string Shown(const std::string& name) {
        int64_t r = Row(name);
        return r < 0 ? "<missing>" : List().Cell(r, 1);
    }
    // Changes the setting as a user does: a choice from the value's menu,
    // or a number typed into its cell and Return.
    void Change(const std::string& name, const std::string& value) {
        int64_t r = Row(name);
        ASSERT_GE(r, 0);
        List().SetScrollPosition(r);
        std::vector<std::string> offered;
        MenuItem::SetPopUpChooserForTesting([&](MenuItem& menu, int, int) -> MenuItemPtr {
            MenuItemPtr pick;
            for (size_t i = 0; i < menu.Count(); ++i) {
                offered.push_back(menu.Item(i)->Text);
                if (menu.Item(i)->Text == value)
                    pick = menu.Item(i);
            }
            return pick;
        });
        ListboxTest::ClickCell(List(), r, 1);
        MenuItem::SetPopUpChooserForTesting(nullptr);
        if (List().IsEditing()) {
            EXPECT_TRUE(offered.empty());
            ListboxTest::TypeText(List(), value);
            ListboxTest::PressKey(List(), std::string(1, Keys::Return));
        } else {
            EXPECT_NE(std::find(offered.begin(), offered.end(), value), offered.end())
                << name << " offers no " << value;
        }
        // A VACUUM's setting is applied on the page's thread and reported
        // once the hold is over.
        LoopWhile([this] { return page->IsApplying(); });
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const MessageBox::Shown& m : MessageBox::ShownMessages())
            out.push_back(m.message);
        return out;
    }
    // The connection's own answer, for the settings a connection keeps.
    std::string ConnectionValue(const std::string& sql) {
        return Scalar(controller->ConnectionForTesting(), sql);
    }
};

TEST(PragmaSettingsPage, EverySettingIsShownChangedAndReadBack) {
    SettingsPage p("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);");
    // Each with its current value, in order, after the read-only list.
    const auto& all = PragmaSettings::All();
    ASSERT_EQ(all.size(), 12u);
    int64_t first = p.Row(all[0].Name);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(p.List().Cell(first + int64_t(i), 0), all[i].Name);
        auto prop = std::dynamic_pointer_cast<DBProperty>(
            p.List().RowTag(first + int64_t(i)).ObjectValue());
        ASSERT_TRUE(prop);
        EXPECT_EQ(prop->Type, DBProperty::PropertyType::PragmaSetting);
        EXPECT_TRUE(prop->EditableNow());
    }
    EXPECT_EQ(p.Shown("foreign_keys"), "ON"); // the controller enforces them
    EXPECT_EQ(p.Shown("journal_mode"), "DELETE");
    EXPECT_EQ(p.Shown("user_version"), "0");

    struct Case {
        const char* name;
        const char* value;
        const char* shown;
        const char* readBack; // the query that reads it
        const char* answer;
        bool ofTheFile; // read through a connection of its own
    };
    const Case cases[] = {
        {"foreign_keys", "OFF", "OFF", "PRAGMA foreign_keys", "0", false},
        {"journal_mode", "WAL", "WAL", "PRAGMA journal_mode", "wal", true},
        {"journal_mode", "DELETE", "DELETE", "PRAGMA journal_mode", "delete", true},
        {"synchronous", "OFF", "OFF", "PRAGMA synchronous", "0", false},
        {"user_version", "42", "42", "PRAGMA user_version", "42", true},
        {"application_id", "-7", "-7", "PRAGMA application_id", "-7", true},
        {"auto_vacuum", "INCREMENTAL", "INCREMENTAL", "PRAGMA auto_vacuum", "2", true},
        {"page_size", "8192", "8192", "PRAGMA page_size", "8192", true},
        {"cache_size", "-4000", "-4000", "PRAGMA cache_size", "-4000", false},
        {"busy_timeout", "1234", "1234", "PRAGMA busy_timeout", "1234", false},
        {"secure_delete", "FAST", "FAST", "PRAGMA secure_delete", "2", false},
        {"case_sensitive_like", "ON", "ON", "SELECT 'a' LIKE 'A'", "0", false},
        {"recursive_triggers", "ON", "ON", "PRAGMA recursive_triggers", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        MessageBox::BeginScript();
        p.Change(c.name, c.value);
        EXPECT_EQ(p.Messages(), std::vector<std::string>{});
        EXPECT_EQ(p.Shown(c.name), c.shown);
        EXPECT_EQ(c.ofTheFile ? FileValue(p.file, c.readBack) : p.ConnectionValue(c.readBack),
                  c.answer);
        EXPECT_FALSE(p.controller->HasPendingChanges());
    }
    // The VACUUMs kept every row.
    EXPECT_EQ(FileValue(p.file, "SELECT group_concat(a) FROM t"), "1,2");
    EXPECT_EQ(FileValue(p.file, "PRAGMA integrity_check"), "ok");
}

TEST(PragmaSettingsPage, RefusedChangesSayWhyAndChangeNothing) {
    SettingsPage p("CREATE TABLE t(a); PRAGMA user_version = 5;");
    // A value of the wrong kind never reaches the statement.
    p.Change("user_version", "1; DROP TABLE t");
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(p.Messages()[0], "user_version was not changed: The value of user_version must be a "
                               "whole number.");
    EXPECT_EQ(p.Shown("user_version"), "5");
    EXPECT_EQ(FileValue(p.file, "SELECT count(*) FROM sqlite_master"), "1");

    // Pending changes: a setting is changed outside any transaction.
    AutoCommitSetting manual(false);
    p.controller->SQLExecute("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(p.controller->HasPendingChanges());
    MessageBox::BeginScript();
    p.Change("page_size", "8192");
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(p.Messages()[0], "page_size was not changed: Commit or roll back the pending changes "
                               "first: page_size is changed outside any transaction.");
    EXPECT_TRUE(p.controller->HasPendingChanges()) << "the pending row stays pending";
    p.controller->Rollback();
    const std::string pageSize = FileValue(p.file, "PRAGMA page_size");
    EXPECT_EQ(p.Shown("page_size"), pageSize);

    // A run holds the connection.
    DatabaseController::HoldingPtr run = p.controller->Hold("a SQL run");
    MessageBox::BeginScript();
    p.Change("user_version", "9");
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(p.Messages()[0], "The database is busy: a SQL run is in progress. user_version was "
                               "not changed: wait for it to end, then try again.");
    run.reset();
    EXPECT_EQ(FileValue(p.file, "PRAGMA user_version"), "5");

    // SQLite keeps a page size that is not a power of two as it was, and
    // the page says so.
    MessageBox::BeginScript();
    p.Change("page_size", "1000");
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(p.Messages()[0], "SQLite kept page_size at " + pageSize + ".");
    EXPECT_EQ(p.Shown("page_size"), pageSize);
    EXPECT_EQ(FileValue(p.file, "PRAGMA page_size"), pageSize);
}

TEST(PragmaSettingsPage, AReadOnlyFileOffersNoValueToChangeAndSaysWhy) {
    SettingsPage p("CREATE TABLE t(a); PRAGMA user_version = 5;", true);
    const std::string before = ReadFile(p.file);
    for (const char* name : {"user_version", "foreign_keys", "journal_mode"}) {
        SCOPED_TRACE(name);
        MessageBox::BeginScript();
        bool offered = false;
        MenuItem::SetPopUpChooserForTesting([&](MenuItem&, int, int) -> MenuItemPtr {
            offered = true;
            return nullptr;
        });
        ListboxTest::ClickCell(p.List(), p.Row(name), 1);
        MenuItem::SetPopUpChooserForTesting(nullptr);
        EXPECT_FALSE(offered);
        EXPECT_FALSE(p.List().IsEditing());
        EXPECT_EQ(p.Messages(), std::vector<std::string>{"\"" + p.file.Name() +
                                                         "\" is open read-only: it can be read "
                                                         "but not changed."});
    }
    EXPECT_EQ(ReadFile(p.file), before);
}

} // namespace
