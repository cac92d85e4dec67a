#pragma once
// One row of PRAGMA index_list: an index of a table. A value without a
// connection: its columns are asked of the controller that read it
// (DatabaseController::IndexColumns).
#include <cstdint>
#include <memory>
#include <string>

class DBIndex {
public:
    std::string Name;
    int64_t Seq = 0; // its place in PRAGMA index_list's answer
    bool Unique = false;
};
using DBIndexPtr = std::shared_ptr<DBIndex>;
