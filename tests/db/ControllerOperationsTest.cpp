// The controller's operations on a real file: the facts and pragmas the
// information page reads, statements and their outcome, the schema, units
// of work, a SQL run with its units and hold, and the creation of a file.
#include "db/CsvImporter.h"
#include "db/DataExport.h"
#include "db/DatabaseController.h"
#include "db/SQLRun.h"
#include "db/TableDefinition.h"
#include "db/TableRebuild.h"

#include "DBTestSupport.h"
#include "ImportExportSupport.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A controller connected to a new file made from the script; other is a
// second connection to the same file, as another program would be.
struct Connected {
    FolderItem file = DBTest::NewFile();
    SQLiteDatabasePtr other;
    DatabaseController c;
    explicit Connected(const std::string& script) {
        other = DBTest::NewDatabase(script, "", file);
        EXPECT_TRUE(c.ConnectToSQLite(file));
    }
    // Rows of t as the other connection sees the file.
    int64_t CommittedRows() {
        RecordSetPtr rs = other->SQLSelect("SELECT count(*) FROM t");
        return rs ? rs->IdxField(1).Int64Value() : -1;
    }
    int64_t Rows() { return c.FirstValue("SELECT count(*) FROM t")->Int64Value(); }
    bool Pending() { return c.HasPendingChanges(); }
};

TEST(ControllerOperations, WithoutAConnectionTheReadersAnswerNone) {
    DatabaseController c;
    EXPECT_FALSE(c.DatabaseFile().IsValid());
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(c.IsBusy());
    EXPECT_EQ(c.ErrorCode(), 0);
    EXPECT_EQ(c.OutcomeText(), "Command completed successfully");
    EXPECT_EQ(c.FirstValue("SELECT 1"), std::nullopt);
    EXPECT_EQ(c.PragmaValue("page_size"), std::nullopt);
    EXPECT_EQ(c.SchemaVersion(), std::nullopt);
    EXPECT_EQ(c.SQLiteVersion(), std::nullopt);
    EXPECT_FALSE(c.IsSchemaEmpty());
    EXPECT_EQ(c.SchemaObjects(), std::nullopt);
    EXPECT_EQ(c.TableColumns("t"), std::nullopt);
    EXPECT_EQ(c.ShadowTableNames(), std::nullopt);
    EXPECT_FALSE(c.RenameTable("t", "u"));
    c.Vacuum();
    c.SetTransactionEndedHandler([](const std::string&) {});
    EXPECT_THROW(c.SQLExecuteOne("SELECT 1"), NilObjectException);
    EXPECT_THROW(c.SQLSelectOne("SELECT 1"), NilObjectException);
    EXPECT_THROW(c.SQLExecuteBound("SELECT ?", {Variant(1)}), NilObjectException);
    EXPECT_THROW(c.SQLSelectBound("SELECT ?", {Variant(1)}), NilObjectException);
    EXPECT_THROW(c.ReportError(nullptr), NilObjectException);
    EXPECT_THROW(DatabaseController::Unit unit(c), NilObjectException);
}

