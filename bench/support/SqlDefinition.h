#pragma once
// The shipped SQL syntax definition, loaded once for a benchmark program.
#include "editor/highlight/HighlightDefinition.h"
#include "platform/NamedResources.h"

#include <memory>

inline HighlightDefinitionPtr Sql() {
    static HighlightDefinitionPtr definition = [] {
        auto d = std::make_shared<HighlightDefinition>();
        d->LoadFromXml(NamedResources::LoadText("SQL.xmldata"));
        return d;
    }();
    return definition;
}
