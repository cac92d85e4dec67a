// The change history on real files: each kind of change undone and redone,
// the file read back with hex() and typeof() and compared whole with its
// state before; conflicts with a second connection refused with the rows
// named; commits, rollbacks and the limits.
#include "db/ChangeHistory.h"
#include "DBTestSupport.h"
#include "db/CsvImporter.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace DBTest;

namespace {

const char* const kSchema =
    "CREATE TABLE plain(a, b);"
    "CREATE TABLE keyed(id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL);"
    "CREATE TABLE pairs(x TEXT, y INTEGER, v BLOB, PRIMARY KEY(x, y)) WITHOUT ROWID;"
    "INSERT INTO plain VALUES (1, 'one'), (2.5, X'00FF'), (NULL, ''), ('3', -0.0);"
    "INSERT INTO keyed VALUES (1, 'ann', 1.5), (2, 'bob', NULL), (3, 'cy', 1e-300);"
    "INSERT INTO pairs VALUES ('a', 1, X'01'), ('a', 2, NULL), ('b', 1, 'text');";

// Every row of every table, read through the C API: each value as its
// storage class and its bytes in hex (a real's eight bytes), with the rowid
// of the rowid tables.
std::string Dump(sqlite3* h) {
    std::string out;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND "
                       "type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        const bool rowid = sqlite3_column_int(tables, 1) == 0;
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(h,
                           ("SELECT " + std::string(rowid ? "rowid, " : "") + "* FROM \"" + name +
                            "\" ORDER BY 1, 2")
                               .c_str(),
                           -1, &rows, nullptr);
        out += name + ":\n";
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                char buf[32];
                switch (sqlite3_column_type(rows, i)) {
                case SQLITE_INTEGER:
                    out += "integer:" + std::to_string(sqlite3_column_int64(rows, i));
                    break;
                case SQLITE_FLOAT: {
                    const double d = sqlite3_column_double(rows, i);
                    uint64_t bits;
                    std::memcpy(&bits, &d, 8);
                    std::snprintf(buf, sizeof buf, "real:%016llX", (unsigned long long)bits);
                    out += buf;
                    break;
                }
                case SQLITE_NULL:
                    out += "null";
                    break;
                default: {
                    out += sqlite3_column_type(rows, i) == SQLITE_TEXT ? "text:" : "blob:";
                    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(rows, i));
                    for (int b = 0; b < sqlite3_column_bytes(rows, i); ++b) {
                        std::snprintf(buf, sizeof buf, "%02X", p[b]);
                        out += buf;
                    }
                }
                }
                out += "|";
            }
            out += "\n";
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return out;
}

std::string Dump(SQLiteDatabase& db) {
    return Dump(db.Handle());
}

struct Fixture {
    // pre: what runs before the schema (a file's encoding).
    explicit Fixture(const std::string& pre = "", const std::string& schema = kSchema)
        : db(NewDatabase(schema, pre)) {}
    SQLiteDatabasePtr db;
    std::unique_ptr<ChangeHistory> history = std::make_unique<ChangeHistory>(db);

    void Change(ChangeKind kind, const std::string& sql) {
        history->Begin(kind, sql);
        db->SQLExecute(sql);
        EXPECT_FALSE(db->Error()) << sql << ": " << db->ErrorMessage();
        history->End();
    }
    // A second connection to the file, for another program's change.
    void Elsewhere(const std::string& sql) {
        db->Commit();
        SQLiteDatabase other;
        other.DatabaseFile = db->DatabaseFile;
        ASSERT_TRUE(other.Connect());
        other.SQLExecute(sql);
        other.Commit();
        ASSERT_FALSE(other.Error()) << other.ErrorMessage();
        other.Close();
    }
};