TEST(ControllerOperations, FactsAndPragmas) {
    Connected db("CREATE TABLE t(a); PRAGMA user_version = 7;");
    EXPECT_EQ(db.c.DatabaseFile().Path(), db.file.Path());
    EXPECT_TRUE(db.c.IsConnected());
    EXPECT_EQ(db.c.PragmaValue("user_version")->Int64Value(), 7);
    EXPECT_EQ(db.c.PragmaValue("encoding")->StringValue(), "UTF-8");
    EXPECT_EQ(db.c.PragmaValue("case_sensitive_like"), std::nullopt) << "answers no row";
    EXPECT_EQ(db.c.PragmaValue("no_such_pragma"), std::nullopt);
    // Only a plain name is run: nothing else gets into the statement.
    for (const char* name : {"", "user_version = 1", "user_version; DROP TABLE t", "a-b"})
        EXPECT_EQ(db.c.PragmaValue(name), std::nullopt) << name;
    EXPECT_EQ(db.c.PragmaValue("user_version")->Int64Value(), 7);
    EXPECT_EQ(db.Rows(), 0) << "the table is still there";

    EXPECT_EQ(*db.c.SQLiteVersion(), db.c.FirstValue("SELECT sqlite_version()")->StringValue());
    EXPECT_FALSE(db.c.IsSchemaEmpty());
    std::optional<int64_t> version = db.c.SchemaVersion();
    ASSERT_TRUE(version);
    db.c.SQLExecute("CREATE TABLE u(b)");
    EXPECT_NE(db.c.SchemaVersion(), version) << "an uncommitted change counts";
    EXPECT_EQ(db.c.FirstValue("SELECT a FROM t"), std::nullopt) << "no row";
    EXPECT_EQ(db.c.FirstValue("SELECT * FROM nowhere"), std::nullopt);
    EXPECT_TRUE(db.c.Error());

    Connected empty("");
    EXPECT_TRUE(empty.c.IsSchemaEmpty());
    // A connection that is closed reads nothing.
    empty.c.Close();
    EXPECT_FALSE(empty.c.IsConnected());
    EXPECT_EQ(empty.c.DatabaseFile().Path(), empty.file.Path());
    EXPECT_FALSE(empty.c.IsSchemaEmpty());
    EXPECT_EQ(empty.c.SQLiteVersion(), std::nullopt);
}

TEST(ControllerOperations, StatementsAndTheirOutcome) {
    Connected db("CREATE TABLE t(a)");
    TestSupport::RecordingSink status;
    EXPECT_FALSE(db.c.SQLExecuteOne("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"));
    EXPECT_EQ(db.Rows(), 0) << "a text of two statements runs neither";
    EXPECT_TRUE(db.c.SQLExecuteBound("INSERT INTO t VALUES (?)", {Variant("x'); --")}));
    RecordSetPtr rs = db.c.SQLSelectBound("SELECT a FROM t WHERE a = ?", {Variant("x'); --")});
    ASSERT_TRUE(rs);
    EXPECT_FALSE(rs->IsEOF());
    rs->Close();
    EXPECT_FALSE(db.c.ReportError(&status));
    EXPECT_EQ(status.Last(), "Command completed successfully");
    EXPECT_EQ(db.c.SQLSelectOne("SELECT * FROM nowhere"), nullptr);
    EXPECT_EQ(db.c.ErrorCode(), 1);
    EXPECT_EQ(db.c.OutcomeText(), "1: no such table: nowhere");
    EXPECT_TRUE(db.c.ReportError(&status));
    EXPECT_EQ(status.Last(), "1: no such table: nowhere");
    EXPECT_TRUE(db.c.ReportError(nullptr));
}

