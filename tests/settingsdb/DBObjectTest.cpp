/*
 * Exercises records that map one table row to named columns, against an SQLite settings database,
 * checking both the SQL they send and the rows they leave. Before a test runs, the fixture
 * connects, adds three tables, maps their classes in the factory and empties the statement log. A
 * test then typically creates or loads a record, assigns columns, saves, compares the last logged
 * statement and reloads the row through a second object. The factory, the object cache and the
 * default connection are static state, so order inside a test counts: replacing the factory or
 * dropping the default connection comes after the checks that need them.
 */
#include "SettingsDbFixture.h"
#include "TestRecords.h"

#include "platform/Date.h"
#include "platform/Text.h"
#include "settingsdb/VantorExceptions.h"
#include "support/CommaLocale.h"

#include <clocale>
#include <regex>

using Vantor::DBConnection;
using Vantor::DBObject;
using Vantor::DBObjectPtr;

namespace {

// Shared base of the tests below. GoogleTest builds a new instance for each test, so mConn is
// connected anew and the log starts empty every time.
class RecordTest : public SettingsDbTest {
protected:
    void SetUp() override {
        SettingsDbTest::SetUp();
        mConn = ConnectSettings();
        // Creating a record looks up its table and raises an exception if there is none, so these
        // tables must exist before a test makes a Memo, Shelf or Box. A failed ASSERT here also
        // keeps the test body from running.
        for (const char* sql : {
                 "CREATE TABLE Memo (ID INTEGER PRIMARY KEY, Body TEXT, Modified TEXT)",
                 "CREATE TABLE Shelf (ID INTEGER PRIMARY KEY, Name TEXT, deleted INTEGER)",
                 "CREATE TABLE Box (ID INTEGER PRIMARY KEY, ShelfID INTEGER, Label TEXT)",
             })
            ASSERT_TRUE(mConn->SQLExecute(sql));
        Factory().AddClassToMap(Memo::TypeInfo());
        Factory().AddClassToMap(Shelf::TypeInfo());
        Factory().AddClassToMap(Box::TypeInfo());
        // Without this the setup's own statements could stay in the log, and tests that expect an
        // empty log right at their start would fail.
        mConn->ClearLog();
    }

    // Follows the static pointer on each call, so it gives the current factory even after a test
    // has put another in its place. A reference kept from before such a swap may dangle.
    static Vantor::DBObjectFactory& Factory() { return *DBObject::Factory; }

    // Saves a new Tab and returns it.
    std::shared_ptr<Tab> SavedTab(int64_t databaseID, const std::string& name) {
        auto tab = DBObject::New<Tab>();
        tab->Operator_Lookup("DatabaseID", Variant(databaseID));
        tab->Operator_Lookup("TabName", Variant(name));
        tab->Operator_Lookup("TabType", Variant("Table"));
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so do not compile in a function that returns one. A failed save therefore still hands
        // back the tab.
        EXPECT_TRUE(tab->Save());
        return tab;
    }

    // Gives "" for an empty log, since back() on an empty container is undefined behaviour. A test
    // that expected a statement then fails with a readable mismatch.
    std::string LastLogged() const { return mConn->Log().empty() ? "" : mConn->Log().back().SQL; }

    Vantor::DBConnectionPtr mConn;
};

// Runs f and returns the message of the E it raises. Another exception type passes through and
// fails the test, so the type is checked along with the text. The closing marker differs from an
// empty message, which one caller relies on.
template <class E, class F> std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message;
    }
    return "(nothing raised)";
}

} // namespace

TEST_F(RecordTest, NamesComeFromTheClassAndItsAttributes) {
    auto info = DBObject::New<DatabaseInfo>();
    EXPECT_EQ("DatabaseInfo", info->TableName());
    EXPECT_EQ("ID", info->PrimaryKey());
    EXPECT_EQ("Orvane Lite.sqlite", info->DatabaseName());
    EXPECT_STREQ("DatabaseInfo", info->ClassName());

    // An empty PrimaryKey attribute is taken as it is.
    ASSERT_TRUE(mConn->SQLExecute("CREATE TABLE Blank (ID)"));
    auto blank = DBObject::New<Blank>();
    EXPECT_EQ("", blank->PrimaryKey());
}

