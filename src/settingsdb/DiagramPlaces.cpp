#include "settingsdb/DiagramPlaces.h"

#include "settingsdb/DBConnection.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace DiagramPlaces {

using Vantor::DBConnection;
using Vantor::DBConnectionPtr;

namespace {

// The places as one JSON array of [table, x, y, hidden], so that one
// statement writes them all: a row per statement would take a tenth of a
// second for a schema of thousands of tables.
std::string PlacesJson(const std::vector<Entry>& places) {
    std::string out = "[";
    char number[64];
    for (const Entry& e : places) {
        if (out.size() > 1)
            out += ',';
        out += "[\"";
        for (unsigned char c : e.Table) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20) {
                std::snprintf(number, sizeof number, "\\u%04x", c);
                out += number;
            } else {
                out += char(c);
            }
        }
        // The shortest text that reads back as the same number, with a full
        // stop whatever the locale, as a JSON string: the engine's JSON
        // reads a number's decimals by the process's locale, its CAST not.
        out += "\"";
        for (double v : {e.X, e.Y}) {
            const auto end =
                std::to_chars(number, number + sizeof number, std::isfinite(v) ? v : 0.0);
            out += ",\"";
            out.append(number, end.ptr);
            out += '"';
        }
        out += e.Hidden ? ",1]" : ",0]";
    }
    return out + "]";
}

} // namespace

bool Save(const std::string& databasePath, const std::vector<Entry>& places) {
    DBConnectionPtr conn = DBConnection::Default;
    if (!conn || !conn->HasDatabase() || databasePath.empty())
        return false;
    if (!conn->StartTransaction())
        return false;
    const bool ok =
        conn->Execute("CREATE TABLE IF NOT EXISTS DiagramPlace (DatabasePath TEXT, "
                      "TableName TEXT, X REAL, Y REAL, Hidden INTEGER, "
                      "PRIMARY KEY (DatabasePath, TableName))") &&
        conn->ExecuteBound("DELETE FROM DiagramPlace WHERE DatabasePath = ?",
                           {Variant(databasePath)}) &&
        conn->ExecuteBound("INSERT OR REPLACE INTO DiagramPlace (DatabasePath, TableName, X, Y, "
                           "Hidden) SELECT ?1, json_extract(value, '$[0]'), "
                           "CAST(json_extract(value, '$[1]') AS REAL), "
                           "CAST(json_extract(value, '$[2]') AS REAL), "
                           "json_extract(value, '$[3]') FROM json_each(?2) ORDER BY key",
                           {Variant(databasePath), Variant(PlacesJson(places))});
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