TEST(ControllerOperations, TheSchema) {
    Connected db("CREATE TABLE b(x INTEGER PRIMARY KEY, y TEXT NOT NULL); CREATE TABLE a(z);"
                 "CREATE VIRTUAL TABLE f USING fts5(body);");
    std::vector<std::string> byName, byCreation;
    auto objects = db.c.SchemaObjects();
    auto created = db.c.SchemaObjects(true);
    ASSERT_TRUE(objects && created);
    for (const DBObjectPtr& o : *objects)
        byName.push_back(o->Name);
    for (const DBObjectPtr& o : *created)
        byCreation.push_back(o->Name);
    ASSERT_GE(byName.size(), 3u);
    EXPECT_EQ(byName[0], "a");
    EXPECT_EQ(std::vector<std::string>(byCreation.begin(), byCreation.begin() + 3),
              (std::vector<std::string>{"b", "a", "f"}));
    auto columns = db.c.TableColumns("b");
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->size(), 2u);
    EXPECT_EQ((*columns)[1]->Name, "y");
    EXPECT_TRUE((*columns)[1]->NotNull);
    EXPECT_TRUE(db.c.TableColumns("nowhere")->empty());
    auto shadows = db.c.ShadowTableNames();
    ASSERT_TRUE(shadows);
    EXPECT_NE(std::find(shadows->begin(), shadows->end(), "f_data"), shadows->end());

    EXPECT_TRUE(db.c.RenameTable("a", "a\"]; DROP TABLE b; --"));
    EXPECT_EQ(db.c.TableColumns("b")->size(), 2u) << "the name is one identifier";
    EXPECT_FALSE(db.c.RenameTable("nowhere", "c"));
    EXPECT_TRUE(db.c.Error());
    // Vacuum cannot run while the rename is pending, and says so.
    db.c.Vacuum();
    EXPECT_TRUE(db.c.Error());
    EXPECT_NE(db.c.OutcomeText(), "Command completed successfully");
    db.c.Commit();
    db.c.Vacuum();
    EXPECT_EQ(db.c.OutcomeText(), "Command completed successfully");
}

// The column names read from each table's stored SQL are the ones the engine
// lists, whatever the SQL's quoting, constraints, generated columns or later
// ALTERs; a table whose SQL is not a plain CREATE TABLE is asked of the
// engine.
TEST(ControllerOperations, TableColumnNamesAreTheEnginesList) {
    Connected db("CREATE TABLE plain(a, b INTEGER PRIMARY KEY, c TEXT NOT NULL DEFAULT 'x,y');"
                 "CREATE TABLE [quoted t](\"x \"\"y\"\" z\", `w`, 'v' REAL, CHECK (w > 0),"
                 "  UNIQUE (\"x \"\"y\"\" z\"));"
                 "CREATE TABLE gen(a INT, b INT AS (a * 2), c TEXT GENERATED ALWAYS AS (a) STORED,"
                 "  d);"
                 "CREATE TABLE \"comments\" /* ( */ (a INT PRIMARY KEY -- , b\n, e ANY, FOREIGN "
                 "KEY (e) REFERENCES "
                 "plain(b)) WITHOUT ROWID, STRICT;"
                 "CREATE TABLE altered(a); ALTER TABLE altered ADD COLUMN \"added one\" TEXT;"
                 "CREATE TABLE made AS SELECT 1 AS one, 'x' AS [two words];"
                 "CREATE VIRTUAL TABLE f USING fts5(body, title);");
    auto objects = db.c.SchemaObjects();
    ASSERT_TRUE(objects);
    int tables = 0;
    for (const DBObjectPtr& o : *objects) {
        if (o->Type != "table")
            continue;
        ++tables;
        std::vector<std::string> expected;
        auto columns = db.c.TableColumns(o->Name);
        ASSERT_TRUE(columns) << o->Name;
        for (const DBColumnPtr& column : *columns)
            expected.push_back(column->Name);
        auto names = db.c.TableColumnNames(*o);
        ASSERT_TRUE(names) << o->Name;
        EXPECT_EQ(*names, expected) << o->Name;
        EXPECT_FALSE(expected.empty()) << o->Name;
    }
    EXPECT_GE(tables, 7);
    DBObject missing;
    missing.Name = "nowhere";
    EXPECT_TRUE(db.c.TableColumnNames(missing)->empty());
}

