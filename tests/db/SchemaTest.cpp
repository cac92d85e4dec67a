// The schema readers and the schema model on a database with every kind of
// object and names that need quoting.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "db/SchemaHelpers.h"

#include "DBTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Yield.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace SchemaHelpers;

namespace {

// Names with a bracket, a double quote, an apostrophe, a space and letters above ASCII each break
// a different way of quoting. UNIQUE on alpha.c makes the engine add sqlite_autoindex_alpha_1, an
// index without SQL text, while an INTEGER PRIMARY KEY makes no index at all. Tests below compare
// complete name lists, so an object added here must be added to those lists too.
const char* kSchema = R"sql(
CREATE TABLE Beta(id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'x', v REAL);
CREATE TABLE alpha(a, b, c UNIQUE);
CREATE INDEX ab ON alpha(b, a);
CREATE UNIQUE INDEX uq ON Beta(name);
CREATE VIEW vw AS SELECT id, name FROM Beta;
CREATE TRIGGER tr AFTER INSERT ON Beta BEGIN SELECT 1; END;
CREATE TABLE [Order Details](x);
CREATE TABLE "q""t"(y INTEGER PRIMARY KEY);
CREATE INDEX "q""i" ON "q""t"(y);
CREATE TABLE "a]b"(z);
CREATE TABLE "it's"(w);
CREATE TABLE "Größe"("Maß" TEXT);
)sql";

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
std::vector<std::string> NamesOf(const std::vector<DBObjectPtr>& objects) {
    std::vector<std::string> names;
    for (const auto& o : objects)
        names.push_back(o->Name);
    return names;
}

// Compares names exactly and gives null for no match. Callers that dereference the result at once
// rely on the object being in kSchema.
DBObjectPtr Find(const std::vector<DBObjectPtr>& objects, const std::string& name) {
    for (const auto& o : objects)
        if (o->Name == name)
            return o;
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so a drop or rename in one test does not reach
// the next.
class Schema : public ::testing::Test {
protected:
    // Member initializers run before this body, so db is already open when the controller takes
    // it. Both then share one connection, and an error the controller causes can be read from db.
    Schema() { c.SetConnectionForTesting(db); }
    SQLiteDatabasePtr db = DBTest::NewDatabase(kSchema);
    // The controller over the same connection, which asks the file about
    // an object and drops it.
    DatabaseController c;
    // Reads the schema anew on each call. A list taken earlier is a snapshot that still holds
    // objects dropped since, which DropTablesAndViews makes use of.
    std::vector<DBObjectPtr> Objects() {
        auto objects = GetSchemaObjects(db, TextEncoding::UTF8);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. The empty list below then lets the caller go on.
        EXPECT_TRUE(objects.has_value());
        return objects.value_or(std::vector<DBObjectPtr>());
    }
};

} // namespace

TEST_F(Schema, ObjectsInBinaryNameOrder) {
    std::vector<DBObjectPtr> objects = Objects();
    // Order by bytes: upper case (B, G, O) comes before lower case, and "a]b" comes before "ab"
    // because ] is 0x5D and b is 0x62.
    EXPECT_EQ(NamesOf(objects), (std::vector<std::string>{
                                    "Beta", "Größe", "Order Details", "a]b", "ab", "alpha", "it's",
                                    "q\"i", "q\"t", "sqlite_autoindex_alpha_1", "tr", "uq", "vw"}));
    // Views and triggers store no data, so their root page is 0. The automatic index has pages,
    // but its SQL is NULL in the schema table.
    struct Expect {
        const char* name;
        const char* type;
        const char* table;
        bool hasRootPage;
        bool hasSQL;
    } expected[] = {
        {"Beta", "table", "Beta", true, true},
        {"ab", "index", "alpha", true, true},
        {"sqlite_autoindex_alpha_1", "index", "alpha", true, false},
        {"vw", "view", "vw", false, true},
        {"tr", "trigger", "Beta", false, true},
    };
    for (const Expect& e : expected) {
        DBObjectPtr o = Find(objects, e.name);
        // Stops the test here, since the checks below dereference the pointer.
        ASSERT_TRUE(o) << e.name;
        EXPECT_EQ(o->Type, e.type) << e.name;
        EXPECT_EQ(o->TableName, e.table) << e.name;
        // Compares whether there is a root page and not its number, which depends on how the file
        // was laid out.
        EXPECT_EQ(o->RootPage > 0, e.hasRootPage) << e.name;
        EXPECT_EQ(!o->SQL.empty(), e.hasSQL) << e.name;
    }
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // engine keeps the statement's text after CREATE TABLE as it was written.
    EXPECT_EQ(Find(objects, "Beta")->SQL.rfind("CREATE TABLE Beta(", 0), 0u);
}

