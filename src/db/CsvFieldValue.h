#pragma once
// CsvFieldValue: what a field of tab- or comma-separated text becomes in a
// table, the one rule for the CSV import and for a block pasted into the
// data grid.
//
// An empty field is NULL when empty fields stand for missing values
// (emptyAsNull) and it was not written in quotes; else an empty text. A
// field of a new table's INTEGER (REAL) column that reads whole as one is
// that number; every other field is its text, bound as text, so that an
// existing table's column affinity decides what is stored, as an INSERT or
// UPDATE of the text would.
#include "platform/Variant.h"

#include <cstdint>
#include <string>

namespace CsvFieldValue {

// The column a field goes to: a new table's INTEGER or REAL column, or any
// other (a new TEXT column, every column of an existing table).
enum class Column { Integer, Real, Text };

struct Binding {
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Text;
    int64_t integer = 0;
    double real = 0;
};

// How the field is bound (a Text binding binds the field itself).
Binding Of(const std::string& field, bool quoted, bool emptyAsNull, Column column);

// The same as a value for a bound parameter.
Variant ValueOf(const std::string& field, bool quoted, bool emptyAsNull,
                Column column = Column::Text);

} // namespace CsvFieldValue
