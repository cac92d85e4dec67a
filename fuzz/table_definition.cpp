// Feeds arbitrary text to the reader of CREATE TABLE statements, which
// guards what the designer writes back. A definition it reads and that has
// no problem must be written as one statement in which every text slot
// stays in its place: read again, it gives the same definition, and the
// engine prepares it as one statement with nothing after it.
#include "db/TableDefinition.h"
#include "sql/SqlScript.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool Same(const TableDefinition& a, const TableDefinition& b) {
    if (a.Name != b.Name || a.Columns.size() != b.Columns.size() ||
        a.Constraints != b.Constraints || a.WithoutRowid != b.WithoutRowid || a.Strict != b.Strict)
        return false;
    for (size_t i = 0; i < a.Columns.size(); ++i)
        if (a.Columns[i].Name != b.Columns[i].Name || !a.Columns[i].SameDefinition(b.Columns[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::memchr(data, 0, size))
        return 0;
    const std::string sql(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<TableDefinition> first = TableDefinition::Parse(sql, error);
    if (!first) {
        Check(!error.empty());
        return 0;
    }
    if (!first->Problem().empty())
        return 0;
    const std::string written = first->CreateSQL();
    const std::optional<TableDefinition> second = TableDefinition::Parse(written, error);
    Check(second.has_value());
    Check(Same(*first, *second));
    Check(second->CreateSQL() == written);

    // One statement, ended nowhere inside.
    Check(SqlScript::Statements(written).size() == 1);
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        sqlite3_open(":memory:", &h);
        return h;
    }();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, written.c_str(), -1, &stmt, &tail) == SQLITE_OK)
        Check(*tail == '\0');
    sqlite3_finalize(stmt);
    return 0;
}
