#pragma once
// The definition of one table, as its CREATE TABLE statement holds it: the
// columns with their constraints, the table constraints, the foreign keys
// and the table options. The table designer edits one of these, and the
// rebuild (TableRebuild) turns the old and the new definition into the
// statements that change the table.
//
// Read builds it from the table's stored SQL and checks what it read
// against the engine's own account of the table (PRAGMA table_xinfo and
// foreign_key_list): the names and order of the columns, their types, NOT
// NULL, defaults, primary key and generated columns, and the foreign keys
// with their actions must agree, or the table is not read at all, so a
// definition that is rebuilt never silently loses a constraint.
//
// Texts: names are kept as the names themselves (no quotes); types,
// defaults and expressions as SQL text. CreateSQL quotes every name and
// Problem checks every text slot first, so text typed in the designer cannot
// reach outside its place in the statement.
//
// Two ways of writing (Writing): Quoted, every name in double quotes, one
// column or constraint a line; and Bracketed, the table designer's own
// statement for the columns composed in its "Add Column" group: names as
// BracketIdentifier writes them, each column its name, one blank and its
// type (also an empty one), the table constraints after ", " and a line end,
// the last one followed by a line end. Both the new table and a column added
// with ALTER TABLE are written that way, so the table's stored SQL is the
// text the designer composed.

#include <map>
#include <optional>
#include <string>
#include <vector>

class SQLiteDatabase;

struct ForeignKeyDef {
    std::string ConstraintName;       // CONSTRAINT name; empty when none
    std::vector<std::string> Columns; // the child columns (a column's own key: empty)
    std::string ParentTable;
    std::vector<std::string> ParentColumns; // empty: the parent's primary key
    std::string OnDelete;                   // "" (none written), "CASCADE", "SET NULL", ...
    std::string OnUpdate;
    std::string Match;      // MATCH name; empty when none
    std::string Deferrable; // "DEFERRABLE INITIALLY DEFERRED" as written, or ""
    bool operator==(const ForeignKeyDef&) const = default;
};

struct CheckDef {
    std::string ConstraintName;
    std::string Expression; // without the parentheses CHECK puts around it
    bool operator==(const CheckDef&) const = default;
};

struct ColumnDef {
    std::string Name;
    // The column of the existing table whose values this column takes when
    // the table is rebuilt; empty for a new column.
    std::string Origin;
    std::string Type; // as written, e.g. "VARCHAR(20)"; may be empty

    bool PrimaryKey = false; // the column's own PRIMARY KEY
    bool PrimaryKeyDesc = false;
    std::string PrimaryKeyConflict; // ON CONFLICT algorithm, "" when none
    bool AutoIncrement = false;
    std::string PrimaryKeyName;

    bool NotNull = false;
    std::string NotNullConflict;
    bool Unique = false;
    std::string UniqueConflict;
    std::vector<CheckDef> Checks;
    // SQL text after DEFAULT: "'x'", "0", "-1", "CURRENT_TIMESTAMP", or an
    // expression ("(1 + 2)"; CreateSQL adds the parentheses an expression
    // needs). Empty when none.
    std::string Default;
    std::string Collate;
    // The generated column's expression (without its parentheses); empty
    // for an ordinary column.
    std::string Generated;
    bool GeneratedStored = false;
    std::optional<ForeignKeyDef> References;

    // Everything but Name and Origin is equal.
    bool SameDefinition(const ColumnDef& other) const;
};

struct IndexedColumnDef {
    std::string Name;
    std::string Collate;
    bool Desc = false;
    bool operator==(const IndexedColumnDef&) const = default;
};

struct TableConstraintDef {
    enum class Kind { PrimaryKey, Unique, Check, ForeignKey };
    Kind ConstraintKind = Kind::Check;
    std::string ConstraintName;
    std::vector<IndexedColumnDef> Columns; // PRIMARY KEY and UNIQUE
    std::string Conflict;                  // PRIMARY KEY and UNIQUE
    bool AutoIncrement = false;            // PRIMARY KEY (one column)
    std::string Expression;                // CHECK
    ForeignKeyDef ForeignKey;              // FOREIGN KEY
    bool operator==(const TableConstraintDef&) const = default;
};