TEST_F(Schema, TableColumns) {
    auto columns = GetTableColumns(db, "Beta");
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->size(), 3u);
    // These references point into objects held by columns, which must outlive them.
    const DBColumn& id = *(*columns)[0];
    const DBColumn& name = *(*columns)[1];
    const DBColumn& v = *(*columns)[2];
    EXPECT_EQ(id.CID, 0);
    EXPECT_EQ(id.Name, "id");
    EXPECT_EQ(id.Type, "INTEGER");
    EXPECT_TRUE(id.PrimaryKey);
    // The flag tells whether NOT NULL was declared. A primary key without those words reads as
    // false.
    EXPECT_FALSE(id.NotNull);
    // A column without a default gives an empty string. A default of the empty text would read as
    // two quotes, because the value is kept as SQL source, as with 'x' for name below.
    EXPECT_EQ(id.DefaultValue, "");
    EXPECT_EQ(name.CID, 1);
    EXPECT_TRUE(name.NotNull);
    EXPECT_FALSE(name.PrimaryKey);
    EXPECT_EQ(name.DefaultValue, "'x'");
    EXPECT_EQ(v.Type, "REAL");

    // Every name that needs quoting still reaches its own table.
    struct Case {
        const char* table;
        const char* column;
    } cases[] = {{"Order Details", "x"}, {"q\"t", "y"},    {"a]b", "z"},
                 {"it's", "w"},          {"Größe", "Maß"}, {"vw", "name"}};
    for (const Case& c : cases) {
        auto cols = GetTableColumns(db, c.table);
        ASSERT_TRUE(cols) << c.table;
        ASSERT_FALSE(cols->empty()) << c.table;
        // The last column is compared: the tables here have just one, and vw has id and then name.
        EXPECT_EQ(cols->back()->Name, c.column) << c.table;
    }
    // A name that is no table: the pragma answers with no rows.
    auto none = GetTableColumns(db, "no such table");
    // An empty list that is present means the question was asked and had no rows. A missing list
    // means that there was no SQLite connection to ask.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(Schema, IndexesAndTheirColumns) {
    auto indexes = GetTableIndexes(db, "alpha");
    ASSERT_TRUE(indexes);
    // One index is ab and the other is made by the engine for UNIQUE on c.
    ASSERT_EQ(indexes->size(), 2u);
    DBIndexPtr ab, automatic;
    // Sorts the two by name, so the test does not depend on the order of the list. Whatever is not
    // "ab" lands in automatic.
    for (const auto& i : *indexes)
        (i->Name == "ab" ? ab : automatic) = i;
    // Fails if both entries went to the same variable, before either one is dereferenced.
    ASSERT_TRUE(ab && automatic);
    EXPECT_FALSE(ab->Unique);
    EXPECT_EQ(automatic->Name, "sqlite_autoindex_alpha_1");
    EXPECT_TRUE(automatic->Unique);
    // Columns come in the order of the index, (b, a), and not in that of the table.
    EXPECT_EQ(c.IndexColumns(*ab), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(c.IndexColumns(*automatic), (std::vector<std::string>{"c"}));

    auto info = GetIndexColumns(db, "ab");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->size(), 2u);
    EXPECT_EQ((*info)[0]->SeqNo, 0);
    // CID is the column's position in the table and SeqNo its position in the index. In alpha(a,
    // b, c), b is column 1 but comes first in ab.
    EXPECT_EQ((*info)[0]->CID, 1);
    EXPECT_EQ((*info)[0]->Name, "b");
    EXPECT_EQ((*info)[1]->SeqNo, 1);
    EXPECT_EQ((*info)[1]->CID, 0);

    auto quoted = GetTableIndexes(db, "q\"t");
    ASSERT_TRUE(quoted);
    // Just q"i is listed: y is an INTEGER PRIMARY KEY, which is the rowid itself and needs no
    // index.
    ASSERT_EQ(quoted->size(), 1u);
    EXPECT_EQ(c.IndexColumns(*(*quoted)[0]), (std::vector<std::string>{"y"}));

    DBIndex index;
    index.Name = "ab";
    // No connection gives no list, while an unknown index on an open connection gives an empty
    // one, as checked next.
    EXPECT_FALSE(DatabaseController().IndexColumns(index));
    DBIndex gone;
    gone.Name = "gone";
    ASSERT_TRUE(c.IndexColumns(gone));
    EXPECT_TRUE(c.IndexColumns(gone)->empty());
}

