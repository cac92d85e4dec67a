/*
 * Formats numbers and text for SVG output; the functions share no state and return new strings.
 */
#include "platform/SvgText.h"

#include <charconv>
#include <cmath>

namespace SvgText {

// 12.34 is scaled to 123.4, rounded to 123 and written as "12.3". -0.04 rounds to negative zero,
// which the comparison replaces so that no "-0" appears.
std::string Number(double v) {
    char buf[32];
    const double rounded = std::round(v * 10) / 10;
    auto end = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded).ptr;
    return std::string(buf, end);
}

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // As signed values, UTF-8 bytes from 0x80 up would fail the 0x20 test and be dropped.
    for (unsigned char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (c >= 0x20 || c == '\t' || c == '\n')
                out += char(c);
        }
    }
    return out;
}

} // namespace SvgText
