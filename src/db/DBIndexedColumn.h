#pragma once
// One row of PRAGMA index_info: a column of an index.
#include <cstdint>
#include <memory>
#include <string>

class DBIndexedColumn {
public:
    int64_t CID = 0;   // the column's position in the table
    std::string Name;  // the column's name
    int64_t SeqNo = 0; // its position within the index, from 0
};
using DBIndexedColumnPtr = std::shared_ptr<DBIndexedColumn>;
