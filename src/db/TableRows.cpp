#include "db/TableRows.h"
#include "db/ChangeHistory.h"

#include "db/ColumnFilter.h"
#include "db/GlobalHelpers.h"
#include "platform/SQLiteDatabase.h"
#include "platform/SQLiteValueReader.h"
#include "platform/Text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

using GlobalHelpers::BracketIdentifier;

namespace {

// The engine's result code of a value longer than the length limit
// (SQLITE_TOOBIG).
constexpr int kTooBig = 18;

bool IsUTF16(TextEncoding e) {
    return e == TextEncoding::UTF16LE || e == TextEncoding::UTF16BE;
}

// The first bytes of a UTF-16 text as UTF-8: whole code units only, and no
// pair of them split.
std::string UTF16PrefixAsUTF8(std::string bytes, TextEncoding encoding) {
    bytes.resize(bytes.size() & ~size_t(1));
    if (bytes.size() >= 2) {
        const size_t n = bytes.size();
        const bool be = encoding == TextEncoding::UTF16BE;
        const unsigned unit = be ? (uint8_t(bytes[n - 2]) << 8) | uint8_t(bytes[n - 1])
                                 : (uint8_t(bytes[n - 1]) << 8) | uint8_t(bytes[n - 2]);
        if (unit >= 0xD800 && unit <= 0xDBFF)
            bytes.resize(n - 2);
    }
    return Text::ConvertEncoding(bytes, encoding, TextEncoding::UTF8);
}

// A key's values as one string of bytes: each value's storage class and
// its exact bytes, so two keys are the same string only when they are the
// same values.
std::string KeyBytes(const std::vector<Variant>& key) {
    std::string bytes;
    auto add = [&bytes](char kind, const std::string& data) {
        bytes += kind;
        const uint64_t n = data.size();
        bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
        bytes += data;
    };
    for (const Variant& v : key) {
        if (v.IsNil()) {
            add('n', "");
        } else if (v.IsInteger()) {
            const int64_t i = v.Int64Value();
            add('i', std::string(reinterpret_cast<const char*>(&i), sizeof i));
        } else if (v.GetType() == Variant::Type::Double || v.GetType() == Variant::Type::Single) {
            const double d = v.DoubleValue();
            add('r', std::string(reinterpret_cast<const char*>(&d), sizeof d));
        } else if (v.GetType() == Variant::Type::Data) {
            add('b', v.DataValue());
        } else {
            add('t', v.StringValue());
        }
    }
    return bytes;
}

} // namespace

struct TableRows::KeyHandles {
    std::vector<std::string> columns;
    std::unordered_map<std::string, int64_t> byKey;
    // The values of handle h at h - 1; empty once another row took them.
    std::vector<std::vector<Variant>> keys;
};

namespace {

// The key handles of each WITHOUT ROWID table read on a connection, for as
// long as the connection is there.
struct KeyHandlesEntry {
    std::weak_ptr<DatabaseController> db;
    const DatabaseController* address = nullptr;
    std::string table;
    std::shared_ptr<void> handles;
};
std::vector<KeyHandlesEntry>& KeyHandlesRegistry() {
    static std::vector<KeyHandlesEntry> entries;
    return entries;
}

} // namespace

TableRows::TableRows(DatabaseControllerPtr db, std::string name, const std::string& type)
    : mController(std::move(db)), mName(std::move(name)) {
    mDB = mController ? mController->SQLiteDB() : nullptr;
    if (Text::EqualsIgnoreCase(type, "view")) {
        mReadOnlyReason = "a view";
        return;
    }
    if (Text::EqualsIgnoreCase(type, "table") && mDB) {
        std::vector<std::string> names;
        if (RecordSetPtr rs =
                mDB->SQLSelectBound("SELECT name FROM pragma_table_xinfo(?)", {Variant(mName)}))
            for (; !rs->IsEOF(); rs->MoveNext())
                names.push_back(rs->IdxField(1).StringValue());
        for (const char* alias : {"rowid", "oid", "_rowid_"}) {
            bool shadowed = false;
            for (const std::string& n : names)
                shadowed = shadowed || Text::EqualsIgnoreCase(n, alias);
            if (shadowed)
                continue;
            // A WITHOUT ROWID table answers no alias at all.
            if (mDB->SQLSelectOne(std::string("SELECT ") + alias + " FROM " +
                                  BracketIdentifier(mName) + " LIMIT 0"))
                mRowIDAlias = alias;
            break;
        }
    }
    if (mRowIDAlias.empty() && Text::EqualsIgnoreCase(type, "table") && mDB) {
        // A WITHOUT ROWID table's rows are found by its primary key.
        RecordSetPtr wr = mDB->SQLSelectBound(
            "SELECT wr FROM pragma_table_list(?) WHERE schema = 'main'", {Variant(mName)});
        if (wr && !wr->IsEOF() && wr->IdxField(1).Int64Value() != 0) {
            wr.reset();
            RecordSetPtr pk = mDB->SQLSelectBound(
                "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {Variant(mName)});
            for (; pk && !pk->IsEOF(); pk->MoveNext())
                mKeyColumns.push_back(pk->IdxField(1).StringValue());
        }
    }
    if (!mKeyColumns.empty()) {
        auto& entries = KeyHandlesRegistry();
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const KeyHandlesEntry& e) { return e.db.expired(); }),
                      entries.end());
        for (KeyHandlesEntry& e : entries)
            if (e.address == mController.get() && e.table == mName) {
                auto handles = std::static_pointer_cast<KeyHandles>(e.handles);
                // A table whose key changed starts its handles again.
                if (handles->columns != mKeyColumns) {
                    handles = std::make_shared<KeyHandles>();
                    handles->columns = mKeyColumns;
                    e.handles = handles;
                }
                mHandles = handles;
            }
        if (!mHandles) {
            mHandles = std::make_shared<KeyHandles>();
            mHandles->columns = mKeyColumns;
            entries.push_back({mController, mController.get(), mName, mHandles});
        }
        return;
    }
    if (mRowIDAlias.empty())
        mReadOnlyReason = Text::EqualsIgnoreCase(type, "table")
                              ? "its columns named rowid, oid and _rowid_ hide its rowid"
                              : "no rowid";
}

