#include "db/SchemaHelpers.h"

#include "db/GlobalHelpers.h"
#include "platform/Exceptions.h"
#include "platform/RecordSet.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"
#include "sql/SqlScript.h"

#include <algorithm>

namespace SchemaHelpers {
namespace {

SQLiteDatabasePtr AsSQLite(const DatabasePtr& db) {
    return db && db->IsSQLite() ? std::static_pointer_cast<SQLiteDatabase>(db) : nullptr;
}

// The name as one identifier for a pragma's argument: between double quotes,
// with every double quote inside doubled.
std::string PragmaOf(const char* pragma, const std::string& name) {
    return std::string("PRAGMA ") + pragma + "(" + Sql::Quote(name) + ")";
}

// The readers' shared pattern: select, then one object per row, yielding
// after each row.
template <class T, class Fill>
std::optional<std::vector<T>> ReadRows(const DatabasePtr& db, const std::string& sql, Fill fill) {
    SQLiteDatabasePtr sqlite = AsSQLite(db);
    if (!sqlite)
        return std::nullopt;
    std::vector<T> list;
    RecordSetPtr rs = sqlite->SQLSelectOne(sql);
    if (!rs)
        return list;
    while (!rs->IsEOF()) {
        list.push_back(fill(*rs));
        rs->MoveNext();
        Cooperative::YieldPoint();
    }
    rs->Close();
    return list;
}

} // namespace

std::optional<std::vector<DBColumnPtr>> GetTableColumns(const DatabasePtr& db,
                                                        const std::string& table) {
    return ReadRows<DBColumnPtr>(db, PragmaOf("table_info", table), [](RecordSet& rs) {
        auto c = std::make_shared<DBColumn>();
        c->CID = rs.IdxField(1).Int64Value();
        c->Name = rs.IdxField(2).StringValue();
        c->Type = rs.IdxField(3).StringValue();
        c->NotNull = rs.IdxField(4).BooleanValue();
        c->DefaultValue = rs.IdxField(5).StringValue();
        c->PrimaryKey = rs.IdxField(6).BooleanValue();
        return c;
    });
}

std::optional<std::vector<DBIndexedColumnPtr>> GetIndexColumns(const DatabasePtr& db,
                                                               const std::string& index) {
    return ReadRows<DBIndexedColumnPtr>(db, PragmaOf("index_info", index), [](RecordSet& rs) {
        auto c = std::make_shared<DBIndexedColumn>();
        c->SeqNo = rs.IdxField(1).Int64Value();
        c->CID = rs.IdxField(2).Int64Value();
        c->Name = rs.IdxField(3).StringValue();
        return c;
    });
}

std::optional<std::vector<DBIndexPtr>> GetTableIndexes(const DatabasePtr& db,
                                                       const std::string& table) {
    return ReadRows<DBIndexPtr>(db, PragmaOf("index_list", table), [](RecordSet& rs) {
        auto i = std::make_shared<DBIndex>();
        i->Seq = rs.IdxField(1).Int64Value();
        i->Name = rs.IdxField(2).StringValue();
        i->Unique = rs.IdxField(3).BooleanValue();
        return i;
    });
}

namespace {

// Sorts the objects by name as the engine's binary collation orders UTF-8
// text (byte by byte, a prefix first). The engine sorts all rows in one
// step, which holds the window for a big schema; here it goes in runs that
// are sorted and then merged pairwise into a second vector and back, with a
// yield point every few runs and every few hundred merged objects: the last
// merges of a big schema take all its objects each.
void SortByName(std::vector<DBObjectPtr>& objects) {
    auto byName = [](const DBObjectPtr& a, const DBObjectPtr& b) { return a->Name < b->Name; };
    constexpr size_t kRun = 1024;
    constexpr size_t kMergedBetweenYields = 512;
    const size_t n = objects.size();
    for (size_t at = 0; at < n; at += kRun) {
        std::stable_sort(objects.begin() + long(at), objects.begin() + long(std::min(n, at + kRun)),
                         byName);
        Cooperative::YieldPoint();
    }
    if (n <= kRun)
        return;
    std::vector<DBObjectPtr> other(n);
    std::vector<DBObjectPtr>* from = &objects;
    std::vector<DBObjectPtr>* to = &other;
    size_t merged = 0;
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t at = 0; at < n; at += 2 * width) {
            const size_t mid = std::min(n, at + width), end = std::min(n, at + 2 * width);
            size_t left = at, right = mid, out = at;
            // Stable: of two equal names the one of the left run goes first.
            while (left < mid && right < end) {
                if (byName((*from)[right], (*from)[left]))
                    (*to)[out++] = std::move((*from)[right++]);
                else
                    (*to)[out++] = std::move((*from)[left++]);
                if (++merged % kMergedBetweenYields == 0)
                    Cooperative::YieldPoint();
            }
            while (left < mid)
                (*to)[out++] = std::move((*from)[left++]);
            while (right < end)
                (*to)[out++] = std::move((*from)[right++]);
            Cooperative::YieldPoint();
        }
        std::swap(from, to);
    }
    if (from != &objects)
        objects.swap(other);
}

} // namespace

