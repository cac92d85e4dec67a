/*
 * Keeps class type information under case-folded names and builds records from it, so a class must
 * be registered before CreateNewInstance is asked for it; an unknown name gives null.
 */
#include "settingsdb/DBObjectFactory.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "settingsdb/DBObject.h"

namespace Vantor {

void DBObjectFactory::AddClassToMap(const DBObject& record) {
    AddClassToMap(record.ClassType());
}

void DBObjectFactory::AddClassToMap(const ClassInfo& type) {
    mClassMap[Text::FoldCase(type.Name)] = type;
}

DBObjectPtr DBObjectFactory::CreateNewInstance(const std::string& name, int64_t id,
                                               const DBConnectionPtr& connection) const {
    auto entry = mClassMap.find(Text::FoldCase(name));
    if (entry == mClassMap.end())
        return nullptr;
    // Id -1 takes the one-parameter constructor; id 5 passes over it and takes the first with two
    // parameters.
    for (const ClassInfo::Constructor& ctor : entry->second.Constructors) {
        if (ctor.ParameterCount == 1 && id == -1)
            return ctor.Invoke(id, connection);
        if (ctor.ParameterCount == 2)
            return ctor.Invoke(id, connection);
        Cooperative::YieldPoint();
    }
    throw RuntimeException();
}

} // namespace Vantor
