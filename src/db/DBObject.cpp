#include "db/DBObject.h"

#include "db/GlobalHelpers.h"
#include "db/SchemaHelpers.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Yield.h"

DBObject::DBObject(DatabasePtr db) : mSqliteDB(std::move(db)) {}

std::optional<std::vector<DBColumnPtr>> DBObject::Columns() {
    if (!mSqliteDB ||
        !(Text::EqualsIgnoreCase(Type, "table") || Text::EqualsIgnoreCase(Type, "view")))
        return std::nullopt;
    return SchemaHelpers::GetTableColumns(mSqliteDB, Name);
}

std::optional<std::vector<DBIndexPtr>> DBObject::Indexes() {
    if (!mSqliteDB || !Text::EqualsIgnoreCase(Type, "table"))
        return std::nullopt;
    return SchemaHelpers::GetTableIndexes(mSqliteDB, Name);
}

bool DBObject::Drop() {
    if (!mSqliteDB)
        throw NilObjectException("DBObject.Drop needs a database connection");
    std::string sql;
    if (Text::EqualsIgnoreCase(Type, "table"))
        sql = "DROP TABLE ";
    else if (Text::EqualsIgnoreCase(Type, "view"))
        sql = "DROP VIEW ";
    else
        return false;
    sql += GlobalHelpers::BracketIdentifier(Name);
    // A statement built from a name must stay one statement.
    if (mSqliteDB->IsSQLite())
        return std::static_pointer_cast<SQLiteDatabase>(mSqliteDB)->SQLExecuteOne(sql);
    mSqliteDB->SQLExecute(sql);
    return !mSqliteDB->Error();
}

bool DBObject::IsIntegerPrimaryKey(const std::string& column) {
    if (!mSqliteDB || !mSqliteDB->IsSQLite())
        return false;
    auto sqlite = std::static_pointer_cast<SQLiteDatabase>(mSqliteDB);
    RecordSetPtr rs = sqlite->FieldSchema(Name);
    if (!rs)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        if (Text::EqualsIgnoreCase(rs->IdxField(1).StringValue(), column) &&
            rs->IdxField(2).IntegerValue() == int(FieldType::Int64) &&
            rs->IdxField(3).BooleanValue()) {
            // Declared INTEGER PRIMARY KEY is not enough: the key of a WITHOUT
            // ROWID table, one column of a composite key or a key declared
            // DESC does not alias the rowid, and leaving such a column out
            // of an insertion would lose its value.
            rs->Close();
            return Text::EqualsIgnoreCase(sqlite->RowIDAliasColumn(Name), column);
        }
        Cooperative::YieldPoint();
    }
    rs->Close();
    return false;
}