TEST_F(Schema, ColumnsAndIndexesByObjectType) {
    std::vector<DBObjectPtr> objects = Objects();
    // A view has columns but no indexes, so the first call gives a list and the second gives none.
    EXPECT_EQ(c.ObjectColumns(*Find(objects, "vw"))->size(), 2u);
    EXPECT_FALSE(c.TableIndexes(*Find(objects, "vw")));
    EXPECT_FALSE(c.ObjectColumns(*Find(objects, "ab")));
    EXPECT_FALSE(c.ObjectColumns(*Find(objects, "tr")));
    EXPECT_FALSE(c.TableIndexes(*Find(objects, "tr")));
    // The one index is uq; the primary key of Beta adds none.
    EXPECT_EQ(c.TableIndexes(*Find(objects, "Beta"))->size(), 1u);
    EXPECT_EQ(c.ObjectColumns(*Find(objects, "a]b"))->size(), 1u);

    DBObject upper;
    // The type is matched without regard to case, so an object typed "TABLE" is still a table.
    upper.Type = "TABLE";
    upper.Name = "Beta";
    EXPECT_EQ(c.ObjectColumns(upper)->size(), 3u);
    EXPECT_EQ(c.TableIndexes(upper)->size(), 1u);

    DBObject table;
    table.Type = "table";
    table.Name = "Beta";
    DatabaseController unconnected;
    EXPECT_FALSE(unconnected.ObjectColumns(table));
    EXPECT_FALSE(unconnected.TableIndexes(table));
    EXPECT_FALSE(unconnected.IsIntegerPrimaryKey(table, "id"));
    // Without a connection the readers answer with nothing, but a drop throws, so it cannot pass
    // for one that was merely refused.
    EXPECT_THROW(unconnected.DropObject(table), NilObjectException);
}

TEST(SchemaModel, IsIntegerPrimaryKeyOnlyForTheRowidAlias) {
    // The type must be INTEGER, in either case; INT will not do. DESC after a column's own PRIMARY
    // KEY ends the alias, yet DESC inside a table constraint does not, which is how SQLite itself
    // behaves. A key of two columns, a WITHOUT ROWID table and a view have no alias. Columns that
    // are themselves named rowid or oid do not disturb the answer for id.
    struct Case {
        const char* create;
        const char* column;
        bool expected;
    } cases[] = {
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, a)", "id", true},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, a)", "ID", true},
        {"CREATE TABLE t(id integer primary key autoincrement)", "id", true},
        {"CREATE TABLE t(id INTEGER, a, PRIMARY KEY(id))", "id", true},
        {"CREATE TABLE t(id INTEGER, PRIMARY KEY(id DESC))", "id", true},
        {"CREATE TABLE t(rowid TEXT, oid, id INTEGER PRIMARY KEY)", "id", true},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, a)", "a", false},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, a)", "b", false},
        {"CREATE TABLE t(id TEXT PRIMARY KEY)", "id", false},
        {"CREATE TABLE t(id INT PRIMARY KEY)", "id", false},
        {"CREATE TABLE t(id INTEGER, n INTEGER)", "id", false},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY DESC)", "id", false},
        {"CREATE TABLE t(a INTEGER, b INTEGER, PRIMARY KEY(a, b))", "a", false},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY) WITHOUT ROWID", "id", false},
        {"CREATE TABLE u(id INTEGER PRIMARY KEY); CREATE VIEW t AS SELECT id FROM u", "id", false},
    };
    for (const Case& c : cases) {
        DatabaseController controller;
        // Each case gets its own database, because each one creates its own t.
        controller.SetConnectionForTesting(DBTest::NewDatabase(c.create));
        DBObject t;
        // The type stays "table" even where t is a view, so the false answer in that case comes
        // from the database.
        t.Type = "table";
        t.Name = "t";
        EXPECT_EQ(controller.IsIntegerPrimaryKey(t, c.column), c.expected)
            << c.create << " / " << c.column;
    }
    DatabaseController controller;
    controller.SetConnectionForTesting(
        DBTest::NewDatabase("CREATE TABLE [my t](Id INTEGER PRIMARY KEY)"));
    DBObject quoted;
    // Type is left unset: the answer needs just the name. The name has a space, and "id" must
    // still match the column written as Id.
    quoted.Name = "my t";
    EXPECT_TRUE(controller.IsIntegerPrimaryKey(quoted, "id"));
    quoted.Name = "missing";
    // An unknown table gives false and no exception.
    EXPECT_FALSE(controller.IsIntegerPrimaryKey(quoted, "id"));
}

