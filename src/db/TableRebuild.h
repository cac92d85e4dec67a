#pragma once
// Changes a table from one definition to another, as one unit.
//
// A change that ALTER TABLE can make (a new name, renamed columns, columns
// added at the end that ALTER TABLE accepts) is made with ALTER TABLE. Any
// other change rebuilds the table by SQLite's documented procedure for
// other kinds of table schema changes:
//
//   foreign key enforcement off (outside the transaction), a transaction,
//   the table renamed and its columns renamed first (ALTER TABLE, so that
//   other tables, triggers and views follow), the table's indexes and
//   triggers remembered, the new table made under a free name, the rows
//   copied by column name (rowids kept), the old table dropped, the new
//   one renamed to the table's name, its AUTOINCREMENT counter kept, the
//   indexes and triggers made again, the schema checked (below), the
//   foreign keys of the table and of the tables that refer to it checked,
//   the transaction committed and enforcement switched on again.
//
// The schema check: the last rename runs with legacy_alter_table on (the
// old table is gone at that moment, and SQLite's own check would refuse
// every trigger and view that names it), so it checks nothing itself.
// Afterwards, before the unit is kept, every view and trigger of the
// schema, on any table, is compiled again (a view by a SELECT of it, a
// trigger by the statement that fires it, which resolves its body), and
// SQLite's own check that ALTER TABLE makes is run (a rename that is
// rolled back). One that compiled before and does not now (a trigger that
// reads a dropped column, one of another table that sets it, a view of
// it) stops the change, named; one that was already broken is left alone.
//
// Whatever step fails, everything is rolled back and enforcement restored:
// the file is left as it was, and the message says what failed (the row
// that breaks a new NOT NULL, CHECK or UNIQUE, the index, trigger or view
// that cannot be made again, the row whose foreign key now breaks).
//
// Transactions: foreign key enforcement can only be switched off outside a
// transaction, and a rebuild with enforcement on would run the foreign
// keys' ON DELETE actions when the old table is dropped. So with
// enforcement on, a rebuild needs the connection to have no pending
// changes (it is refused otherwise) and commits its own transaction. With
// enforcement off it runs as a unit inside the open transaction (or one of
// its own) and leaves the commit to the caller, as the ALTER TABLE path
// does.
//
// Long work (the copy) runs in the engine's steps; run from a cooperative
// Thread, the connection's progress handler yields inside them.
#include "db/TableDefinition.h"

#include <functional>
#include <string>
#include <vector>

class SQLiteDatabase;

namespace TableRebuild {

enum class Step {
    ForeignKeysOff,
    Begin,
    RenameTable,
    RenameColumns,
    CreateTable,
    CopyRows,
    DropTable,
    RenameNewTable,
    KeepSequence,
    CreateIndexes,
    CreateTriggers,
    CheckSchema,
    CheckForeignKeys,
    AddColumns, // the ALTER TABLE path
    Commit,
    ForeignKeysOn,
};

struct Statement {
    Step step;
    std::string sql;
};

// What the change would run, in order, for the designer's SQL tab: with
// the table's current indexes and triggers.
struct Plan {
    bool Rebuild = false;
    std::vector<Statement> Statements;
    // Set when the change cannot be made at all; the statements are empty.
    std::string Problem;
    std::string Text() const; // the statements, each ended by ";" and a line end
};
Plan MakePlan(SQLiteDatabase& db, const TableDefinition& before, const TableDefinition& after);

struct Outcome {
    bool Ok = false;
    std::string Message; // why it failed; empty on success
    // When a statement the engine refused made it fail: the engine's own
    // message, and for an added column that column's name.
    std::string EngineMessage;
    std::string FailedColumn;
    bool Committed = false;
    bool Rebuilt = false;
};
// Changes the table from before (as Read gave it) to after. The rows of
// each column of after come from its Origin column of before. The
// statements that change the file are the ones MakePlan shows, written by
// the same code (the ALTER TABLE ones and the new table in after's
// Writing).
Outcome Apply(SQLiteDatabase& db, const TableDefinition& before, const TableDefinition& after);

// Test seam: called before each step; returning false makes the step fail
// as if the engine had refused it.
inline std::function<bool(Step)> BeforeStepForTesting;

} // namespace TableRebuild
