#pragma once
// Functions that read the schema of the user's database into the schema
// model, rename tables, vacuum, and report the outcome of the last statement
// to a status bar. They take the connection itself and keep no state: each
// call queries the database anew. Code above the db layer reaches them
// through the controller's methods (SchemaObjects, TableColumns, ...).
//
// The readers answer with no list (std::nullopt) when the connection is not
// a SQLite one (an absent one included), and with an empty list when the
// query fails or finds nothing; a failed query leaves the connection's error
// state set. Every statement built from a name runs as exactly one statement.
#include "db/DBColumn.h"
#include "db/DBIndex.h"
#include "db/DBIndexedColumn.h"
#include "db/DBObject.h"
#include "platform/StatusTextSink.h"
#include "platform/Text.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Database;
using DatabasePtr = std::shared_ptr<Database>;

namespace SchemaHelpers {

// PRAGMA table_info of the table (or view).
std::optional<std::vector<DBColumnPtr>> GetTableColumns(const DatabasePtr& db,
                                                        const std::string& table);
// PRAGMA index_info of the index.
std::optional<std::vector<DBIndexedColumnPtr>> GetIndexColumns(const DatabasePtr& db,
                                                               const std::string& index);
// PRAGMA index_list of the table.
std::optional<std::vector<DBIndexPtr>> GetTableIndexes(const DatabasePtr& db,
                                                       const std::string& table);
// Every row of sqlite_master, ordered by name under binary collation (upper
// case before lower case), or, with creationOrder, in the order the database
// created them (its rowid order). The text fields are read in the given
// encoding (the controller's DBEncoding) and converted from it to UTF-8 once.
std::optional<std::vector<DBObjectPtr>>
GetSchemaObjects(const DatabasePtr& db, TextEncoding encoding, bool creationOrder = false);
// The names of the tables that virtual tables keep their data in (FTS5's
// "_data", "_idx", ...), as PRAGMA table_list marks them: SQLite makes them
// itself when the virtual table is created.
std::optional<std::vector<std::string>> GetShadowTableNames(const DatabasePtr& db);
// The stored SQL of a schema object ended so that it is one complete
// statement: ";" appended, on a line of its own when the text ends inside a
// line comment.
std::string CompleteStatement(const std::string& sql);
// ALTER TABLE old RENAME TO new; True when it succeeded. Reports nothing.
bool RenameTable(const DatabasePtr& db, const std::string& oldName, const std::string& newName);
// VACUUM; the caller reports the outcome with ReportDatabaseError.
void VacuumDatabase(const DatabasePtr& db);
// Writes "Command completed successfully", or the error code, ": " and the
// error message, to the status (when there is one); returns the error flag.
// An absent connection raises NilObjectException.
bool ReportDatabaseError(const DatabasePtr& db, StatusTextSink* status);

} // namespace SchemaHelpers
