#pragma once
// FileTypes: the document types the program declares, one per file-name
// extension under which SQLite databases and SQL scripts are met. Nothing
// filters by them: a file handed to the program opens as a database
// whatever its type.
#include "platform/gui/FileType.h"

#include <vector>

namespace FileTypes {
// Makes the eight types and registers them, once.
void Declare();
FileTypePtr Sql();
FileTypePtr Sqlitedb();
FileTypePtr Sqlite();
FileTypePtr Db();
FileTypePtr Rdb();
FileTypePtr Rsd();
FileTypePtr Sdb();
FileTypePtr Sqlite3();
// All eight, in declaration order (empty before Declare).
const std::vector<FileTypePtr>& All();
} // namespace FileTypes
