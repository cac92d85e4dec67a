#pragma once
// ColumnFilter: what a column's filter field of the table page means, as a
// condition of the data query's WHERE. The condition names its column as a
// quoted identifier and carries every value the user typed as a bound
// parameter, so no typed text ever becomes SQL.
//
// The expressions (blanks around them are ignored):
//   ""                nothing: no condition
//   NULL / NOT NULL   the column IS NULL / IS NOT NULL (any case)
//   ''                the empty text
//   =v  <>v           equal to / not equal to v
//   >v  <v  >=v  <=v  compared with v
//   anything else     the column's values that contain the text (LIKE,
//                     any case of ASCII letters; "%" and "_" stand for
//                     themselves)
// A quoted v may be followed by COLLATE and a collation's name ("='abc'
// COLLATE NOCASE"): the comparison then uses that collation instead of the
// column's own.
// A v that reads whole as a number is bound as one (an integer or a real),
// so numbers compare as numbers; a v between single quotes ('5') is always
// text, its doubled quotes read as one.
#include "platform/Variant.h"

#include <string>
#include <vector>

namespace ColumnFilter {

struct Condition {
    // The SQL, "?" for each parameter; empty when the expression filters
    // nothing.
    std::string sql;
    std::vector<Variant> params;
};

// The condition of the expression on the column.
Condition Parse(const std::string& expression, const std::string& column);

// The typed value as it is bound: a number when it reads whole as one,
// else text (a quoted text without its quotes).
Variant ValueOf(const std::string& text);

} // namespace ColumnFilter