TEST_F(Schema, DropTablesAndViews) {
    // Taken once before the drops. The entries stay usable afterwards, so the same object can be
    // dropped a second time.
    std::vector<DBObjectPtr> objects = Objects();
    for (const char* name : {"Order Details", "a]b", "q\"t", "it's", "Größe", "vw"}) {
        DBObjectPtr o = Find(objects, name);
        ASSERT_TRUE(o) << name;
        EXPECT_TRUE(c.DropObject(*o)) << name << ": " << db->ErrorMessage();
        // Dropped already: the second time fails and says why.
        EXPECT_FALSE(c.DropObject(*o)) << name;
        EXPECT_TRUE(db->Error());
    }
    // Only tables and views are dropped.
    EXPECT_FALSE(c.DropObject(*Find(objects, "ab")));
    EXPECT_FALSE(c.DropObject(*Find(objects, "tr")));
    // q"i is missing although no call named it: an index goes with its table. Beta stays, since
    // dropping the view vw leaves the table it reads alone.
    EXPECT_EQ(
        NamesOf(Objects()),
        (std::vector<std::string>{"Beta", "ab", "alpha", "sqlite_autoindex_alpha_1", "tr", "uq"}));
}

TEST_F(Schema, RenameTable) {
    // The old name holds a bracket and the new one both a bracket and a double quote, so each side
    // needs its own quoting.
    EXPECT_TRUE(RenameTable(db, "a]b", "new ]name\"")) << db->ErrorMessage();
    EXPECT_TRUE(RenameTable(db, "Order Details", "Größe 2")) << db->ErrorMessage();
    // Beta exists already, so the engine refuses and alpha keeps its name, as the list read again
    // below shows.
    EXPECT_FALSE(RenameTable(db, "alpha", "Beta"));
    EXPECT_TRUE(db->Error());
    EXPECT_FALSE(RenameTable(db, "missing", "other"));
    std::vector<DBObjectPtr> objects = Objects();
    EXPECT_TRUE(Find(objects, "new ]name\""));
    EXPECT_TRUE(Find(objects, "Größe 2"));
    EXPECT_FALSE(Find(objects, "a]b"));
    EXPECT_TRUE(Find(objects, "alpha"));
}

TEST_F(Schema, VacuumAndReport) {
    DBTest::RecordingSink status;
    VacuumDatabase(db);
    // False means no error, yet the sink still gets a line of text for the success.
    EXPECT_FALSE(ReportDatabaseError(db, &status));
    EXPECT_EQ(status.Texts, std::vector<std::string>{"Command completed successfully"});

    db->SQLExecute("SELEC 1");
    EXPECT_TRUE(ReportDatabaseError(db, &status));
    // The text is the engine's error code, a colon and its message; 1 is SQLITE_ERROR.
    EXPECT_EQ(status.Texts.back(), "1: near \"SELEC\": syntax error");
    // The sink may be null, and the answer stays the same. It is still true on this second call,
    // so reporting does not clear the error, and the count below shows that no text was added.
    EXPECT_TRUE(ReportDatabaseError(db, nullptr));
    EXPECT_EQ(status.Texts.size(), 2u);

    // A vacuum inside an open transaction fails and says so.
    db->SQLExecute("INSERT INTO alpha VALUES (1, 2, 3)");
    // The INSERT leaves a transaction open. Without it the vacuum below would succeed.
    ASSERT_TRUE(db->InTransaction());
    VacuumDatabase(db);
    EXPECT_TRUE(ReportDatabaseError(db, &status));
    EXPECT_EQ(status.Texts.back(), "1: cannot VACUUM from within a transaction");

    EXPECT_THROW(ReportDatabaseError(nullptr, &status), NilObjectException);
}

