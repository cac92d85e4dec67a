#include "platform/NumberText.h"

#include <cmath>
#include <limits>
#include <system_error>

namespace NumberText {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// The length of word at the start of text, letters compared without case;
// 0 when text does not start with it.
size_t StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return 0;
    for (size_t i = 0; i < word.size(); ++i)
        if (AsciiLower(text[i]) != word[i])
            return 0;
    return word.size();
}

// The power of ten of a decimal number's leading digit, for a number that
// from_chars found out of range: above 0 it is too large for a double, else
// too small.
int64_t DecimalMagnitude(std::string_view mantissa, std::string_view exponent) {
    int64_t whole = 0, leadingZeros = 0;
    bool point = false, nonZero = false;
    for (char c : mantissa) {
        if (c == '.') {
            point = true;
        } else if (!nonZero && c == '0') {
            if (point)
                ++leadingZeros;
        } else {
            nonZero = true;
            if (!point)
                ++whole;
            else
                break;
        }
    }
    int64_t e = 0;
    bool negative = !exponent.empty() && exponent[0] == '-';
    for (char c : exponent)
        if (IsDigit(c) && e < 100000000)
            e = e * 10 + (c - '0');
    if (negative)
        e = -e;
    return (whole > 0 ? whole : -leadingZeros) + e;
}

} // namespace

std::string Format(double value, int decimals) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point.
    char buf[400];
    std::to_chars_result r =
        decimals < 0 ? std::to_chars(buf, buf + sizeof buf, value)
                     : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                     decimals > 60 ? 60 : decimals);
    return std::string(buf, r.ptr);
}

void FormatInto(double value, std::string& out) {
    if (std::isnan(value)) {
        out.assign("nan");
        return;
    }
    if (std::isinf(value)) {
        out.assign(value < 0 ? "-inf" : "inf");
        return;
    }
    // The shortest text of a double is at most 24 characters.
    char buf[32];
    out.assign(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

size_t Parse(std::string_view text, double& value, bool nonFinite) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0) {
        if (!nonFinite)
            return 0;
        std::string_view rest = text.substr(start);
        size_t n = StartsWithWord(rest, "infinity");
        if (!n)
            n = StartsWithWord(rest, "inf");
        if (n) {
            value = negative ? -HUGE_VAL : HUGE_VAL;
            return start + n;
        }
        if (StartsWithWord(rest, "nan")) {
            value = std::numeric_limits<double>::quiet_NaN();
            return start + 3;
        }
        return 0;
    }
    const size_t mantissaEnd = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // from_chars takes no "+" and always reads "." as the decimal mark.
    const char* b = text.data() + start;
    const char* e = text.data() + i;
    double d = 0;
    std::from_chars_result r = std::from_chars(b, e, d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        std::string_view exponent =
            mantissaEnd < i ? text.substr(mantissaEnd + 1, i - mantissaEnd - 1) : "";
        d = DecimalMagnitude(text.substr(start, mantissaEnd - start), exponent) > 0 ? HUGE_VAL
                                                                                    : 0.0;
    } else if (r.ec != std::errc() || r.ptr != e) {
        return 0;
    }
    value = negative ? -d : d;
    return i;
}

size_t Parse(std::string_view text, int64_t& value) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool plus = i < text.size() && text[i] == '+';
    // from_chars reads a "-" itself but takes no "+".
    const char* b = text.data() + i + (plus ? 1 : 0);
    const char* end = text.data() + text.size();
    if (plus && b < end && *b == '-')
        return 0;
    int64_t v = 0;
    std::from_chars_result r = std::from_chars(b, end, v);
    if (r.ec != std::errc())
        return 0;
    value = v;
    return size_t(r.ptr - text.data());
}

} // namespace NumberText
