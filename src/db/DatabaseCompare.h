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
// engine's own sqlite_* objects, and the shadow tables a virtual table such
// as FTS5 keeps its data in, left out) only here, only there, or whose SQL
// text differs; two tables whose definitions SQLite reads the same (quoting,
// layout, the case of names) do not differ. For a table in both, the
// columns added, dropped and retyped.
//
// The rows, for every ordinary table in both (virtual tables are named and
// left out):
//   Key     same columns and the same declared PRIMARY KEY: the session
//           extension's sqlite3session_diff, the engine's own comparison by
//           key. It matches rows by their key under the key's collation and
//           compares values with IS under each column's collation, so
//           integer 1 and real 1.0 (or -0.0 and 0.0) in a column without
//           affinity, or 'a' and 'A' in a NOCASE column (the key's too),
//           count as equal; the files differ there all the same, so those
//           columns are compared once more exactly (storage class and
//           bytes, a real by its eight) and the rows found so are counted
//           as changed too.
//   Rowid   a rowid table without a declared key, or a table whose columns
//           changed while its key stayed: compared by the key (the rowid)
//           on the columns of the other file, a column missing here taken
//           as NULL, exactly.
//   FullRows the key changed (other key columns, WITHOUT ROWID on one side
//           only): named with that reason and compared by whole rows on the
//           columns both have (rows only here and only there; none change).
// A table only on one side lists all of its rows as only on that side (by
// its key, else its rowid).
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
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // The files' sizes in bytes when compared (-1: not known), and when,
    // as "YYYY-MM-DD HH:MM:SS UTC".
    int64_t HereSize = -1, ThereSize = -1;
    std::string ComparedAt;
    bool Identical() const;
};

// Called with the tables done and the tables to do; false stops.
using Progress = std::function<bool(int64_t done, int64_t total)>;

Comparison Compare(const FolderItem& here, const FolderItem& there,
                   const Progress& progress = nullptr);

struct Script {
    bool Ok = false;
    std::string Error;
    // The file the script changes and the one it makes it like, with their
    // sizes and the time of the comparison.
    FolderItem Target, Model;
    int64_t TargetSize = -1, ModelSize = -1;
    std::string ComparedAt;
    // The statements that change the file, in order, without the
    // transaction around them (Text adds it).
    std::vector<std::string> Statements;
    // What the script does not change, and why; written as comments.
    std::vector<std::string> Notes;
    // The whole script: the line that says what it does, the lines that
    // name the two files ("-- Run on: ", "-- Makes it like: ", each path
    // quoted as QuotedPath writes it, with its size) and the time, the
    // notes, "PRAGMA foreign_keys = OFF;", "BEGIN;", the statements,
    // "COMMIT;".
    std::string Text() const;
};

// What a script takes: the rows of the tables named (Rows), and the
// schema differences named by type and name (Objects); names compared
// without regard to ASCII case.
struct Choice {
    std::vector<std::string> Rows;
    std::vector<std::pair<std::string, std::string>> Objects;
};

// The SQL that turns the comparison's Here into its There: the schema
// first (views, indexes and triggers that differ dropped, tables only here
// dropped and only there made, changed tables through the designer's
// rebuild, TableRebuild), then the rows (deleted, updated, inserted, values
// as exact literals), then the views, indexes and triggers of the other
// file made. Reads the schema of both files again (read-only).
// Without a choice it takes every difference. With one, only what it
// names: a table's rows without its schema row leave out the columns this
// file lacks (a table only here loses its rows, one only there is not
// made); the triggers of a changed table are dropped and made again all
// the same, and an object that differs but is not chosen comes back as
// this file has it where the script had to drop it.
Script MakeScript(const Comparison& comparison);
Script MakeScript(const Comparison& comparison, const Choice& chosen);

// A path as the script names it: in double quotes, a backslash and a
// double quote after a backslash, control bytes (and every byte of 128 on
// in a path that is not UTF-8) as "\xHH". UnquotedPath reads it back.
std::string QuotedPath(const std::string& path);
std::optional<std::string> UnquotedPath(std::string_view text);
// The file a script names as the one it changes ("-- Run on: " among the
// comment lines it begins with); none for any other SQL.
std::optional<std::string> ScriptTarget(std::string_view sql);
// Why the SQL must not run on the database: it is a script of a
// comparison that changes another file. Empty when it may run.
std::string ScriptRefusal(std::string_view sql, const FolderItem& database);

// A value as a SQL literal that reads back as the same value and type.
std::string Literal(const Variant& value);

} // namespace DatabaseCompare