std::string TableRows::KeyList() const {
    std::string list;
    for (const std::string& c : mKeyColumns)
        list += (list.empty() ? "" : ", ") + BracketIdentifier(c);
    return list;
}

std::string TableRows::RowCondition(int64_t rowid, std::vector<Variant>& params) const {
    if (!mRowIDAlias.empty()) {
        params.push_back(Variant(static_cast<long long>(rowid)));
        return mRowIDAlias + " = ?";
    }
    if (!mHandles || rowid < 1 || rowid > int64_t(mHandles->keys.size()) ||
        mHandles->keys[size_t(rowid - 1)].size() != mKeyColumns.size())
        return "0";
    // The key's own columns compare the values as they were read: the one
    // row that holds them.
    std::string condition;
    const std::vector<Variant>& key = mHandles->keys[size_t(rowid - 1)];
    for (size_t i = 0; i < mKeyColumns.size(); ++i) {
        condition += (i ? " AND " : "") + BracketIdentifier(mKeyColumns[i]) + " = ?";
        params.push_back(key[i]);
    }
    return condition;
}

int64_t TableRows::HandleOf(const std::vector<Variant>& key) {
    if (!mHandles)
        return 0;
    const std::string bytes = KeyBytes(key);
    auto it = mHandles->byKey.find(bytes);
    if (it != mHandles->byKey.end())
        return it->second;
    mHandles->keys.push_back(key);
    const int64_t handle = int64_t(mHandles->keys.size());
    mHandles->byKey.emplace(bytes, handle);
    return handle;
}

void TableRows::MoveHandle(int64_t handle, const std::vector<Variant>& key) {
    if (!mHandles || handle < 1 || handle > int64_t(mHandles->keys.size()))
        return;
    std::vector<Variant>& old = mHandles->keys[size_t(handle - 1)];
    mHandles->byKey.erase(KeyBytes(old));
    const std::string bytes = KeyBytes(key);
    // A handle that stood for the new values before stands for no row now.
    auto it = mHandles->byKey.find(bytes);
    if (it != mHandles->byKey.end() && it->second != handle)
        mHandles->keys[size_t(it->second - 1)].clear();
    old = key;
    mHandles->byKey[bytes] = handle;
}

// ------------------------------------------------------------------ reading

bool TableRows::ReadsByPrefix() {
    if (mRowIDAlias.empty() || !mDB)
        return false;
    mEncoding = mController->DBEncoding();
    if (mEncoding != TextEncoding::UTF8 && !IsUTF16(mEncoding))
        return false;
    // The query's name must mean the main database's own table: not a
    // virtual table, and not a temporary table that hides it.
    RecordSetPtr rs =
        mDB->SQLSelectBound("SELECT schema, type FROM pragma_table_list(?)", {Variant(mName)});
    bool own = false;
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        if (rs->IdxField(1).StringValue() != "main" || rs->IdxField(2).StringValue() != "table")
            return false;
        own = true;
    }
    return own && !mDB->Error();
}

bool TableRows::PlanColumns(int maxColumns, std::vector<ColumnPlan>& plan) {
    plan.clear();
    if (!mDB)
        return false;
    // The columns a "*" names, in its order.
    RecordSetPtr probe =
        mDB->SQLSelectOne("SELECT * FROM " + BracketIdentifier(mName) + " LIMIT 0");
    if (!probe || mDB->Error())
        return false;
    // The engine returns at most its column limit of fields, and the query
    // adds the rowid (or the key) to the columns: the columns past what the
    // query can return are read apart, by row. A read-only object's query
    // has no key field and returns all of its columns.
    const int fieldLimit = sqlite3_limit(mDB->Handle(), SQLITE_LIMIT_COLUMN, -1);
    const int n = std::min(probe->FieldCount(), std::max(0, maxColumns));
    const int inQuery = std::min(n, fieldLimit - KeyFieldCount());
    for (int i = 1; i <= n; ++i)
        plan.push_back({probe->ColumnName(i), false, i > inQuery && !IsReadOnly()});
    if (IsReadOnly())
        plan.resize(size_t(std::max(0, inQuery)));
    mPlanHasEveryColumn = inQuery == probe->FieldCount();
    probe.reset();
    // Reading by prefix takes two fields of most columns.
    if (1 + 2 * n > fieldLimit || !ReadsByPrefix())
        return true;
    // Reading by prefix finds a column's value by the column's place among
    // the table's columns; generated columns (a virtual one stores nothing)
    // shift those places, so a table with any reads its values whole.
    RecordSetPtr info =
        mDB->SQLSelectBound("SELECT hidden FROM pragma_table_xinfo(?)", {Variant(mName)});
    if (!info || mDB->Error())
        return true;
    for (; !info->IsEOF(); info->MoveNext())
        if (info->IdxField(1).Int64Value() != 0)
            return true;
    for (ColumnPlan& c : plan)
        c.byPrefix = !c.byRow;
    // The column that aliases the rowid holds integers only.
    const std::string key = mDB->RowIDAliasColumn(mName);
    for (ColumnPlan& c : plan)
        if (!key.empty() && Text::EqualsIgnoreCase(c.name, key))
            c.byPrefix = false;
    return true;
}

