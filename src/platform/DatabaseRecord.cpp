/*
 * Searches the list linearly for each name, so a record holds one entry per column name.
 */
#include "platform/DatabaseRecord.h"

#include "platform/Text.h"

void DatabaseRecord::Column(const std::string& name, const Variant& value) {
    for (auto& c : mColumns)
        if (Text::EqualsIgnoreCase(c.first, name)) {
            c.second = value;
            return;
        }
    mColumns.emplace_back(name, value);
}
