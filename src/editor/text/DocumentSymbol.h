#pragma once
// DocumentSymbol: a named place in the text that a symbol pattern of the
// syntax definition found. In a line's LineSymbols the offset counts from
// the line's start; copies the editor hands out carry absolute offsets.
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class DocumentSymbol : public Object {
public:
    DocumentSymbol(std::string name, int64_t offset, std::string type)
        : Name(std::move(name)), Offset(offset), Type(std::move(type)) {}
    const char* ClassName() const override { return "DocumentSymbol"; }

    std::string Name;
    int64_t Offset = 0;
    std::string Type;
};
using DocumentSymbolPtr = std::shared_ptr<DocumentSymbol>;