// A unit reaches the transaction whole or not at all; one that opened the
// transaction and failed leaves no lock for another program.
TEST(ControllerOperations, Units) {
    Connected db("CREATE TABLE t(a UNIQUE)");
    {
        DatabaseController::Unit unit(db.c);
        ASSERT_TRUE(unit.IsActive());
        EXPECT_FALSE(unit.HasWritten());
        db.c.SQLExecute("INSERT INTO t VALUES (1)");
        EXPECT_TRUE(unit.HasWritten());
        unit.Keep();
    }
    EXPECT_TRUE(db.Pending()) << "kept in the transaction, not committed";
    EXPECT_EQ(db.CommittedRows(), 0);
    {
        DatabaseController::Unit unit(db.c);
        db.c.SQLExecute("INSERT INTO t VALUES (2)");
        db.c.SQLExecute("INSERT INTO t VALUES (1)");
        EXPECT_TRUE(db.c.Error());
        EXPECT_TRUE(unit.Undo());
        EXPECT_TRUE(db.c.Error()) << "the error state still tells why";
    }
    EXPECT_EQ(db.Rows(), 1) << "the first unit's row stays, the second's is gone";
    EXPECT_TRUE(db.Pending());
    db.c.Commit();
    {
        DatabaseController::Unit unit(db.c);
        db.c.SQLExecute("INSERT INTO t VALUES (3)");
        unit.Undo();
    }
    EXPECT_FALSE(db.Pending()) << "the unit's own transaction ended with it";
    EXPECT_TRUE(db.other->SQLExecuteOne("INSERT INTO t VALUES (9)")) << "no lock is left";
    db.other->Commit();
    {
        DatabaseController::Unit unit(db.c); // neither kept nor undone: kept
        db.c.SQLExecute("INSERT INTO t VALUES (4)");
    }
    EXPECT_EQ(db.Rows(), 3);
    db.c.Rollback();
    db.c.Close();
    DatabaseController::Unit closed(db.c);
    EXPECT_FALSE(closed.IsActive());
    EXPECT_FALSE(closed.Undo());
}

// Units nest: one begun inside another is undone or kept alone, and the
// outer one then undoes or keeps its own work with it.
TEST(ControllerOperations, UnitsNest) {
    Connected db("CREATE TABLE t(a)");
    {
        DatabaseController::Unit outer(db.c);
        db.c.SQLExecute("INSERT INTO t VALUES (1)");
        {
            DatabaseController::Unit inner(db.c);
            ASSERT_TRUE(inner.IsActive());
            db.c.SQLExecute("INSERT INTO t VALUES (2)");
            EXPECT_TRUE(inner.Undo());
        }
        EXPECT_EQ(db.Rows(), 1) << "the inner unit's row is gone, the outer's stays";
        {
            DatabaseController::Unit inner(db.c);
            db.c.SQLExecute("INSERT INTO t VALUES (3)");
            inner.Keep();
        }
        EXPECT_EQ(db.Rows(), 2);
        EXPECT_TRUE(outer.Undo());
    }
    EXPECT_EQ(db.Rows(), 0) << "the outer unit undid the kept inner one too";
    EXPECT_FALSE(db.Pending());
}

#ifndef NDEBUG
// An outer unit that ended while an inner one is active would release or
// roll back to the inner one's savepoint (they share a name): a build that
// checks invariants stops there.
TEST(ControllerOperationsDeathTest, AnOuterUnitCannotEndBeforeTheInnerOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Connected db("CREATE TABLE t(a)");
    EXPECT_DEATH(
        {
            DatabaseController::Unit outer(db.c);
            DatabaseController::Unit inner(db.c);
            db.c.SQLExecute("INSERT INTO t VALUES (1)");
            outer.Undo();
        },
        "units on a connection end innermost first");
}
#endif

// Dropping an object is refused while the connection is held (it would join
// the holder's unit of work), and runs once the holder has let go.
TEST(ControllerOperations, DropWaitsForTheHolder) {
    Connected db("CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t");
    DBObject view;
    view.Type = "view";
    view.Name = "v";
    DatabaseController::HoldingPtr holding = db.c.Hold("a SQL run");
    ASSERT_TRUE(holding);
    EXPECT_FALSE(db.c.DropObject(view));
    EXPECT_FALSE(db.c.Error());
    EXPECT_EQ(db.c.FirstValue("SELECT count(*) FROM sqlite_master WHERE name = 'v'")->Int64Value(),
              1);
    holding.reset();
    EXPECT_TRUE(db.c.DropObject(view)) << db.c.ErrorMessage();
    EXPECT_EQ(db.c.FirstValue("SELECT count(*) FROM sqlite_master WHERE name = 'v'")->Int64Value(),
              0);
}

