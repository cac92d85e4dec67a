/*
 * Reads and writes the snippet table through the shared default connection, looked up afresh on
 * each call. Listing gives nothing until the table exists, and adding makes it. The three edits by
 * ID share one helper, which runs a bound statement in its own transaction and keeps the result
 * only if exactly one row changed.
 */
#include "settingsdb/SqlSnippets.h"

#include "settingsdb/DBConnection.h"

namespace SqlSnippets {

using Vantor::DBConnection;
using Vantor::DBConnectionPtr;

namespace {

DBConnectionPtr Connection() {
    DBConnectionPtr conn = DBConnection::Default;
    return conn && conn->HasDatabase() ? conn : nullptr;
}

// Runs one bound statement that must change exactly one snippet, in a
// transaction committed only when it did.
bool ChangeOne(const std::string& sql, const std::vector<Variant>& params) {
    DBConnectionPtr conn = Connection();
    if (!conn || !conn->HasTable("SqlSnippet") || !conn->StartTransaction())
        return false;
    bool one = conn->ExecuteBound(sql, params);
    if (one) {
        // An UPDATE or DELETE whose ID matches no row still succeeds in SQL, so the count decides:
        // for an unknown ID changes() gives 0 and the transaction is cancelled. Ask right after
        // the statement, since it counts the connection's latest change.
        RecordSetPtr rs = conn->SelectBound("SELECT changes()", {});
        one = rs && !rs->IsEOF() && rs->IdxField(1).Value().Int64Value() == 1;
        if (rs)
            rs->Close();
    }
    if (one)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return one;
}

} // namespace

std::vector<Snippet> List() {
    std::vector<Snippet> out;
    DBConnectionPtr conn = Connection();
    if (!conn || !conn->HasTable("SqlSnippet"))
        return out;
    RecordSetPtr rs = conn->SelectBound("SELECT ID, Name, SQL FROM SqlSnippet ORDER BY ID", {});
    if (!rs)
        return out;
    while (!rs->IsEOF()) {
        Snippet s;
        // IdxField counts from 1, in the order of the SELECT's columns.
        s.ID = rs->IdxField(1).Value().Int64Value();
        s.Name = rs->IdxField(2).StringValue();
        s.Text = rs->IdxField(3).StringValue();
        out.push_back(std::move(s));
        rs->MoveNext();
    }
    rs->Close();
    return out;
}

int64_t Add(const std::string& name, const std::string& text) {
    DBConnectionPtr conn = Connection();
    if (!conn || !conn->StartTransaction())
        return 0;
    const bool ok =
        conn->Execute("CREATE TABLE IF NOT EXISTS SqlSnippet (ID INTEGER PRIMARY KEY, Name TEXT, "
                      "SQL TEXT)") &&
        conn->ExecuteBound("INSERT INTO SqlSnippet (Name, SQL) VALUES (?, ?)",
                           {Variant(name), Variant(text)});
    // SQLite numbers a new table's rows from 1, so 0 is free to mean failure.
    const int64_t id = ok ? conn->LastRowID() : 0;
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return id;
}

bool Rename(int64_t id, const std::string& name) {
    return ChangeOne("UPDATE SqlSnippet SET Name = ? WHERE ID = ?", {Variant(name), Variant(id)});
}

bool SetText(int64_t id, const std::string& text) {
    return ChangeOne("UPDATE SqlSnippet SET SQL = ? WHERE ID = ?", {Variant(text), Variant(id)});
}

bool Delete(int64_t id) {
    return ChangeOne("DELETE FROM SqlSnippet WHERE ID = ?", {Variant(id)});
}

} // namespace SqlSnippets
