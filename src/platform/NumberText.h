#pragma once
// The program's one conversion between numbers and text. It writes and reads
// "." as the decimal mark, groups digits only where asked (Grouped) and never
// looks at the process locale, which the GUI library sets from the user's
// environment at start-up:
// the C and C++ conversions (printf, strtod, streams) follow it and would
// write or expect a decimal comma under most European locales.
//
// Where a text is meant to follow the user's locale, it is not made here.
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NumberText {

// A double as text. decimals < 0 gives the shortest text that reads back to
// the same double ("2.5", "-0.5", "1e-16", "1234567.5"); decimals >= 0 gives
// fixed notation with exactly that many decimals (at most 60), rounded to
// nearest. A value that is not finite gives "inf", "-inf" or "nan".
std::string Format(double value, int decimals = -1);
// Format(value) (the shortest text) into out, replacing what it held: a loop
// over many values reuses one string instead of making one per value.
void FormatInto(double value, std::string& out);

// The largest text the two functions below write, in bytes.
constexpr size_t kShortTextSize = 32;
// FormatInto's text into buf (at least kShortTextSize bytes); its length.
size_t FormatShortest(double value, char* buf);
// A grid's text of a double: four decimals as a count of ten-thousandths,
// halves away from zero, trailing zeros and a bare "." left out; values too
// large for that count (9.2e14 in magnitude and above) and values not 0 that
// four decimals would show as 0 as FormatInto writes them, the infinities
// as "INF" and "-INF", NaN as "NaN". Into buf (at least kShortTextSize
// bytes); its length. When the text is such a decimal, its digits as one
// integer, how many of them follow the point and its sign go to decimal.
struct ShownDecimal {
    bool isDecimal = false;
    uint64_t digits = 0;
    int decimals = 0;
    bool negative = false;
};
size_t FormatFourDecimals(double value, char* buf, ShownDecimal* decimal = nullptr);

// An integer as its decimal digits, "-" before a negative one.
template <std::integral T> std::string Format(T value) {
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// A count as the window's texts write it: its digits in groups of three
// joined by "," ("10,000", "-1,234,567", "999"), whatever the locale.
std::string Grouped(int64_t value);

// Reads the decimal number at the start of text: ASCII blanks, an optional
// sign, digits with an optional "." and fraction (at least one digit in all),
// and an optional exponent ("e" or "E", an optional sign and digits). Returns
// how many bytes it read, blanks included, and the value; 0 and 0.0 when the
// text does not start with a number. "12.9xyz" reads as 12.9 (4 bytes), "1e"
// as 1 (1 byte). Hexadecimal forms are not numbers here; "inf", "infinity"
// and "nan" (any case, after a sign) are only when nonFinite is set. Beyond
// the double range the value is the infinity of its sign; below it, zero.
size_t Parse(std::string_view text, double& value, bool nonFinite = false);

// The same for a whole number with digits only (no fraction, no exponent);
// 0 when the text does not start with one or the number is out of range.
size_t Parse(std::string_view text, int64_t& value);

} // namespace NumberText