TEST(ChangeHistory, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    struct Case {
        const char* name;
        ChangeKind kind;
        const char* sql;
        int64_t rows;
    };
    const Case cases[] = {
        {"cell edit", ChangeKind::CellEdit, "UPDATE plain SET b = 'uno' WHERE rowid = 1", 1},
        {"cell to another type", ChangeKind::CellEdit, "UPDATE plain SET a = '1' WHERE rowid = 1",
         1},
        {"new row", ChangeKind::NewRow, "INSERT INTO plain VALUES (X'', 7)", 1},
        {"delete a block", ChangeKind::DeleteRows, "DELETE FROM plain WHERE rowid <= 3", 3},
        {"key of several columns", ChangeKind::CellEdit, "UPDATE pairs SET v = 9 WHERE x = 'a'", 2},
        {"moved key", ChangeKind::CellEdit, "UPDATE pairs SET y = 5 WHERE x = 'b'", 2},
        {"moved rowid", ChangeKind::CellEdit, "UPDATE plain SET rowid = 100 WHERE rowid = 2", 2},
        {"replace", ChangeKind::SqlRun, "INSERT OR REPLACE INTO keyed VALUES (4, 'ann', 0)", 2},
        {"import", ChangeKind::Import,
         "WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 50) "
         "INSERT INTO keyed(name, score) SELECT 'n' || v, v FROM s",
         50},
        {"run of several statements", ChangeKind::SqlRun,
         "UPDATE keyed SET score = 1 WHERE id = 2; UPDATE keyed SET score = 2 WHERE id = 2;"
         "INSERT INTO plain VALUES (1, 1); DELETE FROM plain WHERE rowid = 5;"
         "DELETE FROM pairs WHERE y = 2; INSERT INTO pairs VALUES ('a', 2, 'back')",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::string before = Dump(*f.db);
        f.Change(c.kind, c.sql);
        const std::string after = Dump(*f.db);
        ASSERT_NE(before, after);
        ASSERT_TRUE(f.history->CanUndo());
        EXPECT_EQ(f.history->UndoEntries().back()->RowCount(), c.rows);
        EXPECT_EQ(f.history->UndoEntries().back()->what, c.sql);
        ChangeHistory::Outcome undone = f.history->Undo();
        ASSERT_TRUE(undone.applied) << undone.error;
        EXPECT_EQ(Dump(*f.db), before);
        ChangeHistory::Outcome redone = f.history->Redo();
        ASSERT_TRUE(redone.applied) << redone.error;
        EXPECT_EQ(Dump(*f.db), after);
        // The undo of an undo, twice over, and committed in between.
        f.db->Commit();
        ASSERT_TRUE(f.history->Undo().applied);
        EXPECT_EQ(Dump(*f.db), before);
        EXPECT_FALSE(f.history->CanUndo());
        ASSERT_TRUE(f.history->Redo().applied);
        EXPECT_EQ(Dump(*f.db), after);
    }
}

// Runs of random statements over the three kinds of table, in a UTF-8 and a
// UTF-16 file: rows changed several times in one entry, rowids and keys
// moved, rows deleted and inserted again, values changing storage class, a
// statement that fails half way. Each entry undone and redone leaves the
// file exactly as it was before and after it.
TEST(ChangeHistory, RandomRunsAreUndoneAndRedoneExactly) {
    const char* const values[] = {"NULL", "1",     "2.5", "'txt'", "X'00FF'", "''",
                                  "-0.0", "'ann'", "7",   "b",     "a"};
    for (const char* encoding : {"", "PRAGMA encoding = 'UTF-16le'"}) {
        for (unsigned seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(std::string(encoding) + " seed " + std::to_string(seed));
            Fixture f(encoding);
            std::mt19937 random(seed);
            auto pick = [&](size_t n) { return std::to_string(random() % n); };
            auto value = [&] { return std::string(values[random() % std::size(values)]); };
            for (int entry = 0; entry < 4; ++entry) {
                std::string sql;
                for (int statement = 0; statement < 5; ++statement) {
                    switch (random() % 8) {
                    case 0:
                        sql += "UPDATE plain SET b = " + value() + " WHERE rowid % 3 = " + pick(3);
                        break;
                    case 1:
                        sql += "INSERT INTO plain VALUES (" + value() + ", " + value() + ")";
                        break;
                    case 2:
                        sql += "DELETE FROM plain WHERE rowid = " + pick(8);
                        break;
                    case 3:
                        sql += "UPDATE plain SET rowid = rowid + 20 WHERE rowid = " + pick(8);
                        break;
                    case 4:
                        sql += "UPDATE keyed SET score = " + value() +
                               ", name = name || 'x' WHERE id = " + pick(4);
                        break;
                    case 5:
                        sql += "INSERT OR REPLACE INTO pairs VALUES ('" +
                               std::string(1, char('a' + random() % 3)) + "', " + pick(3) + ", " +
                               value() + ")";
                        break;
                    case 6:
                        // May meet a row with the new key: fails half way.
                        sql += "UPDATE pairs SET y = y + 1 WHERE x = 'a'";
                        break;
                    default:
                        sql += "DELETE FROM pairs WHERE y = " + pick(3) +
                               "; INSERT INTO keyed(name, score) VALUES ('n" + pick(1000) + "', " +
                               value() + ")";
                    }
                    sql += ";";
                }
                const std::string before = Dump(*f.db);
                f.history->Begin(ChangeKind::SqlRun, sql);
                // Each statement on its own, so that one that fails leaves
                // the rest to run.
                size_t from = 0;
                for (size_t end; (end = sql.find(';', from)) != std::string::npos; from = end + 1)
                    f.db->SQLExecute(sql.substr(from, end - from));
                f.history->End();
                const std::string after = Dump(*f.db);
                if (before == after) {
                    EXPECT_TRUE(!f.history->CanUndo() ||
                                f.history->UndoEntries().back()->what != sql);
                    continue;
                }
                ASSERT_TRUE(f.history->CanUndo()) << sql;
                ChangeHistory::Outcome o = f.history->Undo();
                ASSERT_TRUE(o.applied) << sql << ": " << o.error;
                ASSERT_EQ(Dump(*f.db), before) << sql;
                o = f.history->Redo();
                ASSERT_TRUE(o.applied) << sql << ": " << o.error;
                ASSERT_EQ(Dump(*f.db), after) << sql;
            }
        }
    }
}

// An UPDATE of many rows is undone and redone exactly (values that change
// storage class, whole reals in a REAL column, texts, BLOBs, NULLs), and
// rows another program changed meanwhile, deleted or put back as the undo
// would leave them are told apart: only the changed and deleted ones are
// conflicts, and skipping them undoes the rest.
TEST(ChangeHistory, ManyRowsAreUndoneTogetherAndTheirConflictsNamed) {
    const std::string many =
        "CREATE TABLE many(name TEXT, price REAL, qty, note);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
        "INSERT INTO many SELECT 'n' || x, x, CASE x % 3 WHEN 0 THEN x WHEN 1 THEN 'q' || x "
        "ELSE NULL END, substr(X'0102030405', 1, x % 5) FROM c";
    Fixture f;
    f.db->SQLExecute(many);
    f.db->Commit();
    f.history->Clear("");
    const std::string before = Dump(*f.db);
    const std::string update =
        "UPDATE many SET price = price / 2, qty = CASE WHEN qty IS NULL THEN X'01' ELSE "
        "qty || '' END, note = upper(name) WHERE rowid ";
    f.Change(ChangeKind::SqlRun, update + "> 10");
    const std::string after = Dump(*f.db);
    ASSERT_TRUE(f.history->Undo().applied);
    EXPECT_EQ(Dump(*f.db), before);
    ASSERT_TRUE(f.history->Redo().applied);
    EXPECT_EQ(Dump(*f.db), after);

    const std::string elsewhere =
        "UPDATE many SET qty = 'other' WHERE rowid = 500; DELETE FROM many WHERE rowid = 1500;";
    f.Elsewhere(elsewhere +
                "UPDATE many SET price = 2500, qty = 'q2500', note = X'' WHERE rowid = 2500");
    const std::string changed = Dump(*f.db);
    ChangeHistory::Outcome o = f.history->Undo();
    EXPECT_FALSE(o.applied);
    ASSERT_EQ(o.conflicts.size(), 2u);
    EXPECT_EQ(o.conflicts[0].Text(), "many rowid 500: qty expected X'01', found 'other'");
    EXPECT_EQ(o.conflicts[1].Text(), "many rowid 1500: expected a row, found no row");
    EXPECT_EQ(Dump(*f.db), changed);
    o = f.history->Undo(true);
    ASSERT_TRUE(o.applied) << o.error;
    EXPECT_EQ(o.skipped, 2);
    // The rows skipped stay as they were found.
    EXPECT_EQ(Dump(*f.db), Dump(*NewDatabase(std::string(kSchema) + many + ";" + update + "= 500;" +
                                             elsewhere)));
}

TEST(ChangeHistory, WorkTheEngineTookBackIsNotInTheEntry) {
    Fixture f;
    const std::string before = Dump(*f.db);
    f.history->Begin(ChangeKind::SqlRun, "run");
    f.db->SQLExecute("UPDATE keyed SET score = 7 WHERE id = 1");
    {
        // A unit undone and a statement that fails half way.
        SQLiteSavepoint unit(*f.db);
        f.db->SQLExecute("DELETE FROM plain");
        unit.Undo();
    }
    f.db->SQLExecute("UPDATE keyed SET name = 'same' WHERE id >= 1");
    EXPECT_TRUE(f.db->Error());
    f.history->End();
    const std::vector<ChangeEntryPtr> entries = f.history->UndoEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->TablesText(), "keyed (1 updated)");
    ASSERT_TRUE(f.history->Undo().applied);
    EXPECT_EQ(Dump(*f.db), before);
}

