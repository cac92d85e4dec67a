#pragma once
// One row of sqlite_master: a table, view, index or trigger, as read when the
// schema was loaded (a snapshot, never updated). It keeps the connection it
// was read from (without owning or closing it) to fetch its columns and
// indexes on demand and to drop itself.
#include "db/DBColumn.h"
#include "db/DBIndex.h"
#include "platform/SQLiteDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DBObject {
public:
    explicit DBObject(DatabasePtr db = nullptr);
    virtual ~DBObject() = default;

    // The columns of a table or view; no list for other types or without a
    // connection, an empty list when the pragma fails. Queried on each call.
    virtual std::optional<std::vector<DBColumnPtr>> Columns();
    // DROP TABLE or DROP VIEW of this object; True when it was dropped.
    // Objects of other types are not dropped. Needs a connection.
    virtual bool Drop();
    // The indexes of a table; no list for other types or without a connection.
    virtual std::optional<std::vector<DBIndexPtr>> Indexes();
    // True only for the column that aliases the table's rowid (its single
    // INTEGER PRIMARY KEY), whose value the engine assigns on insertion.
    virtual bool IsIntegerPrimaryKey(const std::string& column);

    std::string Name;
    int64_t RootPage = 0; // 0 for views and triggers
    std::string SQL;      // the stored CREATE statement; empty when none
    std::string TableName;
    std::string Type; // "table", "view", "index" or "trigger"

private:
    DatabasePtr mSqliteDB;
};
using DBObjectPtr = std::shared_ptr<DBObject>;
