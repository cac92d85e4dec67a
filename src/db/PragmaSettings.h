#pragma once
// The settings of a database file that users change through pragmas, each
// with its current value, applied outside any transaction (SQLite ignores
// or refuses most of them inside one) and read back after applying, so the
// page shows what SQLite really keeps (journal_mode=wal on a file that
// cannot have it stays what it was).
//
// Values are checked against each setting's kind before anything runs: a
// choice must be one of its names, a number digits, a switch on or off, so
// no text reaches the statement unchecked. page_size and a change of
// auto_vacuum between none and the others take effect through the VACUUM
// that Apply runs after them. busy_timeout is also the connection's own
// wait, kept by later commits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SQLiteDatabase;

namespace PragmaSettings {

enum class Kind { Switch, Number, Choice };

struct Setting {
    std::string Name; // "journal_mode"
    Kind SettingKind = Kind::Number;
    std::vector<std::string> Choices; // for Choice, in the engine's number order
    bool PerConnection = false;       // kept by this connection only, not the file
};

// Every setting, in the order the page shows them.
const std::vector<Setting>& All();
const Setting* Find(const std::string& name);

// The current value as the page shows it: "ON"/"OFF", a number, or the
// choice's name in upper case. None when it cannot be read.
std::optional<std::string> Read(SQLiteDatabase& db, const std::string& name);

struct Result {
    bool Ok = false;
    std::string Value;   // read back after applying
    std::string Message; // why it was refused or failed; or a note that SQLite kept another value
};
Result Apply(SQLiteDatabase& db, const std::string& name, const std::string& value);

} // namespace PragmaSettings

namespace ForeignKeyCheck {

struct Violation {
    std::string Table;
    std::optional<int64_t> Rowid; // none for a table without rowid
    std::string Parent;
    std::vector<std::string> Columns; // the key's columns in Table
};
// PRAGMA foreign_key_check over the whole main database. None when it
// fails (a foreign key that names no unique key of its parent), the
// connection's error state telling why.
std::optional<std::vector<Violation>> Run(SQLiteDatabase& db);
// One line for a violation: the row "5" of "child": (a, b) has no match in "parent".
std::string Describe(const Violation& v);

} // namespace ForeignKeyCheck

namespace IndexSQL {

struct IndexColumn {
    std::string Name;
    bool Desc = false;
};
// CREATE [UNIQUE] INDEX "name" ON "table" ("a", "b" DESC) [WHERE expr],
// names quoted; the WHERE text must be one expression (Problem says so).
std::string Create(const std::string& name, const std::string& table,
                   const std::vector<IndexColumn>& columns, bool unique, const std::string& where);
// What stops the index from being written; empty when nothing does.
std::string Problem(const std::string& name, const std::vector<IndexColumn>& columns,
                    const std::string& where);
std::string DropIndex(const std::string& name);
std::string DropTrigger(const std::string& name);

} // namespace IndexSQL