TEST(ChangeHistory, AConflictAppliesNothingAndNamesTheRows) {
    struct Case {
        const char* name;
        const char* change;
        const char* elsewhere;
        const char* conflict;
    };
    const Case cases[] = {
        {"edited cell changed again", "UPDATE keyed SET name = 'anna' WHERE id = 1",
         "UPDATE keyed SET name = 'annie' WHERE id = 1",
         "keyed rowid 1: name expected 'anna', found 'annie'"},
        {"inserted row changed", "INSERT INTO plain VALUES (5, 'five')",
         "UPDATE plain SET b = 'V' WHERE a = 5", "plain rowid 5: b expected 'five', found 'V'"},
        {"deleted row's key taken", "DELETE FROM pairs WHERE x = 'b'",
         "INSERT INTO pairs VALUES ('b', 1, 'new')",
         "pairs x = 'b', y = 1: expected no row, found a row with this key"},
        {"updated row gone", "UPDATE plain SET a = 0 WHERE rowid = 1",
         "DELETE FROM plain WHERE rowid = 1", "plain rowid 1: expected a row, found no row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A second row of the same entry that undoes cleanly.
        f.Change(ChangeKind::SqlRun,
                 std::string(c.change) + "; UPDATE keyed SET score = 0 WHERE id = 3");
        f.Elsewhere(c.elsewhere);
        const std::string before = Dump(*f.db);
        ChangeHistory::Outcome o = f.history->Undo();
        EXPECT_FALSE(o.applied);
        ASSERT_EQ(o.conflicts.size(), 1u);
        EXPECT_EQ(o.conflicts[0].Text(), c.conflict);
        EXPECT_EQ(Dump(*f.db), before);
        EXPECT_TRUE(f.history->CanUndo());
        // Skipping the row undoes the rest, and leaves the row as it was.
        o = f.history->Undo(true);
        EXPECT_TRUE(o.applied);
        EXPECT_EQ(o.skipped, 1);
        EXPECT_NE(Dump(*f.db).find("integer:3|text:6379|real:01A56E1FC2F8F359|"),
                  std::string::npos);
    }
}

// The rows SQLite's foreign-key check reports, one line each.
std::string ForeignKeyCheck(SQLiteDatabase& db) {
    return TestSupport::SqliteRows(db.Handle(), "SELECT * FROM pragma_foreign_key_check");
}

// Rows linked by foreign keys of every action, with triggers that write
// other tables, changed by a key edit, a delete and runs: an undo restores
// the rows the actions and the triggers changed as they were recorded (no
// action or trigger fires again), a redo makes them again, and neither
// meets a conflict.
TEST(ChangeHistory, ForeignKeyActionsAndTriggersAreUndoneAsRecorded) {
    struct Change {
        const char* name;
        const char* sql;
    };
    const Change changes[] = {
        {"key edit", "UPDATE parent SET id = 7 WHERE id = 1"},
        {"delete", "DELETE FROM parent WHERE id = 1"},
        {"text key edit", "UPDATE coded SET code = 'z' WHERE code = 'x'"},
        {"run", "UPDATE parent SET id = 7 WHERE id = 1; DELETE FROM parent WHERE id = 2;"
                "UPDATE child SET id = 30 WHERE id = 11; DELETE FROM coded WHERE code = 'y'"},
        {"children moved first",
         "UPDATE grand SET cid = 20 WHERE cid IN (10, 11); DELETE FROM child WHERE pid = 1;"
         "UPDATE tagged SET code = 'y' WHERE code = 'x'; UPDATE parent SET id = 7 WHERE id = 1;"
         "DELETE FROM coded WHERE code = 'x'"},
    };
    for (const char* action : {"CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT", "NO ACTION"}) {
        const std::string on = std::string(" ON DELETE ") + action + " ON UPDATE " + action;
        const std::string schema =
            "CREATE TABLE parent(id INTEGER PRIMARY KEY, name TEXT);"
            "CREATE TABLE child(id INTEGER PRIMARY KEY, pid INTEGER DEFAULT 0 REFERENCES "
            "parent(id)" +
            on +
            ", note);"
            "CREATE TABLE grand(id INTEGER PRIMARY KEY, cid DEFAULT 0 REFERENCES child" +
            on +
            ");"
            "CREATE TABLE coded(code TEXT PRIMARY KEY, n);"
            "CREATE TABLE tagged(id INTEGER PRIMARY KEY, code TEXT DEFAULT '-' REFERENCES "
            "coded(code)" +
            on +
            ");"
            "CREATE TABLE audit(id INTEGER PRIMARY KEY, what TEXT, seen INTEGER);"
            // Triggers whose writes depend on the state they meet: fired
            // again by an undo they would write other rows.
            "CREATE TRIGGER moved AFTER UPDATE OF id ON parent BEGIN INSERT INTO audit(what, "
            "seen) VALUES ('moved ' || old.id || ' to ' || new.id, (SELECT count(*) FROM "
            "audit)); END;"
            "CREATE TRIGGER gone AFTER DELETE ON child BEGIN INSERT INTO audit(what, seen) "
            "VALUES ('child ' || old.id, (SELECT count(*) FROM child)); UPDATE parent SET "
            "name = name || '-' WHERE id = old.pid; END;"
            "INSERT INTO parent VALUES (0, 'none'), (1, 'one'), (2, 'two');"
            "INSERT INTO child VALUES (0, 0, 'z'), (10, 1, 'a'), (11, 1, X'00'), (20, 2, 1.5);"
            "INSERT INTO grand VALUES (0, 0), (100, 10), (101, 11), (200, 20);"
            "INSERT INTO coded VALUES ('-', 0), ('x', 1), ('y', 2);"
            "INSERT INTO tagged VALUES (1, 'x'), (2, 'x'), (3, 'y');";
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(action) + ", " + c.name);
            Fixture f("PRAGMA foreign_keys = ON", schema);
            const std::string before = Dump(*f.db);
            f.history->Begin(ChangeKind::SqlRun, c.sql);
            f.db->SQLExecute(c.sql);
            const bool refused = f.db->Error();
            f.history->End();
            if (refused) {
                // Only the actions that forbid the change refuse it.
                EXPECT_TRUE(std::strcmp(action, "RESTRICT") == 0 ||
                            std::strcmp(action, "NO ACTION") == 0)
                    << f.db->ErrorMessage();
                f.db->Rollback();
                continue;
            }
            const std::string after = Dump(*f.db);
            ASSERT_NE(before, after);
            ChangeHistory::Outcome o = f.history->Undo();
            ASSERT_TRUE(o.applied) << o.error;
            EXPECT_TRUE(o.conflicts.empty());
            EXPECT_EQ(Dump(*f.db), before);
            EXPECT_EQ(ForeignKeyCheck(*f.db), "");
            o = f.history->Redo();
            ASSERT_TRUE(o.applied) << o.error;
            EXPECT_EQ(Dump(*f.db), after);
            f.db->Commit();
            EXPECT_FALSE(f.db->Error()) << f.db->ErrorMessage();
            ASSERT_TRUE(f.history->Undo().applied);
            f.db->Commit();
            EXPECT_EQ(Dump(*f.db), before);
            // The connection enforces its foreign keys as before.
            EXPECT_EQ(TestSupport::SqliteRows(f.db->Handle(), "PRAGMA foreign_keys"), "1");
        }
    }
}

