#pragma once
// FollowKey: Go to Referenced Row as both grids do it, without the grids: the
// rows a cell's key references, from its row's values by column name, and
// the view of a table page that shows them, once they are known to be there.
#include "db/DatabaseController.h"
#include "db/RowLinks.h"
#include "pages/TableTabCalls.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ListboxBase;

namespace FollowKey {

// The value of a column of the row, none when the row does not hold it.
using RowValues = std::function<std::optional<Variant>(const std::string& column)>;

// The value a grid cell holds, by its kind and exact text (a text whole);
// none outside the grid.
std::optional<Variant> CellValue(ListboxBase& grid, int64_t row, int column);

// The rows the first of the keys with the column references; none (with
// why) when the column is in no key or a key value is missing, NULL or a
// BLOB.
std::optional<RowLinks::Target> Referenced(const std::vector<RowLinks::Link>& keys,
                                           const std::string& column, const RowValues& values,
                                           std::string& why);
// The view of the target's table that shows its rows (the filter on, the
// fields under the headings holding the target's filters, the first row
// chosen); none when the rows cannot be read or none is there, after the
// status said why ("Not followed: no row in customers with id = 42", which
// a message also says).
std::optional<TableView> ViewOf(DatabaseController& db, const RowLinks::Target& target,
                                const std::function<void(const std::string&)>& status);

} // namespace FollowKey