bool TableRows::ByPrefix(const std::vector<ColumnPlan>& plan) {
    for (const ColumnPlan& c : plan)
        if (c.byPrefix)
            return true;
    return false;
}

std::string TableRows::SelectionTail(const Selection& selection, bool resume,
                                     int64_t passed) const {
    std::string where;
    auto add = [&where](const std::string& condition) {
        where += (where.empty() ? "" : " AND ") + condition;
    };
    if (selection.filtered)
        add(BracketIdentifier(selection.filterColumn) + " LIKE ?");
    for (const auto& [column, expression] : selection.columnFilters) {
        const ColumnFilter::Condition c = ColumnFilter::Parse(expression, column);
        if (!c.sql.empty())
            add(c.sql);
    }
    const bool sorted = !selection.sortColumn.empty();
    if (resume && !sorted)
        add(mRowIDAlias + " > ?");
    std::string tail = where.empty() ? "" : " WHERE " + where;
    if (sorted) {
        tail += " ORDER BY " + BracketIdentifier(selection.sortColumn) +
                (selection.sortDescending ? " DESC" : "");
        // Equal values keep the table's order, and a resumed query finds
        // the same order again.
        if (!mRowIDAlias.empty())
            tail += ", " + mRowIDAlias;
        else if (!mKeyColumns.empty())
            tail += ", " + KeyList();
    }
    if (selection.limit > 0)
        tail += " LIMIT " + std::to_string(std::max<int64_t>(selection.limit - passed, 1));
    else if (resume && sorted)
        tail += " LIMIT -1";
    if (resume && sorted)
        tail += " OFFSET " + std::to_string(passed);
    return tail;
}

std::string TableRows::QueryText(const std::vector<ColumnPlan>& plan, const std::string& tail,
                                 bool prefixFields, bool ordered) const {
    // Read-only objects load with no rowid at all: their fields are their
    // columns.
    const std::string key = IsReadOnly() ? "" : mRowIDAlias.empty() ? KeyList() : mRowIDAlias;
    auto select = [&key](const std::string& fields) {
        if (!key.empty())
            return "SELECT " + key + fields;
        return "SELECT " + (fields.size() > 2 ? fields.substr(2) : std::string("NULL"));
    };
    std::string table = BracketIdentifier(mName);
    // A table read by prefix is scanned in rowid order, whatever index
    // covers its columns, so that a query resumed after a rowid goes on
    // where the one before stopped. A sorted query resumes by its place in
    // the sort's order, and may use an index for it.
    if (ByPrefix(plan) && !ordered)
        table += " NOT INDEXED";
    if (!prefixFields || !ByPrefix(plan)) {
        if (mPlanHasEveryColumn)
            return select(", *") + " FROM " + table + tail;
        // Only the columns shown, by name: a "*" of a very wide object
        // would ask for more fields than the engine returns.
        std::string fields;
        for (const ColumnPlan& c : plan)
            if (!c.byRow)
                fields += ", " + BracketIdentifier(c.name);
        return select(fields) + " FROM " + table + tail;
    }
    std::string fields;
    for (const ColumnPlan& c : plan) {
        if (c.byRow)
            continue;
        std::string name = BracketIdentifier(c.name);
        if (!c.byPrefix) {
            fields += ", " + name;
            continue;
        }
        // Whether the value is text (1) or a BLOB (2), and the value itself
        // unless it is either (it is then read by prefix).
        fields += ", CASE typeof(" + name + ") WHEN 'text' THEN 1 WHEN 'blob' THEN 2 ELSE 0 END, " +
                  "CASE WHEN typeof(" + name + ") IN ('text', 'blob') THEN NULL ELSE " + name +
                  " END";
    }
    return select(fields) + " FROM " + table + tail;
}

std::string TableRows::DataQuery(const Selection& selection, int maxColumns) {
    std::vector<ColumnPlan> plan;
    PlanColumns(maxColumns, plan);
    return QueryText(plan, SelectionTail(selection), false, !selection.sortColumn.empty());
}

std::vector<Variant> TableRows::DataQueryParameters(const Selection& selection) const {
    std::vector<Variant> params;
    if (selection.filtered)
        params.push_back(Variant("%" + selection.filterText + "%"));
    for (const auto& [column, expression] : selection.columnFilters)
        for (const Variant& v : ColumnFilter::Parse(expression, column).params)
            params.push_back(v);
    return params;
}