// An undo that would leave a row without its parent (a later change's or
// another program's row refers to what it takes away) is refused, named,
// and changes nothing.
TEST(ChangeHistory, AnUndoThatWouldBreakAForeignKeyChangesNothing) {
    const std::string schema =
        "CREATE TABLE parent(id INTEGER PRIMARY KEY, name TEXT);"
        "CREATE TABLE child(id INTEGER PRIMARY KEY, pid REFERENCES parent(id) ON DELETE "
        "CASCADE ON UPDATE CASCADE);"
        "INSERT INTO parent VALUES (1, 'one');"
        "INSERT INTO child VALUES (10, 1);";
    {
        SCOPED_TRACE("a later entry's child");
        Fixture f("PRAGMA foreign_keys = ON", schema);
        f.Change(ChangeKind::NewRow, "INSERT INTO parent VALUES (5, 'five')");
        const int64_t first = f.history->UndoEntries().back()->id;
        f.Change(ChangeKind::NewRow, "INSERT INTO child VALUES (30, 5)");
        const std::string before = Dump(*f.db);
        ChangeHistory::Outcome o = f.history->Revert(first);
        EXPECT_FALSE(o.applied);
        EXPECT_EQ(o.error, "It would leave rows without their parent: child rowid 30 refers to "
                           "parent (id 5).");
        EXPECT_EQ(Dump(*f.db), before);
    }
    {
        SCOPED_TRACE("another program's child");
        Fixture f("PRAGMA foreign_keys = ON", schema);
        f.Change(ChangeKind::CellEdit, "UPDATE parent SET id = 7 WHERE id = 1");
        f.Elsewhere("PRAGMA foreign_keys = ON; INSERT INTO child VALUES (40, 7)");
        const std::string before = Dump(*f.db);
        ChangeHistory::Outcome o = f.history->Undo();
        EXPECT_FALSE(o.applied);
        EXPECT_EQ(o.error, "It would leave rows without their parent: child rowid 40 refers to "
                           "parent (id 7).");
        EXPECT_EQ(Dump(*f.db), before);
    }
}

