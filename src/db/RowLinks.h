#pragma once
// RowLinks: the foreign keys of the schema as links from a row to the row it
// references, and back from a row to the rows that reference it, for the
// pages that follow them.
//
// A link is one foreign key, its columns in order (a composite key is one
// link); the parent's columns are those the key names, or the parent's
// primary key when it names none (as SQLite reads such a key). The parent's
// name is the schema's own spelling of the table, whatever case the key
// wrote it in.
//
// Following a link finds rows with the table page's own column filters
// (ColumnFilter): one "=v" per column, v written so that the filter binds
// exactly the value the key holds, with its storage class (an integer as
// digits, a real with every digit, a text between single quotes). So the
// page shows the rows it found in its filter fields, the user can clear
// them, and the check that a row is there (Count) runs the very conditions
// the page's load runs. A key with a NULL column references nothing, as
// SQLite reads it; a BLOB value has no filter expression and is not
// followed. The child rows of a parent row are found as SQLite's foreign
// key check finds them, under the parent column's collation: where the
// child column's own differs, a text's filter names it ("='abc' COLLATE
// NOCASE"). A parent row is found under its column's own collation anyway.
//
// Everything here reads the schema and the rows through the controller's
// bound statements; nothing is written.
#include "db/DatabaseController.h"
#include "platform/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RowLinks {

struct Link {
    // The table that holds the key, and its columns.
    std::string child;
    std::vector<std::string> childColumns;
    // The table referenced, and the columns the key refers to.
    std::string parent;
    std::vector<std::string> parentColumns;
    // SQLite compares a key's values under the parent column's collation:
    // for each column, that collation where the child column compares under
    // another one ("NOCASE" for a child column of BINARY), else empty; no
    // entries at all when every pair compares alike.
    std::vector<std::string> collations;
    bool operator==(const Link&) const = default;
};

// The foreign keys of the table, in the order SQLite numbers them.
std::vector<Link> KeysOf(DatabaseController& db, const std::string& table);
// The foreign keys of every table that reference the table (its own
// included), by child table name, then key.
std::vector<Link> KeysReferencing(DatabaseController& db, const std::string& table);
// The links of keys that have the column among their child columns.
std::vector<Link> KeysWithColumn(const std::vector<Link>& keys, const std::string& column);

// The column filter that finds exactly the value ("=42", "='Smith'"); none
// for a NULL or a BLOB.
std::optional<std::string> FilterFor(const Variant& value);

// Rows of a table found by column filters (column name, expression).
struct Target {
    std::string table;
    std::vector<std::pair<std::string, std::string>> filters;
    bool operator==(const Target&) const = default;
};
// The target of values in columns (one value per column, in order); none
// when a value is NULL or a BLOB (why says which).
std::optional<Target> TargetOf(const std::string& table, const std::vector<std::string>& columns,
                               const std::vector<Variant>& values, std::string& why);
// The parent rows a row's key values reference, and the child rows that
// reference a row's values of the link's parent columns.
std::optional<Target> ParentTarget(const Link& link, const std::vector<Variant>& childValues,
                                   std::string& why);
std::optional<Target> ChildTarget(const Link& link, const std::vector<Variant>& parentValues,
                                  std::string& why);

// How many rows the target's filters find (the page's load conditions);
// none when the query fails.
std::optional<int64_t> Count(DatabaseController& db, const Target& target);
// A short label of the first row the target finds: its first text column
// (declared with a text type, as SQLite's affinity reads it) that is not a
// filter column; none when the table has none or no row is found.
std::optional<std::string> RowLabel(DatabaseController& db, const Target& target);
// "no row in customers with id = 42" (each condition after "with").
std::string MissingRowText(const Target& target);
// "customers (id)": a table and the columns of a link.
std::string Describe(const std::string& table, const std::vector<std::string>& columns);

} // namespace RowLinks