std::unique_ptr<TableRows::Rows> TableRows::Run(const std::vector<ColumnPlan>& plan,
                                                const std::string& tail,
                                                const std::vector<Variant>& params,
                                                bool prefixFields, size_t prefixBytes,
                                                bool ordered) {
    ClearOutcome();
    RecordSetPtr rs;
    const bool limited = !prefixFields && ByPrefix(plan);
    if (limited) {
        SQLiteLengthLimit refuse(*mDB, WholeValueLimit);
        rs = mDB->SQLSelectBound(QueryText(plan, tail, false, ordered), params);
    } else {
        rs = mDB->SQLSelectBound(QueryText(plan, tail, prefixFields, ordered), params);
    }
    if (!rs || mDB->Error())
        return nullptr;
    auto rows = std::make_unique<Rows>();
    rows->mOwner = this;
    rows->mRS = rs;
    rows->mPrefixBytes = prefixBytes;
    rows->mLimited = limited;
    int field = 1 + KeyFieldCount();
    for (const ColumnPlan& c : plan) {
        Rows::Column column;
        column.name = c.name;
        column.byRow = c.byRow;
        column.field = c.byRow ? 0 : field;
        column.byPrefix = prefixFields && c.byPrefix;
        if (!c.byRow)
            field += column.byPrefix ? 2 : 1;
        if (column.byPrefix)
            column.reader = std::make_unique<SQLiteValueReader>(*mDB, mName, c.name);
        rows->mColumns.push_back(std::move(column));
    }
    // A "*" may name fewer columns than the probe did, when the object
    // changed between.
    while (!rows->mColumns.empty() && rows->mColumns.back().field > rs->FieldCount())
        rows->mColumns.pop_back();
    for (const Rows::Column& c : rows->mColumns)
        rows->mReadsWhole = rows->mReadsWhole && !c.byPrefix && !c.byRow;
    return rows;
}

std::unique_ptr<TableRows::Rows> TableRows::Select(const Selection& selection, size_t prefixBytes,
                                                   int maxColumns) {
    std::vector<ColumnPlan> plan;
    if (!PlanColumns(maxColumns, plan))
        return nullptr;
    const std::vector<Variant> params = DataQueryParameters(selection);
    const bool ordered = !selection.sortColumn.empty();
    std::unique_ptr<Rows> rows =
        Run(plan, SelectionTail(selection), params, false, prefixBytes, ordered);
    if (!rows && ByPrefix(plan) && mDB->ErrorCode() == kTooBig)
        // The first row already holds a value too long to load.
        rows = Run(plan, SelectionTail(selection), params, true, prefixBytes, ordered);
    if (rows) {
        rows->mSelection = selection;
        rows->mMaxColumns = maxColumns;
    }
    return rows;
}

bool TableRows::Resume(Rows& rows) {
    std::vector<ColumnPlan> plan;
    if (!PlanColumns(rows.mMaxColumns, plan) || !ByPrefix(plan))
        return false;
    std::vector<Variant> params = DataQueryParameters(rows.mSelection);
    const bool ordered = !rows.mSelection.sortColumn.empty();
    if (!ordered)
        params.push_back(Variant(static_cast<long long>(rows.mLastRowID)));
    std::unique_ptr<Rows> rest = Run(plan, SelectionTail(rows.mSelection, true, rows.mPassed),
                                     params, true, rows.mPrefixBytes, ordered);
    if (!rest)
        return false;
    rows.mRS = rest->mRS;
    rows.mColumns = std::move(rest->mColumns);
    rows.mReadsWhole = rest->mReadsWhole;
    rows.mLimited = false;
    return true;
}

std::unique_ptr<TableRows::Rows> TableRows::SelectRow(int64_t rowid, size_t prefixBytes,
                                                      int maxColumns) {
    std::vector<ColumnPlan> plan;
    if (IsReadOnly() || !PlanColumns(maxColumns, plan))
        return nullptr;
    std::vector<Variant> params;
    const std::string where = " WHERE " + RowCondition(rowid, params);
    return Run(plan, where, params, true, prefixBytes);
}

bool TableRows::ReadValue(int64_t rowid, const std::string& column, Variant& value) {
    ClearOutcome();
    if (!mDB || IsReadOnly())
        return false;
    std::vector<Variant> params;
    const std::string where = RowCondition(rowid, params);
    RecordSetPtr rs = mDB->SQLSelectBound("SELECT " + BracketIdentifier(column) + " FROM " +
                                              BracketIdentifier(mName) + " WHERE " + where,
                                          params);
    if (!rs || rs->IsEOF() || rs->FieldCount() < 1)
        return false;
    value = rs->IdxField(1).Value();
    return true;
}

bool TableRows::Holds(int64_t rowid, const std::string& column, const Variant& value, bool& holds) {
    holds = false;
    mRowGone = false;
    if (!mDB || IsReadOnly())
        return false;
    // A comparison applies the column's affinity to a value without one (a
    // bound parameter) as storing it would; BINARY keeps a text that differs
    // in case only (under NOCASE) a change.
    std::vector<Variant> params = {value};
    const std::string where = RowCondition(rowid, params);
    RecordSetPtr rs =
        mDB->SQLSelectBound("SELECT " + BracketIdentifier(column) + " IS (? COLLATE BINARY) FROM " +
                                BracketIdentifier(mName) + " WHERE " + where,
                            params);
    if (!rs || mDB->Error())
        return false;
    if (rs->IsEOF()) {
        mRowGone = true;
        return false;
    }
    holds = rs->IdxField(1).Int64Value() != 0;
    return true;
}