TEST(SchemaHelpers, EmptyDatabaseAndOtherConnections) {
    auto empty = DBTest::NewDatabase("");
    auto objects = GetSchemaObjects(empty, TextEncoding::UTF8);
    ASSERT_TRUE(objects);
    EXPECT_TRUE(objects->empty());

    // A connection that is not SQLite and records the statements sent to it.
    auto other = std::make_shared<DBTest::OtherDatabase>();
    // The helpers treat a connection of another kind and a null one alike: they give no list or
    // false, and send nothing.
    for (DatabasePtr db : {DatabasePtr(other), DatabasePtr()}) {
        EXPECT_FALSE(GetTableColumns(db, "t"));
        EXPECT_FALSE(GetIndexColumns(db, "i"));
        EXPECT_FALSE(GetTableIndexes(db, "t"));
        EXPECT_FALSE(GetSchemaObjects(db, TextEncoding::UTF8));
        EXPECT_FALSE(RenameTable(db, "t", "u"));
        VacuumDatabase(db);
    }
    // Checked before the drop below, which does send a statement.
    EXPECT_TRUE(other->Executed.empty());
    DatabaseController onOther;
    onOther.SetConnectionForTesting(other);
    DBObject t;
    t.Type = "table";
    t.Name = "t";
    EXPECT_FALSE(onOther.ObjectColumns(t));
    EXPECT_FALSE(onOther.IsIntegerPrimaryKey(t, "id"));
    EXPECT_TRUE(onOther.DropObject(t));
    // Dropping needs no schema reader, so it works on this connection too, with the name in
    // brackets.
    EXPECT_EQ(other->Executed, std::vector<std::string>{"DROP TABLE [t]"});
}

// A failed query gives an empty list, not no list, and leaves the error set.
TEST(SchemaHelpers, FailedQueryGivesAnEmptyList) {
    auto db = DBTest::NewDatabase("CREATE TABLE t(a)");
    // With the connection closed, the queries below fail in the engine although the pointer is
    // still a SQLite database.
    db->Close();
    auto columns = GetTableColumns(db, "t");
    // The list is present but empty, unlike the missing list for a null connection, so callers
    // have to look at Error to tell a failure from a table without columns.
    ASSERT_TRUE(columns);
    EXPECT_TRUE(columns->empty());
    EXPECT_TRUE(db->Error());
    auto objects = GetSchemaObjects(db, TextEncoding::UTF8);
    ASSERT_TRUE(objects);
    EXPECT_TRUE(objects->empty());
}

// The text of a UTF-16 database reaches the model once converted: a table
// named Größe shows as Größe.
TEST(SchemaHelpers, UTF16Databases) {
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        FolderItem file = DBTest::NewFile();
        // The encoding goes in as a separate statement because SQLite fixes it when the first
        // content is written.
        DBTest::NewDatabase("CREATE TABLE \"Größe\"(\"Maß\" TEXT); CREATE TABLE t(u UNIQUE)",
                            std::string("PRAGMA encoding = '") + encoding + "'", file);
        DatabaseController c;
        // The controller opens the file itself, so the encoding it reports comes from the
        // database.
        ASSERT_TRUE(c.ConnectToSQLite(file));
        TextEncoding e = c.DBEncoding();
        EXPECT_NE(e, TextEncoding::UTF8) << encoding;
        auto objects = GetSchemaObjects(c.ConnectionForTesting(), e);
        ASSERT_TRUE(objects);
        // The two tables and the automatic index for u, in byte order: Größe,
        // sqlite_autoindex_t_1, t.
        ASSERT_EQ(objects->size(), 3u) << encoding;
        DBObject& g = *(*objects)[0];
        EXPECT_EQ(g.Name, "Größe") << encoding;
        EXPECT_EQ(g.TableName, "Größe");
        EXPECT_EQ(g.Type, "table");
        EXPECT_EQ(g.SQL, "CREATE TABLE \"Größe\"(\"Maß\" TEXT)");
        EXPECT_EQ((*objects)[1]->Name, "sqlite_autoindex_t_1");
        // The engine stores NULL as the SQL of an automatic index, and the model shows that as an
        // empty string.
        EXPECT_EQ((*objects)[1]->SQL, "");
        auto columns = c.ObjectColumns(g);
        ASSERT_TRUE(columns);
        ASSERT_EQ(columns->size(), 1u);
        EXPECT_EQ((*columns)[0]->Name, "Maß");
        // Generic UTF-16 (what a failed encoding query gives) reads the
        // same names.
        auto generic = GetSchemaObjects(c.ConnectionForTesting(), TextEncoding::UTF16);
        ASSERT_TRUE(generic);
        EXPECT_EQ((*generic)[0]->Name, "Größe");
    }
}

