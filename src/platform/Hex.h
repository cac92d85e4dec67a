#pragma once
// Hex: bytes and numbers as hexadecimal digits, and back. The program's one
// hexadecimal text: BLOBs in the grid, its copies and exports and SQL dumps,
// the cell editor's read-only view, escapes in file URIs and colours in the
// highlighter's settings all write upper-case digits through it; reading
// takes either case.
#include <cstdint>
#include <string>
#include <string_view>

namespace Hex {

// The upper-case digit of the low four bits of value.
constexpr char Digit(unsigned value) {
    return "0123456789ABCDEF"[value & 15];
}
// The lower-case digit (JSON's \u escapes).
constexpr char LowerDigit(unsigned value) {
    return "0123456789abcdef"[value & 15];
}
// The value of a digit of either case, or -1 for any other character.
constexpr int DigitValue(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Two upper-case digits per byte, appended to out.
void Append(std::string& out, std::string_view bytes);
// Two upper-case digits per byte.
std::string Of(std::string_view bytes);
// The low 4 * digits bits of value in so many upper-case digits, leading
// zeros kept ("00FF00" for a colour).
std::string OfNumber(uint64_t value, int digits);

// The bytes of hexadecimal digits, blanks (space, tab, CR, LF) allowed
// between pairs; false, with bytes cleared, when the text holds anything
// else, a blank inside a pair or an odd number of digits.
bool Decode(std::string_view text, std::string& bytes);
// The number the leading digits of text make (after an optional "#"),
// read up to the first character that is no digit; 0 when there is none.
// Only the low 32 bits of a longer number are kept.
uint32_t LeadingNumber(std::string_view text);

} // namespace Hex
