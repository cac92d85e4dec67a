#include "settingsdb/DiagramPlaces.h"

#include "settingsdb/DBConnection.h"

namespace DiagramPlaces {

using Vantor::DBConnection;
using Vantor::DBConnectionPtr;

bool Save(const std::string& databasePath, const std::vector<Entry>& places) {
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->HasDatabase() || databasePath.empty())
        return false;
    if (!conn->StartTransaction())
        return false;
    bool ok = conn->Execute("CREATE TABLE IF NOT EXISTS DiagramPlace (DatabasePath TEXT, "
                            "TableName TEXT, X REAL, Y REAL, Hidden INTEGER, "
                            "PRIMARY KEY (DatabasePath, TableName))") &&
              conn->ExecuteBound("DELETE FROM DiagramPlace WHERE DatabasePath = ?",
                                 {Variant(databasePath)});
    for (size_t i = 0; ok && i < places.size(); ++i)
        ok = conn->ExecuteBound("INSERT OR REPLACE INTO DiagramPlace (DatabasePath, TableName, X, "
                                "Y, Hidden) VALUES (?, ?, ?, ?, ?)",
                                {Variant(databasePath), Variant(places[i].Table),
                                 Variant(places[i].X), Variant(places[i].Y),
                                 Variant(int64_t(places[i].Hidden ? 1 : 0))});
    if (ok)
        conn->EndTransaction();
    else
        conn->CancelTransaction();
    return ok;
}

std::vector<Entry> Load(const std::string& databasePath) {
    std::vector<Entry> out;
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->HasDatabase() || !conn->HasTable("DiagramPlace"))
        return out;
    RecordSetPtr rs = conn->SelectBound("SELECT TableName, X, Y, Hidden FROM DiagramPlace WHERE "
                                        "DatabasePath = ? ORDER BY rowid",
                                        {Variant(databasePath)});
    if (!rs)
        return out;
    while (!rs->IsEOF()) {
        Entry e;
        e.Table = rs->IdxField(1).StringValue();
        e.X = rs->IdxField(2).Value().DoubleValue();
        e.Y = rs->IdxField(3).Value().DoubleValue();
        e.Hidden = rs->IdxField(4).Value().Int64Value() != 0;
        out.push_back(std::move(e));
        rs->MoveNext();
    }
    rs->Close();
    return out;
}

} // namespace DiagramPlaces