// A violation the transaction defers (a child without its parent), taken
// back by an undo, is no longer counted when the transaction commits.
TEST(ChangeHistory, AnUndoOfADeferredViolationLetsTheCommitThrough) {
    Fixture f("PRAGMA foreign_keys = ON",
              "CREATE TABLE p(id INTEGER PRIMARY KEY);"
              "CREATE TABLE c(id INTEGER PRIMARY KEY, pid REFERENCES p(id) DEFERRABLE "
              "INITIALLY DEFERRED);");
    f.Change(ChangeKind::NewRow, "INSERT INTO c VALUES (1, 5)");
    ASSERT_TRUE(f.history->Undo().applied);
    f.db->Commit();
    EXPECT_FALSE(f.db->Error()) << f.db->ErrorMessage();
    EXPECT_EQ(TestSupport::SqliteRows(f.db->Handle(), "SELECT count(*) FROM c"), "0");
}

// Values of UNIQUE and PRIMARY KEY columns swapped or rotated between rows
// (through a value that no row holds at the end) are undone and redone.
TEST(ChangeHistory, SwappedUniqueAndKeyValuesAreUndone) {
    const std::string schema = "CREATE TABLE uniq(id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
                               "CREATE TABLE coded(code TEXT PRIMARY KEY, n INTEGER UNIQUE, v);"
                               "CREATE TABLE pairs(a, b, UNIQUE(a, b));"
                               "CREATE TABLE wr(k TEXT PRIMARY KEY, u UNIQUE, v) WITHOUT ROWID;"
                               "INSERT INTO uniq VALUES (1, 'ann'), (2, 'bob'), (3, 'cy');"
                               "INSERT INTO coded VALUES ('a', 1, 'one'), ('b', 2, X'02');"
                               "INSERT INTO pairs VALUES (1, 1), (1, 2);"
                               "INSERT INTO wr VALUES ('p', 1, 'x'), ('q', 2, 'y');";
    const char* const runs[] = {
        "UPDATE uniq SET name = 'tmp' WHERE id = 1; UPDATE uniq SET name = 'ann' WHERE id = 2;"
        "UPDATE uniq SET name = 'bob' WHERE id = 1",
        "UPDATE uniq SET name = 'tmp' WHERE id = 1; UPDATE uniq SET name = 'ann' WHERE id = 3;"
        "UPDATE uniq SET name = 'cy' WHERE id = 2; UPDATE uniq SET name = 'bob' WHERE id = 1",
        "UPDATE uniq SET id = 9 WHERE id = 1; UPDATE uniq SET id = 1 WHERE id = 2;"
        "UPDATE uniq SET id = 2 WHERE id = 9",
        "UPDATE coded SET code = 't' WHERE code = 'a'; UPDATE coded SET code = 'a' WHERE code = "
        "'b'; UPDATE coded SET code = 'b' WHERE code = 't'",
        "UPDATE coded SET n = 0 WHERE n = 1; UPDATE coded SET n = 1 WHERE n = 2;"
        "UPDATE coded SET n = 2 WHERE n = 0; UPDATE uniq SET name = 'dan' WHERE id = 3",
        "UPDATE pairs SET b = 0 WHERE b = 1; UPDATE pairs SET b = 1 WHERE b = 2;"
        "UPDATE pairs SET b = 2 WHERE b = 0",
        "UPDATE wr SET u = 0 WHERE k = 'p'; UPDATE wr SET u = 1 WHERE k = 'q';"
        "UPDATE wr SET u = 2 WHERE k = 'p'",
        "UPDATE wr SET k = 't' WHERE k = 'p'; UPDATE wr SET k = 'p' WHERE k = 'q';"
        "UPDATE wr SET k = 'q' WHERE k = 't'",
    };
    for (const char* run : runs) {
        SCOPED_TRACE(run);
        Fixture f("", schema);
        const std::string before = Dump(*f.db);
        f.Change(ChangeKind::SqlRun, run);
        const std::string after = Dump(*f.db);
        ASSERT_NE(before, after);
        ChangeHistory::Outcome o = f.history->Undo();
        ASSERT_TRUE(o.applied) << o.error;
        EXPECT_TRUE(o.conflicts.empty());
        EXPECT_EQ(Dump(*f.db), before);
        o = f.history->Redo();
        ASSERT_TRUE(o.applied) << o.error;
        EXPECT_EQ(Dump(*f.db), after);
    }
}

