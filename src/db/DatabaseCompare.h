#pragma once
// Compares this database file ("here") with another one ("there") and
// writes the SQL that turns one into the other.
//
// The comparison has a connection of its own: it opens this file read-only
// and attaches the other one to it (an attachment takes the read-only flag
// of its connection), so neither file is written and each holds a read lock
// only while a statement of the comparison reads it. The user's own
// connection is never used, so a transaction open on it is not disturbed
// (its uncommitted changes are not part of what is compared).
//
// The schema: every table, view, index and trigger of sqlite_schema (the
// engine's own sqlite_* objects left out) only here, only there, or whose
// SQL text differs; for a table in both, the columns added, dropped and
// retyped.
//
// The rows, for every ordinary table in both (virtual tables are named and
// left out):
//   Key     same columns and the same declared PRIMARY KEY: the session
//           extension's sqlite3session_diff, the engine's own comparison by
//           key. It compares values with IS under each column's collation,
//           so integer 1 and real 1.0 in a column without affinity, or 'a'
//           and 'A' in a NOCASE column, count as equal; the files differ
//           there all the same, so those columns are compared once more
//           exactly (storage class and bytes) and the rows found so are
//           counted as changed too.
//   Rowid   a rowid table without a declared key, or a table whose columns
//           changed while its key stayed: compared by the key (the rowid)
//           on the columns of the other file, a column missing here taken
//           as NULL, exactly.
//   FullRows the key changed (other key columns, WITHOUT ROWID on one side
//           only): named with that reason and compared by whole rows on the
//           columns both have (rows only here and only there; none change).
// A table only on one side counts all of its rows as only on that side.
//
// Differences in memory: only the rows that differ are kept (with their
// whole values), never a copy of a table. Long work runs in the engine's
// steps, which yield on a cooperative Thread; progress is asked between
// tables and every few hundred rows and stops the comparison when it
// answers false.
#include "platform/FolderItem.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DatabaseCompare {

enum class Side { OnlyHere, OnlyThere, Changed };

struct SchemaDifference {
    std::string Type; // "table", "view", "index" or "trigger"
    std::string Name;
    std::string TableName; // the table an index or trigger belongs to
    Side Change = Side::Changed;
    std::string SQLHere, SQLThere;
    // The part of the two texts that differs: both share Prefix bytes at the
    // start and Suffix bytes at the end.
    size_t Prefix = 0, Suffix = 0;
    std::vector<std::string> ColumnsAdded{}, ColumnsDropped{}, ColumnsRetyped{};
};

struct RowDifference {
    Side Change = Side::Changed;
    // The key: the rowid (Rowid), the key columns' values (Key), or none
    // (FullRows).
    std::vector<Variant> Key;
    // One value per column of the table's Columns; empty on the side the
    // row is missing from.
    std::vector<Variant> Here, There;
    // For a changed row: which columns differ.
    std::vector<bool> Differs;
};

enum class Method { Key, Rowid, FullRows, OnlyHere, OnlyThere, NotCompared };

struct TableDifference {
    std::string Name;
    Method How = Method::Key;
    // Why the table was not compared by its key, in the user's words; empty
    // when it was.
    std::string Note;
    // The columns compared: the other file's (for a table only here, this
    // one's), generated columns left out.
    std::vector<std::string> Columns;
    // Which of them are missing here (added there).
    std::vector<bool> MissingHere;
    std::vector<std::string> KeyColumns; // Key: the key's columns
    std::string RowidName;               // Rowid: rowid, _rowid_ or oid
    int64_t OnlyHere = 0, OnlyThere = 0, Changed = 0;
    std::vector<RowDifference> Rows; // by key, the rows only here first
    bool Differs() const { return OnlyHere || OnlyThere || Changed; }
};

struct Comparison {
    bool Ok = false;
    bool Cancelled = false;
    std::string Error;
    FolderItem Here, There;
    std::vector<SchemaDifference> Schema; // by type, then name
    std::vector<TableDifference> Tables;  // every table, by name
    bool Identical() const;
};

// Called with the tables done and the tables to do; false stops.
using Progress = std::function<bool(int64_t done, int64_t total)>;

Comparison Compare(const FolderItem& here, const FolderItem& there,
                   const Progress& progress = nullptr);

struct Script {
    bool Ok = false;
    std::string Error;
    // The statements that change the file, in order, without the
    // transaction around them (Text adds it).
    std::vector<std::string> Statements;
    // What the script does not change, and why; written as comments.
    std::vector<std::string> Notes;
    // The whole script: notes, "PRAGMA foreign_keys = OFF;", "BEGIN;", the
    // statements, "COMMIT;".
    std::string Text() const;
};

// The SQL that turns the comparison's Here into its There: the schema
// first (views, indexes and triggers that differ dropped, tables only here
// dropped and only there made, changed tables through the designer's
// rebuild, TableRebuild), then the rows (deleted, updated, inserted, values
// as exact literals), then the views, indexes and triggers of the other
// file made. Only the tables named in tables (all when empty) are taken;
// objects of other tables follow their table. Reads the schema of both
// files again (read-only).
Script MakeScript(const Comparison& comparison, const std::vector<std::string>& tables = {});

// A value as a SQL literal that reads back as the same value and type.
std::string Literal(const Variant& value);

} // namespace DatabaseCompare