class TableDefinition {
public:
    enum class Style { Quoted, Bracketed };

    std::string Name;
    std::vector<ColumnDef> Columns;
    std::vector<TableConstraintDef> Constraints;
    bool WithoutRowid = false;
    bool Strict = false;
    Style Writing = Style::Quoted;

    // Reads the CREATE TABLE statement (as stored in sqlite_master). Every
    // column's Origin is its name. None, with error set, when the text is
    // not a CREATE TABLE statement this reader understands.
    static std::optional<TableDefinition> Parse(const std::string& sql, std::string& error);
    // Reads the table of the main database: its stored SQL, checked against
    // PRAGMA table_xinfo and foreign_key_list. None, with error set, when it
    // is not an ordinary table or what the engine reports does not agree.
    static std::optional<TableDefinition> Read(SQLiteDatabase& db, const std::string& table,
                                               std::string& error);

    // What stops the definition from being written as a statement (a column
    // without a name, two columns of one name, a type or collation that is
    // not a name, an expression that is not one, a foreign key naming
    // columns the table lacks), in the user's words; empty when nothing does.
    // A Bracketed definition leaves the names to the engine (a table or
    // column without a name, no columns, two columns of one name): its
    // statement refuses them with the engine's own message, which the
    // designer shows as it is.
    std::string Problem() const;
    // CREATE TABLE "name" (...) in the definition's Writing, one column or
    // constraint a line, and no ";". Call Problem first: text slots that
    // fail it are written as they are.
    std::string CreateSQL(const std::string& name) const;
    std::string CreateSQL() const { return CreateSQL(Name); }
    // The text of one column's definition after its name (type and
    // constraints), as CreateSQL writes it.
    static std::string ColumnBodySQL(const ColumnDef& column);
    // One column's whole definition, its name first, as CreateSQL and
    // ALTER TABLE ADD COLUMN write it in that style.
    static std::string ColumnSQL(const ColumnDef& column, Style style);
    // One table constraint as CreateSQL writes it, its column names first
    // put through the map (names not in it stay).
    static std::string ConstraintSQL(const TableConstraintDef& constraint,
                                     const std::map<std::string, std::string>& rename = {},
                                     Style style = Style::Quoted);

    // The column of that name (compared without regard to case), or none.
    const ColumnDef* Column(const std::string& name) const;
    // The columns of the primary key in key order (a column's own PRIMARY
    // KEY or the table constraint); empty when there is none.
    std::vector<std::string> PrimaryKeyColumns() const;
    // Every foreign key: the columns' own REFERENCES (with Columns filled in)
    // and the table constraints, in the order they are written.
    std::vector<ForeignKeyDef> ForeignKeys() const;
};

namespace TableSQL {
// A default as it is written after DEFAULT: a literal, a signed number or
// one of the keyword values as it is, any other text in parentheses.
std::string DefaultSQL(const std::string& value);
// The check of a column's type, for the designer and for Problem: empty, or
// names (bare, quoted or string literals, as SQLite's grammar takes them)
// with at most one parenthesised list of one or two signed numbers after
// them ("VARCHAR(20)", "DECIMAL(10, 2)"), where no bare word is one of the
// keywords that start or continue a column constraint ("TEXT NOT NULL" is
// refused: SQLite would read a constraint the definition does not hold).
bool IsTypeName(const std::string& type);
// One of ROLLBACK, ABORT, FAIL, IGNORE, REPLACE (any case) or empty.
bool IsConflictAlgorithm(const std::string& text);
// One of CASCADE, SET NULL, SET DEFAULT, RESTRICT, NO ACTION (any case,
// blanks between words free) or empty.
bool IsForeignKeyAction(const std::string& text);
} // namespace TableSQL
