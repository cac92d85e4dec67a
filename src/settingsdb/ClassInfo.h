#pragma once
// Run-time type information of a record class: its name (which is also its
// table's name), the attributes it declares, and its constructors in the
// order the record base declares them, each with its parameter count and a
// way to call it. The factory picks a constructor by parameter count, so
// only the two shapes it can pick carry a creation function: (connection)
// and (id, connection).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantor {

class DBObject;
class DBConnection;
using DBObjectPtr = std::shared_ptr<DBObject>;
using DBConnectionPtr = std::shared_ptr<DBConnection>;

struct ClassInfo {
    struct Constructor {
        int ParameterCount = 0;
        // Called with the id (ignored by the one-parameter constructor) and
        // the connection.
        std::function<DBObjectPtr(int64_t id, const DBConnectionPtr& conn)> Invoke;
    };

    std::string Name;
    // Name/value pairs in declaration order ("PrimaryKey", "TimeStamp").
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<Constructor> Constructors;

    // The type information of record class T, with the record base's
    // constructors. Defined in DBObject.h.
    template <class T>
    static ClassInfo Of(std::string name,
                        std::vector<std::pair<std::string, std::string>> attributes = {});
};

} // namespace Vantor
