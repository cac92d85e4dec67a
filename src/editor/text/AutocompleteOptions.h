#pragma once
// AutocompleteOptions: the candidates an owner offers for a prefix, kept by
// the editor for its completion pop-up.
#include "platform/Variant.h"

#include <memory>
#include <string>
#include <vector>

class AutocompleteOptions : public Object {
public:
    const char* ClassName() const override { return "AutocompleteOptions"; }
    std::vector<std::string> Options;
    std::string Prefix;
    std::string CurrentPathComponent;
    std::string LongestCommonPrefix;
};
using AutocompleteOptionsPtr = std::shared_ptr<AutocompleteOptions>;
