#include "settingsdb/SettingsFile.h"

#include "platform/Text.h"
#include "settingsdb/DBObject.h"
#include "settingsdb/Messages.h"

#include <sqlite3.h>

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

void CloseDatabase(Vantor::DBConnection& connection) {
    if (connection.Database())
        connection.Database()->Close();
}

bool Usable(Vantor::DBConnection& connection) {
    return connection.IsConnected() && connection.Database() &&
           HasRequiredSchema(*connection.Database()) && PassesQuickCheck(*connection.Database());
}

std::string MovedAsideMessage(const FolderItem& file, const FolderItem& aside) {
    return "The settings database " + Quoted(file) + " could not be used. It was moved aside as " +
           Quoted(aside) + ", and a new settings database was created.";
}

// The damage handler of an open settings connection: a read or write that
// finds the file damaged moves it aside and goes on with a fresh file, as
// the start-up does, and says so.
bool ReplaceDamaged(Vantor::DBConnection& connection, const std::string& name) {
    if (!connection.Database())
        return false;
    const FolderItem file = connection.Database()->DatabaseFile;
    CloseDatabase(connection);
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

bool PassesQuickCheck(SQLiteDatabase& db) {
    // One line of findings is enough to know; a sound file answers "ok".
    RecordSetPtr rs = db.SQLSelectOne("PRAGMA quick_check(1)");
    const bool ok = rs && !rs->IsEOF() && rs->IdxField(1).StringValue() == "ok";
    if (rs)
        rs->Close();
    return ok;
}

bool HasRequiredSchema(SQLiteDatabase& db) {
    for (const RequiredTable& table : RequiredTables()) {
        RecordSetPtr schema = db.FieldSchema(table.name);
        if (!schema)
            return false;
        std::vector<std::string> present;
        for (; !schema->IsEOF(); schema->MoveNext())
            present.push_back(schema->IdxField(1).StringValue());
        for (const char* column : table.columns) {
            bool found = false;
            for (const std::string& p : present)
                found = found || Text::EqualsIgnoreCase(p, column);
            if (!found)
                return false;
        }
        // Save leaves ID out of its inserts and reads the new key back as
        // the last row id.
        if (!Text::EqualsIgnoreCase(db.RowIDAliasColumn(table.name), "ID"))
            return false;
    }
    return true;
}

Problem Diagnose(const FolderItem& file) {
    // A file that is not there could not be made: its folder is missing and
    // cannot be made, or cannot be written.
    if (!file.IsValid() || !file.Exists())
        return Problem::Unwritable;
    SQLiteDatabase probe;
    probe.DatabaseFile = file;
    probe.BusyTimeoutMs = 250;
    if (!probe.Connect())
        return FromErrorCode(probe.ErrorCode());
    // Take the write lock and write the header once, rolled back: this
    // fails when another program holds the file, when the file or its
    // folder (where the journal goes) cannot be written.
    probe.SQLExecute("BEGIN IMMEDIATE");
    if (probe.Error())
        return FromErrorCode(probe.ErrorCode());
    RecordSetPtr version = probe.SQLSelect("PRAGMA user_version");
    if (!version || version->IsEOF()) {
        int code = probe.ErrorCode();
        probe.Rollback();
        return FromErrorCode(code);
    }
    const int64_t v = version->IdxField(1).Int64Value();
    version->Close();
    probe.SQLExecute("PRAGMA user_version = " + std::to_string(v));
    const int code = probe.Error() ? probe.ErrorCode() : SQLITE_OK;
    probe.Rollback();
    if (code != SQLITE_OK)
        return FromErrorCode(code);
    return HasRequiredSchema(probe) && PassesQuickCheck(probe) ? Problem::None : Problem::Damaged;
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

Outcome Open(Vantor::DBConnection& connection, const std::string& name) {
    Outcome out;
    bool connected = connection.Connect(name, "");
    if (connected && Usable(connection)) {
        out.Connected = true;
        WatchForDamage(connection, name);
        return out;
    }
    FolderItem file = connection.Database() ? connection.Database()->DatabaseFile
                                            : connection.AppFolder().Child(name);
    CloseDatabase(connection);

    Problem problem = connected ? Problem::Damaged : Diagnose(file);
    if (problem == Problem::None) {
        // Sound after all: another start finished making it meanwhile.
        if (connection.Connect(name, "") && Usable(connection)) {
            out.Connected = true;
            WatchForDamage(connection, name);
            return out;
        }
        CloseDatabase(connection);
        problem = Diagnose(file);
    }
    if (problem != Problem::Damaged) {
        out.Message = FailureMessage(problem, file);
        return out;
    }

    out.MovedAside = MoveAside(file);
    if (!out.MovedAside.IsValid()) {
        out.Message = FailureMessage(Problem::Unwritable, file);
        return out;
    }
    if (connection.Connect(name, "") && Usable(connection)) {
        out.Connected = true;
        out.Message = MovedAsideMessage(file, out.MovedAside);
        WatchForDamage(connection, name);
        return out;
    }
    CloseDatabase(connection);
    Problem again = Diagnose(file);
    out.Message = FailureMessage(again == Problem::InUse ? again : Problem::Unwritable, file) +
                  "\n\nThe settings database that could not be used was moved aside as " +
                  Quoted(out.MovedAside) + ".";
    return out;
}

} // namespace SettingsFile
