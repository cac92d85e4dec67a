#pragma once
// DialogFolders: where the open and save dialogs start. Each kind of file
// remembers the folder of the last file the user chose for it (in the
// preferences, under "LastDatabaseFolder", "LastExportFolder" and
// "LastSQLFolder"); a dialog starts there while that folder exists, else in
// the folder of the window's database (for exports and SQL files), else in
// the user's documents folder. Never in the program's working folder, so
// nothing is written where the program happened to be started.
#include "platform/FolderItem.h"

#include <string>

namespace DialogFolders {
enum class Kind { Database, Export, SQL };

// The preference that keeps the kind's last folder.
std::string PreferenceName(Kind kind);
// The folder a dialog for the kind starts in. `database` is the window's
// database file, if it has one.
FolderItem InitialFolder(Kind kind, const FolderItem& database = FolderItem());
// Remembers the folder of a file the user chose (an invalid one: nothing).
void Remember(Kind kind, const FolderItem& chosen);
} // namespace DialogFolders