// The import and every export run only under their caller's hold: without
// one, or while another holds the connection, each is refused and writes
// nothing (neither a table nor a file).
TEST(ControllerOperations, TransfersRunOnlyUnderTheirCallersHold) {
    Connected db("CREATE TABLE t(a); INSERT INTO t VALUES (1)");
    const FolderItem csv = db.file.Parent().Child("in.csv");
    ImportExportTest::WriteBytes(csv, "b\n2\n");
    const FolderItem out = db.file.Parent().Child("out");
    using Holder = DatabaseController::HoldingPtr;
    struct Transfer {
        const char* name;
        std::function<std::string(const Holder&)> run;
    };
    CsvImportOptions into;
    into.Table = "imported";
    const std::vector<Transfer> transfers = {
        {"ImportCsv", [&](const Holder& h) { return db.c.ImportCsv(h, csv, into).Error; }},
        {"QueryAsCsv",
         [&](const Holder& h) { return db.c.QueryAsCsv(h, "SELECT a FROM t", out, {}).Error; }},
        {"TableAsCsv", [&](const Holder& h) { return db.c.TableAsCsv(h, "t", out, {}).Error; }},
        {"TablesAsJson", [&](const Holder& h) { return db.c.TablesAsJson(h, {"t"}, out).Error; }},
        {"SqlDump", [&](const Holder& h) { return db.c.SqlDump(h, {}, out).Error; }},
    };
    auto wroteNothing = [&] {
        return !out.Exists() &&
               db.c.FirstValue("SELECT count(*) FROM sqlite_master WHERE name = 'imported'")
                       ->Int64Value() == 0;
    };
    for (const Transfer& t : transfers) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.run(nullptr), DatabaseController::kNotHeld);
        EXPECT_TRUE(wroteNothing());
        {
            Holder other = db.c.Hold("a SQL run");
            ASSERT_TRUE(other);
            EXPECT_EQ(t.run(nullptr), db.c.BusyMessage());
            EXPECT_TRUE(wroteNothing());
        }
        {
            // A hold of another controller is no hold of this one.
            Connected second("CREATE TABLE t(a)");
            Holder foreign = second.c.Hold("an export");
            EXPECT_EQ(t.run(foreign), DatabaseController::kNotHeld);
            EXPECT_TRUE(wroteNothing());
        }
        Holder mine = db.c.Hold("a transfer");
        ASSERT_TRUE(mine);
        EXPECT_EQ(t.run(mine), "");
        EXPECT_FALSE(wroteNothing());
        mine.reset();
        if (out.Exists())
            out.Delete();
        db.c.SQLExecute("DROP TABLE IF EXISTS imported");
    }
}

// Walks a run to its end as the SQL page does; the texts of the outcome.
struct Walk {
    int statements = 0;
    std::string refusal;
    bool undone = false;
};
Walk WalkRun(SQLRun& run, const std::string& sql, bool autoCommit, bool explain = false) {
    Walk w;
    run.Start(sql, explain, [autoCommit] { return autoCommit; });
    while (RecordSetPtr rs = run.Next())
        ++w.statements;
    w.refusal = run.Refusal();
    return w;
}