TEST_F(RecordTest, SqlValueWritesLiterals) {
    // The literal follows from the value's type, not its look: "0.0e+5" stays quoted text.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must not pass through
    // floating point. The text of two quotes becomes six: each is doubled, then the pair of
    // delimiters is added. In X'610062' the bytes are a, NUL and b. Nil gives an empty text, not
    // NULL, while dates and colours give no literal at all.
    const std::pair<Variant, std::string> cases[] = {
        {Variant(), "''"},
        {Variant(3), "3"},
        {Variant(int64_t(-42)), "-42"},
        {Variant(int64_t(9007199254740993)), "9007199254740993"},
        {Variant(2.5), "2.5"},
        {Variant(-0.25f), "-0.25"},
        {Variant(3.0), "3"},
        {Variant(Currency::FromDouble(1.5)), "1.5"},
        {Variant("O'Brien"), "'O''Brien'"},
        {Variant("''"), "''''''"},
        {Variant("0.0e+5"), "'0.0e+5'"},
        {Variant(""), "''"},
        // A NUL or bytes that are no UTF-8 are written as the text's bytes.
        {Variant(std::string("a\0b", 3)), "CAST(X'610062' AS TEXT)"},
        {Variant("\xFF"
                 "A"),
         "CAST(X'FF41' AS TEXT)"},
        {Variant("caf\xC3\xA9"), "'caf\xC3\xA9'"},
        {Variant(true), "1"},
        {Variant(false), "0"},
        {Variant(Date::Now()), ""},
        {Variant(Color(1, 2, 3)), ""},
    };
    // The streamed value names the failing case, as all cases share this one check.
    for (const auto& [value, sql] : cases)
        EXPECT_EQ(sql, TabProbe::Sql(value)) << value.StringValue();
}

TEST_F(RecordTest, TextsKeepEveryByteThroughSaveAndLookup) {
    // The literal "nul\0in it" has nine characters, so a length of 10 takes in its closing NUL
    // too: the name has one NUL inside and one at the end. "\xFF" and "A" are separate literals
    // because a hex escape would otherwise swallow the A as another digit.
    const std::string names[] = {std::string("nul\0in it", 10),
                                 "\xFF"
                                 "A",
                                 "cr\r\nlf", "lone \xC3 byte", "\x01\x1F\x7F"};
    for (const std::string& name : names) {
        // Base64 keeps the trace printable, since the names hold control characters and invalid
        // UTF-8.
        SCOPED_TRACE(Text::EncodeBase64(name));
        auto tab = SavedTab(9, name);
        const int64_t id = tab->GetColumn("ID").Int64Value();
        EXPECT_EQ(name, DBObject::ById<TabProbe>(id)->GetColumn("TabName").StringValue());
        // Loading by id shows that the bytes were stored. Searching by the name also shows that
        // the literal in the WHERE clause compares equal to the stored text.
        auto found = DBObject::ByColumn<TabProbe>("TabName", name);
        EXPECT_FALSE(found->IsNew());
        EXPECT_EQ(id, found->GetColumn("ID").Int64Value());
        // A change to such a text is written as it is too.
        found->Operator_Lookup("TabName", Variant(name + "\xFE"));
        ASSERT_TRUE(found->Save());
        EXPECT_EQ(name + "\xFE", DBObject::ById<TabProbe>(id)->GetColumn("TabName").StringValue());
    }
}

TEST_F(RecordTest, SetColumnAndGetColumn) {
    auto tab = DBObject::New<TabProbe>();
    EXPECT_FALSE(tab->Dirty());
    EXPECT_FALSE(tab->HasColumn("Nope"));
    // Reading an absent column gives an empty String variant, neither nil nor an exception.
    // HasColumn is what tells absent from empty.
    EXPECT_EQ(Variant::Type::String, tab->GetColumn("Nope").GetType());
    EXPECT_EQ("", tab->GetColumn("Nope").StringValue());

    tab->SetColumn("Nope", Variant("<NIL>")); // equals the stand-in for absent
    EXPECT_FALSE(tab->HasColumn("Nope"));
    EXPECT_FALSE(tab->Dirty());

    // A new record's columns start as empty texts, so assigning "" is no change and leaves the
    // record clean.
    tab->SetColumn("TabName", Variant("")); // unchanged
    EXPECT_FALSE(tab->Dirty());
    // SetColumn adds a column the table does not have, where Operator_Lookup raises
    // ColumnNotFoundException. The new name goes to the end of the column order.
    tab->SetColumn("Extra", Variant(1));
    EXPECT_TRUE(tab->HasColumn("Extra"));
    EXPECT_TRUE(tab->Dirty());
    EXPECT_EQ("Extra", tab->ColumnNames().back());

    // A change of letter case alone is a change.
    auto found = DBObject::New<TabProbe>();
    found->Operator_Lookup("TabName", Variant("Customers"));
    ASSERT_TRUE(found->Save());
    auto again = DBObject::ById<TabProbe>(found->GetColumn("ID").Int64Value());
    EXPECT_FALSE(again->Dirty());
    again->Operator_Lookup("TabName", Variant("Customers"));
    EXPECT_FALSE(again->Dirty());
    again->Operator_Lookup("TabName", Variant("customers"));
    EXPECT_TRUE(again->Dirty());
}