std::optional<std::vector<DBObjectPtr>>
GetSchemaObjects(const DatabasePtr& db, TextEncoding encoding, bool creationOrder) {
    // The binary collation of a UTF-16 database compares UTF-16 bytes: the
    // engine sorts those.
    const bool sortHere = !creationOrder && encoding == TextEncoding::UTF8;
    const char* sql = creationOrder || sortHere ? "SELECT * FROM sqlite_master ORDER BY rowid"
                                                : "SELECT * FROM sqlite_master ORDER BY name";
    auto objects = ReadRows<DBObjectPtr>(db, sql, [encoding](RecordSet& rs) {
        // The field hands out the text in the database's own encoding (the
        // stored bytes of a UTF-16 database), so it is converted only here.
        auto text = [&rs, encoding](int i) {
            return GlobalHelpers::ConvertFromEncoding(rs.IdxField(i).EncodedStringValue(encoding),
                                                      encoding);
        };
        auto o = std::make_shared<DBObject>();
        o->Type = text(1);
        o->Name = text(2);
        o->TableName = text(3);
        o->RootPage = rs.IdxField(4).Int64Value();
        o->SQL = text(5);
        return o;
    });
    if (objects && sortHere)
        SortByName(*objects);
    return objects;
}

std::optional<std::vector<std::string>> GetShadowTableNames(const DatabasePtr& db) {
    return ReadRows<std::string>(
        db, "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'shadow'",
        [](RecordSet& rs) { return rs.IdxField(1).StringValue(); });
}

std::string CompleteStatement(const std::string& sql) {
    if (SqlScript::IsComplete(sql + ";"))
        return sql + ";";
    return sql + "\n;";
}

bool RenameTable(const DatabasePtr& db, const std::string& oldName, const std::string& newName) {
    SQLiteDatabasePtr sqlite = AsSQLite(db);
    if (!sqlite)
        return false;
    return sqlite->SQLExecuteOne("ALTER TABLE " + GlobalHelpers::BracketIdentifier(oldName) +
                                 " RENAME TO " + GlobalHelpers::BracketIdentifier(newName));
}

void VacuumDatabase(const DatabasePtr& db) {
    if (SQLiteDatabasePtr sqlite = AsSQLite(db))
        sqlite->SQLExecuteOne("VACUUM");
}

bool ReportDatabaseError(const DatabasePtr& db, StatusTextSink* status) {
    if (!db)
        throw NilObjectException("ReportDatabaseError was given no database connection");
    if (!db->Error()) {
        if (status)
            status->SetText("Command completed successfully");
        return false;
    }
    if (status)
        status->SetText(std::to_string(db->ErrorCode()) + ": " + db->ErrorMessage());
    return true;
}

} // namespace SchemaHelpers