TEST(ControllerOperations, ARunHoldsTheConnectionWhileItLives) {
    Connected db("CREATE TABLE t(a)");
    int stops = 0;
    SQLRunPtr run = db.c.BeginRun("a SQL run", [&] { ++stops; });
    ASSERT_TRUE(run);
    EXPECT_TRUE(db.c.IsHeld());
    EXPECT_EQ(db.c.HeldBy(), "a SQL run");
    EXPECT_EQ(db.c.BeginRun("another run"), nullptr);
    EXPECT_EQ(db.c.Hold("a vacuum"), nullptr);
    db.c.StopHolder();
    EXPECT_EQ(stops, 1);
    WalkRun(*run, "INSERT INTO t VALUES (1)", false);
    db.c.Commit();
    EXPECT_EQ(db.CommittedRows(), 0) << "the controller's Commit waits for the run";
    run->Commit();
    EXPECT_EQ(db.CommittedRows(), 0) << "the run commits only with AutoCommit";
    run.reset();
    EXPECT_FALSE(db.c.IsHeld());
    EXPECT_TRUE(db.Pending()) << "a statement that ran stays pending";
}

TEST(ControllerOperations, ARunsUnits) {
    // AutoCommit on: the run is one unit, undone whole when a statement fails.
    {
        Connected db("CREATE TABLE t(a)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        Walk w = WalkRun(*run, "INSERT INTO t VALUES (1); INSERT INTO nope VALUES (2);", true);
        EXPECT_EQ(w.statements, 1);
        EXPECT_TRUE(run->RanAny());
        EXPECT_EQ(db.c.OutcomeText(), "1: no such table: nope");
        EXPECT_TRUE(run->Undo());
        EXPECT_FALSE(db.Pending());
        EXPECT_EQ(db.Rows(), 0);
    }
    // AutoCommit on and every statement good: kept, then committed.
    {
        Connected db("CREATE TABLE t(a)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        Walk w = WalkRun(*run, "INSERT INTO t VALUES (1); SELECT * FROM t; -- end", true);
        EXPECT_EQ(w.statements, 2);
        EXPECT_FALSE(db.c.Error());
        run->Keep();
        run->Commit();
        EXPECT_EQ(db.CommittedRows(), 1);
    }
    // AutoCommit off: what ran before the failing statement stays pending;
    // the failing statement is undone alone.
    {
        Connected db("CREATE TABLE t(a UNIQUE)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        Walk w = WalkRun(*run,
                         "INSERT INTO t VALUES (1); INSERT INTO t SELECT 2 UNION ALL SELECT 1;"
                         "INSERT INTO t VALUES (3)",
                         false);
        EXPECT_EQ(w.statements, 1);
        EXPECT_TRUE(db.c.Error());
        EXPECT_FALSE(run->Undo()) << "no unit of the whole run";
        run.reset();
        EXPECT_TRUE(db.Pending());
        EXPECT_EQ(db.c.FirstValue("SELECT group_concat(a) FROM t")->StringValue(), "1");
    }
    // A statement that needs no transaction is refused while changes are
    // pending; the run's own unit is undone.
    {
        Connected db("CREATE TABLE t(a)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        Walk w = WalkRun(*run, "INSERT INTO t VALUES (1); VACUUM; INSERT INTO t VALUES (2)", true);
        EXPECT_EQ(w.statements, 1);
        EXPECT_EQ(w.refusal,
                  "VACUUM cannot run while changes are pending: commit or roll them back first");
        EXPECT_TRUE(run->Undo());
        EXPECT_EQ(db.Rows(), 0);
    }
    // The user's own transaction: the run does not wrap it, and its COMMIT
    // reaches the file.
    {
        Connected db("CREATE TABLE t(a)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        Walk w = WalkRun(*run, "BEGIN; INSERT INTO t VALUES (1); COMMIT; INSERT INTO t VALUES (2)",
                         false);
        EXPECT_EQ(w.statements, 4);
        EXPECT_FALSE(db.c.Error());
        EXPECT_EQ(db.CommittedRows(), 1);
        run.reset();
        EXPECT_TRUE(db.Pending()) << "the statement after the COMMIT is pending";
    }
    // An explanation runs the first statement only, behind EXPLAIN.
    {
        Connected db("CREATE TABLE t(a)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        Walk w =
            WalkRun(*run, "EXPLAIN INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)", true, true);
        EXPECT_EQ(w.statements, 1);
        run.reset();
        EXPECT_EQ(db.Rows(), 0);
        EXPECT_FALSE(db.Pending());
    }
}

// A run that goes before it was kept (its thread killed, its page gone)
// undoes its units, the statement in the middle of its rows too, and keeps
// what was pending before it.
TEST(ControllerOperations, ARunThatGoesUndoesItsWork) {
    for (bool autoCommit : {true, false}) {
        Connected db("CREATE TABLE t(a); INSERT INTO t VALUES (0), (0);");
        db.c.SQLExecute("INSERT INTO t VALUES (1)");
        SQLRunPtr run = db.c.BeginRun("a SQL run");
        run->Start("INSERT INTO t VALUES (2); UPDATE t SET a = a + 10 RETURNING a;", false,
                   [autoCommit] { return autoCommit; });
        ASSERT_TRUE(run->Next());
        RecordSetPtr rows = run->Next();
        ASSERT_TRUE(rows);
        EXPECT_FALSE(rows->IsEOF());
        run.reset();
        EXPECT_FALSE(db.c.IsHeld());
        // Without AutoCommit each statement is a unit of its own: the one
        // that finished stays.
        EXPECT_EQ(db.c.FirstValue("SELECT group_concat(a) FROM t")->StringValue(),
                  autoCommit ? "0,0,1" : "0,0,1,2")
            << autoCommit;
        EXPECT_TRUE(db.Pending());
    }
}

// The table designer's change of a table, through the controller.
TEST(ControllerOperations, TableDefinitionsAndTheirChanges) {
    Connected db("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b INTEGER);"
                 "INSERT INTO t VALUES (1, 'x', 2);");
    std::string error;
    std::optional<TableDefinition> before = db.c.ReadTableDefinition("t", error);
    ASSERT_TRUE(before) << error;
    EXPECT_FALSE(db.c.ReadTableDefinition("nowhere", error));
    EXPECT_NE(error, "");
    TableDefinition after = *before;
    after.Columns.erase(after.Columns.begin() + 1); // a: only a rebuild drops it
    TableRebuild::Plan plan = db.c.PlanTableChange(*before, after);
    EXPECT_TRUE(plan.Rebuild);
    EXPECT_EQ(plan.Problem, "");
    TableRebuild::Outcome outcome = db.c.ChangeTable(*before, after);
    ASSERT_TRUE(outcome.Ok) << outcome.Message;
    db.c.Commit();
    RecordSetPtr rs = db.other->SQLSelect("SELECT group_concat(name) FROM pragma_table_info('t')");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1).StringValue(), "id,b");
    EXPECT_EQ(db.CommittedRows(), 1);
    DatabaseController none;
    EXPECT_THROW(none.ReadTableDefinition("t", error), NilObjectException);
    EXPECT_THROW(none.ChangeTable(*before, after), NilObjectException);
}

TEST(ControllerOperations, CreateDatabaseFile) {
    FolderItem file = DBTest::NewFile("new.sqlite");
    ASSERT_TRUE(DatabaseController::CreateDatabaseFile(file));
    EXPECT_TRUE(file.Exists());
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file)) << "a database file";
    EXPECT_TRUE(c.IsSchemaEmpty());
    c.Close();
    // The file that is there already is opened, not replaced.
    SQLiteDatabasePtr made = DBTest::NewDatabase("CREATE TABLE t(a)", "", file);
    made->Close();
    EXPECT_TRUE(DatabaseController::CreateDatabaseFile(file));
    ASSERT_TRUE(c.ConnectToSQLite(file));
    EXPECT_FALSE(c.IsSchemaEmpty());
    EXPECT_FALSE(
        DatabaseController::CreateDatabaseFile(file.Parent().Child("missing").Child("x.db")));
}

} // namespace