TEST_F(RecordTest, ConstructorsAndTheStateTheyLeave) {
    auto saved = SavedTab(7, "it's");
    const int64_t id = saved->GetColumn("ID").Int64Value();
    // Drops the INSERT that SavedTab logged, so that the empty log further down proves that New
    // sends no logged statement.
    mConn->ClearLog();

    auto fresh = DBObject::New<TabProbe>();
    EXPECT_TRUE(fresh->IsNew());
    EXPECT_FALSE(fresh->Dirty());
    // This order matters beyond display: the INSERT and UPDATE statements list their columns in
    // the same order, without the key.
    EXPECT_EQ((std::vector<std::string>{"ID", "DatabaseID", "TabName", "TabType", "Selected"}),
              fresh->ColumnNames());
    for (const std::string& c : fresh->ColumnNames())
        EXPECT_EQ(Variant::Type::String, fresh->GetColumn(c).GetType());
    EXPECT_TRUE(mConn->Log().empty()); // the field schema is not logged

    auto byId = DBObject::ById<TabProbe>(id);
    EXPECT_EQ("SELECT * FROM Tab WHERE ID = " + std::to_string(id), LastLogged());
    EXPECT_FALSE(byId->IsNew());
    EXPECT_FALSE(byId->Dirty());
    EXPECT_EQ(Variant::Type::Int64, byId->GetColumn("DatabaseID").GetType());
    EXPECT_EQ("it's", byId->GetColumn("TabName").StringValue());

    // A negative id is still queried. When no row matches, the record is new but keeps the
    // requested key as an assigned value, and that makes it dirty.
    auto missing = DBObject::ById<TabProbe>(-3);
    EXPECT_EQ("SELECT * FROM Tab WHERE ID = -3", LastLogged());
    EXPECT_TRUE(missing->IsNew());
    EXPECT_TRUE(missing->Dirty());
    EXPECT_EQ(-3, missing->GetColumn("ID").Int64Value());
    EXPECT_EQ("", missing->GetColumn("TabName").StringValue());

    // A text key goes into the statement as a quoted literal, so the quote in a'b is doubled,
    // whereas an integer id is written bare.
    auto byKey = DBObject::ByKey<TabProbe>("a'b");
    EXPECT_EQ("SELECT * FROM Tab WHERE ID = 'a''b'", LastLogged());
    EXPECT_TRUE(byKey->IsNew());
    EXPECT_EQ("a'b", byKey->GetColumn("ID").StringValue());

    auto byColumn = DBObject::ByColumn<TabProbe>("TabName", "it's");
    EXPECT_EQ("SELECT * FROM Tab WHERE TabName = 'it''s'", LastLogged());
    EXPECT_FALSE(byColumn->IsNew());
    EXPECT_FALSE(byColumn->Dirty());
    EXPECT_EQ(id, byColumn->GetColumn("ID").Int64Value());

    // Unlike a miss by id, a miss by column assigns nothing: the record is new, clean and has its
    // five columns empty, so the searched name is not carried over.
    auto none = DBObject::ByColumn<TabProbe>("TabName", "nothing");
    EXPECT_TRUE(none->IsNew());
    EXPECT_FALSE(none->Dirty());
    EXPECT_EQ("", none->GetColumn("TabName").StringValue());
    EXPECT_EQ(5u, none->ColumnNames().size());

    // Several matching rows: the first is loaded.
    SavedTab(7, "it's");
    EXPECT_EQ(id, DBObject::ByColumn<TabProbe>("TabName", "it's")->GetColumn("ID").Int64Value());
}

