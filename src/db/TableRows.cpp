#include "db/TableRows.h"
#include "db/ChangeHistory.h"

#include "db/ColumnFilter.h"
#include "db/GlobalHelpers.h"
#include "platform/SQLiteDatabase.h"
#include "platform/SQLiteValueReader.h"
#include "platform/Text.h"

#include <sqlite3.h>

#include <algorithm>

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
    if (mRowIDAlias.empty())
        mReadOnlyReason = "no rowid";
}

// ------------------------------------------------------------------ reading

bool TableRows::ReadsByPrefix() {
    if (IsReadOnly() || !mDB)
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
    // adds the rowid to the columns: a table or view of the most columns
    // the engine allows shows all but its last.
    const int fieldLimit = sqlite3_limit(mDB->Handle(), SQLITE_LIMIT_COLUMN, -1);
    const int n = std::min({probe->FieldCount(), std::max(0, maxColumns), fieldLimit - 1});
    for (int i = 1; i <= n; ++i)
        plan.push_back({probe->ColumnName(i), false});
    mPlanHasEveryColumn = n == probe->FieldCount();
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
        c.byPrefix = true;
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
        if (!IsReadOnly())
            tail += ", " + mRowIDAlias;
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
    // Read-only objects load with no rowid at all.
    const std::string key = IsReadOnly() ? "NULL" : mRowIDAlias;
    std::string table = BracketIdentifier(mName);
    // A table read by prefix is scanned in rowid order, whatever index
    // covers its columns, so that a query resumed after a rowid goes on
    // where the one before stopped. A sorted query resumes by its place in
    // the sort's order, and may use an index for it.
    if (ByPrefix(plan) && !ordered)
        table += " NOT INDEXED";
    if (!prefixFields || !ByPrefix(plan)) {
        if (mPlanHasEveryColumn)
            return "SELECT " + key + ", * FROM " + table + tail;
        // Only the columns shown, by name: a "*" of a very wide object
        // would ask for more fields than the engine returns.
        std::string fields;
        for (const ColumnPlan& c : plan)
            fields += ", " + BracketIdentifier(c.name);
        return "SELECT " + key + fields + " FROM " + table + tail;
    }
    std::string fields;
    for (const ColumnPlan& c : plan) {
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
    return "SELECT " + key + fields + " FROM " + table + tail;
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
    int field = 2;
    for (const ColumnPlan& c : plan) {
        Rows::Column column;
        column.name = c.name;
        column.field = field;
        column.byPrefix = prefixFields && c.byPrefix;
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
        rows->mReadsWhole = rows->mReadsWhole && !c.byPrefix;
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
    return Run(plan, " WHERE " + mRowIDAlias + " = ?", {Variant(static_cast<long long>(rowid))},
               true, prefixBytes);
}

bool TableRows::ReadValue(int64_t rowid, const std::string& column, Variant& value) {
    ClearOutcome();
    if (!mDB || IsReadOnly())
        return false;
    RecordSetPtr rs =
        mDB->SQLSelectBound("SELECT " + BracketIdentifier(column) + " FROM " +
                                BracketIdentifier(mName) + " WHERE " + mRowIDAlias + " = ?",
                            {Variant(static_cast<long long>(rowid))});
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
    RecordSetPtr rs =
        mDB->SQLSelectBound("SELECT " + BracketIdentifier(column) + " IS (? COLLATE BINARY) FROM " +
                                BracketIdentifier(mName) + " WHERE " + mRowIDAlias + " = ?",
                            {value, Variant(static_cast<long long>(rowid))});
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
    RecordSetPtr rs =
        mDB->SQLSelectBound("SELECT typeof(" + BracketIdentifier(column) + ") FROM " +
                                BracketIdentifier(mName) + " WHERE " + mRowIDAlias + " = ?",
                            {Variant(static_cast<long long>(rowid))});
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
    if (out.kind == Kind::Text || out.kind == Kind::Blob) {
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
    if (!probe.partial || utf16Text) {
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
        mRowID = mRS->RowInt64(1);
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
    if (!IsEOF() && column >= 0 && column < ColumnCount() && !mColumns[size_t(column)].byPrefix)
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
    SQLiteValueReader reader(*mDB, mName, cell.column);
    if (!reader.Seek(rowid)) {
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
    RecordSetPtr rs = mDB->SQLSelectBound("SELECT 1 FROM " + BracketIdentifier(mName) + " WHERE " +
                                              mRowIDAlias + " = ?",
                                          {Variant(static_cast<long long>(rowid))});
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
    std::string sql = "UPDATE " + BracketIdentifier(mName) + " SET " + BracketIdentifier(column) +
                      " = ? WHERE " + mRowIDAlias + " = ?";
    std::vector<Variant> params = {value, Variant(static_cast<long long>(rowid))};
    const ShownCell cell = {column, shown ? *shown : StoredValue()};
    if (shown)
        AppendShownCondition(cell, sql, params);
    // The row's rowid after the write comes back with it.
    sql += " RETURNING " + mRowIDAlias;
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
    if (rs && !rs->IsEOF())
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
    return true;
}

bool TableRows::InsertRow(const DatabaseRecord& record, int64_t& rowid) {
    ClearOutcome();
    rowid = 0;
    if (!mDB || IsReadOnly())
        return false;
    DatabaseController::Change change(*mController, ChangeKind::NewRow, "New row in " + mName);
    SQLiteSavepoint unit(*mDB);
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
    return mDB->SQLExecuteBound("DELETE FROM " + BracketIdentifier(mName) + " WHERE " +
                                    mRowIDAlias + " = ?",
                                {Variant(static_cast<long long>(rowid))});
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
    const std::string base =
        "DELETE FROM " + BracketIdentifier(mName) + " WHERE " + mRowIDAlias + " = ?";
    for (size_t i = 0; i < rowids.size(); ++i) {
        const int64_t rowid = rowids[i];
        std::string sql = base;
        std::vector<Variant> params = {Variant(static_cast<long long>(rowid))};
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
