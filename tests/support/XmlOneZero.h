#pragma once
// Whether a text is XML 1.0 as strict readers take it: every character in
// the standard's Char production, as itself or as a character reference,
// and the bytes UTF-8.
#include "platform/Text.h"

#include <cstdint>
#include <string>

namespace TestSupport {

// Why the text is no XML 1.0 (the first fault found); empty when it is.
inline std::string Xml10Fault(const std::string& text) {
    if (!Text::IsValidUtf8(text))
        return "bytes that are no UTF-8";
    auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    };
    for (char32_t c : Text::Utf8ToUtf32(text))
        if (!allowed(c))
            return "the character " + std::to_string(uint32_t(c));
    for (size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
        const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
        const unsigned long c = std::stoul(text.substr(at + (hex ? 3 : 2)), nullptr, hex ? 16 : 10);
        if (!allowed(char32_t(c)))
            return "the reference " + text.substr(at, text.find(';', at) + 1 - at);
    }
    return "";
}

} // namespace TestSupport