bool TableRows::ReadStoredValue(int64_t rowid, const std::string& column, size_t maxBytes,
                                StoredValue& out) {
    out = StoredValue();
    if (!mDB || IsReadOnly())
        return false;
    // typeof reads a value's kind without loading a long value.
    std::vector<Variant> params;
    const std::string where = RowCondition(rowid, params);
    RecordSetPtr rs = mDB->SQLSelectBound("SELECT typeof(" + BracketIdentifier(column) + ") FROM " +
                                              BracketIdentifier(mName) + " WHERE " + where,
                                          params);
    if (!rs || rs->IsEOF() || rs->FieldCount() < 1)
        return false;
    const std::string type = rs->IdxField(1).StringValue();
    rs->Close();
    using Kind = StoredValue::Kind;
    out.kind = type == "integer" ? Kind::Integer
               : type == "real"  ? Kind::Real
               : type == "text"  ? Kind::Text
               : type == "blob"  ? Kind::Blob
                                 : Kind::Null;
    if ((out.kind == Kind::Text || out.kind == Kind::Blob) && !mRowIDAlias.empty()) {
        SQLiteValueReader reader(*mDB, mName, column);
        if (reader.Seek(rowid) && size_t(reader.Size()) > maxBytes) {
            const bool text = out.kind == Kind::Text;
            const bool utf16 = text && IsUTF16(mEncoding);
            out.size = reader.Size();
            out.partial = true;
            std::string bytes = reader.Read(utf16 ? 2 * maxBytes : maxBytes + 4);
            if (bytes.empty() && maxBytes > 0)
                return false;
            if (!text) {
                bytes.resize(std::min(bytes.size(), maxBytes));
                out.value = Variant::FromData(std::move(bytes));
            } else if (utf16) {
                out.value = Variant(UTF16PrefixAsUTF8(std::move(bytes), mEncoding));
            } else {
                // End before a byte that continues a character.
                size_t end = std::min(bytes.size(), maxBytes);
                for (int back = 0; back < 3 && end > 0 && end < bytes.size() &&
                                   (uint8_t(bytes[end]) & 0xC0) == 0x80;
                     ++back)
                    --end;
                bytes.resize(end);
                out.value = Variant(std::move(bytes));
            }
            return true;
        }
    }
    if (!ReadValue(rowid, column, out.value))
        return false;
    if (out.value.GetType() == Variant::Type::Data)
        out.size = int64_t(out.value.DataValue().size());
    else if (out.value.GetType() == Variant::Type::String)
        out.size = int64_t(out.value.StringValue().size());
    // A row found by its key has no incremental reads: a long value is read
    // whole and cut here.
    if (mRowIDAlias.empty() && out.size > int64_t(maxBytes) &&
        (out.kind == Kind::Text || out.kind == Kind::Blob)) {
        out.partial = true;
        if (out.kind == Kind::Blob) {
            out.value = Variant::FromData(out.value.DataValue().substr(0, maxBytes));
        } else {
            std::string bytes = out.value.StringValue();
            size_t end = maxBytes;
            for (int back = 0; back < 3 && end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80; ++back)
                --end;
            bytes.resize(end);
            out.value = Variant(std::move(bytes));
        }
    }
    return true;
}

bool TableRows::ReadValuePieces(int64_t rowid, const std::string& column, size_t pieceBytes,
                                const std::function<bool(const std::string&)>& sink) {
    if (!mDB || IsReadOnly() || pieceBytes == 0)
        return false;
    StoredValue probe;
    if (!ReadStoredValue(rowid, column, pieceBytes, probe))
        return false;
    const bool utf16Text = probe.kind == StoredValue::Kind::Text && IsUTF16(mEncoding);
    if (!probe.partial || utf16Text || mRowIDAlias.empty()) {
        // Short enough to have been read whole, or text the engine converts.
        Variant whole = probe.value;
        if (probe.partial && !ReadValue(rowid, column, whole))
            return false;
        std::string bytes = whole.GetType() == Variant::Type::Data
                                ? whole.DataValue()
                                : GlobalHelpers::FormatValueForDisplay(whole);
        for (size_t at = 0; at < bytes.size(); at += pieceBytes)
            if (!sink(bytes.substr(at, pieceBytes)))
                return false;
        return true;
    }
    // A long value goes piece by piece, never whole in memory.
    SQLiteValueReader reader(*mDB, mName, column);
    if (!reader.Seek(rowid))
        return false;
    const int64_t size = reader.Size();
    for (int64_t at = 0; at < size; at += int64_t(pieceBytes)) {
        std::string piece = reader.ReadAt(at, pieceBytes);
        // A row changed meanwhile (the sink may yield) fails the read.
        if (piece.empty() || !sink(piece))
            return false;
    }
    return true;
}

TableRows::Rows::Rows() = default;
TableRows::Rows::~Rows() = default;

