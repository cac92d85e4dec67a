// The table definition reader and writer, and the rebuild: a table of
// designer changes on real files, each read back with SQLite's C API
// (schema, every row, indexes, triggers, views, foreign keys, the
// AUTOINCREMENT counter); refusals and failures at every step, by an
// injected step failure, a file layer that fails on the Nth write and a
// process killed at each step or write, leave the file byte-identical.
#include "db/TableRebuild.h"
#include "db/TableDefinition.h"

#include "DBTestSupport.h"
#include "platform/Text.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

using TableRebuild::Step;

// Named, so the helpers meet no others of the suite in one unity unit.
namespace table_rebuild_test {

namespace {

// Each part is something a rebuild of t could lose. Row 9 is inserted and deleted, so the
// AUTOINCREMENT counter stands at 9 while the highest id is 3. The trigger exists before the
// inserts, so log already holds four rows. b repeats (1, 2, 1) and c has a NULL, which the
// refusals below rely on. child points at t with ON DELETE CASCADE, so dropping t with enforcement
// on would empty it.
const char* kSchema = R"sql(
CREATE TABLE parent(id INTEGER PRIMARY KEY, name TEXT UNIQUE);
CREATE TABLE t(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  a TEXT NOT NULL DEFAULT 'x',
  b INTEGER CHECK (b >= 0),
  c REAL,
  p INTEGER REFERENCES parent(id) ON DELETE CASCADE
);
CREATE INDEX t_a ON t(a);
CREATE UNIQUE INDEX t_bc ON t(b, c);
CREATE TABLE log(x);
CREATE TRIGGER t_ins AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.id); END;
CREATE VIEW v AS SELECT id, a, b FROM t;
CREATE TABLE child(id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id) ON DELETE CASCADE);
INSERT INTO parent VALUES (1, 'one'), (2, 'two');
INSERT INTO t(id, a, b, c, p) VALUES (1, 'alpha', 1, 1.5, 1), (2, 'beta', 2, NULL, 2),
  (3, 'gamma', 1, 2.5, NULL), (9, 'delta', 2, 3.5, 1);
DELETE FROM t WHERE id = 9;
INSERT INTO child VALUES (1, 1), (2, 2), (3, 3);
)sql";

