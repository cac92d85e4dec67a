#pragma once
// Vantor::DBObjectFactory: makes record objects from a class name.
//
// The start-up registers the record classes' type information once; the
// layer then asks for records by table name (one per row of GetAll, the
// object of Create, related records, copies, records read from XML). An id
// of -1 gives a new, unsaved record (the one-parameter constructor); any
// other id the record loaded by that key (the first two-parameter one).
#include "settingsdb/ClassInfo.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Vantor {

class DBObjectFactory {
public:
    DBObjectFactory() = default;

    // Registers the record's class under its class name; a second class
    // under the same name replaces the first.
    void AddClassToMap(const DBObject& record);
    // Registers the class that the type information describes.
    void AddClassToMap(const ClassInfo& type);
    // A record of the class registered under name (letter case ignored), or
    // none when no class is. Raises RuntimeException when the class has no
    // constructor that fits the id.
    DBObjectPtr CreateNewInstance(const std::string& name, int64_t id,
                                  const DBConnectionPtr& connection) const;

private:
    // Folded class name to type information.
    std::unordered_map<std::string, ClassInfo> mClassMap;
};

} // namespace Vantor
