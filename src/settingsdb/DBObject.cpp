/*
 * Turns a record's column dictionary into SQL statements and fills it from query results. Each
 * construction form resets the connection and dictionary, then takes column names from the schema
 * or a row from a select. Column writes mark the record dirty only on a real change, and Save uses
 * that flag and mIsNew to choose between nothing, UPDATE and INSERT. GetAll and Children collect
 * keys first and then have the shared Factory build one record per key, so Factory must be set
 * beforehand. Create and Save share sCache, which maps table name plus key to one object.
 */
#include "settingsdb/DBObject.h"

#include "db/DataExport.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "settingsdb/DBObjectFactory.h"
#include "settingsdb/Messages.h"
#include "settingsdb/VantorExceptions.h"

#include <cmath>

namespace Vantor {

namespace {

// Column values are equal when the platform's value equality says so, except
// that texts must match exactly: a change of letter case alone is a change
// (a path or a tab caption may differ in nothing else).
bool SameValue(const Variant& a, const Variant& b) {
    bool aText = a.GetType() == Variant::Type::String;
    bool bText = b.GetType() == Variant::Type::String;
    // With text on either side and no nil, both are compared as text, so the number 5 equals the
    // text "5".
    if ((aText || bText) && !a.IsNil() && !b.IsNil())
        return a.StringValue() == b.StringValue();
    return a.Equals(b);
}

// A number as SQL text. Integers keep every digit; other numbers are the
// shortest text that reads back to the same double, with "." as decimal
// mark in every locale. "0.0e+" is rewritten to "0" as in every number text
// the layer writes.
std::string NumberText(double d) {
    return Text::ReplaceAll(DoubleToText(d), "0.0e+", "0");
}

// A time stamp with up to five decimals, "." as decimal mark in every
// locale, and no trailing zeros or separator.
std::string FiveDecimals(double d) {
    std::string s = NumberText::Format(d, 5);
    // Trimming needs a decimal point: 12.50000 becomes 12.5 and 12.00000 becomes 12, while a whole
    // number such as 100 keeps its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}

std::shared_ptr<DBObjectFactory> RequireFactory() {
    if (!DBObject::Factory)
        throw NilObjectException("Vantor.DBObject.Factory has not been set.");
    return DBObject::Factory;
}

DBConnection& RequireConnection(const DBConnectionPtr& conn) {
    if (!conn)
        throw NilObjectException("The record has no DBConnection.");
    return *conn;
}

// Reads every key and closes the set before returning, so callers can run a select per record
// without this set still open. Field positions count from one.
std::vector<int64_t> FirstColumnKeys(const RecordSetPtr& rs) {
    std::vector<int64_t> keys;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        keys.push_back(rs->IdxField(1).Int64Value());
        Cooperative::YieldPoint();
    }
    rs->Close();
    return keys;
}

} // namespace

// ---------------------------------------------------------------- names

std::string DBObject::TableName() const {
    if (mTableName.empty())
        mTableName = ClassType().Name;
    return mTableName;
}

std::string DBObject::FindAttribute(const std::string& name, bool& found) const {
    for (const auto& [key, value] : ClassType().Attributes) {
        if (Text::EqualsIgnoreCase(key, name)) {
            found = true;
            return value;
        }
    }
    found = false;
    return std::string();
}

std::string DBObject::PrimaryKey() const {
    if (mPrimaryKey.empty()) {
        bool found = false;
        std::string value = FindAttribute("PrimaryKey", found);
        mPrimaryKey = found ? value : "ID";
    }
    return mPrimaryKey;
}

std::string DBObject::TimeStamp() const {
    if (mTimeStamp.empty()) {
        bool found = false;
        mTimeStamp = FindAttribute("TimeStamp", found);
        // The marker covers a missing and an empty attribute alike. Being non-empty, it also keeps
        // the attribute search from running again on the next call.
        if (mTimeStamp.empty())
            mTimeStamp = "n/a";
    }
    return mTimeStamp;
}

std::string DBObject::DatabaseName() const {
    if (!mDatabaseConnection)
        return std::string();
    const FolderItem file = mDatabaseConnection->DatabaseFile();
    return file.IsValid() ? file.Name() : std::string();
}

// ---------------------------------------------------------------- columns

std::vector<std::string> DBObject::ColumnNames() const {
    std::vector<std::string> names;
    names.reserve(mColumn.Count());
    for (size_t i = 0; i < mColumn.Count(); ++i)
        names.push_back(mColumn.Key(i).StringValue());
    return names;
}

// An absent column and one holding empty text look the same here; HasColumn tells them apart.
Variant DBObject::GetColumn(const std::string& name) const {
    return mColumn.Lookup(Variant(name), Variant(std::string()));
}

bool DBObject::HasColumn(const std::string& name) const {
    return mColumn.HasKey(Variant(name));
}

void DBObject::SetColumn(const std::string& name, const Variant& value) {
    // An absent column yields the marker instead of empty text, so storing "" under a new name
    // still adds the column.
    Variant stored = mColumn.Lookup(Variant(name), Variant("<NIL>"));
    if (SameValue(stored, value))
        return;
    mColumn.SetValue(Variant(name), value);
    mIsDirty = true;
}

std::string DBObject::SqlValue(const Variant& value) {
    switch (value.GetType()) {
    case Variant::Type::Nil:
        // Nil goes out as an empty text literal rather than SQL NULL, so IS NULL does not find a
        // column saved this way.
        return "''";
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return std::to_string(value.Int64Value());
    case Variant::Type::Single:
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return NumberText(value.DoubleValue());
    case Variant::Type::String: {
        // The export's literal: a NUL or bytes that are no UTF-8 are kept.
        std::string literal;
        DataExport::AppendSqlText(literal, value.StringValue());
        return literal;
    }
    case Variant::Type::Boolean:
        return value.BooleanValue() ? "1" : "0";
    default:
        return std::string();
    }
}

// ---------------------------------------------------------------- construction

void DBObject::StartConstruction(const DBConnectionPtr& conn) {
    mDatabaseConnection = conn ? conn : DBConnection::Default;
    mColumn.Clear();
}

void DBObject::Constructor(const DBConnectionPtr& conn) {
    StartConstruction(conn);
    mIsNew = true;
    if (!mDatabaseConnection || !mDatabaseConnection->HasDatabase())
        throw DatabaseNotConnectedException(*this);
    std::vector<std::string> columns = mDatabaseConnection->ColumnNames(TableName());
    // An empty list may come from a damaged database rather than a missing table, so after a
    // successful recovery the names are read once more.
    if (columns.empty() &&
        mDatabaseConnection->RecoverFromDamage(mDatabaseConnection->LastErrorCode()))
        columns = mDatabaseConnection->ColumnNames(TableName());
    if (columns.empty())
        throw TableNotFoundException(*this);
    for (const std::string& column : columns)
        mColumn.SetValue(Variant(column), Variant(std::string()));
    // A new record starts clean, so Save on an untouched one returns true without inserting a row.
    mIsDirty = false;
}

// The id is also handed to LoadRow, so a lookup without a match still leaves it in the key column.
void DBObject::Constructor(int64_t id, const DBConnectionPtr& conn) {
    StartConstruction(conn);
    Variant key(id);
    LoadRow("SELECT * FROM " + TableName() + " WHERE " + PrimaryKey() + " = " + std::to_string(id),
            &key, std::string());
}

void DBObject::Constructor(const std::string& key, const DBConnectionPtr& conn) {
    StartConstruction(conn);
    Variant keyValue(key);
    LoadRow("SELECT * FROM " + TableName() + " WHERE " + PrimaryKey() + " = " + SqlValue(keyValue),
            &keyValue, std::string());
}

void DBObject::Constructor(const std::string& column, const std::string& value,
                           const DBConnectionPtr& conn) {
    StartConstruction(conn);
    LoadRow("SELECT * FROM " + TableName() + " WHERE " + column + " = " + SqlValue(Variant(value)),
            nullptr, column);
}

// A null record set raises, an empty one makes the record new with blank columns, and otherwise
// the first row is copied in and further matches are ignored.
void DBObject::LoadRow(const std::string& sql, const Variant* key, const std::string& column) {
    DBConnection& conn = RequireConnection(mDatabaseConnection);
    RecordSetPtr rs = conn.SQLSelect(sql);
    // A null set means the statement failed, not that no row matched. The schema is read only
    // then, so successful lookups cost no extra query.
    if (!rs) {
        // Name the column when that is what the database did not know.
        if (!key && conn.HasDatabase()) {
            const std::vector<std::string> columns = conn.ColumnNames(TableName());
            bool known = false;
            for (const std::string& name : columns)
                known = known || Text::EqualsIgnoreCase(name, column);
            if (!columns.empty() && !known)
                throw ColumnNotFoundException(*this, column);
        }
        throw NilObjectException("The database could not process the lookup of a record.");
    }
    if (rs->IsEOF()) {
        mIsNew = true;
        PopulateDictionary(rs);
        rs->Close();
        // PopulateDictionary has just cleared the dirty flag, so setting the key marks the record
        // again: an unmatched id 42 gives a record that Save will insert, while an unmatched
        // column lookup stays clean.
        if (key)
            SetColumn(PrimaryKey(), *key);
        return;
    }
    for (int i = 1; i <= rs->FieldCount(); ++i) {
        DatabaseField field = rs->IdxField(i);
        mColumn.SetValue(Variant(field.Name()), field.Value());
    }
    rs->Close();
    mIsDirty = false;
    if (key) {
        SetColumn(PrimaryKey(), *key);
    } else {
        // GetColumn would answer empty text for a missing key column, so its presence is tested
        // first. A key text "7" equals the integer 7 in SetColumn and leaves the record clean.
        if (!HasColumn(PrimaryKey()))
            throw NilObjectException("The row found has no column '" + PrimaryKey() + "'.");
        SetColumn(PrimaryKey(), Variant(GetColumn(PrimaryKey()).Int64Value()));
    }
}

void DBObject::PopulateDictionary(const RecordSetPtr& rs) {
    if (!rs)
        throw NilObjectException();
    for (int i = 1; i <= rs->FieldCount(); ++i)
        mColumn.SetValue(Variant(rs->ColumnName(i)), Variant(std::string()));
    mIsDirty = false;
}

// ---------------------------------------------------------------- saving and finding

bool DBObject::Save() {
    if (!mIsDirty)
        return true;
    DBConnection& conn = RequireConnection(mDatabaseConnection);
    const std::string table = TableName();
    const std::string key = PrimaryKey();
    const std::string stampColumn = TimeStamp();
    const double now = SecondsSince1970(CurrentDate());

    std::string sql;
    // An update writes every column except the key, changed or not; the key only picks the row.
    if (!mIsNew) {
        std::string assignments;
        for (size_t i = 0; i < mColumn.Count(); ++i) {
            std::string name = mColumn.Key(i).StringValue();
            if (Text::EqualsIgnoreCase(name, key))
                continue;
            // The comma depends on the text built so far, not on i, because the skipped key may
            // have been the first column.
            if (!assignments.empty())
                assignments += ",";
            // The stamp column gets the current time whatever the record holds. The time goes only
            // into the statement; mColumn keeps its earlier value.
            if (Text::EqualsIgnoreCase(name, stampColumn))
                assignments += name + " = '" + NumberText(now) + "'";
            else
                assignments += name + " = " + SqlValue(mColumn.ValueAt(i));
            Cooperative::YieldPoint();
        }
        sql = "UPDATE " + table + " SET " + assignments + " WHERE " + key + " = " +
              SqlValue(Variant(GetColumn(key).StringValue()));
    } else {
        std::string names, values;
        for (size_t i = 0; i < mColumn.Count(); ++i) {
            std::string name = mColumn.Key(i).StringValue();
            // A key not marked as text is left out so that the database assigns it: columns ID,
            // Name and Age with key ID list only Name,Age.
            if (Text::EqualsIgnoreCase(name, key) && !mPrimaryKeyIsString)
                continue;
            if (!names.empty()) {
                names += ",";
                values += ",";
            }
            names += name;
            if (Text::EqualsIgnoreCase(name, stampColumn))
                values += "'" + FiveDecimals(now) + "'";
            else
                values += SqlValue(mColumn.ValueAt(i));
            Cooperative::YieldPoint();
        }
        sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
    }

    // On failure the dirty and new flags stay as they were, so a later Save tries again.
    if (!conn.SQLExecute(sql)) {
        Vantor::ShowMessage("Error saving data to '" + table +
                            "' table: " + conn.LastErrorMessage() + "\n" + "Command:" + "\n" + sql);
        return false;
    }
    mIsDirty = false;
    if (mIsNew) {
        // The id must be read before another insert runs on this connection. It is stored directly
        // because SetColumn would mark the record dirty again.
        int64_t id = conn.LastRowID();
        mColumn.SetValue(Variant(key), Variant(id));
        mIsNew = false;
        // From here on, Create with this table and id returns this very object. shared_from_this
        // needs a shared owner, which make_shared in the creation functions provides.
        sCache[table + std::to_string(id)] = std::static_pointer_cast<DBObject>(shared_from_this());
    }
    return true;
}

std::vector<DBObjectPtr> DBObject::GetAll(const std::string& where, const std::string& orderBy) {
    std::string sql = "SELECT " + PrimaryKey() + " FROM " + TableName();
    if (!where.empty())
        sql += " WHERE " + where;
    if (!orderBy.empty())
        sql += " ORDER BY " + orderBy;
    RecordSetPtr rs = RequireConnection(mDatabaseConnection).SQLSelect(sql);
    if (!rs)
        throw InvalidSQLException(sql);
    std::vector<DBObjectPtr> records;
    // Each record loads its own row, so three matches cost four selects. The objects are built
    // anew, not taken from sCache.
    for (int64_t key : FirstColumnKeys(rs)) {
        records.push_back(
            RequireFactory()->CreateNewInstance(TableName(), key, mDatabaseConnection));
        Cooperative::YieldPoint();
    }
    return records;
}

DBObjectPtr DBObject::Create(const std::string& name, int64_t id, const DBConnectionPtr& conn) {
    const std::string cacheKey = name + std::to_string(id);
    auto hit = sCache.find(cacheKey);
    if (hit != sCache.end())
        return hit->second;
    DBObjectPtr record = RequireFactory()->CreateNewInstance(name, id, conn);
    // A record without a row is not cached, so a row inserted later under that id can still be
    // loaded by the next Create.
    if (record && !record->IsNew())
        sCache[cacheKey] = record;
    return record;
}

bool DBObject::Delete(const std::string& table, const std::string& column, int64_t id,
                      const DBConnectionPtr& conn) {
    if (id < 1)
        return false;
    DBConnection& c = RequireConnection(conn ? conn : DBConnection::Default);
    std::string sql = "DELETE FROM " + table + " WHERE " + column + " = " + std::to_string(id);
    if (c.SQLExecute(sql))
        return true;
    Vantor::ShowMessage("Error deleting from '" + table + "' table: " + c.LastErrorMessage() +
                        "\n" + "Command:" + "\n" + sql);
    return false;
}

// Unlike Delete, a failing statement shows no message box; the result is the only sign of it.
bool DBObject::Cleanup(const std::string& table) {
    return RequireConnection(DBConnection::Default)
        .SQLExecute("DELETE FROM " + table + " WHERE deleted = 1");
}

// ---------------------------------------------------------------- by name and related records

DBObjectPtr DBObject::MakeRelated(const std::string& className, int64_t key) const {
    // Passing on the record's own connection keeps related records in the same database. An
    // unregistered class name gives null.
    return RequireFactory()->CreateNewInstance(className, key, mDatabaseConnection);
}

Variant DBObject::Operator_Lookup(const std::string& name) {
    if (HasColumn(name))
        return GetColumn(name);
    // A real column wins over a relation. With no Customer column but a CustomerID of 7, the name
    // Customer gives the Customer record with key 7.
    if (HasColumn(name + "ID"))
        return Variant(MakeRelated(name, GetColumn(name + "ID").Int64Value()));
    throw ColumnNotFoundException(*this, name);
}

void DBObject::Operator_Lookup(const std::string& name, const Variant& value) {
    // Unlike SetColumn, this refuses unknown names, so a mistyped one cannot add an entry that
    // Save would write into its statement.
    if (!HasColumn(name))
        throw ColumnNotFoundException(*this, name);
    if (SameValue(GetColumn(name), value))
        return;
    mColumn.SetValue(Variant(name), value);
    mIsDirty = true;
}

DBObjectPtr DBObject::Operator_LookupRecord(const std::string& name, bool) {
    return Parent(name);
}

DBObjectPtr DBObject::Parent(const std::string& name) {
    const std::string keyColumn = name + "ID";
    if (!HasColumn(keyColumn))
        throw ColumnNotFoundException(*this, name);
    return MakeRelated(name, GetColumn(keyColumn).Int64Value());
}

std::vector<DBObjectPtr> DBObject::Children(const std::string& tableName) {
    std::string child = tableName;
    // The longer ending is tested first because such names also end in "s": Boxes becomes Box, and
    // Orders becomes Order.
    if (Text::EndsWith(child, "es", true))
        child.resize(child.size() - 2);
    else if (Text::EndsWith(child, "s", true))
        child.resize(child.size() - 1);

    // Id -1 builds a blank record without looking up a row, which shows whether the class is
    // registered.
    DBObjectPtr probe = MakeRelated(child, -1);
    if (!probe)
        throw NilObjectException("No record class named '" + child + "' is registered.");
    const std::string foreignKey = TableName() + "ID";
    if (probe->HasColumn(foreignKey))
        Vantor::ShowMessage(probe->TableName() + " is a child of " + TableName());

    std::string sql =
        "SELECT ID FROM " + child + " WHERE " + foreignKey + " = " + GetColumn("ID").StringValue();
    RecordSetPtr rs = RequireConnection(mDatabaseConnection).SQLSelect(sql);
    std::vector<DBObjectPtr> records;
    // A failed select gives an empty list here, where GetAll raises.
    if (!rs)
        return records;
    for (int64_t key : FirstColumnKeys(rs)) {
        records.push_back(MakeRelated(child, key));
        Cooperative::YieldPoint();
    }
    return records;
}

std::string DBObject::SingularizeName() const {
    std::string t = TableName();
    // Categories becomes Category and Orders becomes Order; "ies" must be tested before the plain
    // "s". Serialize names record elements with the result.
    if (Text::EndsWith(t, "ies", true))
        return t.substr(0, t.size() - 3) + "y";
    if (Text::EndsWith(t, "s", true))
        return t.substr(0, t.size() - 1);
    return t;
}

// Id -1 makes the copy a new record, so saving it inserts a row. The key is skipped so that the
// copy does not take over this record's identity.
DBObjectPtr DBObject::Duplicate() {
    DBObjectPtr copy = MakeRelated(TableName(), -1);
    const std::string key = PrimaryKey();
    for (const std::string& name : ColumnNames()) {
        if (Text::EqualsIgnoreCase(name, key))
            continue;
        if (!copy)
            throw NilObjectException("No record class named '" + TableName() + "' is registered.");
        copy->SetColumn(name, GetColumn(name));
        Cooperative::YieldPoint();
    }
    return copy;
}

} // namespace Vantor