// Rows in the way in two tables (one without a key, one WITHOUT ROWID) are
// each named, and skipping them undoes the rest of the entry exactly.
TEST(ChangeHistory, ConflictsInSeveralTablesAreAllNamedAndSkipped) {
    Fixture f;
    f.Change(ChangeKind::SqlRun,
             "DELETE FROM plain WHERE rowid IN (2, 4); DELETE FROM pairs WHERE y = 1;"
             "UPDATE keyed SET score = 0 WHERE id = 3");
    f.Elsewhere("INSERT INTO plain(rowid, a, b) VALUES (4, 'other', 4);"
                "INSERT INTO pairs VALUES ('b', 1, 'other')");
    const std::string found = Dump(*f.db);
    ChangeHistory::Outcome o = f.history->Undo();
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.error, "");
    ASSERT_EQ(o.conflicts.size(), 2u);
    EXPECT_EQ(o.conflicts[0].Text(), "plain rowid 4: expected no row, found a row with this key");
    EXPECT_EQ(o.conflicts[1].Text(),
              "pairs x = 'b', y = 1: expected no row, found a row with this key");
    EXPECT_EQ(Dump(*f.db), found);
    o = f.history->Undo(true);
    ASSERT_TRUE(o.applied) << o.error;
    EXPECT_EQ(o.skipped, 2);
    EXPECT_EQ(Dump(*f.db),
              Dump(*NewDatabase(std::string(kSchema) +
                                "DELETE FROM plain WHERE rowid = 4; DELETE FROM pairs WHERE x = "
                                "'b'; INSERT INTO plain(rowid, a, b) VALUES (4, 'other', 4);"
                                "INSERT INTO pairs VALUES ('b', 1, 'other')")));
}

// A connection of SQLite's own to a page-for-page copy of the file.
struct Copy {
    explicit Copy(SQLiteDatabase& db) {
        const FolderItem file = NewFile("copy.sqlite");
        sqlite3_open(file.NativePath().c_str(), &h);
        sqlite3_backup* b = sqlite3_backup_init(h, "main", db.Handle(), "main");
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
    }
    ~Copy() { sqlite3_close(h); }
    std::string Run(const std::string& sql) {
        char* error = nullptr;
        sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
        std::string out = error ? error : "";
        sqlite3_free(error);
        return out;
    }
    sqlite3* h = nullptr;
};

// The Changes window's statements run through the C API on a copy of the
// file, for every kind of entry and of value (infinities, the smallest
// integer, texts holding a NUL or a CR, bytes that are no UTF-8, an empty
// BLOB, keys of such values): the undo statements leave the copy as Undo
// leaves the file, the redo statements as Redo does.
TEST(ChangeHistory, TheShownStatementsDoWhatUndoAndRedoDo) {
    const std::string schema =
        std::string(kSchema) +
        "CREATE TABLE odd(id INTEGER PRIMARY KEY, v, r REAL, t TEXT UNIQUE);"
        "INSERT INTO odd VALUES (1, 1e999, -1e999, 'a' || char(0) || 'b'),"
        "(2, -9223372036854775807 - 1, 0.1, 'cr' || char(13) || char(10) || 'lf'),"
        "(3, CAST(X'FF41' AS TEXT), 5, CAST(X'C328' AS TEXT)), (4, X'', -0.0, '');";
    struct Case {
        ChangeKind kind;
        const char* sql;
    };
    const Case cases[] = {
        {ChangeKind::CellEdit, "UPDATE odd SET v = -1e999, r = 1e999 WHERE id = 4"},
        {ChangeKind::CellEdit, "UPDATE odd SET t = 'x' || char(0) || char(13) WHERE id = 1"},
        {ChangeKind::NewRow,
         "INSERT INTO odd VALUES (5, X'', -9223372036854775807 - 1, CAST(X'80FE' AS TEXT))"},
        {ChangeKind::DeleteRows, "DELETE FROM odd WHERE id <= 3"},
        {ChangeKind::Import, "INSERT INTO odd(v, r, t) SELECT v, r, t || 'n' FROM odd"},
        {ChangeKind::Paste, "UPDATE odd SET v = t, t = CAST(v AS TEXT) || id"},
        {ChangeKind::SqlRun, "INSERT OR REPLACE INTO keyed VALUES (4, 'ann', 0)"},
        {ChangeKind::SqlRun, "UPDATE plain SET rowid = 100 WHERE rowid = 2; DELETE FROM pairs "
                             "WHERE x = 'a'; UPDATE keyed SET id = 9 WHERE id = 1"},
        {ChangeKind::SqlRun,
         "INSERT INTO pairs VALUES (CAST(X'FF00' AS TEXT), -9223372036854775807 - 1, 1e999),"
         "(CAST(X'FE' AS TEXT), 0, X''); UPDATE pairs SET v = char(13) WHERE x = 'b'"},
        {ChangeKind::SqlRun, "UPDATE keyed SET name = 'tmp' WHERE id = 1; UPDATE keyed SET name "
                             "= 'ann' WHERE id = 2; UPDATE keyed SET name = 'bob' WHERE id = 1"},
        {ChangeKind::SqlRun,
         "UPDATE odd SET t = 'tmp' WHERE id = 1; UPDATE odd SET t = 'a' || char(0) || 'b', "
         "r = 2 WHERE id = 2; UPDATE odd SET t = 'cr' || char(13) || char(10) || 'lf' WHERE id = "
         "1"},
    };
    for (const char* encoding : {"", "PRAGMA encoding = 'UTF-16le'"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(encoding) + " " + c.sql);
            Fixture f(encoding, schema);
            f.Change(c.kind, c.sql);
            f.db->Commit();
            const ChangeEntryPtr entry = f.history->UndoEntries().back();
            Copy copy(*f.db);
            ASSERT_EQ(Dump(copy.h), Dump(*f.db));
            EXPECT_EQ(copy.Run(f.history->UndoSQL(*entry)), "");
            ASSERT_TRUE(f.history->Undo().applied);
            EXPECT_EQ(Dump(copy.h), Dump(*f.db)) << f.history->UndoSQL(*entry);
            EXPECT_EQ(copy.Run(f.history->RedoSQL(*entry)), "");
            ASSERT_TRUE(f.history->Redo().applied);
            EXPECT_EQ(Dump(copy.h), Dump(*f.db)) << f.history->RedoSQL(*entry);
        }
    }
}

