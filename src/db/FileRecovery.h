#pragma once
// Recovering what can be read of a damaged database file into a new file,
// through the sqlite3 shell (a dependency of the package): its .recover
// reads every page it can, the schema's too, and puts rows it cannot place
// in a lost_and_found table; where the shell's library lacks what .recover
// needs, its .dump serves instead, which reads each table as far as the
// damage lets it, from both ends.
//
// The damaged file is never touched: the shell reads a copy of it (with its
// -wal and -journal files, when it has them), whose header is mended first
// when its first sixteen bytes are not SQLite's. Only regular files are
// copied (a pipe, a device or a folder in the file's place is refused with
// its reason, never read), each no further than its size when the recovery
// began, and only when the temporary folder has room for them all. The
// shell runs as a program with its arguments (never through a command
// line), reads no start-up file of the user's, and opens the copy
// read-only; a second one writes the statements into the new file. The new
// file is then checked (PRAGMA integrity_check) and its tables and rows
// counted for the report.
#include "platform/FolderItem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FileRecovery {

// The shell's path, or empty text when it is not installed.
std::string FindShell();
// A name beside the damaged file that nothing has: "shop-recovered.db",
// else "shop-recovered-2.db", ...
FolderItem NewFileBeside(const FolderItem& damaged);

struct Result {
    bool ok = false;
    // Why it failed; for a recovery that worked, how (which shell command
    // was used).
    std::string message;
    FolderItem output;
    // The tables of the new file with their rows, lost_and_found among them
    // when .recover made one.
    std::vector<std::pair<std::string, int64_t>> tables;
    int64_t rows = 0;
    std::string lostAndFound; // the name of that table, if any
    int64_t lostRows = 0;
    std::string integrity; // the new file's integrity check: "ok"
};

// Told the bytes handled so far (of the copy, then of the shell's
// statements); false stops the recovery, which then leaves no new file.
using Progress = std::function<bool(int64_t bytes)>;

// Recovers damaged into output (which must not exist) with the shell at
// shellPath. Meant for a cooperative thread: it yields while it waits.
Result Recover(const FolderItem& damaged, const FolderItem& output, const std::string& shellPath,
               const Progress& progress = nullptr);

// What the user is told of a recovery: the tables and rows the new file
// holds, the lost_and_found table, a failed integrity check, and how.
std::string ReportText(const Result& result);

// Whether the engine's result code says the file is damaged (corrupt, or
// no database at all).
bool IsDamage(int errorCode);

// "The sqlite3 program, which recovers damaged files, is not installed."
extern const char* const kNoShellMessage;

} // namespace FileRecovery
