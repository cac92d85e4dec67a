#pragma once
// One kind of document symbol: a type string and the expression that finds
// such a symbol in a line.
#include "platform/Xml.h"

#include <cstdint>
#include <memory>
#include <string>

class SymbolsDefinition {
public:
    virtual ~SymbolsDefinition() = default;

    const std::string& EntryRegex() const { return mRegex; }
    void SetEntryRegex(const std::string& v) { mRegex = v; }
    const std::string& Type() const { return mType; }
    void SetType(const std::string& v) { mType = v; }

    virtual void appendToXMLNode(XmlNode& parent, int64_t depth) const;
    virtual void loadFromXmlNode(const XmlNode& node);

private:
    std::string mRegex;
    std::string mType;
};
using SymbolsDefinitionPtr = std::shared_ptr<SymbolsDefinition>;

// A symbol found in one line: its name, its character offset from the start
// of the scanned text and the type of the definition that found it.
struct FoundSymbol {
    std::string Name;
    int64_t Offset = 0;
    std::string Type;
    bool operator==(const FoundSymbol&) const = default;
};
