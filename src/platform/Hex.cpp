/*
 * Writes bytes and integers as upper-case hexadecimal text and reads such text back, keeping no
 * state between calls. Writers share Digit and readers DigitValue. Decode rejects malformed text
 * whole, while LeadingNumber takes what it can.
 */
#include "platform/Hex.h"

namespace Hex {

void Append(std::string& out, std::string_view bytes) {
    const size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    // Taken after the resize, which may move the buffer.
    char* p = out.data() + at;
    for (unsigned char c : bytes) {
        *p++ = Digit(c >> 4);
        *p++ = Digit(c);
    }
}

std::string Of(std::string_view bytes) {
    std::string hex;
    Append(hex, bytes);
    return hex;
}

std::string OfNumber(uint64_t value, int digits) {
    std::string out(size_t(digits > 0 ? digits : 0), '0');
    // Stops at 16 digits, since shifting a 64-bit value by 64 is undefined; further places keep
    // their '0'.
    for (int i = 0; i < digits && i < 16; ++i)
        out[size_t(digits - 1 - i)] = Digit(unsigned(value >> (4 * i)));
    return out;
}

bool Decode(std::string_view text, std::string& bytes) {
    bytes.clear();
    // -1 while no half pair waits: "4A" stores 4 here, then appends 4 * 16 + 10 = 74.
    int high = -1;
    for (char c : text) {
        const int v = DigitValue(c);
        if (v < 0) {
            if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && high < 0)
                continue;
            bytes.clear();
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            bytes += char(high * 16 + v);
            high = -1;
        }
    }
    if (high >= 0) {
        bytes.clear();
        return false;
    }
    return true;
}

uint32_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '#')
        ++i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit < 0)
            break;
        value = (value << 4) | uint32_t(digit);
    }
    return value;
}

} // namespace Hex
