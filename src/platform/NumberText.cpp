#include "platform/NumberText.h"

#include <cmath>
#include <cstring>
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
    char buf[kShortTextSize];
    out.assign(buf, FormatShortest(value, buf));
}

size_t FormatShortest(double value, char* buf) {
    auto put = [buf](std::string_view s) {
        std::memcpy(buf, s.data(), s.size());
        return s.size();
    };
    if (std::isnan(value))
        return put("nan");
    if (std::isinf(value))
        return put(value < 0 ? "-inf" : "inf");
    // The shortest text of a double is at most 24 characters.
    return size_t(std::to_chars(buf, buf + kShortTextSize, value).ptr - buf);
}

// The whole part and the fraction are scaled apart: multiplying a large
// value by 10000 at once would round it and show digits the value does not
// have.
size_t FormatFourDecimals(double d, char* buf, ShownDecimal* decimal) {
    if (decimal)
        decimal->isDecimal = false;
    // Beyond the count's range the shortest text that reads back to the
    // same double; the infinities and NaN as DoubleToText writes them.
    if (!(std::fabs(d) < 9.2e14)) {
        if (std::isnan(d)) {
            std::memcpy(buf, "NaN", 3);
            return 3;
        }
        if (std::isinf(d)) {
            std::memcpy(buf, d < 0 ? "-INF" : "INF", d < 0 ? 4 : 3);
            return d < 0 ? 4 : 3;
        }
        return FormatShortest(d, buf);
    }
    const double whole = std::trunc(d);
    const int64_t count = int64_t(whole) * 10000 + int64_t(std::round((d - whole) * 10000.0));
    // A value that four decimals leave no digit of (1e-300, -0.00004) is no
    // 0: it shows its shortest text too.
    if (count == 0 && d != 0)
        return FormatShortest(d, buf);
    const uint64_t magnitude = count < 0 ? uint64_t(-count) : uint64_t(count);
    // A sign, at most 15 digits, "." and four decimals.
    char* p = buf;
    if (count < 0)
        *p++ = '-';
    p = std::to_chars(p, buf + kShortTextSize, magnitude / 10000).ptr;
    unsigned fraction = unsigned(magnitude % 10000);
    // The digits shown: the whole number's, then the fraction's up to its
    // last one that is not 0.
    static constexpr uint64_t kDropped[] = {1, 10, 100, 1000, 10000};
    int decimals = 0;
    if (fraction) {
        *p++ = '.';
        for (unsigned unit = 1000; fraction; unit /= 10) {
            *p++ = char('0' + fraction / unit);
            fraction %= unit;
            ++decimals;
        }
    }
    if (decimal) {
        decimal->isDecimal = true;
        decimal->digits = magnitude / kDropped[4 - decimals];
        decimal->decimals = decimals;
        decimal->negative = count < 0;
    }
    return size_t(p - buf);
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

std::string Grouped(int64_t value) {
    const std::string digits = Format(value);
    const size_t first = value < 0 ? 1 : 0;
    std::string out = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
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
