#pragma once
// DatabaseRecord: the column values of a row to insert, by column name, in
// the order they were first set. Apart from the connection, so that code
// that only builds a row (a table page's new row) needs none of it.
#include "platform/Variant.h"

#include <string>
#include <utility>
#include <vector>

class DatabaseRecord {
public:
    // Sets the column's value; a name set before (without regard to case)
    // keeps its place and takes the new value.
    void Column(const std::string& name, const Variant& value);
    const std::vector<std::pair<std::string, Variant>>& Columns() const { return mColumns; }

private:
    std::vector<std::pair<std::string, Variant>> mColumns;
};
