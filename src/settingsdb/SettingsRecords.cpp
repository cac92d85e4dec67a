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

namespace {

bool HasTable(SQLiteDatabase& db, const std::string& name) {
    RecordSetPtr rs = db.SQLSelectBound(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {Variant(name)});
    const bool found = rs && !rs->IsEOF();
    if (rs)
        rs->Close();
    return found;
}

bool HasDraftTable(SQLiteDatabase& db) {
    RecordSetPtr rs =
        db.SQLSelect("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'TabDraft'");
    const bool found = rs && !rs->IsEOF();
    if (rs)
        rs->Close();
    return found;
}

} // namespace

bool Tab::DeleteAll(int64_t databaseID) {
    if (databaseID <= 0)
        return false;
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->Database())
        throw NilObjectException("There is no settings database connection.");
    SQLiteDatabase& db = *conn->Database();
    const std::string id = std::to_string(databaseID);
    if (HasDraftTable(db))
        db.SQLExecute(
            "DELETE FROM TabDraft WHERE TabID IN (SELECT ID FROM Tab WHERE DatabaseID = " + id +
            ")");
    if (!db.Error())
        db.SQLExecute("DELETE FROM Tab WHERE DatabaseID = " + id);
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
        if (ok && !tabs[i].Draft.empty()) {
            SQLiteDatabase& db = *conn->Database();
            db.SQLExecute(
                "CREATE TABLE IF NOT EXISTS TabDraft (TabID INTEGER PRIMARY KEY, SQL TEXT)");
            ok = !db.Error() &&
                 db.SQLExecuteBound("INSERT OR REPLACE INTO TabDraft (TabID, SQL) VALUES (?, ?)",
                                    {row->Operator_Lookup("ID"), Variant(tabs[i].Draft)});
        }
    }
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return ok;
}

std::string Tab::Draft(int64_t tabID) {
    DBConnectionPtr conn = DBConnection::Default;
    if (tabID <= 0 || !conn || !conn->Database() || !HasDraftTable(*conn->Database()))
        return "";
    RecordSetPtr rs = conn->Database()->SQLSelectBound("SELECT SQL FROM TabDraft WHERE TabID = ?",
                                                       {Variant(tabID)});
    std::string text;
    if (rs && !rs->IsEOF())
        text = rs->IdxField(1).StringValue();
    if (rs)
        rs->Close();
    return text;
}

bool SqlHistory::Record(const SqlHistoryEntry& run) {
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->Database() || run.DatabasePath.empty() || run.SQL.empty())
        return false;
    SQLiteDatabase& db = *conn->Database();
    if (!conn->StartTransaction())
        return false;
    db.SQLExecute("CREATE TABLE IF NOT EXISTS SqlHistory (ID INTEGER PRIMARY KEY, "
                  "DatabasePath TEXT, SQL TEXT, StartedAt INTEGER, DurationMs INTEGER, "
                  "RowCount INTEGER, Outcome TEXT, Failed INTEGER)");
    if (!db.Error())
        db.SQLExecute("CREATE INDEX IF NOT EXISTS SqlHistory_DatabasePath ON SqlHistory "
                      "(DatabasePath, ID)");
    bool ok = !db.Error();
    // Bound, not through a record object: a saved record stays in the
    // identity cache for the life of the process, and the history must not
    // keep every script that ever ran in memory.
    if (ok)
        ok = db.SQLExecuteBound(
            "INSERT INTO SqlHistory (DatabasePath, SQL, StartedAt, DurationMs, RowCount, Outcome, "
            "Failed) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {Variant(run.DatabasePath), Variant(run.SQL), Variant(run.StartedAt),
             Variant(run.DurationMs), Variant(run.Rows), Variant(run.Outcome),
             Variant(int64_t(run.Failed ? 1 : 0))});
    if (ok)
        ok = db.SQLExecuteBound(
            "DELETE FROM SqlHistory WHERE DatabasePath = ?1 AND ID NOT IN (SELECT ID FROM "
            "SqlHistory WHERE DatabasePath = ?1 ORDER BY ID DESC LIMIT ?2)",
            {Variant(run.DatabasePath), Variant(kHistoryKept)});
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return ok;
}

std::vector<SqlHistoryEntry> SqlHistory::List(const std::string& databasePath,
                                              const std::string& filter) {
    std::vector<SqlHistoryEntry> out;
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->Database() || !HasTable(*conn->Database(), "SqlHistory"))
        return out;
    // instr on lower() keeps "%" and "_" in the filter literal.
    RecordSetPtr rs = conn->Database()->SQLSelectBound(
        "SELECT SQL, StartedAt, DurationMs, RowCount, Outcome, Failed FROM SqlHistory "
        "WHERE DatabasePath = ?1 AND (?2 = '' OR instr(lower(SQL), lower(?2)) > 0) "
        "ORDER BY ID DESC",
        {Variant(databasePath), Variant(filter)});
    if (!rs)
        return out;
    while (!rs->IsEOF()) {
        SqlHistoryEntry run;
        run.DatabasePath = databasePath;
        run.SQL = rs->IdxField(1).StringValue();
        run.StartedAt = rs->IdxField(2).Value().Int64Value();
        run.DurationMs = rs->IdxField(3).Value().Int64Value();
        run.Rows = rs->IdxField(4).Value().Int64Value();
        run.Outcome = rs->IdxField(5).StringValue();
        run.Failed = rs->IdxField(6).Value().Int64Value() != 0;
        out.push_back(std::move(run));
        rs->MoveNext();
    }
    rs->Close();
    return out;
}
