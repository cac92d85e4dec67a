#pragma once
// SettingsFile: opening the settings database at start-up so that no file
// can keep the program from starting, and no file is lost on the way.
//
// Open connects as the start-up always has (Connect by name, the updater
// bringing a new file to version 1) and then checks that the tables and
// columns the records need are there. When the connect fails, or the schema
// is not usable, it finds out why:
//   - damaged: not a database, or a database without the tables or columns
//     the program needs (at version 1 or above; at version 0 the script
//     makes them). The file (and its journal) is moved aside in its folder
//     as "<name>.damaged-YYYYMMDD-HHMMSS", a fresh file is made, and the
//     outcome carries a message naming both paths;
//   - in use: another program holds a lock on it;
//   - cannot be written: the file or its folder cannot be written or made.
// A file in use or that cannot be written is left exactly as it was, and
// the outcome is a failure whose message names the file and the reason.
// A file whose pages do not pass the engine's quick check is damaged too.
// Once open, the connection keeps watching: a statement that later finds
// the file damaged has it moved aside and a fresh file made the same way,
// the message shown through the record layer's message handler, and then
// runs again on the fresh file.
// A file that turns out to be sound (another start finished making it
// meanwhile) is connected once more.
//
// Open shows nothing itself: the caller shows the outcome's message.
#include "platform/FolderItem.h"
#include "settingsdb/DBConnection.h"

#include <string>

namespace SettingsFile {

enum class Problem { None, Damaged, InUse, Unwritable };

struct Outcome {
    // The connection is open on a settings file the records can use.
    bool Connected = false;
    // Why it is not: None while connected.
    Problem Why = Problem::None;
    // What the user must be told, or empty.
    std::string Message;
    // The file that was moved aside, when one was.
    FolderItem MovedAside;
};

// Connects the connection to the settings file of that name in the
// per-user folder, recovering from a damaged file as above.
Outcome Open(Vantor::DBConnection& connection, const std::string& name);

// For a settings file that cannot be written (a read-only home): connects
// the connection to a settings file of that name for this run only, in a
// folder of its own in the temporary folder, private to the user. It starts
// as a copy of the settings file when that can be read as a sound one, so
// that the recent files and tabs are there; nothing recorded in it is kept.
// The folder, to remove at the end of the run (RemoveRunFolder); an invalid
// reference, and the connection closed, when none could be made.
FolderItem OpenForThisRun(Vantor::DBConnection& connection, const std::string& name);
// Removes the folder of OpenForThisRun with what is in it.
void RemoveRunFolder(const FolderItem& folder);
// What the user is told, once, when the settings go to such a file.
std::string NotKeptMessage(const FolderItem& settingsFolder);

// Whether the tables DatabaseInfo and Tab are there with every column the
// records write, each with ID as the column that aliases the rowid.
bool HasRequiredSchema(Vantor::DBConnection& connection);

// Why a settings file cannot be used; None when it now can. Opens its own
// short-lived connection and changes nothing in the file.
Problem Diagnose(const FolderItem& file);

// Moves the file aside as "<name>.damaged-YYYYMMDD-HHMMSS", and its
// journal files with it, so that they still belong together. The moved
// file, or an invalid reference when the file could not be moved.
FolderItem MoveAside(const FolderItem& file);

} // namespace SettingsFile
