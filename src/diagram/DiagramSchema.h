#pragma once
// The schema as the diagram shows it: one box per table and view, with its
// columns, and the links between them: each foreign key (all its columns:
// one link) from the child table to the parent, and each table or view a
// view reads, from the view to it. A value without a connection or any
// drawing; DiagramLayout places it and DiagramSvg writes it.
//
// Links only join boxes of the schema: a foreign key whose parent table is
// missing has none. A foreign key that names no parent columns refers to the
// parent's primary key, so its parent columns are those; a parent column
// that is not found leaves the link ending on the parent's name.
#include "db/DBObject.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DatabaseController;

namespace Diagram {

struct Column {
    std::string name;
    std::string type;
    bool primaryKey = false;
    bool foreignKey = false;
};

struct Box {
    std::string name;
    bool isView = false;
    std::vector<Column> columns;
};

struct Link {
    int child = -1;
    int parent = -1;
    // Indexes into the boxes' columns; empty for a view's read (the link
    // then ends on the names).
    std::vector<int> childColumns;
    std::vector<int> parentColumns;
    bool viewRead = false;
};

struct Schema {
    std::vector<Box> boxes;
    std::vector<Link> links;
    // The box of that name (compared without regard to ASCII case, as
    // SQLite compares names); -1 when there is none.
    int Find(const std::string& name) const;
};

// Reads the tables and views among the objects (not SQLite's own tables or
// the shadow tables of virtual tables), their columns and foreign keys, one
// object's statements at a time, with a yield point after each; progress,
// when given, hears how many were read of how many and may answer False to
// stop (the answer is then none). None also when the schema cannot be read.
std::optional<Schema> ReadSchema(DatabaseController& db, const std::vector<DBObjectPtr>& objects,
                                 const std::function<bool(size_t, size_t)>& progress = nullptr);

// The names a view's CREATE VIEW statement reads from: the names after FROM
// and JOIN and those after a comma of a FROM list (a schema name before a
// dot left off), in order, each once, compared without regard to ASCII case.
std::vector<std::string> ViewSources(const std::string& createView);

// The schema of only the boxes kept (in their order) and the links between
// them; oldIndex, when given, gets each new box's index in the schema.
Schema Subset(const Schema& schema, const std::vector<bool>& keep,
              std::vector<int>* oldIndex = nullptr);

// The boxes kept for a box's neighbourhood: itself, the boxes it links to and
// those that link to it.
std::vector<bool> Neighbourhood(const Schema& schema, int box);

} // namespace Diagram