TEST_F(RecordTest, SaveInsertsThenUpdatesWithTheStatementsGiven) {
    auto tab = DBObject::New<TabProbe>();
    EXPECT_TRUE(tab->Save()); // nothing assigned: nothing written
    EXPECT_TRUE(mConn->Log().empty());

    tab->Operator_Lookup("DatabaseID", Variant(int64_t(3)));
    tab->Operator_Lookup("TabName", Variant("Customers"));
    tab->Operator_Lookup("TabType", Variant("Table"));
    tab->Operator_Lookup("Selected", Variant(true));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ("INSERT INTO Tab (DatabaseID,TabName,TabType,Selected) "
              "VALUES (3,'Customers','Table',1)",
              LastLogged());
    // Save takes the key from the connection's last row ID. The record had no ID before, and from
    // here on it counts as stored.
    const int64_t id = tab->GetColumn("ID").Int64Value();
    EXPECT_EQ(id, mConn->LastRowID());
    EXPECT_FALSE(tab->IsNew());
    EXPECT_FALSE(tab->Dirty());
    // Compares pointers: saving put this very object into the cache that Create reads, so Create
    // returns it and not a second copy.
    EXPECT_EQ(tab, DBObject::Create("Tab", id, nullptr));

    mConn->ClearLog();
    EXPECT_TRUE(tab->Save());
    EXPECT_TRUE(mConn->Log().empty());

    tab->Operator_Lookup("TabName", Variant("Orders"));
    ASSERT_TRUE(tab->Save());
    // An update writes all columns except the key, though just TabName changed. The key is quoted
    // here, unlike in the SELECT by id; the reload below shows that it still matches the row.
    EXPECT_EQ("UPDATE Tab SET DatabaseID = 3,TabName = 'Orders',TabType = 'Table',Selected = 1 "
              "WHERE ID = '" +
                  std::to_string(id) + "'",
              LastLogged());
    EXPECT_EQ("Orders", DBObject::ById<Tab>(id)->GetColumn("TabName").StringValue());

    // A new record that carries a key is inserted without it.
    auto keyed = DBObject::ById<TabProbe>(999);
    keyed->Operator_Lookup("TabName", Variant("0.0e+1"));
    ASSERT_TRUE(keyed->Save());
    EXPECT_EQ("INSERT INTO Tab (DatabaseID,TabName,TabType,Selected) "
              "VALUES ('','0.0e+1','','')",
              LastLogged());
    EXPECT_EQ(id + 1, keyed->GetColumn("ID").Int64Value());

    // A stored record whose row was deleted: the update changes nothing.
    ASSERT_TRUE(mConn->SQLExecute("DELETE FROM Tab WHERE ID = " + std::to_string(id)));
    tab->Operator_Lookup("TabName", Variant("Gone"));
    // Save reports whether the statement ran, not whether a row matched. Zero updated rows count
    // as success and show no message.
    EXPECT_TRUE(tab->Save());
    EXPECT_EQ(0, Count(*mConn, "SELECT count(*) FROM Tab WHERE TabName = 'Gone'"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RecordTest, AFailedSaveIsShownAndChangesNothing) {
    auto tab = DBObject::New<TabProbe>();
    tab->Operator_Lookup("TabName", Variant("x"));
    // SetColumn is needed to get the unknown column into the record, as Operator_Lookup would
    // raise an exception before Save is reached.
    tab->SetColumn("Bogus", Variant(1));
    EXPECT_FALSE(tab->Save());
    EXPECT_TRUE(tab->IsNew());
    EXPECT_TRUE(tab->Dirty());
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ("Error saving data to 'Tab' table: table Tab has no column named Bogus\n"
              "Command:\n"
              "INSERT INTO Tab (DatabaseID,TabName,TabType,Selected,Bogus) "
              "VALUES ('','x','','',1)",
              Shown()[0]);
    // A failed save must not leave a transaction open, or later statements on this connection
    // would run inside it.
    EXPECT_FALSE(mConn->ConnectionForTesting()->InTransaction());

    // A value kind the writer does not know leaves the statement malformed.
    auto dated = DBObject::New<Tab>();
    // A date has no literal, so the list comes out as VALUES ('',,'',''), which SQLite rejects as
    // a syntax error.
    dated->Operator_Lookup("TabName", Variant(Date::Now()));
    EXPECT_FALSE(dated->Save());
    EXPECT_EQ(2u, Shown().size());
}

TEST_F(RecordTest, TheTimeStampColumnGetsTheTimeOfSaving) {
    // The time stamp keeps "." as its decimal mark under a locale that uses
    // ",".
    ORV_USE_COMMA_DECIMAL_LOCALE(comma);

    auto memo = DBObject::New<Memo>();
    memo->Operator_Lookup("Body", Variant("hello"));
    ASSERT_TRUE(memo->Save());
    std::smatch m;
    // The match results hold iterators into the searched string, so the statement needs a named
    // variable that outlives them.
    std::string insert = LastLogged();
    const std::regex insertForm(
        R"(INSERT INTO Memo \(Body,Modified\) VALUES \('hello','(\d+(\.\d{1,5})?)'\))");
    ASSERT_TRUE(std::regex_match(insert, m, insertForm)) << insert;
    // std::stod follows the C locale, so under a decimal comma it can stop at the dot. The lost
    // fraction is below one second and well inside the tolerance of five.
    double seconds = std::stod(m[1].str());
    EXPECT_NEAR(SecondsSince1970(Date::Now()), seconds, 5.0);
    EXPECT_EQ("", memo->GetColumn("Modified").StringValue()); // the record keeps its value

    memo->Operator_Lookup("Body", Variant("again"));
    ASSERT_TRUE(memo->Save());
    std::string update = LastLogged();
    // The key is 1 because Memo was empty before this test's single insert.
    const std::regex updateForm(
        R"(UPDATE Memo SET Body = 'again',Modified = '\d+(\.\d+)?' WHERE ID = '1')");
    EXPECT_TRUE(std::regex_match(update, updateForm)) << update;
}

TEST_F(RecordTest, GetAllListsRecordsByConditionAndOrder) {
    auto info = DBObject::New<DatabaseInfo>();
    EXPECT_TRUE(info->GetAll("", "").empty());
    EXPECT_EQ("SELECT ID FROM DatabaseInfo", LastLogged());

    // Deliberately not in date order: ids 1, 2 and 3 get January 2024, March 2024 and December
    // 2023. Newest first is then 2, 1, 3, which neither ascending nor descending ids would give.
    // Text in this form sorts by date.
    const char* stamps[] = {"2024-01-02 10:00:00", "2024-03-01 09:00:00", "2023-12-31 23:59:59"};
    for (const char* stamp : stamps) {
        auto row = DBObject::New<DatabaseInfo>();
        row->Operator_Lookup("FullPath", Variant(std::string("/data/") + stamp));
        row->Operator_Lookup("LastAccessedTimestamp", Variant(stamp));
        ASSERT_TRUE(row->Save());
    }
    std::vector<DBObjectPtr> recent = info->GetAll("", "LastAccessedTimestamp DESC");
    // GetAll first selects the ids and then loads each record with a statement of its own. With
    // three rows the list query is the fourth from the end.
    EXPECT_EQ("SELECT ID FROM DatabaseInfo ORDER BY LastAccessedTimestamp DESC",
              mConn->Log()[mConn->Log().size() - 4].SQL);
    ASSERT_EQ(3u, recent.size());
    EXPECT_EQ(2, recent[0]->GetColumn("ID").Int64Value());
    EXPECT_EQ(1, recent[1]->GetColumn("ID").Int64Value());
    EXPECT_EQ(3, recent[2]->GetColumn("ID").Int64Value());
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<DatabaseInfo>(recent[0]));
    EXPECT_NE(recent[0], DBObject::Create("DatabaseInfo", 2, nullptr)); // fresh objects

    SavedTab(5, "a");
    SavedTab(6, "b");
    SavedTab(5, "c");
    mConn->ClearLog();
    std::vector<DBObjectPtr> tabs = DBObject::New<Tab>()->GetAll("DatabaseID=5", "");
    EXPECT_EQ("SELECT ID FROM Tab WHERE DatabaseID=5", mConn->Log().front().SQL);
    ASSERT_EQ(2u, tabs.size());
    EXPECT_EQ("a", tabs[0]->Operator_Lookup("TabName").StringValue());
    EXPECT_EQ("c", tabs[1]->Operator_Lookup("TabName").StringValue());

    EXPECT_EQ("The database could not process the submitted SQL.",
              MessageOf<Vantor::InvalidSQLException>([&] { info->GetAll("Nope = 1", ""); }));

    // A class the factory does not map gives empty entries.
    DBObject::Factory = std::make_shared<Vantor::DBObjectFactory>();
    // The rows are still listed, with a null pointer for each one the factory cannot build, so a
    // caller must check entries before using them.
    std::vector<DBObjectPtr> unmapped = info->GetAll("", "");
    ASSERT_EQ(3u, unmapped.size());
    EXPECT_EQ(nullptr, unmapped[0]);
}

TEST_F(RecordTest, CreateHandsOutOneObjectPerTableAndKey) {
    auto saved = SavedTab(1, "one");
    const int64_t id = saved->GetColumn("ID").Int64Value();
    // Save left the object in the cache. Clearing it forces the next Create to load the row, so
    // the test sees Create fill the cache itself.
    DBObject::ClearCacheForTesting();

    DBObjectPtr first = DBObject::Create("Tab", id, nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->IsNew());
    EXPECT_EQ(first, DBObject::Create("Tab", id, nullptr));
    // Only stored records are shared. An id of -1 gives a new record on each call, and so does 77,
    // which has no row; caching either would make unrelated callers edit one object.
    EXPECT_NE(first, DBObject::Create("Tab", -1, nullptr));
    EXPECT_NE(DBObject::Create("Tab", -1, nullptr), DBObject::Create("Tab", -1, nullptr));
    EXPECT_NE(DBObject::Create("Tab", 77, nullptr), DBObject::Create("Tab", 77, nullptr));
    EXPECT_EQ(nullptr, DBObject::Create("Nothing", 1, nullptr));

    // The row goes; the cached object stays.
    ASSERT_TRUE(DBObject::Delete("Tab", "ID", id, nullptr));
    EXPECT_EQ(first, DBObject::Create("Tab", id, nullptr));
}

TEST_F(RecordTest, DeleteAndCleanup) {
    SavedTab(4, "x");
    mConn->ClearLog();
    // Zero and negative values are refused before any SQL is built, so a key that was never
    // assigned cannot reach a DELETE.
    EXPECT_FALSE(DBObject::Delete("Tab", "DatabaseID", 0, nullptr));
    EXPECT_FALSE(DBObject::Delete("Tab", "DatabaseID", -2, nullptr));
    EXPECT_TRUE(mConn->Log().empty());
    EXPECT_TRUE(DBObject::Delete("Tab", "DatabaseID", 4, nullptr));
    EXPECT_EQ("DELETE FROM Tab WHERE DatabaseID = 4", LastLogged());
    EXPECT_EQ(0, Count(*mConn, "SELECT count(*) FROM Tab"));

    // Here the connection is passed in; the calls with nullptr use the default one. A failed
    // statement is shown to the user and returns false, with no exception.
    EXPECT_FALSE(DBObject::Delete("Nope", "ID", 3, mConn));
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ("Error deleting from 'Nope' table: no such table: Nope\nCommand:\n"
              "DELETE FROM Nope WHERE ID = 3",
              Shown()[0]);

    ASSERT_TRUE(mConn->SQLExecute("INSERT INTO Shelf (Name, deleted) VALUES ('a', 1), ('b', 0)"));
    // Removes the rows whose deleted column is 1: 'a' goes and 'b' stays.
    EXPECT_TRUE(DBObject::Cleanup("Shelf"));
    EXPECT_EQ(1, Count(*mConn, "SELECT count(*) FROM Shelf"));
    EXPECT_FALSE(DBObject::Cleanup("Tab")); // no deleted column; nothing shown
    EXPECT_EQ(1u, Shown().size());
}

TEST_F(RecordTest, TheFourExceptionsAndTheirMessages) {
    auto tab = DBObject::New<Tab>();
    EXPECT_EQ("There is no column named 'Bogus' on table 'Tab'.",
              MessageOf<Vantor::ColumnNotFoundException>([&] { tab->Operator_Lookup("Bogus"); }));
    EXPECT_EQ("There is no column named 'Bogus' on table 'Tab'.",
              MessageOf<Vantor::ColumnNotFoundException>(
                  [&] { tab->Operator_Lookup("Bogus", Variant(1)); }));
    EXPECT_FALSE(tab->HasColumn("Bogus"));
    // The message has the name as it was asked for, "Shelf", not the key column ShelfID that a
    // parent is found by.
    EXPECT_EQ("There is no column named 'Shelf' on table 'Tab'.",
              MessageOf<Vantor::ColumnNotFoundException>([&] { tab->Parent("Shelf"); }));
    EXPECT_EQ("There is no column named 'Nope' on table 'DatabaseInfo'.",
              MessageOf<Vantor::ColumnNotFoundException>(
                  [&] { DBObject::ByColumn<DatabaseInfo>("Nope", "x"); }));

    EXPECT_EQ("There is no table named 'SqlHistory' in database 'Orvane Lite.sqlite'.",
              MessageOf<Vantor::TableNotFoundException>([&] { DBObject::New<SqlHistory>(); }));
    // A failed Connect and no Connect at all differ: after a failed one the table is reported
    // missing from a database named '', while a connection that never tried counts as not
    // connected.
    auto fileless = std::make_shared<DBConnection>();
    EXPECT_FALSE(fileless->Connect(FolderItem(), ""));
    EXPECT_EQ("There is no table named 'Tab' in database ''.",
              MessageOf<Vantor::TableNotFoundException>([&] { DBObject::New<Tab>(fileless); }));

    auto never = std::make_shared<DBConnection>();
    EXPECT_EQ("Table 'Tab' does not have a DBConnection.",
              MessageOf<Vantor::DatabaseNotConnectedException>([&] { DBObject::New<Tab>(never); }));
    // From here on nothing can fall back to the default connection, so checks that need it belong
    // above this line.
    DBConnection::Default.reset();
    EXPECT_EQ(
        "Table 'DatabaseInfo' does not have a DBConnection.",
        MessageOf<Vantor::DatabaseNotConnectedException>([&] { DBObject::New<DatabaseInfo>(); }));
    // The loading constructors raise NilObjectException without a connection, where New raises
    // DatabaseNotConnectedException. Code that catches one does not thereby cover the other.
    EXPECT_THROW(DBObject::ById<Tab>(1), NilObjectException);
    EXPECT_THROW(DBObject::ByColumn<Tab>("TabName", "x"), NilObjectException);
    EXPECT_FALSE(DBObject::Delete("Tab", "ID", 0, nullptr)); // no statement, no connection needed
    EXPECT_THROW(DBObject::Delete("Tab", "ID", 1, nullptr), NilObjectException);

    // The statement passed in does not appear in the message, so both calls give the same text.
    EXPECT_EQ("The database could not process the submitted SQL.",
              Vantor::InvalidSQLException("SELECT 1").Message);
    EXPECT_EQ("The database could not process the submitted SQL.",
              Vantor::InvalidSQLException("anything").Message);
}

TEST_F(RecordTest, ColumnsByNameAndRelatedRecords) {
    auto shelf = DBObject::New<Shelf>();
    shelf->Operator_Lookup("Name", Variant("top"));
    ASSERT_TRUE(shelf->Save());
    const int64_t shelfID = shelf->GetColumn("ID").Int64Value();
    for (const char* label : {"red", "blue"}) {
        auto box = DBObject::New<Box>();
        box->Operator_Lookup("ShelfID", Variant(shelfID));
        box->Operator_Lookup("Label", Variant(label));
        ASSERT_TRUE(box->Save());
    }
    auto box = DBObject::ById<Box>(1);

    // Read: the column first, else the record its key column names.
    Variant parent = box->Operator_Lookup("Shelf");
    auto viaLookup = std::dynamic_pointer_cast<Shelf>(parent.ObjectValue());
    ASSERT_NE(nullptr, viaLookup);
    EXPECT_EQ("top", viaLookup->Operator_Lookup("Name").StringValue());
    EXPECT_EQ(shelfID, box->Operator_Lookup("ShelfID").Int64Value());
    EXPECT_EQ("top", box->Parent("Shelf")->GetColumn("Name").StringValue());
    EXPECT_NE(nullptr, box->Operator_LookupRecord("Shelf", true));
    EXPECT_EQ(box->Operator_LookupRecord("Shelf", false)->GetColumn("ID").Int64Value(),
              box->Operator_LookupRecord("Shelf", true)->GetColumn("ID").Int64Value());

    // A key column whose class is not mapped: no object.
    auto tab = SavedTab(shelfID, "t");
    // Tab does have DatabaseID, so the name is accepted, but no class Database is mapped. The
    // result is nil, whereas a name with no key column at all raises ColumnNotFoundException.
    EXPECT_TRUE(tab->Operator_Lookup("Database").IsNil());

    // Children: the child table's rows that refer to this record.
    std::vector<DBObjectPtr> boxes = shelf->Children("Boxes");
    // Two boxes were loaded after the list query, one statement each, which puts that query third
    // from the end.
    EXPECT_EQ("SELECT ID FROM Box WHERE ShelfID = " + std::to_string(shelfID),
              mConn->Log()[mConn->Log().size() - 3].SQL);
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("blue", boxes[1]->GetColumn("Label").StringValue());
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ("Box is a child of Shelf", Shown()[0]);

    // No key column on the child: no message, and the failed select gives none.
    auto info = DBObject::New<DatabaseInfo>();
    info->Operator_Lookup("FullPath", Variant("/x"));
    ASSERT_TRUE(info->Save());
    // Tab has DatabaseID but no DatabaseInfoID, the column this parent's name leads to. Children
    // gives an empty list here, though GetAll raises InvalidSQLException for a bad condition.
    EXPECT_TRUE(info->Children("Tabs").empty());
    EXPECT_EQ(1u, Shown().size());

    // Duplicate: every value but the key, as a new record.
    auto copy = box->Duplicate();
    EXPECT_TRUE(copy->IsNew());
    EXPECT_EQ("", copy->GetColumn("ID").StringValue());
    EXPECT_EQ("red", copy->GetColumn("Label").StringValue());
    ASSERT_TRUE(copy->Save());
    // Boxes 1 and 2 already exist, so the copy of box 1 gets key 3.
    EXPECT_EQ(3, copy->GetColumn("ID").Int64Value());
    EXPECT_EQ(2, Count(*mConn, "SELECT count(*) FROM Box WHERE Label = 'red'"));
}

TEST_F(RecordTest, TheFactoryPicksAConstructorByTheId) {
    auto saved = SavedTab(1, "x");
    Vantor::DBObjectFactory& factory = Factory();
    factory.AddClassToMap(Tab::TypeInfo()); // again: still one entry

    DBObjectPtr fresh = factory.CreateNewInstance("Tab", -1, nullptr);
    ASSERT_NE(nullptr, std::dynamic_pointer_cast<Tab>(fresh));
    EXPECT_TRUE(fresh->IsNew());
    EXPECT_EQ("", fresh->GetColumn("ID").StringValue());

    // The class name matches regardless of letter case: "tab" finds Tab. Id 1 is the row saved at
    // the top of this test.
    DBObjectPtr loaded = factory.CreateNewInstance("tab", 1, mConn);
    EXPECT_FALSE(loaded->IsNew());
    EXPECT_EQ("x", loaded->GetColumn("TabName").StringValue());
    DBObjectPtr absent = factory.CreateNewInstance("DatabaseInfo", 7, nullptr);
    EXPECT_TRUE(absent->IsNew());
    EXPECT_EQ(7, absent->GetColumn("ID").Int64Value());
    EXPECT_EQ(nullptr, factory.CreateNewInstance("Unknown", 1, nullptr));

    // Registered through a record object.
    Vantor::DBObjectFactory other;
    other.AddClassToMap(*saved);
    EXPECT_NE(nullptr, other.CreateNewInstance("Tab", -1, nullptr));

    // The first fitting constructor wins; none fitting is an error.
    Vantor::ClassInfo twoFirst = Tab::TypeInfo();
    twoFirst.Name = "TwoFirst";
    std::swap(twoFirst.Constructors[0], twoFirst.Constructors[1]);
    other.AddClassToMap(twoFirst);
    DBObjectPtr viaTwo = other.CreateNewInstance("TwoFirst", -1, nullptr);
    EXPECT_TRUE(viaTwo->IsNew());
    // In the usual order -1 picks the constructor without an id and the key stays empty. With the
    // two swapped, the by-id constructor is tried first, accepts -1 and keeps it as the key.
    EXPECT_EQ(-1, viaTwo->GetColumn("ID").Int64Value()); // the by-id constructor ran

    Vantor::ClassInfo oneOnly = Tab::TypeInfo();
    oneOnly.Name = "OneOnly";
    oneOnly.Constructors.pop_back();
    other.AddClassToMap(oneOnly);
    EXPECT_NE(nullptr, other.CreateNewInstance("OneOnly", -1, nullptr));
    // With the last constructor removed, an id of 3 fits none. The expected "" is the exception's
    // empty message; had nothing been raised, MessageOf would return its marker text instead.
    EXPECT_EQ("",
              MessageOf<RuntimeException>([&] { other.CreateNewInstance("OneOnly", 3, nullptr); }));
}