int64_t TableRows::Rows::RowID() {
    if (!mHaveRowID && !IsEOF()) {
        if (mOwner && mOwner->IsReadOnly()) {
            mRowID = 0;
        } else if (mOwner && !mOwner->mKeyColumns.empty()) {
            std::vector<Variant> key;
            for (int i = 1; i <= int(mOwner->mKeyColumns.size()); ++i)
                key.push_back(mRS->IdxField(i).Value());
            mRowID = mOwner->HandleOf(key);
        } else {
            mRowID = mRS->RowInt64(1);
        }
        mHaveRowID = true;
    }
    return IsEOF() ? 0 : mRowID;
}

void TableRows::Rows::MoveNext() {
    // Only a cell read apart holds a value to let go of.
    if (mCellColumn >= 0) {
        mCellColumn = -1;
        mCellValue = Variant();
    }
    if (IsEOF())
        return;
    ++mPassed;
    mLastRowID = RowID();
    mHaveRowID = false;
    if (!mLimited) {
        mRS->MoveNext();
        return;
    }
    mRS->MoveNextUnderLengthLimit(WholeValueLimit);
    // The next row holds a value too long to load: it and the rest are
    // read by prefix.
    if (mRS->IsEOF() && mOwner->mDB->ErrorCode() == kTooBig && !mOwner->Resume(*this))
        mRS.reset();
}

Variant TableRows::Rows::Value(int column) {
    // A value the query itself reads comes straight from it.
    if (ReadsItself(column) && !IsEOF())
        return mRS->IdxField(mColumns[size_t(column)].field).Value();
    ReadCell(column);
    return mCellValue;
}

void TableRows::Rows::ViewPrefixValue(int column, FieldValueView& out) {
    // Read by prefix (a long value's first part): rare, through its value.
    ReadCell(column);
    out.Set(mCellValue);
}

bool TableRows::Rows::IsPrefixCut(int column) {
    ReadCell(column);
    return mCellCut;
}

int64_t TableRows::Rows::CutSize(int column) {
    if (!IsCut(column))
        return -1;
    return mCellSize;
}

void TableRows::Rows::ReadCell(int column) {
    if (column == mCellColumn)
        return;
    mCellColumn = column;
    mCellValue = Variant();
    mCellCut = false;
    mCellSize = -1;
    if (IsEOF() || column < 0 || column >= ColumnCount())
        return;
    Column& c = mColumns[size_t(column)];
    if (c.byRow) {
        // Past the fields the query returns: the row's value, whole.
        mOwner->ReadValue(RowID(), c.name, mCellValue);
        return;
    }
    if (!c.byPrefix) {
        mCellValue = mRS->IdxField(c.field).Value();
        return;
    }
    const int64_t kind = mRS->IdxField(c.field).Int64Value();
    if (kind != 1 && kind != 2) {
        mCellValue = mRS->IdxField(c.field + 1).Value();
        return;
    }
    const int64_t rowid = RowID();
    const TextEncoding encoding = mOwner->mEncoding;
    const bool text = kind == 1;
    const bool utf16 = text && IsUTF16(encoding);
    // UTF-8 text is read a few bytes further, to end on a whole character;
    // UTF-16 takes up to two bytes per UTF-8 byte, and one more code unit
    // makes up for a pair that is not split.
    const size_t want = !text ? mPrefixBytes : utf16 ? 2 * (mPrefixBytes + 1) : mPrefixBytes + 4;
    if (c.reader->Seek(rowid)) {
        std::string bytes = c.reader->Read(want);
        const size_t size = size_t(c.reader->Size());
        if (bytes.size() == std::min(want, size)) {
            mCellCut = size > bytes.size();
            mCellSize = int64_t(size);
            if (!text) {
                mCellValue = Variant::FromData(std::move(bytes));
            } else if (utf16) {
                mCellValue = Variant(UTF16PrefixAsUTF8(std::move(bytes), encoding));
            } else {
                if (mCellCut) {
                    // End before the first byte that continues a character.
                    size_t end = mPrefixBytes + 3;
                    for (int back = 0; back < 3 && (uint8_t(bytes[end]) & 0xC0) == 0x80; ++back)
                        --end;
                    bytes.resize(end);
                }
                mCellValue = Variant(std::move(bytes));
            }
            return;
        }
    }
    // A value that is not stored in the row as it reads (a column added to
    // the table after the row, whose default it shows) comes whole.
    mOwner->ReadValue(rowid, c.name, mCellValue);
}

// ------------------------------------------------------------------ writing

namespace {
// The storage class as typeof names it.
const char* TypeName(TableRows::StoredValue::Kind kind) {
    using Kind = TableRows::StoredValue::Kind;
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Integer:
        return "integer";
    case Kind::Real:
        return "real";
    case Kind::Text:
        return "text";
    case Kind::Blob:
        return "blob";
    }
    return "null";
}
} // namespace

void TableRows::AppendShownCondition(const ShownCell& cell, std::string& sql,
                                     std::vector<Variant>& params) const {
    const std::string name = BracketIdentifier(cell.column);
    sql += " AND typeof(" + name + ") = ?";
    params.push_back(Variant(std::string(TypeName(cell.value.kind))));
    if (cell.value.partial)
        return;
    // The unary plus takes the column's affinity out of the comparison (a
    // bound '5' is not made 5 for it), and BINARY its collation (NOCASE
    // would take 'ABC' for 'abc').
    sql += " AND +" + name + " IS ? COLLATE BINARY";
    params.push_back(cell.value.kind == StoredValue::Kind::Null ? Variant() : cell.value.value);
}

