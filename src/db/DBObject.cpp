/*
 * Tells tables and views apart by Type, in any case.
 */
#include "db/DBObject.h"

#include "platform/Text.h"

bool DBObject::IsTable() const {
    return Text::EqualsIgnoreCase(Type, "table");
}

bool DBObject::IsView() const {
    return Text::EqualsIgnoreCase(Type, "view");
}
