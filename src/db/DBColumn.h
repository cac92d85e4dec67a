#pragma once
// One row of PRAGMA table_info: a column of a table or view.
#include <cstdint>
#include <memory>
#include <string>

class DBColumn {
public:
    int64_t CID = 0;          // position in the table, from 0
    std::string DefaultValue; // the default's SQL text; empty when none
    std::string Name;
    bool NotNull = false;
    bool PrimaryKey = false; // belongs to the primary key
    std::string Type;        // the declared type as written
};
using DBColumnPtr = std::shared_ptr<DBColumn>;
