// The database information page: its rows, the pragma values and their
// mapping, the size text, and the header rows' paint and clicks.
#include "pages/DatabaseInfoScreen.h"
#include "PagesTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <fstream>
#include <map>

using namespace PagesTest;

namespace {

std::string ValueOf(Listbox& list, const std::string& name) {
    for (int64_t r = 0; r < list.RowCount(); ++r)
        if (list.Cell(r, 0) == name)
            return list.Cell(r, 1);
    return "<missing>";
}

// A controller connected to a new database file made from the script, as
// the main window gives the page one.
DatabaseControllerPtr NewController(const std::string& script,
                                    const std::string& name = "test.sqlite") {
    SQLiteDatabasePtr made = NewDatabase(script, name);
    made->Close();
    auto c = std::make_shared<DatabaseController>();
    // A failed connection is recorded as a failure, but the controller is still returned and the
    // test goes on with it.
    EXPECT_TRUE(c->ConnectToSQLite(made->DatabaseFile));
    return c;
}

TEST(DatabaseInfoScreen, WithoutADatabaseTwoRows) {
    // DBController is left unset: the page must manage without a controller, not just without an
    // open file.
    ShownPage<DatabaseInfoScreen> s(432, 390);
    s.page->LoadProperties();
    Listbox& l = *s.page->PropertyList();
    ASSERT_EQ(l.RowCount(), 2);
    EXPECT_EQ(l.RowTexts(0), (std::vector<std::string>{"General", ""}));
    EXPECT_EQ(l.RowTexts(1),
              (std::vector<std::string>{"Database Name", "<Please Add a Database>"}));
}

TEST(DatabaseInfoScreen, ListsFactsThenEveryPragmaInOrder) {
    DatabaseControllerPtr c =
        NewController("CREATE TABLE t(a); PRAGMA user_version = 2;", "facts.db");
    SQLiteDatabasePtr db = c->ConnectionForTesting();
    ShownPage<DatabaseInfoScreen> s(432, 390);
    s.page->DBController = c;
    s.page->LoadProperties();
    s.page->LoadProperties(); // a reload replaces the rows
    Listbox& l = *s.page->PropertyList();
    // The read-only facts and pragmas, then the settings users change.
    const auto& pragmas = DatabaseInfoScreen::PragmaList();
    ASSERT_EQ(pragmas.size(), 23u);
    const int64_t settingsHeader = 5 + int64_t(pragmas.size());
    // The space section comes last.
    const int64_t spaceHeader = settingsHeader + 1 + int64_t(PragmaSettings::All().size());
    ASSERT_GT(l.RowCount(), spaceHeader);
    EXPECT_EQ(l.Cell(spaceHeader, 0), DatabaseInfoScreen::SpaceHeader);
    EXPECT_EQ(l.RowTexts(1), (std::vector<std::string>{"Database Name", "facts.db"}));
    EXPECT_EQ(l.Cell(2, 0), "Database Size");
    EXPECT_EQ(l.Cell(3, 0), "SQLite Version");
    EXPECT_EQ(l.Cell(3, 1), Scalar(db, "SELECT sqlite_version()"));
    EXPECT_EQ(l.Cell(4, 0), "Database Pragmas");
    for (size_t i = 0; i < pragmas.size(); ++i)
        EXPECT_EQ(l.Cell(int64_t(5 + i), 0), pragmas[i].first);
    EXPECT_EQ(l.Cell(23, 0), "schema_version");
    EXPECT_EQ(l.Cell(24, 0), "vdbe_trace");
    for (int64_t r = 0; r < settingsHeader; ++r) {
        auto p = std::dynamic_pointer_cast<DBProperty>(l.RowTag(r).ObjectValue());
        ASSERT_TRUE(p);
        bool header = r == 0 || r == 4;
        EXPECT_EQ(p->Type == DBProperty::PropertyType::GroupHeader, header);
        EXPECT_EQ(p->Type == DBProperty::PropertyType::PragmaValue, r >= 5);
        EXPECT_FALSE(p->Editable);
        EXPECT_FALSE(p->EditableNow());
    }
    EXPECT_EQ(l.Cell(settingsHeader, 0), DatabaseInfoScreen::SettingsHeader);
    for (int64_t r = settingsHeader + 1; r < spaceHeader; ++r) {
        auto p = std::dynamic_pointer_cast<DBProperty>(l.RowTag(r).ObjectValue());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Type, DBProperty::PropertyType::PragmaSetting);
        EXPECT_EQ(l.Cell(r, 0), PragmaSettings::All()[size_t(r - settingsHeader - 1)].Name);
    }
    // Each pragma once: a setting only where it can be changed.
    std::map<std::string, int> rows;
    for (int64_t r = 0; r < l.RowCount(); ++r)
        ++rows[l.Cell(r, 0)];
    for (const auto& [name, count] : rows)
        EXPECT_EQ(count, 1) << name;
    for (const char* setting : {"synchronous", "journal_mode", "foreign_keys", "page_size"})
        EXPECT_EQ(rows.count(setting), 1u) << setting;
}