// The whole file as a string, read in binary mode so that two results can be compared byte for
// byte.
std::string Bytes(const FolderItem& file) {
    std::ifstream in(file.Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A plain connection of SQLite's own, for reading back what the engine left.
class Reader {
public:
    // Opened for writing but without the create flag: a missing file is not made, and a journal
    // left behind can be rolled back.
    explicit Reader(const FolderItem& file) {
        sqlite3_open_v2(file.NativePath().c_str(), &mDB, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Reader() { sqlite3_close(mDB); }
    // Every row of the query, its values as text ("NULL" for none) joined by
    // "|", rows by ";". An error reads "error: <message>".
    std::string Rows(const std::string& sql) { return TestSupport::SqliteRows(mDB, sql); }

private:
    sqlite3* mDB = nullptr;
};

// A plain struct and not a GoogleTest fixture, so a loop can make a fresh file and connection on
// each pass.
struct Fixture {
    FolderItem file = DBTest::NewFile();
    SQLiteDatabasePtr db;
    // Builds the file, closes it and opens it again, so the connection under test loads its schema
    // from the file.
    explicit Fixture(const char* schema = kSchema) {
        DBTest::NewDatabase(schema, "", file)->Close();
        Open();
    }
    // Opens a file that is already there and leaves its content alone. The default for file is not
    // used here, so no new file is made.
    explicit Fixture(const FolderItem& existing) : file(existing) { Open(); }
    // Returns void because ASSERT_TRUE may stand only in such a function. Enforcement of foreign
    // keys belongs to the connection and is not stored in the file, so it is switched on at each
    // opening.
    void Open() {
        db = std::make_shared<SQLiteDatabase>();
        db->DatabaseFile = file;
        ASSERT_TRUE(db->Connect()) << db->ErrorMessage();
        db->SQLExecute("PRAGMA foreign_keys = ON");
    }
    // On failure the test is marked as failed and an empty definition comes back, so the caller
    // can still go on.
    TableDefinition Read(const std::string& table = "t") {
        std::string error;
        auto def = TableDefinition::Read(*db, table, error);
        EXPECT_TRUE(def) << error;
        return def ? *def : TableDefinition();
    }
    int64_t ForeignKeys() {
        auto rs = db->SQLSelect("PRAGMA foreign_keys");
        return rs ? rs->IdxField(1).Int64Value() : -1;
    }
};

// The pointer leads into def.Columns, so adding or removing a column can make it invalid; look the
// column up again afterwards. The match is exact and uses the current name. An unknown name fails
// the test and returns a spare column, so the write that follows does not go through null.
ColumnDef* Col(TableDefinition& def, const std::string& name) {
    for (auto& c : def.Columns)
        if (c.Name == name)
            return &c;
    ADD_FAILURE() << "no column " << name;
    static ColumnDef none;
    return &none;
}

// An unknown name removes nothing and reports nothing, unlike Col.
void Remove(TableDefinition& def, const std::string& name) {
    std::erase_if(def.Columns, [&](const ColumnDef& c) { return c.Name == name; });
}

// What must hold after every change, made or refused, besides its own
// checks: the file is sound, the other tables keep their rows, the trigger
// and the view run.
void ExpectSound(Reader& r) {
    EXPECT_EQ(r.Rows("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(r.Rows("PRAGMA foreign_key_check"), "");
    // These rows are the first to go if t is dropped while ON DELETE CASCADE is in force.
    EXPECT_EQ(r.Rows("SELECT * FROM child ORDER BY id"), "1|1;2|2;3|3");
    EXPECT_EQ(r.Rows("SELECT * FROM parent ORDER BY id"), "1|one;2|two");
    // Looks for a working table left behind, such as new_t. The underscore is escaped, since LIKE
    // would otherwise let it stand for any character.
    EXPECT_EQ(r.Rows("SELECT count(*) FROM sqlite_master WHERE name LIKE 'new\\_%' ESCAPE '\\'"),
              "0");
}

} // namespace

// 1. Reading a definition and writing it again.

TEST(TableDefinition, ReadsWhatTheStatementHolds) {
    // p has UNIQUE (x, y) so that the foreign key on two columns has a parent key to refer to. The
    // other table puts many clauses into one statement: conflict clauses, both kinds of generated
    // column, named and unnamed constraints, and a quote inside its own name.
    Fixture g(R"sql(
CREATE TABLE p(x INTEGER PRIMARY KEY, y TEXT, UNIQUE (x, y));
CREATE TABLE "we""ird"(
  "a b" VARCHAR ( 10 ) CONSTRAINT nn NOT NULL ON CONFLICT IGNORE COLLATE NOCASE,
  k INT DEFAULT (1 + 2) CHECK (k > 0) UNIQUE,
  g AS (k * 2) STORED,
  h GENERATED ALWAYS AS (k || 'x'),
  r REFERENCES p(x) ON UPDATE SET NULL DEFERRABLE INITIALLY DEFERRED,
  s, t2 DEFAULT -1, u DEFAULT 'it''s',
  CONSTRAINT pk PRIMARY KEY (k DESC, s),
  CHECK (s <> 'no'),
  FOREIGN KEY (s, t2) REFERENCES p(x, y) ON DELETE CASCADE
) WITHOUT ROWID
)sql");
    TableDefinition def = g.Read("we\"ird");
    // Just the columns count; the three table constraints at the end are held elsewhere.
    ASSERT_EQ(def.Columns.size(), 8u);
    EXPECT_EQ(def.Name, "we\"ird");
    EXPECT_TRUE(def.WithoutRowid);
    EXPECT_FALSE(def.Strict);
    const ColumnDef& ab = def.Columns[0];
    EXPECT_EQ(ab.Name, "a b");
    // The type is the source text, with the spaces around its number kept.
    EXPECT_EQ(ab.Type, "VARCHAR ( 10 )");
    EXPECT_TRUE(ab.NotNull);
    EXPECT_EQ(ab.NotNullConflict, "IGNORE");
    EXPECT_EQ(ab.Collate, "NOCASE");
    const ColumnDef& k = def.Columns[1];
    // A default keeps its parentheses, while a CHECK and a generated expression are held without
    // the outer pair, as the checks below show.
    EXPECT_EQ(k.Default, "(1 + 2)");
    ASSERT_EQ(k.Checks.size(), 1u);
    EXPECT_EQ(k.Checks[0].Expression, "k > 0");
    EXPECT_TRUE(k.Unique);
    EXPECT_EQ(def.Columns[2].Generated, "k * 2");
    EXPECT_TRUE(def.Columns[2].GeneratedStored);
    EXPECT_EQ(def.Columns[3].Generated, "k || 'x'");
    // The column h names no storage, and SQLite then takes it as virtual.
    EXPECT_FALSE(def.Columns[3].GeneratedStored);
    ASSERT_TRUE(def.Columns[4].References);
    EXPECT_EQ(def.Columns[4].References->ParentTable, "p");
    EXPECT_EQ(def.Columns[4].References->OnUpdate, "SET NULL");
    EXPECT_EQ(def.Columns[4].References->Deferrable, "DEFERRABLE INITIALLY DEFERRED");
    EXPECT_EQ(def.Columns[6].Default, "-1");
    EXPECT_EQ(def.Columns[7].Default, "'it''s'");
    // The key comes from the table constraint, in its order and without DESC.
    EXPECT_EQ(def.PrimaryKeyColumns(), (std::vector<std::string>{"k", "s"}));
    // The key written on column r comes first and the one from the table constraint second, so
    // index 1 is the one with CASCADE.
    ASSERT_EQ(def.ForeignKeys().size(), 2u);
    EXPECT_EQ(def.ForeignKeys()[1].OnDelete, "CASCADE");
    EXPECT_EQ(def.Problem(), "");

    // What CreateSQL writes reads back to the same definition and the same
    // text: nothing is lost on the way.
    std::string sql = def.CreateSQL("copy");
    // Runs in the same database, so the engine itself judges the written statement and p is there
    // to be referred to.
    g.db->SQLExecute(sql);
    ASSERT_FALSE(g.db->Error()) << g.db->ErrorMessage() << "\n" << sql;
    TableDefinition again = g.Read("copy");
    EXPECT_EQ(again.CreateSQL("copy"), sql);
}

TEST(TableDefinition, RefusesWhatItCannotReadWhole) {
    Fixture f("CREATE TABLE plain(a); CREATE VIEW vw AS SELECT 1;");
    std::string error;
    EXPECT_FALSE(TableDefinition::Read(*f.db, "nope", error));
    EXPECT_EQ(error, "There is no table \"nope\".");
    EXPECT_FALSE(TableDefinition::Read(*f.db, "vw", error));
    // An AUTOINCREMENT table makes the engine create sqlite_sequence. The refusal below is
    // therefore about a table that does exist.
    f.db->SQLExecute("CREATE TABLE s(id INTEGER PRIMARY KEY AUTOINCREMENT)");
    EXPECT_FALSE(TableDefinition::Read(*f.db, "sqlite_sequence", error));
    EXPECT_EQ(error, "\"sqlite_sequence\" is one of SQLite's own tables.");
    // Case does not matter, as for SQLite.
    EXPECT_TRUE(TableDefinition::Read(*f.db, "PLAIN", error)) << error;

    // Four ways to be unreadable: another kind of statement, a column list left open, text after
    // the end, and a list left open behind a complete CHECK.
    for (const char* bad : {"CREATE VIEW x AS SELECT 1", "CREATE TABLE t(a",
                            "CREATE TABLE t(a) junk", "CREATE TABLE t(a CHECK (a > 0)"}) {
        // Cleared so that a message from the pass before cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(TableDefinition::Parse(bad, error)) << bad;
        EXPECT_NE(error, "") << bad;
    }
}

// Text typed into a slot of the statement stays in it: a type, an
// expression or a name that would reach outside is refused before anything
// runs.
TEST(TableDefinition, TextSlotsCannotReachOutside) {
    Fixture f;
    TableDefinition base = f.Read();
    // The schema before any attempt, compared again once all the cases have run.
    std::string schemaBefore = Reader(f.file).Rows("SELECT sql FROM sqlite_master ORDER BY name");
    // Each change puts text into one slot that would end it early. The default "0) , x INT, CHECK
    // (1" has as many closing as opening parentheses, so counting them is not enough: the first
    // one closes the slot. The case "twice" names a column A beside a, which are one name to
    // SQLite.
    struct Case {
        const char* what;
        std::function<void(TableDefinition&)> change;
    } cases[] = {
        {"type", [](TableDefinition& d) { d.Columns[1].Type = "TEXT, evil INT"; }},
        {"check",
         [](TableDefinition& d) {
             d.Columns[1].Checks = {{"", "1); DROP TABLE parent; --"}};
         }},
        {"default", [](TableDefinition& d) { d.Columns[3].Default = "0) , x INT, CHECK (1"; }},
        {"generated", [](TableDefinition& d) { d.Columns[3].Generated = "1) STORED, y INT --"; }},
        {"collate", [](TableDefinition& d) { d.Columns[1].Collate = "NOCASE, z INT"; }},
        {"fk action",
         [](TableDefinition& d) { d.Columns[4].References->OnDelete = "CASCADE; DROP"; }},
        {"deferrable", [](TableDefinition& d) { d.Columns[4].References->Deferrable = ") --"; }},
        {"unterminated", [](TableDefinition& d) { d.Columns[1].Default = "'abc"; }},
        {"no name", [](TableDefinition& d) { d.Columns[1].Name = ""; }},
        {"twice", [](TableDefinition& d) { d.Columns[2].Name = "A"; }},
        {"fk column",
         [](TableDefinition& d) {
             // A foreign key whose own column is not in the table.
             TableConstraintDef c;
             c.ConstraintKind = TableConstraintDef::Kind::ForeignKey;
             c.ForeignKey.Columns = {"nope"};
             c.ForeignKey.ParentTable = "parent";
             d.Constraints.push_back(c);
         }},
    };
    for (const Case& c : cases) {
        // Starts from the unchanged definition, so a case is not refused because of the one before
        // it.
        TableDefinition after = base;
        c.change(after);
        // The same fault has to be caught three times: by the definition itself, by Apply, and by
        // MakePlan, which must offer no statements to run.
        EXPECT_NE(after.Problem(), "") << c.what;
        auto outcome = TableRebuild::Apply(*f.db, base, after);
        EXPECT_FALSE(outcome.Ok) << c.what;
        EXPECT_EQ(outcome.Message.rfind("The table was not changed: ", 0), 0u) << c.what;
        EXPECT_TRUE(TableRebuild::MakePlan(*f.db, base, after).Statements.empty()) << c.what;
    }
    Reader r(f.file);
    EXPECT_EQ(r.Rows("SELECT sql FROM sqlite_master ORDER BY name"), schemaBefore);
    ExpectSound(r);
}

// The one type check, of the designer and of Problem: what it takes is a
// type to SQLite and adds no constraint (checked on a table of SQLite's
// own); what it refuses would reach outside the type or add a constraint
// the definition does not hold.
TEST(TableDefinition, TypeNames) {
    // A database in memory, used directly through SQLite, so that the engine confirms the list and
    // not the code under test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The empty type is allowed, since a column needs none. KEYWORD and NOTE begin with the
    // letters of KEY and NOT, but are words of their own.
    const char* const taken[] = {"",
                                 "INTEGER",
                                 "unsigned big int",
                                 "VARCHAR (20)",
                                 "DECIMAL(10,2)",
                                 "NUMERIC(-5, +3)",
                                 "FLOAT(1.5e3)",
                                 "DOUBLE PRECISION",
                                 "NATIONAL VARYING CHARACTER(10)",
                                 "KEYWORD",
                                 "NOTE",
                                 "\"my type\"",
                                 "'quoted'",
                                 "[odd] TEXT(3)"};
    for (const char* type : taken) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(TableSQL::IsTypeName(type));
        std::string sql = std::string("CREATE TABLE t (a ") + type + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_stmt* st = nullptr;
        // Asks for the three things a constraint hidden in the type would change. Expected are 0
        // for not null, 1 for no default and 0 for no primary key.
        sqlite3_prepare_v2(db,
                           "SELECT \"notnull\", dflt_value IS NULL, pk FROM pragma_table_info('t')",
                           -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 0);
        EXPECT_EQ(sqlite3_column_int(st, 1), 1);
        EXPECT_EQ(sqlite3_column_int(st, 2), 0);
        // Must come before the DROP, which SQLite refuses while a statement is still reading the
        // table. The next type creates t again.
        sqlite3_finalize(st);
        sqlite3_exec(db, "DROP TABLE t", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);

    // Some of these would be valid SQL after a column name, such as INTEGER PRIMARY KEY, but they
    // say more than a type. Others break the form: three numbers, a leading digit, a quote or
    // parenthesis left open, or a comment that would swallow the rest of the line.
    const char* const refused[] = {"INT); DROP TABLE keep; --",
                                   "TEXT, evil INT",
                                   "TEXT DEFAULT 1",
                                   "(20)",
                                   "CHAR(1, 2, 3)",
                                   "1INT",
                                   "INT -- x",
                                   "VARCHAR(20",
                                   "VARCHAR(x)",
                                   "INTEGER PRIMARY KEY",
                                   "TEXT NOT NULL",
                                   "TEXT DEFAULT x",
                                   "TEXT REFERENCES t",
                                   "TEXT COLLATE NOCASE",
                                   "text unique",
                                   "INT GENERATED ALWAYS AS (1)",
                                   "INT CHECK (1)",
                                   "INT CONSTRAINT c",
                                   "'open"};
    // A definition with a name and a single named column, so that the type is what Problem objects
    // to.
    TableDefinition d;
    d.Name = "t";
    d.Columns.resize(1);
    d.Columns[0].Name = "a";
    for (const char* type : refused) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(TableSQL::IsTypeName(type));
        d.Columns[0].Type = type;
        EXPECT_NE(d.Problem(), "");
    }
}

// 2. A table of designer changes.

namespace {

// One change and the state of t expected afterwards. For a refused change that is the state before
// it. The entries fill the fields by position, so a new field must go at the end or into each
// entry.
struct Change {
    const char* name;
    std::function<void(TableDefinition&)> change;
    // Empty when the change is made; else a text the refusal holds.
    const char* refusal;
    const char* columns; // PRAGMA table_xinfo names and types after it
    const char* rows;    // SELECT rowid-ordered rows of t after it
    // Set to false where ALTER TABLE alone can make the change.
    bool rebuilt = true;
    // The indexes with SQL of their own that must be there afterwards, sorted by name.
    const char* indexes = "t_a;t_bc";
};

const char* kRowsBefore = "1|alpha|1|1.5|1;2|beta|2|NULL|2;3|gamma|1|2.5|NULL";
const char* kColumnsBefore = "id|INTEGER;a|TEXT;b|INTEGER;c|REAL;p|INTEGER";

const Change kChanges[] = {
    // The index on the dropped column goes with it.
    {"drop a column", [](TableDefinition& d) { Remove(d, "c"); }, "",
     "id|INTEGER;a|TEXT;b|INTEGER;p|INTEGER", "1|alpha|1|1;2|beta|2|2;3|gamma|1|NULL", true, "t_a"},
    {"retype", [](TableDefinition& d) { Col(d, "b")->Type = "TEXT"; }, "",
     "id|INTEGER;a|TEXT;b|TEXT;c|REAL;p|INTEGER", kRowsBefore},
    {"reorder",
     [](TableDefinition& d) {
         // Moves the fifth column to the front: id, a, b, c, p becomes p, id, a, b, c.
         std::rotate(d.Columns.begin(), d.Columns.begin() + 4, d.Columns.end());
     },
     "", "p|INTEGER;id|INTEGER;a|TEXT;b|INTEGER;c|REAL",
     "1|1|alpha|1|1.5;2|2|beta|2|NULL;NULL|3|gamma|1|2.5"},
    {"NOT NULL over NULLs", [](TableDefinition& d) { Col(d, "c")->NotNull = true; },
     "the row with rowid 2 of \"t\" breaks a constraint of the new table: NOT NULL constraint "
     "failed: t.c",
     kColumnsBefore, kRowsBefore},
    {"CHECK that a row breaks",
     [](TableDefinition& d) {
         // Replaces the old check. The rows hold 1, 2 and 1 in b, so the row with rowid 2 is the
         // first to break it.
         Col(d, "b")->Checks = {{"", "b < 2"}};
     },
     "the row with rowid 2 of \"t\" breaks a constraint of the new table: CHECK constraint failed",
     kColumnsBefore, kRowsBefore},
    {"UNIQUE over duplicates", [](TableDefinition& d) { Col(d, "b")->Unique = true; },
     "the row with rowid 3 of \"t\" breaks a constraint of the new table: UNIQUE constraint "
     "failed: t.b",
     kColumnsBefore, kRowsBefore},
    {"add a foreign key the rows keep",
     [](TableDefinition& d) {
         // The values of b are 1, 2 and 1, and parent has the ids 1 and 2, so no row breaks this
         // key.
         TableConstraintDef c;
         c.ConstraintKind = TableConstraintDef::Kind::ForeignKey;
         c.ForeignKey.Columns = {"b"};
         c.ForeignKey.ParentTable = "parent";
         c.ForeignKey.ParentColumns = {"id"};
         c.ForeignKey.OnDelete = "SET NULL";
         d.Constraints.push_back(c);
     },
     "", kColumnsBefore, kRowsBefore},
    {"add a foreign key a row breaks",
     [](TableDefinition& d) {
         // Row 1 has 1.5 in c, which is no id in parent. The NULL of row 2 would pass, since a
         // foreign key does not check NULL.
         Col(d, "c")->References = ForeignKeyDef{{}, {}, "parent", {"id"}, "", "", "", ""};
     },
     "the row with rowid 1 of \"t\" breaks its foreign key to \"parent\".", kColumnsBefore,
     kRowsBefore},
    {"to STRICT", [](TableDefinition& d) { d.Strict = true; }, "", kColumnsBefore, kRowsBefore},
    {"to STRICT with a value of another type",
     [](TableDefinition& d) {
         // A STRICT table does not take 'alpha' in an INTEGER column, where an ordinary one would
         // store the text as it is.
         d.Strict = true;
         Col(d, "a")->Type = "INTEGER";
     },
     "cannot store TEXT value in INTEGER column t.a", kColumnsBefore, kRowsBefore},
    {"to WITHOUT ROWID",
     [](TableDefinition& d) {
         // SQLite does not allow AUTOINCREMENT on a WITHOUT ROWID table, so it has to go in the
         // same change.
         d.WithoutRowid = true;
         Col(d, "id")->AutoIncrement = false;
     },
     "", kColumnsBefore, kRowsBefore},
    {"rename a column and retype it",
     [](TableDefinition& d) {
         // The type is set first: once the name has changed, Col would no longer find "a".
         Col(d, "a")->Type = "VARCHAR(20)";
         Col(d, "a")->Name = "alpha";
     },
     "", "id|INTEGER;alpha|VARCHAR(20);b|INTEGER;c|REAL;p|INTEGER", kRowsBefore},
    {"a new column with a key",
     [](TableDefinition& d) {
         // Each old row gets the default 7 in the new column. The first row passes and the second
         // already breaks UNIQUE, hence rowid 2 in the message.
         ColumnDef c;
         c.Name = "n";
         c.Type = "INTEGER";
         c.Default = "7";
         c.Unique = true;
         d.Columns.insert(d.Columns.begin() + 1, c);
     },
     "the row with rowid 2 of \"t\" breaks a constraint of the new table: UNIQUE constraint "
     "failed: t.n",
     kColumnsBefore, kRowsBefore},
    {"rename a column and add one",
     [](TableDefinition& d) {
         // A new column with a constant default and no key, together with a rename, needs no
         // copying of rows.
         ColumnDef c;
         c.Name = "note";
         c.Type = "TEXT";
         c.Default = "'none'";
         d.Columns.push_back(c);
         Col(d, "b")->Name = "bee";
     },
     "", "id|INTEGER;a|TEXT;bee|INTEGER;c|REAL;p|INTEGER;note|TEXT",
     "1|alpha|1|1.5|1|none;2|beta|2|NULL|2|none;3|gamma|1|2.5|NULL|none", false},
};

} // namespace

TEST(TableRebuild, DesignerChanges) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Taken before the change, for comparing the file after a refusal.
        std::string before = Bytes(f.file);
        TableDefinition def = f.Read();
        TableDefinition after = def;
        c.change(after);
        auto plan = TableRebuild::MakePlan(*f.db, def, after);
        // Also expected for the cases that are refused: their trouble lies in the rows and does
        // not show in the plan.
        EXPECT_EQ(plan.Problem, "");
        EXPECT_EQ(plan.Rebuild, c.rebuilt);
        auto outcome = TableRebuild::Apply(*f.db, def, after);
        EXPECT_EQ(outcome.Rebuilt, c.rebuilt);
        EXPECT_EQ(f.ForeignKeys(), 1) << "enforcement is on again";
        // True for a text that is not empty, that is, for a refusal.
        if (*c.refusal) {
            EXPECT_FALSE(outcome.Ok);
            EXPECT_NE(outcome.Message.find(c.refusal), std::string::npos) << outcome.Message;
            EXPECT_EQ(outcome.Message.rfind("The table was not changed: ", 0), 0u);
            EXPECT_FALSE(f.db->InTransaction());
            // Closed before the bytes are read, so the connection holds nothing back.
            f.db->Close();
            EXPECT_EQ(Bytes(f.file), before) << "a refusal changes nothing";
        } else {
            ASSERT_TRUE(outcome.Ok) << outcome.Message;
            // A rebuild commits by itself. A change made by ALTER TABLE alone stays in the open
            // transaction, and the Commit below is for that case.
            EXPECT_EQ(outcome.Committed, c.rebuilt);
            f.db->Commit();
            f.db->Close();
        }
        Reader r(f.file);
        // Read through a separate connection, so the result is what is in the file and not what
        // the connection under test remembers.
        EXPECT_EQ(r.Rows("SELECT name, type FROM pragma_table_xinfo('t')"), c.columns);
        // Sorted by id because a WITHOUT ROWID table has no rowid to sort by.
        EXPECT_EQ(r.Rows("SELECT * FROM t ORDER BY id"), c.rows);
        // Automatic indexes have NULL as their SQL and are left out, so just the ones the user
        // made are compared.
        EXPECT_EQ(r.Rows("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 't' "
                         "AND sql IS NOT NULL ORDER BY name"),
                  c.indexes);
        EXPECT_EQ(r.Rows("SELECT name FROM sqlite_master WHERE type = 'trigger'"), "t_ins");
        std::string view = r.Rows("SELECT * FROM v ORDER BY id");
        // Reader gives an error as text beginning with "error", so finding that at position 0
        // means the view no longer runs.
        EXPECT_EQ(view.rfind("error", 0), std::string::npos) << view;
        EXPECT_EQ(r.Rows("SELECT count(*) FROM v"), "3");
        ExpectSound(r);
        if (*c.refusal || c.rebuilt) {
            // The counter of AUTOINCREMENT is kept above the deleted row 9.
            std::string seq = r.Rows("SELECT seq FROM sqlite_sequence WHERE name = 't'");
            // Matches the case by its name, so renaming that entry in kChanges would bring this
            // check back for a table without a counter.
            if (std::string(c.name) != "to WITHOUT ROWID") {
                EXPECT_EQ(seq, "9");
            }
        }
        // The trigger still fires.
        EXPECT_EQ(r.Rows("INSERT INTO t(id) VALUES (20)"), "");
        // Four rows from the inserts in kSchema, the deleted row 9 included, and one from the
        // insert above.
        EXPECT_EQ(r.Rows("SELECT count(*) FROM log"), "5");
    }
}

// The plan the designer shows is the statements that run, names quoted.
TEST(TableRebuild, PlanShowsTheStatements) {
    Fixture f;
    TableDefinition def = f.Read();
    TableDefinition after = def;
    Remove(after, "c");
    auto plan = TableRebuild::MakePlan(*f.db, def, after);
    ASSERT_TRUE(plan.Rebuild);
    std::string text = plan.Text();
    EXPECT_EQ(text.rfind("PRAGMA foreign_keys = OFF;\nBEGIN;\nCREATE TABLE \"new_t\" (\n  \"id\" "
                         "INTEGER PRIMARY KEY AUTOINCREMENT,\n",
                         0),
              0u)
        << text;
    // Each part must occur somewhere in the text; their order is not checked here. The rows are
    // copied by column name without c, and child is checked as well because it refers to t.
    for (const char* part :
         {"INSERT OR ABORT INTO main.\"new_t\" (\"id\", \"a\", \"b\", \"p\") SELECT \"id\", \"a\", "
          "\"b\", \"p\" FROM main.\"t\";\n",
          "DROP TABLE main.\"t\";\n", "ALTER TABLE main.\"new_t\" RENAME TO \"t\";\n",
          "CREATE INDEX t_a ON t(a);\n", "CREATE TRIGGER t_ins",
          "SELECT * FROM main.\"v\" LIMIT 0;\n",
          "PRAGMA main.foreign_key_check(\"t\");\nPRAGMA main.foreign_key_check(\"child\");\n",
          "COMMIT;\nPRAGMA foreign_keys = ON;\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // A rename and an added column are ALTER TABLE only.
    TableDefinition renamed = def;
    // The rename runs first, so the statement that adds the column must already use the new name.
    // The quote inside x"y is doubled.
    renamed.Name = "t 2";
    ColumnDef extra;
    extra.Name = "x\"y";
    extra.Type = "TEXT";
    renamed.Columns.push_back(extra);
    plan = TableRebuild::MakePlan(*f.db, def, renamed);
    EXPECT_FALSE(plan.Rebuild);
    EXPECT_EQ(plan.Text(), "ALTER TABLE main.\"t\" RENAME TO \"t 2\";\n"
                           "ALTER TABLE main.\"t 2\" ADD COLUMN \"x\"\"y\" TEXT;\n");
}

// A table with generated columns, VIRTUAL and STORED: every change keeps
// them with their expressions (renamed columns followed), the rows are
// copied without them, and their values are computed again.
namespace {

const char* kGeneratedSchema = R"sql(
CREATE TABLE g(id INTEGER PRIMARY KEY, price REAL NOT NULL, qty INTEGER,
  total REAL AS (price * qty) STORED, label TEXT GENERATED ALWAYS AS ('#' || id) VIRTUAL,
  note TEXT, CHECK (qty >= 0));
CREATE INDEX g_total ON g(total);
INSERT INTO g(id, price, qty, note) VALUES (1, 2.5, 2, 'a'), (2, 1.0, 3, NULL);
)sql";

// Like Change, but with the hidden number of each column in place of its type, and with the
// refusal last so that most entries can leave it out.
struct GeneratedChange {
    const char* name;
    std::function<void(TableDefinition&)> change;
    const char* columns; // table_xinfo: name, hidden (2 virtual, 3 stored)
    const char* rows;    // SELECT * FROM g (the generated columns included)
    const char* refusal = "";
};

// Makes a generated column; the expression goes in without outer parentheses.
ColumnDef NewColumn(const char* name, const char* type, const char* generated, bool stored) {
    ColumnDef c;
    c.Name = name;
    c.Type = type;
    c.Generated = generated;
    c.GeneratedStored = stored;
    return c;
}

// No entry supplies a value for a column that stays generated, so the numbers in the expected rows
// must come from the expressions.
const GeneratedChange kGeneratedChanges[] = {
    {"drop an ordinary column", [](TableDefinition& d) { Remove(d, "note"); },
     "id|0;price|0;qty|0;total|3;label|2", "1|2.5|2|5.0|#1;2|1.0|3|3.0|#2"},
    {"move the generated columns first",
     [](TableDefinition& d) {
         // Turns just the first five columns: id, price, qty, total, label becomes total, label,
         // id, price, qty. note stays last.
         std::rotate(d.Columns.begin(), d.Columns.begin() + 3, d.Columns.begin() + 5);
     },
     "total|3;label|2;id|0;price|0;qty|0;note|0", "5.0|#1|1|2.5|2|a;3.0|#2|2|1.0|3|NULL"},
    {"rename the columns they use, and reorder",
     [](TableDefinition& d) {
         // The definition still says price * qty in total, so the rebuild has to rewrite the
         // expression. The new name has a space and needs quotes there.
         Col(d, "price")->Name = "unit price";
         Col(d, "qty")->Name = "n";
         // Exchanges id and note, the first and the last column.
         std::swap(d.Columns[0], d.Columns[5]);
     },
     "note|0;unit price|0;n|0;total|3;label|2;id|0", "a|2.5|2|5.0|#1|1;NULL|1.0|3|3.0|#2|2"},
    {"change an expression",
     [](TableDefinition& d) {
         // With the new factor the totals become 2.5 * 2 * 2 = 10.0 and 1.0 * 3 * 2 = 6.0, which
         // shows that old values are not carried over.
         Col(d, "total")->Generated = "price * qty * 2";
         Remove(d, "note");
     },
     "id|0;price|0;qty|0;total|3;label|2", "1|2.5|2|10.0|#1;2|1.0|3|6.0|#2"},
    {"stored to virtual and back",
     [](TableDefinition& d) {
         // The hidden numbers change places, 3 to 2 for total and 2 to 3 for label, while the
         // values stay the same.
         Col(d, "total")->GeneratedStored = false;
         Col(d, "label")->GeneratedStored = true;
     },
     "id|0;price|0;qty|0;total|2;label|3;note|0", "1|2.5|2|5.0|#1|a;2|1.0|3|3.0|#2|NULL"},
    {"a generated column made an ordinary one keeps its values",
     [](TableDefinition& d) { Col(d, "label")->Generated.clear(); },
     "id|0;price|0;qty|0;total|3;label|0;note|0", "1|2.5|2|5.0|#1|a;2|1.0|3|3.0|#2|NULL"},
    {"add a stored and a virtual one",
     [](TableDefinition& d) {
         // A generated column computed from another one: total * 2 gives 10.0 and 6.0. The other
         // new column, upper(note), stays NULL where note is NULL.
         d.Columns.push_back(NewColumn("double", "REAL", "total * 2", true));
         d.Columns.push_back(NewColumn("upper", "TEXT", "upper(note)", false));
     },
     "id|0;price|0;qty|0;total|3;label|2;note|0;double|3;upper|2",
     "1|2.5|2|5.0|#1|a|10.0|A;2|1.0|3|3.0|#2|NULL|6.0|NULL"},
    {"to STRICT and WITHOUT ROWID",
     [](TableDefinition& d) {
         d.Strict = d.WithoutRowid = true;
         Col(d, "note")->Type = "TEXT";
     },
     "id|0;price|0;qty|0;total|3;label|2;note|0", "1|2.5|2|5.0|#1|a;2|1.0|3|3.0|#2|NULL"},
    {"drop a column an expression uses", [](TableDefinition& d) { Remove(d, "qty"); },
     "id|0;price|0;qty|0;total|3;label|2;note|0", "1|2.5|2|5.0|#1|a;2|1.0|3|3.0|#2|NULL",
     "The table was not changed: the generated column \"total\" is computed from \"qty\", "
     "which is dropped: change its expression or drop it too."},
};

} // namespace

TEST(TableRebuild, GeneratedColumnsAreMadeAgain) {
    for (const GeneratedChange& c : kGeneratedChanges) {
        SCOPED_TRACE(c.name);
        Fixture f(kGeneratedSchema);
        TableDefinition def = f.Read("g");
        TableDefinition after = def;
        c.change(after);
        auto plan = TableRebuild::MakePlan(*f.db, def, after);
        // Expected for the refused case too, so the dropped qty is reported by Apply and not by
        // the plan.
        EXPECT_EQ(plan.Problem, "");
        auto outcome = TableRebuild::Apply(*f.db, def, after);
        if (*c.refusal) {
            EXPECT_FALSE(outcome.Ok);
            EXPECT_NE(outcome.Message.find(c.refusal), std::string::npos) << outcome.Message;
        } else {
            ASSERT_TRUE(outcome.Ok) << outcome.Message;
            EXPECT_TRUE(outcome.Rebuilt);
            // The plan showed the statement that made the table.
            std::string made =
                Reader(f.file).Rows("SELECT sql FROM sqlite_master WHERE name = 'g'");
            std::string shown = plan.Text();
            // The table is created as new_g and renamed afterwards, which changes the name in the
            // stored statement. Putting new_g back gives the text that the plan must hold.
            EXPECT_NE(
                shown.find(Text::ReplaceAll(made, "CREATE TABLE \"g\"", "CREATE TABLE \"new_g\"")),
                std::string::npos)
                << shown << "\n"
                << made;
        }
        f.db->Commit();
        f.db->Close();
        Reader r(f.file);
        EXPECT_EQ(r.Rows("SELECT name, hidden FROM pragma_table_xinfo('g')"), c.columns);
        EXPECT_EQ(r.Rows("SELECT * FROM g ORDER BY id"), c.rows);
        EXPECT_EQ(r.Rows("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(r.Rows("SELECT name FROM sqlite_master WHERE type = 'index'"), "g_total");
        // New rows get their generated values; the CHECK still holds.
        EXPECT_EQ(r.Rows("SELECT count(*) FROM g WHERE total IS NOT NULL"), "2");
        // The inner query finds out whether the column is now called qty or n, and the UPDATE sets
        // it to -1. Success here is an error: the text must begin with "error" because the CHECK
        // asks for at least 0.
        EXPECT_NE(r.Rows("UPDATE g SET " +
                         std::string(r.Rows("SELECT name FROM pragma_table_info('g') WHERE name "
                                            "IN ('qty', 'n')")) +
                         " = -1")
                      .rfind("error", 0),
                  std::string::npos)
            << "the CHECK follows the renamed column";
    }
}

// A change after which a view or trigger of the schema, on any table, no
// longer compiles is refused with the object named, and the file is left
// as it was; one that was broken before the change does not stop it.
namespace {

// The test drops the column gone from child. The view vv and the generated column g use kept
// columns only, so nothing here stands in the way of that by itself.
const char* kChildSchema = R"sql(
CREATE TABLE parent(id INTEGER PRIMARY KEY);
CREATE TABLE child(id INTEGER PRIMARY KEY, pid REFERENCES parent ON DELETE CASCADE, v,
  gone, g AS (v * 2));
CREATE TABLE log(x);
CREATE VIEW vv AS SELECT id, v FROM child;
INSERT INTO parent VALUES (1);
INSERT INTO child(id, pid, v, gone) VALUES (1, 1, 10, 'a'), (2, 1, 20, 'b');
)sql";

// The refusal is the message without its common beginning and is compared in full, so a change of
// wording in the engine or in the rebuild shows up here.
struct SchemaCase {
    const char* name;
    const char* objects; // made on top of kChildSchema
    const char* refusal; // empty: the change is made
};

// The objects reach the column from different places: the table's own triggers, triggers of
// another table, a view, and a trigger on a view. The test compares some of these names to choose
// what it expects, so renaming an entry can change its checks.
const SchemaCase kSchemaCases[] = {
    {"a trigger of the table reads the column",
     "CREATE TRIGGER child_ins AFTER INSERT ON child BEGIN INSERT INTO log VALUES (new.gone); "
     "END;",
     "the trigger \"child_ins\" no longer runs: no such column: new.gone"},
    {"its WHEN clause reads it",
     "create trigger if not exists main.child_del before delete on child when old.gone "
     "is null begin select 1; end;",
     "the trigger \"child_del\" no longer runs: no such column: old.gone"},
    {"a trigger of another table sets it",
     "CREATE TRIGGER log_ins AFTER INSERT ON log BEGIN UPDATE child SET gone = new.x; END;",
     "the trigger \"log_ins\" no longer runs: no such column: gone"},
    {"a trigger of another table inserts it",
     "CREATE TRIGGER log_ins AFTER INSERT ON log BEGIN INSERT INTO child(pid, gone) VALUES (1, "
     "new.x); END;",
     "the trigger \"log_ins\" no longer runs: table child has no column named gone"},
    {"a trigger on the column",
     "CREATE TRIGGER child_upd AFTER UPDATE OF v, gone ON child BEGIN SELECT 1; END;",
     "the trigger \"child_upd\" no longer runs: no such column: gone"},
    {"a view reads it", "CREATE VIEW cv AS SELECT gone FROM child;",
     "the view \"cv\" no longer runs: no such column: gone"},
    {"a trigger of a view reads it",
     "CREATE TRIGGER vv_ins INSTEAD OF INSERT ON vv BEGIN INSERT INTO log SELECT gone FROM "
     "child; END;",
     "the trigger \"vv_ins\" no longer runs: no such column: gone"},
    // A trigger that never fires is still checked, by SQLite's own check.
    {"a trigger on a generated column reads it",
     "CREATE TRIGGER child_g AFTER UPDATE OF g ON child BEGIN SELECT new.gone; END;",
     "the schema would no longer pass SQLite's own check: error in trigger child_g: no such "
     "column: new.gone"},
    // Two broken at once: both named, the one compiled first with its reason.
    {"the issue's pair",
     "CREATE TRIGGER child_ins AFTER INSERT ON child BEGIN INSERT INTO log VALUES (new.gone); "
     "END; CREATE TRIGGER log_ins AFTER INSERT ON log BEGIN UPDATE child SET gone = 1 WHERE id "
     "= 0; END;",
     "the trigger \"log_ins\" no longer runs: no such column: gone (nor does the trigger "
     "\"child_ins\")"},
    {"triggers that name only kept columns",
     "CREATE TRIGGER child_ins AFTER INSERT ON child BEGIN INSERT INTO log VALUES (new.v); END; "
     "CREATE TRIGGER log_ins AFTER INSERT ON log WHEN new.x = 0 BEGIN UPDATE child SET v = 0; "
     "END; CREATE TRIGGER child_upd AFTER UPDATE OF v ON child BEGIN INSERT INTO log VALUES "
     "(old.v); END;",
     ""},
    // Broken before the change (the table it reads is gone): not the
    // change's doing.
    {"a view broken before",
     "CREATE TABLE old(a); CREATE VIEW ov AS SELECT a FROM old; DROP TABLE old; CREATE TRIGGER "
     "child_ins AFTER INSERT ON child BEGIN INSERT INTO log VALUES (new.v); END;",
     ""},
};

} // namespace

TEST(TableRebuild, AChangeThatBreaksAViewOrTriggerIsRefused) {
    for (const SchemaCase& c : kSchemaCases) {
        SCOPED_TRACE(c.name);
        // The joined string lives until the constructor has returned, which is as long as its
        // pointer is needed.
        Fixture f((std::string(kChildSchema) + c.objects).c_str());
        std::string before = Bytes(f.file);
        std::string schema = Reader(f.file).Rows("SELECT name, sql FROM sqlite_master");
        TableDefinition def = f.Read("child");
        TableDefinition after = def;
        Remove(after, "gone");
        auto outcome = TableRebuild::Apply(*f.db, def, after);
        // Holds for both outcomes: enforcement is on again and no transaction is left open.
        EXPECT_EQ(f.ForeignKeys(), 1);
        EXPECT_FALSE(f.db->InTransaction());
        f.db->Close();
        Reader r(f.file);
        EXPECT_EQ(r.Rows("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(r.Rows("SELECT count(*) FROM sqlite_master WHERE name LIKE 'new\\_%' ESCAPE "
                         "'\\'"),
                  "0");
        if (*c.refusal) {
            EXPECT_FALSE(outcome.Ok);
            EXPECT_EQ(outcome.Message, std::string("The table was not changed: ") + c.refusal);
            // Compared inside EXPECT_TRUE, so a failure does not print two whole database files.
            EXPECT_TRUE(Bytes(f.file) == before) << "a refusal changes nothing";
            EXPECT_EQ(r.Rows("SELECT name, sql FROM sqlite_master"), schema);
            // The column is still there and takes a value, and the triggers on the table run
            // without error.
            EXPECT_EQ(r.Rows("INSERT INTO child(pid, v, gone) VALUES (1, 30, 'c')"), "");
        } else {
            ASSERT_TRUE(outcome.Ok) << outcome.Message;
            EXPECT_TRUE(outcome.Committed);
            EXPECT_EQ(r.Rows("SELECT name FROM pragma_table_xinfo('child')"), "id;pid;v;g");
            // The last value is g, computed again as v * 2: 10 gives 20 and 20 gives 40.
            EXPECT_EQ(r.Rows("SELECT * FROM child ORDER BY id"), "1|1|10|20;2|1|20|40");
            // The two accepted cases differ: the one with the broken view makes a single trigger
            // on child, the other makes two.
            EXPECT_EQ(r.Rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name "
                             "= 'child' ORDER BY name"),
                      std::string(c.name) == "a view broken before" ? "child_ins"
                                                                    : "child_ins;child_upd");
            // The new table takes rows, the triggers fire, a later ALTER
            // passes SQLite's own check.
            EXPECT_EQ(r.Rows("INSERT INTO child(pid, v) VALUES (1, 30)"), "");
            // child_ins logs new.v, which is 30. In the case that also has log_ins, its condition
            // new.x = 0 is false for 30, so v is not set to 0 and the view below still shows 30.
            EXPECT_EQ(r.Rows("SELECT x FROM log"), "30");
            EXPECT_EQ(r.Rows("SELECT * FROM vv ORDER BY id"), "1|10;2|20;3|30");
        }
        // A rename makes SQLite check the whole schema, and the view that was broken beforehand
        // would fail it, whatever the rebuild did.
        if (std::string(c.name) != "a view broken before") {
            EXPECT_EQ(r.Rows("ALTER TABLE child RENAME TO child2"), "");
        }
        // Fires the triggers on log, if the case has any, against the renamed table.
        EXPECT_EQ(r.Rows("INSERT INTO log VALUES (1)").rfind("error", 0), std::string::npos);
    }
}

// With enforcement on, a rebuild cannot join pending changes; with it off
// it runs inside them, as a unit, and leaves the commit to the caller.
TEST(TableRebuild, PendingChanges) {
    Fixture f;
    TableDefinition def = f.Read();
    TableDefinition after = def;
    Remove(after, "c");
    // The INSERT leaves a transaction open, which is the pending change. SQLite ignores a switch
    // of foreign_keys inside a transaction, so the rebuild could not turn enforcement off here.
    f.db->SQLExecute("INSERT INTO log VALUES ('pending')");
    ASSERT_TRUE(f.db->InTransaction());
    auto outcome = TableRebuild::Apply(*f.db, def, after);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_NE(outcome.Message.find("commit or roll them back first"), std::string::npos);
    // The refusal neither commits nor rolls back what the user had pending.
    EXPECT_TRUE(f.db->InTransaction());

    f.db->Rollback();
    f.db->SQLExecute("PRAGMA foreign_keys = OFF");
    f.db->SQLExecute("INSERT INTO log VALUES ('pending')");
    // The definition read at the start is still right, since the refused attempt changed nothing.
    outcome = TableRebuild::Apply(*f.db, def, after);
    ASSERT_TRUE(outcome.Ok) << outcome.Message;
    EXPECT_FALSE(outcome.Committed);
    EXPECT_TRUE(f.db->InTransaction());
    // Takes back the rebuild and the pending row together. The column c is then there again and
    // log has no 'pending' row.
    f.db->Rollback();
    Reader r(f.file);
    EXPECT_EQ(r.Rows("SELECT name FROM pragma_table_info('t')"), "id;a;b;c;p");
    EXPECT_EQ(r.Rows("SELECT count(*) FROM log WHERE x = 'pending'"), "0");
}

// 3. Failures at each step.

namespace {

// The steps a full rebuild of t runs, in order.
std::vector<Step> StepsOf(const std::function<void(TableDefinition&)>& change) {
    // Runs the change on a file of its own and returns the steps it went through, so the tests can
    // go over the real sequence.
    Fixture f;
    TableDefinition def = f.Read();
    TableDefinition after = def;
    change(after);
    std::vector<Step> steps;
    // Called before each step; true lets it go on. Repeated calls for the same step in a row are
    // recorded once.
    TableRebuild::BeforeStepForTesting = [&](Step s) {
        if (steps.empty() || steps.back() != s)
            steps.push_back(s);
        return true;
    };
    auto outcome = TableRebuild::Apply(*f.db, def, after);
    // The hook refers to the local variable steps, so it must be gone before this function
    // returns.
    TableRebuild::BeforeStepForTesting = nullptr;
    EXPECT_TRUE(outcome.Ok) << outcome.Message;
    return steps;
}

// A change that runs every step: a table rename, a column rename, a drop,
// a new column, with indexes, triggers, views, foreign keys and the
// AUTOINCREMENT counter to keep.
void FullChange(TableDefinition& d) {
    // The columns end up as id, n, aa, b, p in a table named t2.
    d.Name = "t2";
    Col(d, "a")->Name = "aa";
    Remove(d, "c");
    ColumnDef n;
    n.Name = "n";
    n.Type = "INTEGER";
    n.Default = "0";
    // NOT NULL works for the old rows because the default above gives them a 0.
    n.NotNull = true;
    d.Columns.insert(d.Columns.begin() + 1, n);
}

} // namespace

TEST(TableRebuild, AFailingStepChangesNothing) {
    auto steps = StepsOf(FullChange);
    // The order matters: enforcement goes off before the transaction begins, the indexes and
    // triggers are made once the new table has its final name, and both checks run before the
    // commit, while a rollback can still undo everything.
    const std::vector<Step> all = {Step::ForeignKeysOff,   Step::Begin,          Step::RenameTable,
                                   Step::RenameColumns,    Step::CreateTable,    Step::CopyRows,
                                   Step::DropTable,        Step::RenameNewTable, Step::KeepSequence,
                                   Step::CreateIndexes,    Step::CreateTriggers, Step::CheckSchema,
                                   Step::CheckForeignKeys, Step::Commit};
    // Also shows that FullChange leaves out no step in the list, so the loop below fails each of
    // them once.
    EXPECT_EQ(steps, all);
    for (Step failing : steps) {
        SCOPED_TRACE(int(failing));
        // A new file for each step, so an earlier failure cannot hide or cause a later one.
        Fixture f;
        std::string before = Bytes(f.file);
        TableDefinition def = f.Read();
        TableDefinition after = def;
        FullChange(after);
        // False makes the rebuild treat this step as failed, and "(injected)" in the message shows
        // that this was the reason for stopping.
        TableRebuild::BeforeStepForTesting = [&](Step s) { return s != failing; };
        auto outcome = TableRebuild::Apply(*f.db, def, after);
        TableRebuild::BeforeStepForTesting = nullptr;
        EXPECT_FALSE(outcome.Ok);
        EXPECT_NE(outcome.Message.find("(injected)"), std::string::npos) << outcome.Message;
        // Enforcement has to be on again wherever the rebuild stopped, even at the commit.
        EXPECT_EQ(f.ForeignKeys(), 1);
        EXPECT_FALSE(f.db->InTransaction());
        f.db->Close();
        EXPECT_EQ(Bytes(f.file), before);
    }
}

// A file layer under SQLite that fails (or ends the process) on the Nth
// write to any file: the database, its journal.
namespace {

// The object SQLite sees for an open file. base must stay the first member, because SQLite hands
// back a pointer to it that is cast to FaultFile. real points at the object of the true file
// layer.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// The layer that was the default before ours. It does the real opening.
sqlite3_vfs* gReal = nullptr;
// The number of writes let through before one fails, counted over all the files together.
int gWritesLeft = -1; // < 0: never fails
// Chooses what happens at the failing write: the process ends if true, otherwise the write returns
// an error.
bool gKill = false;
// One table for all open files. That works because each method looks up the real file's own table
// when it forwards a call.
sqlite3_io_methods gMethods;

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

int FaultWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 off) {
    // With 2, the first two writes pass and count down to 0; the third finds 0 and fails, leaving
    // -1. Later writes go through again, so exactly one fails and the rollback after it can work.
    if (gWritesLeft >= 0 && gWritesLeft-- == 0) {
        // _exit stops at once and runs no destructors, so no rollback or closing of the database
        // takes place.
        if (gKill)
            _exit(0);
        return SQLITE_IOERR_WRITE;
    }
    return Real(f)->pMethods->xWrite(Real(f), data, n, off);
}

// Closes the real file only. The memory for both objects belongs to SQLite, so nothing is freed
// here.
int FaultClose(sqlite3_file* f) {
    int rc = Real(f)->pMethods->xClose(Real(f));
    return rc;
}

int FaultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // The real file's object lies directly behind ours in the same block, for which
    // InstallFaultVfs asks enough room.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    int rc = gReal->xOpen(gReal, name, ff->real, flags, out);
    if (rc != SQLITE_OK || !ff->real->pMethods) {
        // Null methods tell SQLite that the file is not open, so it will not call xClose on it.
        f->pMethods = nullptr;
        return rc;
    }
    const sqlite3_io_methods* r = ff->real->pMethods;
    // Copied first and then replaced one by one. A method left as it was would take our object for
    // its own kind of file, so the version 1 methods are all replaced.
    gMethods = *r;
    gMethods.xClose = FaultClose;
    gMethods.xWrite = FaultWrite;
    // Lambdas without captures turn into the plain function pointers that this C table needs.
    gMethods.xRead = [](sqlite3_file* file, void* d, int n, sqlite3_int64 o) {
        return Real(file)->pMethods->xRead(Real(file), d, n, o);
    };
    gMethods.xTruncate = [](sqlite3_file* file, sqlite3_int64 s) {
        return Real(file)->pMethods->xTruncate(Real(file), s);
    };
    gMethods.xSync = [](sqlite3_file* file, int fl) {
        return Real(file)->pMethods->xSync(Real(file), fl);
    };
    gMethods.xFileSize = [](sqlite3_file* file, sqlite3_int64* s) {
        return Real(file)->pMethods->xFileSize(Real(file), s);
    };
    gMethods.xLock = [](sqlite3_file* file, int l) {
        return Real(file)->pMethods->xLock(Real(file), l);
    };
    gMethods.xUnlock = [](sqlite3_file* file, int l) {
        return Real(file)->pMethods->xUnlock(Real(file), l);
    };
    gMethods.xCheckReservedLock = [](sqlite3_file* file, int* o) {
        return Real(file)->pMethods->xCheckReservedLock(Real(file), o);
    };
    gMethods.xFileControl = [](sqlite3_file* file, int op, void* a) {
        return Real(file)->pMethods->xFileControl(Real(file), op, a);
    };
    gMethods.xSectorSize = [](sqlite3_file* file) {
        return Real(file)->pMethods->xSectorSize(Real(file));
    };
    gMethods.xDeviceCharacteristics = [](sqlite3_file* file) {
        return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
    };
    // Shared memory and memory mapping are for WAL and mmap, which these
    // files do not use.
    gMethods.iVersion = 1;
    // From here on SQLite calls the methods above for this file.
    f->pMethods = &gMethods;
    (void)vfs;
    return rc;
}

// SQLite keeps the pointer it is given and not a copy, so this object must live as long as it is
// registered.
sqlite3_vfs gFaultVfs;

void InstallFaultVfs() {
    // Null asks for the current default. This must run before our layer is registered, or it would
    // find itself and forward calls in a circle.
    gReal = sqlite3_vfs_find(nullptr);
    // The copy leaves deleting files, checking for them and the clock to the real layer's
    // functions; only opening is replaced.
    gFaultVfs = *gReal;
    gFaultVfs.zName = "orvane-fault";
    // SQLite reserves this many bytes per file: our object first, then the one of the real layer.
    gFaultVfs.szOsFile = int(sizeof(FaultFile)) + gReal->szOsFile;
    gFaultVfs.xOpen = FaultOpen;
    gFaultVfs.pNext = nullptr;
    // The 1 makes it the default, so connections opened from now on use it without naming it.
    sqlite3_vfs_register(&gFaultVfs, 1);
}

// Call it after the connections opened through this layer are closed. The previous default then
// takes over again.
void RemoveFaultVfs() {
    sqlite3_vfs_unregister(&gFaultVfs);
    gWritesLeft = -1;
}

// Opens the file with SQLite's own connection and reads it, which rolls a
// hot journal back; then the file is what a later program sees.
void Recover(const FolderItem& file) {
    Reader r(file);
    // Opening alone does not touch the file. The first read makes SQLite look for a journal and
    // roll it back.
    r.Rows("SELECT count(*) FROM sqlite_master");
}

} // namespace

TEST(TableRebuild, AFailingWriteChangesNothing) {
    Fixture fresh;
    fresh.db->Close();
    const std::string original = Bytes(fresh.file);
    bool done = false;
    int n = 0;
    // Lets one more write through on each pass until the change succeeds. The limit of 200 ends
    // the loop if it never does.
    for (; !done && n < 200; ++n) {
        SCOPED_TRACE(n);
        {
            // Puts the original content back, and the block closes the stream so that the bytes
            // are in the file before SQLite opens it.
            std::ofstream out(fresh.file.Path(), std::ios::binary | std::ios::trunc);
            out << original;
        }
        // Before the connection is opened, since a connection keeps the file layer it was opened
        // with.
        InstallFaultVfs();
        {
            Fixture f(fresh.file);
            TableDefinition def = f.Read();
            TableDefinition after = def;
            FullChange(after);
            // Set after the file was opened and its definition read, so only writes made by Apply
            // are counted.
            gWritesLeft = n;
            auto outcome = TableRebuild::Apply(*f.db, def, after);
            // Switched off again so that closing the connection cannot fail in its place.
            gWritesLeft = -1;
            done = outcome.Ok;
            if (!done) {
                EXPECT_NE(outcome.Message, "");
            }
            f.db->Close();
        }
        RemoveFaultVfs();
        if (!done) {
            // Runs with the ordinary file layer, as the failing one has been removed above.
            Recover(fresh.file);
            ASSERT_EQ(Bytes(fresh.file), original);
        }
    }
    EXPECT_TRUE(done) << "the change is made once no write fails";
    // n ends one past the pass that succeeded, so this asks for at least three passes in which a
    // write failed.
    EXPECT_GT(n, 3);
    Reader r(fresh.file);
    EXPECT_EQ(r.Rows("SELECT name FROM pragma_table_info('t2')"), "id;n;aa;b;p");
    EXPECT_EQ(r.Rows("PRAGMA integrity_check"), "ok");
}

// The process ends at each step and at each write; what it leaves behind
// is the file as it was once a later connection has rolled the journal back.
TEST(TableRebuild, AKilledRebuildChangesNothing) {
    Fixture fresh;
    fresh.db->Close();
    const std::string original = Bytes(fresh.file);
    // Runs the change in a child process on a restored file and returns its exit code: 0 if it
    // ended where arm told it to, 1 if the change was made, 3 if it was refused, 2 if the
    // preparation failed. -1 stands for an end by a signal and -2 for a fork that failed.
    auto runKilled = [&](const std::function<void()> arm) {
        {
            std::ofstream out(fresh.file.Path(), std::ios::binary | std::ios::trunc);
            out << original;
        }
        pid_t pid = fork();
        if (pid < 0)
            return -2;
        // Each way out of this branch is _exit, so the child does not go on to run the remaining
        // tests. It reports by exit code, because a failed expectation in the child would not
        // reach the parent.
        if (pid == 0) {
            auto db = std::make_shared<SQLiteDatabase>();
            db->DatabaseFile = fresh.file;
            if (!db->Connect())
                _exit(2);
            db->SQLExecute("PRAGMA foreign_keys = ON");
            std::string error;
            auto def = TableDefinition::Read(*db, "t", error);
            if (!def)
                _exit(2);
            TableDefinition after = *def;
            FullChange(after);
            // Called in the child after the definition has been read, so what it sets does not
            // exist in the parent.
            arm();
            auto outcome = TableRebuild::Apply(*db, *def, after);
            _exit(outcome.Ok ? 1 : 3);
        }
        int status = 0;
        // Waits until the child has ended, so its locks are gone before the file is read.
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // StepsOf runs a complete rebuild in this process first and clears its hook before the first
    // child is started.
    for (Step step : StepsOf(FullChange)) {
        SCOPED_TRACE(int(step));
        int rc = runKilled([step] {
            // Ends the child just before the given step and lets the ones before it run normally.
            TableRebuild::BeforeStepForTesting = [step](Step s) {
                if (s == step)
                    _exit(0);
                return true;
            };
        });
        // Any other code means that the child did not get as far as this step, and the comparison
        // below would then prove nothing.
        EXPECT_EQ(rc, 0);
        // After a kill there may be a journal beside the file, so it is rolled back before the
        // bytes are compared.
        Recover(fresh.file);
        EXPECT_EQ(Bytes(fresh.file), original);
    }
    int rc = 0;
    for (int n = 0; rc != 1 && n < 200; ++n) {
        SCOPED_TRACE(n);
        rc = runKilled([n] {
            InstallFaultVfs();
            gKill = true;
            gWritesLeft = n;
        });
        if (rc == 0) {
            Recover(fresh.file);
            ASSERT_EQ(Bytes(fresh.file), original);
        }
    }
    EXPECT_EQ(rc, 1) << "the change is made once the process lives";
}

} // namespace table_rebuild_test
