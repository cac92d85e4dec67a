#pragma once
// StyledCell: a cell as a grid takes it in, by views that the grid copies
// into its store and nowhere else: the text it shows, its style (a value's
// kind: 0 plain text, 1 NULL, 2 BLOB, 3 integer, 4 real) and its exact text
// (hasExact: the cell has one; the store keeps it where it differs from the
// text, and always for a BLOB).
//
// A NULL, an integer or a real may come as the value itself instead (held):
// the store keeps the number as a number and makes its texts when they are
// read (RowStore), text and exact are then not read.
#include <cstdint>
#include <string_view>

struct StyledCell {
    enum class Held : uint8_t { Text, Null, Integer, Real };
    std::string_view text;
    std::string_view exact;
    uint8_t style = 0;
    bool hasExact = false;
    Held held = Held::Text;
    int64_t integer = 0;
    double real = 0;
};
