#pragma once
// One row of PRAGMA index_list: an index of a table. It keeps the connection
// it was read from (without owning or closing it) to list its columns.
#include "platform/SQLiteDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DBIndex {
public:
    explicit DBIndex(DatabasePtr db = nullptr);
    virtual ~DBIndex() = default;

    // The names of the index's columns in index order; no list without a
    // connection, an empty one when the pragma fails.
    virtual std::optional<std::vector<std::string>> Columns();

    std::string Name;
    int64_t Seq = 0; // its place in PRAGMA index_list's answer
    bool Unique = false;

private:
    DatabasePtr mSqliteDB;
};
using DBIndexPtr = std::shared_ptr<DBIndex>;
