#include "platform/VisibleText.h"

#include <cstdint>
#include <cstdio>

namespace VisibleText {

namespace {

struct Range {
    char32_t first, last;
};

// The C0 and C1 controls, the format characters (general category Cf), the
// line and paragraph separators, and the characters that draw as blank
// space of no width or are made to look like nothing (the Hangul fillers,
// the combining grapheme joiner, Khmer's inherent vowels, Mongolian's
// variation selectors and vowel separator). In code point order.
constexpr Range kHidden[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE007F},
};

std::string Escape(char32_t c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    char buf[16];
    if (c <= 0xFFFF)
        std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
    else
        std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(c));
    return buf;
}

// Decodes the UTF-8 sequence at i: its code point and length, or a length
// of 0 when the bytes there are no well-formed sequence.
char32_t Decode(std::string_view s, size_t i, size_t& length) {
    const auto b = [&](size_t k) { return uint8_t(s[i + k]); };
    const uint8_t lead = b(0);
    size_t n = 0;
    char32_t c = 0, min = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, c = lead & 0x07, min = 0x10000;
    }
    length = 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b(k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    length = n;
    return c;
}

} // namespace

bool IsHidden(char32_t c) {
    for (const Range& r : kHidden)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

std::vector<Piece> Pieces(std::string_view name) {
    std::vector<Piece> out;
    const auto plain = [&](std::string_view text) {
        if (text.empty())
            return;
        if (out.empty() || out.back().escape)
            out.push_back({std::string(text), false});
        else
            out.back().text += text;
    };
    size_t i = 0;
    while (i < name.size()) {
        // Printable ASCII, the usual case, needs no decoding.
        size_t j = i;
        while (j < name.size() && uint8_t(name[j]) >= 0x20 && uint8_t(name[j]) < 0x7F)
            ++j;
        plain(name.substr(i, j - i));
        i = j;
        if (i >= name.size())
            break;
        size_t length = 0;
        const char32_t c = Decode(name, i, length);
        if (length == 0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(uint8_t(name[i])));
            out.push_back({buf, true});
            ++i;
        } else if (IsHidden(c)) {
            out.push_back({Escape(c), true});
            i += length;
        } else {
            plain(name.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string Of(std::string_view name) {
    std::string out;
    for (const Piece& p : Pieces(name))
        out += p.text;
    return out;
}

} // namespace VisibleText