// An import into a new table, after a cell edit, a run and a Delete Rows:
// its undo takes the table away and leaves the entries before it, which
// undo in turn to the file as it was; redo makes the table and its rows
// again. Another change of the schema still ends the history.
TEST(ChangeHistory, AnImportIntoANewTableIsUndoneByTakingTheTableAway) {
    Fixture f;
    const std::string before = Dump(*f.db);
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET b = 'uno' WHERE rowid = 1");
    f.Change(ChangeKind::SqlRun, "UPDATE keyed SET score = 2 WHERE id = 2");
    f.Change(ChangeKind::DeleteRows, "DELETE FROM pairs WHERE x = 'a'");
    const std::string edited = Dump(*f.db);
    const FolderItem csv = NewFile("people.csv");
    std::ofstream(csv.Path(), std::ios::binary) << "name,age\nann,31\nbob,\n\"c\"\"y\",4.5\n";
    CsvImportOptions options;
    options.Table = "people";
    f.history->Begin(ChangeKind::Import, "Import people.csv");
    const CsvImportResult imported = CsvImporter::Run(*f.db, csv, options);
    f.history->End();
    ASSERT_TRUE(imported.Done) << imported.Error;
    const std::string after = Dump(*f.db);
    ASSERT_EQ(f.history->UndoEntries().size(), 4u);
    EXPECT_EQ(f.history->UndoEntries().back()->createdTables, std::vector<std::string>{"people"});
    EXPECT_EQ(f.history->Note(), "");

    ChangeHistory::Outcome o = f.history->Undo();
    ASSERT_TRUE(o.applied) << o.error;
    EXPECT_EQ(Dump(*f.db), edited);
    EXPECT_EQ(TestSupport::SqliteRows(f.db->Handle(),
                                      "SELECT count(*) FROM sqlite_schema WHERE name = 'people'"),
              "0");
    ASSERT_TRUE(f.history->Redo().applied);
    EXPECT_EQ(Dump(*f.db), after);
    f.db->Commit();
    for (int i = 0; i < 4; ++i) {
        o = f.history->Undo();
        ASSERT_TRUE(o.applied) << i << ": " << o.error;
    }
    EXPECT_EQ(Dump(*f.db), before);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(f.history->Redo().applied) << i;
    EXPECT_EQ(Dump(*f.db), after);

    // Rows another program added keep the table.
    f.Elsewhere("INSERT INTO people VALUES ('dan', 1)");
    o = f.history->Undo();
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.error, "Rows were added to people since it was made.");

    // A rollback takes the import back with the transaction; the entries
    // before it stay.
    f.db->SQLExecute("DELETE FROM people WHERE name = 'dan'");
    f.db->Commit();
    f.history->SealLoose();
    f.history->Clear("");
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET b = 'dos' WHERE rowid = 1");
    f.db->Commit();
    options.Table = "more";
    f.history->Begin(ChangeKind::Import, "Import people.csv");
    ASSERT_TRUE(CsvImporter::Run(*f.db, csv, options).Done);
    f.history->End();
    EXPECT_EQ(f.history->UndoEntries().size(), 2u);
    f.db->Rollback();
    ASSERT_EQ(f.history->UndoEntries().size(), 1u);
    ASSERT_TRUE(f.history->Undo().applied);

    // Any other change of the schema still ends the history, with its note.
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET b = 'tres' WHERE rowid = 1");
    f.history->Begin(ChangeKind::Import, "Import");
    f.db->SQLExecute("CREATE TABLE other(a); CREATE INDEX plain_a ON plain(a)");
    f.history->End();
    EXPECT_FALSE(f.history->CanUndo());
    EXPECT_EQ(f.history->Note(),
              "The schema changed: data changes made before it can no longer be undone.");
}

