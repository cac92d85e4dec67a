/*
 * Stores the open tabs of each database and the history of SQL runs, on the shared Default
 * connection. Tab rows are saved as record objects, while their optional texts go to the side
 * tables TabDraft and TabFile, keyed by the tab's ID; history rows are written with bound
 * statements alone. Writers group their statements in a transaction and report failure as false.
 * The side tables and the history table are made at the first write that needs them, so readers
 * check that they exist and treat a missing one as empty.
 */
#include "settingsdb/SettingsRecords.h"

#include "platform/Exceptions.h"

using Vantor::ClassInfo;
using Vantor::DBConnection;
using Vantor::DBConnectionPtr;

const ClassInfo& DatabaseInfo::TypeInfo() {
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // until the program exits.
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
    if (!conn || !conn->HasDatabase())
        throw NilObjectException("There is no settings database connection.");
    const Variant id(databaseID);
    // A lookup of a draft or file table that fails counts as no such
    // table: the tabs themselves are still deleted.
    bool ok = true;
    // The side tables go first because their rows are found through Tab: once the Tab rows are
    // deleted, the subquery would match nothing and the texts would stay behind. After one delete
    // fails, ok skips the rest.
    for (const char* table : {"TabDraft", "TabFile"})
        ok = ok && (!conn->HasTable(table) ||
                    conn->ExecuteBound(std::string("DELETE FROM ") + table +
                                           " WHERE TabID IN (SELECT ID FROM Tab WHERE "
                                           "DatabaseID = ?)",
                                       {id}));
    ok = ok && conn->ExecuteBound("DELETE FROM Tab WHERE DatabaseID = ?", {id});
    if (!ok) {
        // The failed delete changed nothing; end the transaction the
        // platform began for it, unless it is ReplaceAll's.
        if (!conn->InTransaction())
            conn->Rollback();
        return false;
    }
    // Inside ReplaceAll a transaction is already open, and committing here would make the deletion
    // final before the new rows are in. There the commit is left to EndTransaction.
    if (!conn->InTransaction())
        conn->Commit();
    return true;
}

// Swaps the whole set of tabs or none of it: the deletion and every insert share one transaction,
// so a failure at any tab brings the old rows back. An empty list just removes the database's
// tabs.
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
        // Saved before the side rows, which need the ID that the new row receives.
        ok = row->Save();
        // An empty draft gets no row, and TabSideText returns an empty string for a missing row,
        // so it reads back the same. The same holds for File below.
        if (ok && !tabs[i].Draft.empty()) {
            ok = conn->Execute(
                     "CREATE TABLE IF NOT EXISTS TabDraft (TabID INTEGER PRIMARY KEY, SQL TEXT)") &&
                 conn->ExecuteBound("INSERT OR REPLACE INTO TabDraft (TabID, SQL) VALUES (?, ?)",
                                    {row->Operator_Lookup("ID"), Variant(tabs[i].Draft)});
        }
        if (ok && !tabs[i].File.empty()) {
            ok = conn->Execute(
                     "CREATE TABLE IF NOT EXISTS TabFile (TabID INTEGER PRIMARY KEY, Path TEXT)") &&
                 conn->ExecuteBound("INSERT OR REPLACE INTO TabFile (TabID, Path) VALUES (?, ?)",
                                    {row->Operator_Lookup("ID"), Variant(tabs[i].File)});
        }
    }
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return ok;
}

namespace {
// The one text a keyed side table of Tab holds for the row, if any.
std::string TabSideText(int64_t tabID, const char* table, const char* column) {
    DBConnectionPtr conn = DBConnection::Default;
    // An ID of zero or less, no connection, or a table not made yet all read as an empty text, the
    // same answer as for a tab without one.
    if (tabID <= 0 || !conn || !conn->HasDatabase() || !conn->HasTable(table))
        return "";
    // Table and column names cannot be bound as parameters, so they are joined into the statement;
    // the callers pass fixed literals. Only the ID is bound.
    RecordSetPtr rs = conn->SelectBound(
        std::string("SELECT ") + column + " FROM " + table + " WHERE TabID = ?", {Variant(tabID)});
    std::string text;
    // TabID is the side table's primary key, so there is at most one row to read. IdxField counts
    // columns from 1.
    if (rs && !rs->IsEOF())
        text = rs->IdxField(1).StringValue();
    if (rs)
        rs->Close();
    return text;
}
} // namespace

