/*
 * Lists an index's column names in the order SchemaHelpers gives them; nullopt means there is no
 * database, while a lookup without a result gives an empty list.
 */
#include "db/DBIndex.h"

#include "db/SchemaHelpers.h"
#include "platform/Yield.h"

DBIndex::DBIndex(DatabasePtr db) : mSqliteDB(std::move(db)) {}

std::optional<std::vector<std::string>> DBIndex::Columns() {
    if (!mSqliteDB)
        return std::nullopt;
    std::vector<std::string> names;
    if (auto columns = SchemaHelpers::GetIndexColumns(mSqliteDB, Name)) {
        for (const DBIndexedColumnPtr& c : *columns) {
            names.push_back(c->Name);
            Cooperative::YieldPoint();
        }
    }
    return names;
}
