#include "settingsdb/DBUpdater.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "settingsdb/DBConnection.h"
#include "settingsdb/Messages.h"

namespace Vantor {

namespace {

SQLiteDatabase& PlatformDatabase(DBConnection* conn) {
    if (!conn || !conn->Database())
        throw NilObjectException("The updater has no connected database.");
    return *conn->Database();
}

} // namespace

void DBUpdater::UpdateDatabase(DBConnection& connection) {
    mDBConn = &connection;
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
    RecordSetPtr rs = PlatformDatabase(mDBConn).SQLSelect("PRAGMA user_version");
    if (!rs || rs->IsEOF())
        return -1;
    int64_t version = rs->IdxField(1).Int64Value();
    rs->Close();
    return version;
}

bool DBUpdater::ProcessUpdate(const std::string& script, int64_t version) {
    SQLiteDatabase& db = PlatformDatabase(mDBConn);
    std::vector<std::string> pieces = Text::Split(script, ";");
    db.SQLExecute("BEGIN TRANSACTION");
    if (!ProcessSQLCommands(pieces)) {
        db.Rollback();
        mUpdateFailed = true;
        return false;
    }
    db.Commit();
    UpdatePragmaDBVersion(version);
    return true;
}

bool DBUpdater::ProcessSQLCommands(const std::vector<std::string>& statements) {
    SQLiteDatabase& db = PlatformDatabase(mDBConn);
    for (const std::string& piece : statements) {
        db.SQLExecute(piece);
        if (db.Error()) {
            Vantor::ShowMessage("Databasebase Error:" + db.ErrorMessage() +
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
    SQLiteDatabase& db = PlatformDatabase(mDBConn);
    db.SQLExecute("PRAGMA user_version = " + std::to_string(version));
    db.Commit();
}

} // namespace Vantor