std::string Tab::Draft(int64_t tabID) {
    return TabSideText(tabID, "TabDraft", "SQL");
}

std::string Tab::File(int64_t tabID) {
    return TabSideText(tabID, "TabFile", "Path");
}

// Adds one run and trims that database's history in the same transaction. A run without a path or
// SQL text is refused before anything is written.
bool SqlHistory::Record(const SqlHistoryEntry& run) {
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->HasDatabase() || run.DatabasePath.empty() || run.SQL.empty())
        return false;
    if (!conn->StartTransaction())
        return false;
    bool ok = conn->Execute("CREATE TABLE IF NOT EXISTS SqlHistory (ID INTEGER PRIMARY KEY, "
                            "DatabasePath TEXT, SQL TEXT, StartedAt INTEGER, DurationMs INTEGER, "
                            "RowCount INTEGER, Outcome TEXT, Failed INTEGER)") &&
              conn->Execute("CREATE INDEX IF NOT EXISTS SqlHistory_DatabasePath ON SqlHistory "
                            "(DatabasePath, ID)");
    // Bound, not through a record object: a saved record stays in the
    // identity cache for the life of the process, and the history must not
    // keep every script that ever ran in memory.
    if (ok)
        ok = conn->ExecuteBound(
            "INSERT INTO SqlHistory (DatabasePath, SQL, StartedAt, DurationMs, RowCount, Outcome, "
            "Failed) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {Variant(run.DatabasePath), Variant(run.SQL), Variant(run.StartedAt),
             Variant(run.DurationMs), Variant(run.Rows), Variant(run.Outcome),
             Variant(int64_t(run.Failed ? 1 : 0))});
    // Keeps the kHistoryKept highest IDs of this path and leaves other databases' rows alone. With
    // a limit of 3 and IDs 1, 2, 3 and 4, the subquery yields 4, 3 and 2, so row 1 goes. If this
    // step fails, the new run is rolled back too.
    if (ok)
        ok = conn->ExecuteBound(
            "DELETE FROM SqlHistory WHERE DatabasePath = ?1 AND ID NOT IN (SELECT ID FROM "
            "SqlHistory WHERE DatabasePath = ?1 ORDER BY ID DESC LIMIT ?2)",
            {Variant(run.DatabasePath), Variant(kHistoryKept)});
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return ok;
}

// Returns the newest runs first, by descending ID. An empty filter matches every run; otherwise
// the SQL must contain the filter, with ASCII case ignored, so "SEL" finds "select 1".
std::vector<SqlHistoryEntry> SqlHistory::List(const std::string& databasePath,
                                              const std::string& filter) {
    std::vector<SqlHistoryEntry> out;
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->HasDatabase() || !conn->HasTable("SqlHistory"))
        return out;
    // instr on lower() keeps "%" and "_" in the filter literal.
    RecordSetPtr rs = conn->SelectBound(
        "SELECT SQL, StartedAt, DurationMs, RowCount, Outcome, Failed FROM SqlHistory "
        "WHERE DatabasePath = ?1 AND (?2 = '' OR instr(lower(SQL), lower(?2)) > 0) "
        "ORDER BY ID DESC",
        {Variant(databasePath), Variant(filter)});
    if (!rs)
        return out;
    while (!rs->IsEOF()) {
        SqlHistoryEntry run;
        // The path is not among the selected columns; every row matched the argument, so it is
        // filled in from there.
        run.DatabasePath = databasePath;
        run.SQL = rs->IdxField(1).StringValue();
        run.StartedAt = rs->IdxField(2).Value().Int64Value();
        run.DurationMs = rs->IdxField(3).Value().Int64Value();
        run.Rows = rs->IdxField(4).Value().Int64Value();
        run.Outcome = rs->IdxField(5).StringValue();
        // Record stores the flag as 1 or 0; any nonzero value reads as failed.
        run.Failed = rs->IdxField(6).Value().Int64Value() != 0;
        out.push_back(std::move(run));
        rs->MoveNext();
    }
    rs->Close();
    return out;
}