TEST(ChangeHistory, RollbackAndCommitKeepTheHistoryTrueToTheFile) {
    Fixture f;
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET a = 10 WHERE rowid = 1");
    f.db->Commit();
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET a = 20 WHERE rowid = 1");
    EXPECT_TRUE(f.history->UndoEntries().back()->pending);
    EXPECT_FALSE(f.history->UndoEntries().front()->pending);
    // Rolled back: the pending entry is gone; the committed one still undoes.
    f.db->Rollback();
    EXPECT_EQ(f.history->UndoEntries().size(), 1u);
    ASSERT_TRUE(f.history->Undo().applied);
    f.db->Commit();
    EXPECT_EQ(Dump(*f.db), Dump(*NewDatabase(kSchema)));
    // An undo rolled back comes back to the undo list.
    f.history->Redo();
    f.db->Commit();
    ASSERT_TRUE(f.history->Undo().applied);
    f.db->Rollback();
    EXPECT_TRUE(f.history->CanUndo());
    EXPECT_FALSE(f.history->CanRedo());
}

TEST(ChangeHistory, ChangesItCannotTakeBackAreSaid) {
    Fixture f;
    std::vector<std::string> notes;
    f.history->OnNote = [&](const std::string& n) { notes.push_back(n); };
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET a = 1");
    f.db->SQLExecute("CREATE TABLE gen(a, b AS (a * 2))");
    f.Change(ChangeKind::NewRow, "INSERT INTO gen(a) VALUES (1)");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "The schema changed: data changes made before it can no longer be undone.");
    EXPECT_EQ(f.history->UndoEntries().size(), 1u);
    EXPECT_EQ(f.history->Undo().error, "It changed a table with generated columns (gen).");

    // An entry too big to keep says so while it runs, and keeps its counts.
    notes.clear();
    f.history->LimitBytes = 4096;
    f.history->Begin(ChangeKind::SqlRun, "big");
    f.db->SQLExecute(
        "WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 100) "
        "INSERT INTO plain SELECT v, randomblob(100) FROM s");
    EXPECT_EQ(notes.size(), 1u);
    f.db->SQLExecute("UPDATE plain SET b = 1");
    f.history->End();
    EXPECT_EQ(f.history->UndoEntries().back()->RowCount(), 204);
    EXPECT_NE(f.history->Undo().error.find("too large"), std::string::npos);

    // Past the bound of the whole history the oldest entries go.
    f.history->TotalLimitBytes = 100;
    f.Change(ChangeKind::CellEdit, "UPDATE keyed SET name = 'x' || name");
    f.Change(ChangeKind::CellEdit, "UPDATE keyed SET name = 'y' || name");
    EXPECT_EQ(f.history->UndoEntries().size(), 1u);
    EXPECT_EQ(notes.back(),
              "The oldest changes were dropped from the history to keep it under 0 MB.");
    f.history->TotalLimitBytes = size_t(1) << 30;

    // A virtual table's change, and a VACUUM, end the history.
    f.db->Commit();
    f.db->SQLExecute("CREATE VIRTUAL TABLE words USING fts5(w)");
    f.history->Clear("");
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET a = 2");
    f.Change(ChangeKind::NewRow, "INSERT INTO words VALUES ('x')");
    EXPECT_FALSE(f.history->CanUndo());
    EXPECT_NE(f.history->Note().find("A virtual table changed"), std::string::npos);
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET a = 3");
    f.db->Commit();
    f.db->SQLExecute("VACUUM");
    EXPECT_FALSE(f.history->CanUndo());
}

TEST(ChangeHistory, RevertTakesBackAnOlderEntryAsANewOne) {
    Fixture f;
    f.Change(ChangeKind::CellEdit, "UPDATE plain SET a = 'x' WHERE rowid = 1");
    f.Change(ChangeKind::CellEdit, "UPDATE keyed SET name = 'z' WHERE id = 2");
    const int64_t first = f.history->UndoEntries().front()->id;
    const ChangeEntryPtr older = f.history->UndoEntries().front();
    EXPECT_EQ(f.history->UndoSQL(*older), "UPDATE \"plain\" SET \"a\" = 1 WHERE rowid = 1;\n");
    EXPECT_EQ(f.history->RowLines(*older),
              std::vector<std::string>{"Updated plain rowid 1: a 1 \xE2\x86\x92 'x'"});
    ASSERT_TRUE(f.history->Revert(first).applied);
    const std::vector<ChangeEntryPtr> entries = f.history->UndoEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.back()->kind, ChangeKind::Revert);
    EXPECT_NE(Dump(*f.db).find("integer:1|integer:1|text:6F6E65|"), std::string::npos);
    // The revert is undone like any entry.
    ASSERT_TRUE(f.history->Undo().applied);
    EXPECT_NE(Dump(*f.db).find("integer:1|text:78|text:6F6E65|"), std::string::npos);
}

} // namespace
