#include "settingsdb/SettingsRecords.h"

#include "platform/Exceptions.h"

using Vantor::ClassInfo;
using Vantor::DBConnection;
using Vantor::DBConnectionPtr;

const ClassInfo& DatabaseInfo::TypeInfo() {
    static const ClassInfo info = ClassInfo::Of<DatabaseInfo>("DatabaseInfo");
    return info;
}

const ClassInfo& Tab::TypeInfo() {
    static const ClassInfo info = ClassInfo::Of<Tab>("Tab");
    return info;
}

const ClassInfo& SqlHistory::TypeInfo() {
    static const ClassInfo info = ClassInfo::Of<SqlHistory>("SqlHistory");
    return info;
}

bool Tab::DeleteAll(int64_t databaseID) {
    if (databaseID <= 0)
        return false;
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->Database())
        throw NilObjectException("There is no settings database connection.");
    SQLiteDatabase& db = *conn->Database();
    db.SQLExecute("DELETE FROM Tab WHERE DatabaseID = " + std::to_string(databaseID));
    if (db.Error()) {
        // The failed delete changed nothing; end the transaction the
        // platform began for it, unless it is ReplaceAll's.
        if (!conn->InTransaction())
            db.Rollback();
        return false;
    }
    if (!conn->InTransaction())
        db.Commit();
    return true;
}

bool Tab::ReplaceAll(int64_t databaseID, const std::vector<Entry>& tabs) {
    if (databaseID <= 0)
        return false;
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn)
        throw NilObjectException("There is no settings database connection.");
    if (!conn->StartTransaction())
        return false;
    bool ok = DeleteAll(databaseID);
    for (size_t i = 0; ok && i < tabs.size(); ++i) {
        std::shared_ptr<Tab> row = New<Tab>();
        row->Operator_Lookup("DatabaseID", Variant(databaseID));
        row->Operator_Lookup("TabName", Variant(tabs[i].TabName));
        row->Operator_Lookup("TabType", Variant(tabs[i].TabType));
        if (tabs[i].Selected)
            row->Operator_Lookup("Selected", Variant(1));
        ok = row->Save();
    }
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return ok;
}
