/*
 * Drives a chain of schema update steps through events. Each round reads the current version and
 * raises Update on the stored connection; a handler that runs its script and then calls
 * UpdateDatabase() starts the next round nested inside its own Raise. The chain ends when a
 * handler asks for no further round, or once mUpdateFailed is set.
 */
#include "settingsdb/DBUpdater.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/Messages.h"

namespace Vantor {

namespace {

DBConnection& ConnectedDatabase(DBConnection* conn) {
    if (!conn || !conn->HasDatabase())
        throw NilObjectException("The updater has no connected database.");
    return *conn;
}

} // namespace

void DBUpdater::UpdateDatabase(DBConnection& connection) {
    mDBConn = &connection;
    // Cleared before the first round; a failure left from an earlier connect would otherwise stop
    // this chain at its second round.
    mUpdateFailed = false;
    RaiseUpdate();
}

void DBUpdater::UpdateDatabase() {
    if (!mDBConn)
        throw NilObjectException("UpdateDatabase was never given a connection.");
    if (mUpdateFailed)
        return;
    RaiseUpdate();
}

void DBUpdater::RaiseUpdate() {
    if (!IsEventImplemented("Update"))
        return;
    int64_t version = GetPragmaDBVersion();
    Update.Raise(*this, *mDBConn, version);
}

bool DBUpdater::IsEventImplemented(const std::string& name) const {
    if (Text::EqualsIgnoreCase(name, "GetDBVersion"))
        return GetDBVersion.IsHandled();
    if (Text::EqualsIgnoreCase(name, "Update"))
        return Update.IsHandled();
    if (Text::EqualsIgnoreCase(name, "UpdateDBVersion"))
        return UpdateDBVersion.IsHandled();
    return false;
}

int64_t DBUpdater::GetPragmaDBVersion() {
    if (!UsePragmaUserVersion)
        return GetDBVersion.Raise(*this, *mDBConn);
    // A version that cannot be read becomes -1, which keeps it apart from the 0 of a new SQLite
    // file.
    return ConnectedDatabase(mDBConn).UserVersion().value_or(-1);
}

bool DBUpdater::ProcessUpdate(const std::string& script, int64_t version) {
    DBConnection& db = ConnectedDatabase(mDBConn);
    std::vector<std::string> pieces = Text::Split(script, ";");
    db.Execute("BEGIN TRANSACTION");
    if (!ProcessSQLCommands(pieces)) {
        db.Rollback();
        mUpdateFailed = true;
        return false;
    }
    db.Commit();
    // Reached only when every statement succeeded, so a failed script leaves the recorded version
    // as it was.
    UpdatePragmaDBVersion(version);
    return true;
}

bool DBUpdater::ProcessSQLCommands(const std::vector<std::string>& statements) {
    DBConnection& db = ConnectedDatabase(mDBConn);
    for (const std::string& piece : statements) {
        if (!db.Execute(piece)) {
            Vantor::ShowMessage("Databasebase Error:" + db.LastErrorMessage() +
                                "\n\nCommand: " + piece);
            return false;
        }
        Cooperative::YieldPoint();
    }
    return true;
}

void DBUpdater::UpdatePragmaDBVersion(int64_t version) {
    if (!UsePragmaUserVersion) {
        UpdateDBVersion.Raise(*this, *mDBConn, version);
        return;
    }
    DBConnection& db = ConnectedDatabase(mDBConn);
    // The script's transaction is already committed here, so the version gets a commit of its own.
    db.SetUserVersion(version);
    db.Commit();
}

} // namespace Vantor
