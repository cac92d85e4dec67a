#pragma once
// One row of sqlite_master: a table, view, index or trigger, as read when the
// schema was loaded (a snapshot, never updated). A value without a
// connection: what the file says about it (its columns, its indexes) and
// dropping it are asked of the controller that read it
// (DatabaseController::ObjectColumns, TableIndexes, IsIntegerPrimaryKey,
// DropObject), which checks who holds the connection.
#include <cstdint>
#include <memory>
#include <string>

class DBObject {
public:
    // Whether Type names a table or a view (in any case).
    bool IsTable() const;
    bool IsView() const;

    std::string Name;
    int64_t RootPage = 0; // 0 for views and triggers
    std::string SQL;      // the stored CREATE statement; empty when none
    std::string TableName;
    std::string Type; // "table", "view", "index" or "trigger"
};
using DBObjectPtr = std::shared_ptr<DBObject>;