bool TableRows::ShownPartHolds(int64_t rowid, const ShownCell& cell) {
    const StoredValue& shown = cell.value;
    const bool text = shown.kind == StoredValue::Kind::Text;
    if (!text && shown.kind != StoredValue::Kind::Blob)
        return false;
    const std::string prefix = text ? shown.value.StringValue() : shown.value.DataValue();
    std::unique_ptr<SQLiteValueReader> found;
    if (!mRowIDAlias.empty()) {
        found = std::make_unique<SQLiteValueReader>(*mDB, mName, cell.column);
        if (!found->Seek(rowid))
            found.reset();
    }
    if (!found) {
        // A value that is not stored in the row (a column added after the
        // row, which shows its default) is short: it is read whole.
        Variant whole;
        if (!ReadValue(rowid, cell.column, whole))
            return false;
        const std::string bytes =
            whole.GetType() == Variant::Type::Data ? whole.DataValue() : whole.StringValue();
        return (shown.size < 0 || int64_t(bytes.size()) == shown.size) &&
               bytes.compare(0, prefix.size(), prefix) == 0 && bytes.size() >= prefix.size();
    }
    SQLiteValueReader& reader = *found;
    if (shown.size >= 0 && reader.Size() != shown.size)
        return false;
    if (text && IsUTF16(mEncoding)) {
        // Two bytes of UTF-16 for each UTF-8 byte are always enough.
        const size_t want = std::min(size_t(reader.Size()), 2 * prefix.size() + 2);
        const std::string got = UTF16PrefixAsUTF8(reader.ReadAt(0, want), mEncoding);
        return got.size() >= prefix.size() && got.compare(0, prefix.size(), prefix) == 0;
    }
    if (size_t(reader.Size()) < prefix.size())
        return false;
    return prefix.empty() || reader.ReadAt(0, prefix.size()) == prefix;
}

bool TableRows::RowExists(int64_t rowid) {
    std::vector<Variant> params;
    const std::string where = RowCondition(rowid, params);
    RecordSetPtr rs = mDB->SQLSelectBound(
        "SELECT 1 FROM " + BracketIdentifier(mName) + " WHERE " + where, params);
    return rs && !rs->IsEOF();
}

bool TableRows::UpdateCell(int64_t rowid, const std::string& column, const Variant& value,
                           int64_t& newRowID, const StoredValue* shown) {
    newRowID = rowid;
    ClearOutcome();
    if (!mDB || IsReadOnly())
        return false;
    DatabaseController::Change change(*mController, ChangeKind::CellEdit,
                                      "Edit cell " + mName + "." + column);
    std::vector<Variant> params = {value};
    std::string sql = "UPDATE " + BracketIdentifier(mName) + " SET " + BracketIdentifier(column) +
                      " = ? WHERE " + RowCondition(rowid, params);
    const ShownCell cell = {column, shown ? *shown : StoredValue()};
    if (shown)
        AppendShownCondition(cell, sql, params);
    // The row's rowid (or key) after the write comes back with it.
    sql += " RETURNING " + (mRowIDAlias.empty() ? KeyList() : mRowIDAlias);
    // Another program's lock is waited for as a commit waits for it.
    SQLiteBusyTimeout wait(*mDB, LockWaitMs >= 0 ? LockWaitMs : mDB->CommitBusyTimeoutMs);
    // A trigger that fails part-way leaves nothing of the write behind for
    // a later commit. A value shown in part is read before the write.
    const bool readsFirst = shown && shown->partial;
    SQLiteSavepoint unit(*mDB, readsFirst ? SQLiteSavepoint::Begin::Immediate
                                          : SQLiteSavepoint::Begin::Deferred);
    if (!unit.IsActive())
        return false;
    // The row as the write found it, when it wrote nothing.
    auto noteUnchanged = [&] {
        if (shown && RowExists(rowid)) {
            mRowChanged = true;
            mChangedRowID = rowid;
        } else {
            mRowGone = true;
        }
        unit.Undo();
        return false;
    };
    if (readsFirst && !ShownPartHolds(rowid, cell))
        return noteUnchanged();
    RecordSetPtr rs = mDB->SQLSelectBound(sql, params);
    const bool none = rs && rs->IsEOF() && !mDB->Error();
    std::vector<Variant> newKey;
    if (rs && !rs->IsEOF() && mRowIDAlias.empty())
        for (int i = 1; i <= int(mKeyColumns.size()); ++i)
            newKey.push_back(rs->IdxField(i).Value());
    else if (rs && !rs->IsEOF())
        newRowID = rs->IdxField(1).Int64Value();
    if (rs) {
        while (!rs->IsEOF())
            rs->MoveNext();
        rs->Close();
    }
    if (none) {
        newRowID = rowid;
        return noteUnchanged();
    }
    if (mDB->Error()) {
        newRowID = rowid;
        unit.Undo();
        return false;
    }
    unit.Keep();
    // The handle follows the row to its new key.
    if (!newKey.empty())
        MoveHandle(rowid, newKey);
    return true;
}