namespace {
// Counted at namespace scope, so each test that uses it must first set it back to 0.
int gYields = 0;
void CountYield() {
    ++gYields;
}
} // namespace

TEST_F(Schema, ReadersYieldAfterEachRow) {
    gYields = 0;
    Cooperative::gYieldHook = CountYield;
    std::vector<DBObjectPtr> objects = Objects();
    // The count so far, taken off the total below to leave just the yields of the column reader.
    int afterObjects = gYields;
    GetTableColumns(db, "Beta");
    int afterColumns = gYields - afterObjects;
    // The hook is global. Left in place, it would go on counting in later tests.
    Cooperative::gYieldHook = nullptr;
    // A lower bound, so a reader may yield more often than once per row. Beta has three columns,
    // hence the 3 below.
    EXPECT_GE(afterObjects, int(objects.size()));
    EXPECT_GE(afterColumns, 3);
}

// A schema big enough to be sorted in runs that are merged still comes in
// the engine's own order by name (its binary collation: bytes, a prefix
// first, upper case before lower), whether its merges end in the vector
// they began in or in the other, and with a short run left over.
TEST(SchemaOrder, ABigSchemaByNameInTheEnginesOrder) {
    for (int views : {9000, 3000, 1025}) {
        FolderItem file = DBTest::NewFile();
        auto db = std::make_shared<SQLiteDatabase>();
        db->DatabaseFile = file;
        ASSERT_TRUE(db->CreateDatabaseFile());
        // Closed so that the raw connection below has the file to itself while it changes the
        // schema table.
        db->Close();
        {
            // Written straight into the schema, so that thousands of objects
            // take no time to make; the names mix cases, prefixes and bytes
            // above ASCII.
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file.NativePath().c_str(), &raw), SQLITE_OK);
            // Without writable_schema the engine refuses inserts into sqlite_master. One
            // transaction around them all saves a commit per row.
            std::string sql = "PRAGMA writable_schema = ON; BEGIN;";
            const char* stems[] = {"b", "Bz", "a", "\xC3\xA9", "ab", "a_", "Ay"};
            for (int i = 0; i < views; ++i) {
                // The first seven names are the bare stems, which are prefixes of later names.
                // After that a number is added: for 9000 views, i = 7 gives "b" and 7 * 7919 %
                // 9000 = 1433, so "b1433". 7919 is a prime that divides none of the three sizes,
                // so the numbers do not repeat and no name occurs twice.
                std::string name =
                    stems[i % 7] + (i < 7 ? std::string() : std::to_string(i * 7919 % views));
                // Root page 0, as a view has no pages.
                sql += "INSERT INTO sqlite_master VALUES ('view', '" + name + "', '" + name +
                       "', 0, 'CREATE VIEW \"" + name + "\" AS SELECT 1');";
            }
            sql += "COMMIT;";
            ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(raw);
            sqlite3_close(raw);
        }
        // Connects again, so that the schema is read from the changed file.
        ASSERT_TRUE(db->Connect());
        std::vector<std::string> engine;
        // The engine's own ORDER BY gives the expected list, so nothing here repeats its rules for
        // comparing names.
        for (RecordSetPtr rs = db->SQLSelect("SELECT name FROM sqlite_master ORDER BY name");
             rs && !rs->IsEOF(); rs->MoveNext())
            engine.push_back(rs->IdxField(1).StringValue());
        ASSERT_EQ(engine.size(), size_t(views));
        auto objects = GetSchemaObjects(db, TextEncoding::UTF8);
        ASSERT_TRUE(objects);
        std::vector<std::string> names;
        // A null entry, such as a merge that lost an object would leave, shows as "(none)" in the
        // comparison and does not crash the test.
        for (const DBObjectPtr& o : *objects)
            names.push_back(o ? o->Name : std::string("(none)"));
        EXPECT_EQ(names, engine) << views;
        db->Close();
    }
}