// Values in one spelling, the settings' own: a switch ON or OFF, a choice
// by its name in upper case, a number as its digits.
TEST(DatabaseInfoScreen, ValuesReadInTheSpellingOfTheSettings) {
    DatabaseControllerPtr c = NewController("CREATE TABLE t(a); PRAGMA user_version = 1;");
    SQLiteDatabasePtr db = c->ConnectionForTesting();
    // SQLite keeps foreign_keys per connection, not in the file, so it must be set on the
    // connection the page reads. The user_version in the script is stored in the file and survives
    // the reopening.
    db->SQLExecute("PRAGMA foreign_keys = ON");
    ShownPage<DatabaseInfoScreen> s(432, 390);
    s.page->DBController = c;
    s.page->LoadProperties();
    Listbox& l = *s.page->PropertyList();
    struct Case {
        const char* pragma;
        std::string shown;
    };
    for (const Case& c : {
             Case{"foreign_keys", "ON"},
             Case{"recursive_triggers", "OFF"},
             Case{"automatic_index", "ON"},
             Case{"writable_schema", "OFF"},
             Case{"user_version", "1"},
             Case{"freelist_count", "0"},
             Case{"page_size", Scalar(db, "PRAGMA page_size")},
             Case{"encoding", "UTF-8"},
             Case{"journal_mode", "DELETE"},
             Case{"synchronous", "FULL"},
             Case{"auto_vacuum", "NONE"},
             Case{"locking_mode", "NORMAL"},
             Case{"temp_store", "DEFAULT"},
             Case{"collation_list", "0"}, // first column of the first row
             Case{"case_sensitive_like", "OFF"},
         })
        EXPECT_EQ(ValueOf(l, c.pragma), c.shown) << c.pragma;
    // A connection whose file failed to open: its name and size, no values.
    auto broken = std::make_shared<DatabaseController>();
    // The folder is new and has no such file, so connecting fails, yet the controller still knows
    // which file was asked for.
    EXPECT_FALSE(broken->ConnectToSQLite(TestSupport::NewTempFolder("info").Child("missing.db")));
    s.page->DBController = broken;
    s.page->LoadProperties();
    EXPECT_EQ(ValueOf(l, "Database Name"), "missing.db");
    EXPECT_EQ(ValueOf(l, "Database Size"), "0.00 MB");
    EXPECT_EQ(ValueOf(l, "SQLite Version"), "<Unknown>");
    EXPECT_EQ(ValueOf(l, "page_size"), "n/a");
}

TEST(DatabaseInfoScreen, SizeText) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // A megabyte is 1048576 bytes here: 3500000 / 1048576 = 3.338, shown as 3.34. The last two
    // sizes need more than 31 bits and show the thousands separators.
    for (Case c : {Case{0, "0.00 MB"}, Case{1048576, "1.00 MB"}, Case{1572864, "1.50 MB"},
                   Case{3500000, "3.34 MB"}, Case{2147483648ULL, "2,048.00 MB"},
                   Case{1099511627776ULL, "1,048,576.00 MB"}})
        EXPECT_EQ(FormatMegabytes(c.bytes), c.text) << c.bytes;
}

TEST(DatabaseInfoScreen, HeadersAreGreyBandsThatClicksDoNotSelect) {
    ShownPage<DatabaseInfoScreen> s(432, 390);
    s.page->DBController = NewController("");
    s.page->LoadProperties();
    Listbox& l = *s.page->PropertyList();
    PicturePtr pic = ListboxTest::Render(l);
    int x, y, w, h;
    l.CellBounds(4, 1, x, y, w, h);
    EXPECT_EQ(pic->Pixel(x + w / 2, y + h / 2).RGB(), 0x999999u);
    l.CellBounds(5, 1, x, y, w, h);
    EXPECT_NE(pic->Pixel(x + w / 2, y + h / 2).RGB(), 0x999999u);
    ListboxTest::ClickCell(l, 4, 0);
    EXPECT_EQ(l.ListIndex(), -1);
    ListboxTest::ClickCell(l, 6, 1);
    EXPECT_EQ(l.ListIndex(), 6);
    ListboxTest::ClickCell(l, 0, 1);
    // A click on a header also leaves an earlier selection alone: row 6 stays selected.
    EXPECT_EQ(l.ListIndex(), 6);
    EXPECT_FALSE(l.IsEditing());
}

} // namespace