bool TableRows::InsertRow(const DatabaseRecord& record, int64_t& rowid) {
    ClearOutcome();
    rowid = 0;
    if (!mDB || IsReadOnly())
        return false;
    DatabaseController::Change change(*mController, ChangeKind::NewRow, "New row in " + mName);
    SQLiteSavepoint unit(*mDB);
    if (!mKeyColumns.empty()) {
        // The new row's key comes back with it.
        std::string names, marks;
        std::vector<Variant> values;
        for (const auto& [name, value] : record.Columns()) {
            names += (values.empty() ? "" : ", ") + BracketIdentifier(name);
            marks += values.empty() ? "?" : ", ?";
            values.push_back(value);
        }
        const std::string sql =
            "INSERT INTO " + BracketIdentifier(mName) +
            (values.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")") +
            " RETURNING " + KeyList();
        RecordSetPtr rs = mDB->SQLSelectBound(sql, values);
        std::vector<Variant> key;
        for (int i = 1; rs && !rs->IsEOF() && i <= int(mKeyColumns.size()); ++i)
            key.push_back(rs->IdxField(i).Value());
        if (rs) {
            while (!rs->IsEOF())
                rs->MoveNext();
            rs->Close();
        }
        if (!rs || mDB->Error() || key.size() != mKeyColumns.size()) {
            unit.Undo();
            return false;
        }
        unit.Keep();
        rowid = HandleOf(key);
        return true;
    }
    if (!mDB->InsertRecord(mName, record)) {
        unit.Undo();
        return false;
    }
    rowid = mDB->LastRowID();
    unit.Keep();
    return true;
}

bool TableRows::DeleteRow(int64_t rowid) {
    ClearOutcome();
    if (!mDB || IsReadOnly())
        return false;
    DatabaseController::Change change(*mController, ChangeKind::DeleteRows,
                                      "Delete Rows from " + mName);
    std::vector<Variant> params;
    const std::string where = RowCondition(rowid, params);
    return mDB->SQLExecuteBound("DELETE FROM " + BracketIdentifier(mName) + " WHERE " + where,
                                params);
}

bool TableRows::DeleteRows(const std::vector<int64_t>& rowids, const std::vector<ShownRow>* shown) {
    ClearOutcome();
    if (!mDB || IsReadOnly())
        return false;
    DatabaseController::Change change(*mController, ChangeKind::DeleteRows,
                                      "Delete Rows from " + mName);
    SQLiteBusyTimeout wait(*mDB, LockWaitMs >= 0 ? LockWaitMs : mDB->CommitBusyTimeoutMs);
    bool readsFirst = false;
    if (shown)
        for (const ShownRow& row : *shown)
            for (const ShownCell& cell : row)
                readsFirst = readsFirst || cell.value.partial;
    SQLiteSavepoint unit(*mDB, readsFirst ? SQLiteSavepoint::Begin::Immediate
                                          : SQLiteSavepoint::Begin::Deferred);
    if (!unit.IsActive())
        return false;
    const std::string base = "DELETE FROM " + BracketIdentifier(mName) + " WHERE ";
    for (size_t i = 0; i < rowids.size(); ++i) {
        const int64_t rowid = rowids[i];
        std::vector<Variant> params;
        std::string sql = base + RowCondition(rowid, params);
        const ShownRow* row = shown && i < shown->size() ? &(*shown)[i] : nullptr;
        bool holds = true;
        if (row)
            for (const ShownCell& cell : *row) {
                AppendShownCondition(cell, sql, params);
                holds = holds && (!cell.value.partial || ShownPartHolds(rowid, cell));
            }
        bool deleted = false;
        if (holds) {
            RecordSetPtr rs = mDB->SQLSelectBound(sql + " RETURNING 1", params);
            deleted = rs && !rs->IsEOF();
            if (rs) {
                while (!rs->IsEOF())
                    rs->MoveNext();
                rs->Close();
            }
            if (mDB->Error()) {
                unit.Undo();
                return false;
            }
        }
        // A row that is gone needs no deleting; one that holds something
        // else than it showed is not deleted, nor any other.
        if (!deleted && row && RowExists(rowid)) {
            mRowChanged = true;
            mChangedRowID = rowid;
            unit.Undo();
            return false;
        }
    }
    unit.Keep();
    return true;
}

bool TableRows::Error() const {
    return mRowGone || mRowChanged || (mDB && mDB->Error());
}

bool TableRows::Locked() const {
    constexpr int kBusy = 5; // SQLITE_BUSY
    // The engine's "database is locked", not the connection's own refusal
    // while one of its statements runs.
    return !mRowGone && !mRowChanged && mDB && mDB->Error() && (mDB->ErrorCode() & 0xFF) == kBusy &&
           Text::StartsWith(mDB->ErrorMessage(), "database", false);
}

int TableRows::ErrorCode() const {
    return mDB ? mDB->ErrorCode() : 0;
}

std::string TableRows::ErrorMessage() const {
    if (mRowGone)
        return RowGoneMessage;
    if (mRowChanged)
        return RowChangedMessage;
    return mDB ? mDB->ErrorMessage() : std::string();
}
