#include "settingsdb/SettingsFile.h"

#include "platform/Text.h"
#include "settingsdb/DBObject.h"
#include "settingsdb/Messages.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace SettingsFile {

namespace {

struct RequiredTable {
    const char* name;
    std::vector<const char*> columns;
};

const std::vector<RequiredTable>& RequiredTables() {
    static const std::vector<RequiredTable> tables = {
        {"DatabaseInfo", {"ID", "FullPath", "Name", "SaveInfo", "LastAccessedTimestamp"}},
        {"Tab", {"ID", "DatabaseID", "TabName", "TabType", "Selected"}},
    };
    return tables;
}

Problem FromErrorCode(int code) {
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Problem::InUse;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Problem::Damaged;
    default:
        // Read-only files and folders, a journal that cannot be made, no
        // permission, a full disk, an I/O error.
        return Problem::Unwritable;
    }
}

const char* kUnable = "Unable to create Orvane database file.";

std::string Quoted(const FolderItem& f) {
    return "\"" + f.NativePath() + "\"";
}

std::string Reason(Problem p) {
    return p == Problem::InUse ? "is in use by another program" : "cannot be written";
}

std::string FailureMessage(Problem p, const FolderItem& file) {
    if (p == Problem::InUse || p == Problem::Unwritable)
        return std::string(kUnable) + "\n\n" + Quoted(file) + " " + Reason(p) + ".";
    return kUnable;
}

bool Usable(Vantor::DBConnection& connection) {
    return connection.IsConnected() && HasRequiredSchema(connection) &&
           connection.PassesQuickCheck();
}

std::string MovedAsideMessage(const FolderItem& file, const FolderItem& aside) {
    return "The settings database " + Quoted(file) + " could not be used. It was moved aside as " +
           Quoted(aside) + ", and a new settings database was created.";
}

// The damage handler of an open settings connection: a read or write that
// finds the file damaged moves it aside and goes on with a fresh file, as
// the start-up does, and says so.
bool ReplaceDamaged(Vantor::DBConnection& connection, const std::string& name) {
    if (!connection.HasDatabase())
        return false;
    const FolderItem file = connection.DatabaseFile();
    connection.Close();
    const FolderItem aside = MoveAside(file);
    if (!aside.IsValid()) {
        // Go on with the file as it is: what reads fails as before.
        connection.Connect(file, "");
        Vantor::ShowMessage(FailureMessage(Problem::Unwritable, file));
        return false;
    }
    // The records handed out so far belong to the old file.
    Vantor::DBObject::ClearCache();
    if (connection.Connect(name, "") && Usable(connection)) {
        Vantor::ShowMessage(MovedAsideMessage(file, aside));
        return true;
    }
    Vantor::ShowMessage(FailureMessage(Problem::Unwritable, file) +
                        "\n\nThe settings database that could not be used was moved aside as " +
                        Quoted(aside) + ".");
    return false;
}

void WatchForDamage(Vantor::DBConnection& connection, const std::string& name) {
    connection.DamageHandler = [name](Vantor::DBConnection& c) { return ReplaceDamaged(c, name); };
}

} // namespace

bool HasRequiredSchema(Vantor::DBConnection& connection) {
    for (const RequiredTable& table : RequiredTables()) {
        const std::vector<std::string> present = connection.ColumnNames(table.name);
        if (present.empty())
            return false;
        for (const char* column : table.columns) {
            bool found = false;
            for (const std::string& p : present)
                found = found || Text::EqualsIgnoreCase(p, column);
            if (!found)
                return false;
        }
        // Save leaves ID out of its inserts and reads the new key back as
        // the last row id.
        if (!Text::EqualsIgnoreCase(connection.RowIDAliasColumn(table.name), "ID"))
            return false;
    }
    return true;
}

Problem Diagnose(const FolderItem& file) {
    // A file that is not there could not be made: its folder is missing and
    // cannot be made, or cannot be written.
    if (!file.IsValid() || !file.Exists())
        return Problem::Unwritable;
    Vantor::DBConnection probe;
    probe.BusyTimeoutMs = 250;
    if (!probe.Open(file))
        return FromErrorCode(probe.LastErrorCode());
    // Take the write lock and write the header once, rolled back: this
    // fails when another program holds the file, when the file or its
    // folder (where the journal goes) cannot be written.
    if (!probe.Execute("BEGIN IMMEDIATE"))
        return FromErrorCode(probe.LastErrorCode());
    const std::optional<int64_t> version = probe.UserVersion();
    if (!version) {
        int code = probe.LastErrorCode();
        probe.Rollback();
        return FromErrorCode(code);
    }
    const int code = probe.SetUserVersion(*version) ? SQLITE_OK : probe.LastErrorCode();
    probe.Rollback();
    if (code != SQLITE_OK)
        return FromErrorCode(code);
    return HasRequiredSchema(probe) && probe.PassesQuickCheck() ? Problem::None : Problem::Damaged;
}

FolderItem OpenForThisRun(Vantor::DBConnection& connection, const std::string& name) {
    connection.Close();
    std::string pattern = (SpecialFolder::Temporary().Path() / "orvane-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return FolderItem();
    const FolderItem folder = FolderItem::FromPath(pattern);
    const FolderItem copy = folder.Child(name);
    // The settings as they are, when the file reads as a sound one: it
    // opens read-only, and only its pages are copied (no journal of it).
    const FolderItem original = connection.AppFolder().Child(name);
    std::string bytes;
    if (original.IsValid() && Files::ReadAll(original, bytes) && !bytes.empty())
        Files::WriteAtomically(copy, bytes);
    // The copy is made here, not in the per-user folder.
    const bool single = connection.SingleDatabase;
    connection.SingleDatabase = false;
    bool usable = connection.Connect(copy, "") && Usable(connection);
    if (!usable && copy.Exists()) {
        // A copy that is no sound settings file: a fresh one instead.
        connection.Close();
        copy.Delete();
        usable = connection.Connect(copy, "") && Usable(connection);
    }
    connection.SingleDatabase = single;
    if (!usable) {
        connection.Close();
        RemoveRunFolder(folder);
        return FolderItem();
    }
    return folder;
}

void RemoveRunFolder(const FolderItem& folder) {
    if (!folder.IsValid())
        return;
    std::error_code ec;
    std::filesystem::remove_all(folder.Path(), ec);
}

std::string NotKeptMessage(const FolderItem& settingsFolder) {
    return "The settings folder " + Quoted(settingsFolder) +
           " cannot be written. Orvane works as usual, but the settings and preferences of "
           "this session will not be kept.";
}

FolderItem MoveAside(const FolderItem& file) {
    FolderItem aside = Files::MoveAside(file, "damaged");
    if (!aside.IsValid())
        return aside;
    // A journal left beside the new file would be played back into it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        FolderItem sibling = FolderItem::FromPath(file.NativePath() + suffix);
        if (sibling.Exists())
            Files::RenameNoReplace(sibling, FolderItem::FromPath(aside.NativePath() + suffix));
    }
    return aside;
}

namespace {

// Whether the engine can write the file: the file and its folder (where
// the journal goes) may be written. A sound file on a read-only disk or in a
// read-only home opens and reads, and fails only at its first write.
bool Writable(const FolderItem& file) {
    return ::access(file.NativePath().c_str(), W_OK) == 0 &&
           ::access(file.Parent().NativePath().c_str(), W_OK) == 0;
}

} // namespace

Outcome Open(Vantor::DBConnection& connection, const std::string& name) {
    Outcome out;
    bool connected = connection.Connect(name, "");
    if (connected && Usable(connection) && !Writable(connection.DatabaseFile())) {
        const FolderItem file = connection.DatabaseFile();
        connection.Close();
        out.Why = Problem::Unwritable;
        out.Message = FailureMessage(Problem::Unwritable, file);
        return out;
    }
    if (connected && Usable(connection)) {
        out.Connected = true;
        WatchForDamage(connection, name);
        return out;
    }
    FolderItem file =
        connection.HasDatabase() ? connection.DatabaseFile() : connection.AppFolder().Child(name);
    connection.Close();

    Problem problem = connected ? Problem::Damaged : Diagnose(file);
    if (problem == Problem::None) {
        // Sound after all: another start finished making it meanwhile.
        if (connection.Connect(name, "") && Usable(connection)) {
            out.Connected = true;
            WatchForDamage(connection, name);
            return out;
        }
        connection.Close();
        problem = Diagnose(file);
    }
    if (problem != Problem::Damaged) {
        out.Why = problem;
        out.Message = FailureMessage(problem, file);
        return out;
    }

    out.MovedAside = MoveAside(file);
    if (!out.MovedAside.IsValid()) {
        out.Why = Problem::Unwritable;
        out.Message = FailureMessage(Problem::Unwritable, file);
        return out;
    }
    if (connection.Connect(name, "") && Usable(connection)) {
        out.Connected = true;
        out.Message = MovedAsideMessage(file, out.MovedAside);
        WatchForDamage(connection, name);
        return out;
    }
    connection.Close();
    Problem again = Diagnose(file);
    out.Why = again == Problem::InUse ? again : Problem::Unwritable;
    out.Message = FailureMessage(again == Problem::InUse ? again : Problem::Unwritable, file) +
                  "\n\nThe settings database that could not be used was moved aside as " +
                  Quoted(out.MovedAside) + ".";
    return out;
}

} // namespace SettingsFile
