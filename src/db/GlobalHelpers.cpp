#include "db/GlobalHelpers.h"

#include "platform/NumberText.h"
#include "sql/SqlQuote.h"

#include <charconv>
#include <cmath>

namespace GlobalHelpers {

namespace {
// Built by appending: g++ 12 warns falsely (-Wrestrict) about "[" + name + "]".
std::string Enclose(char open, std::string_view text, char close) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(open);
    out.append(text);
    out.push_back(close);
    return out;
}
} // namespace

std::string BracketIdentifier(const std::string& name) {
    return Sql::QuoteBracketed(name);
}

std::string SingleQuote(const std::string& text) {
    return Enclose('\'', text, '\'');
}

std::string EscapeSingleQuotes(const std::string& text) {
    return Text::ReplaceAll(text, "'", "''");
}

std::string ConvertFromEncoding(const std::string& text, TextEncoding encoding) {
    return Text::ConvertEncoding(text, encoding, TextEncoding::UTF8);
}

namespace {

std::string IntegerText(int64_t v) {
    return NumberText::Format(v);
}

} // namespace

// Four decimals as a signed 64-bit count of ten-thousandths, halves away
// from zero; trailing zeros and a bare "." are left out. The whole part and
// the fraction are scaled apart: multiplying a large value by 10000 at once
// would round it and show digits the value does not have.
void DoubleDisplayText(double d, std::string& out) {
    uint64_t digits;
    int decimals;
    bool negative;
    DoubleDisplayDecimal(d, out, digits, decimals, negative);
}

bool DoubleDisplayDecimal(double d, std::string& out, uint64_t& digits, int& decimals,
                          bool& negative) {
    // Beyond the count's range the shortest text that reads back to the
    // same double; the infinities and NaN as DoubleToText writes them.
    if (!(std::fabs(d) < 9.2e14)) {
        if (std::isnan(d))
            out.assign("NaN");
        else if (std::isinf(d))
            out.assign(d < 0 ? "-INF" : "INF");
        else
            NumberText::FormatInto(d, out);
        return false;
    }
    const double whole = std::trunc(d);
    const int64_t count = int64_t(whole) * 10000 + int64_t(std::round((d - whole) * 10000.0));
    // A value that four decimals leave no digit of (1e-300, -0.00004) is no
    // 0: it shows its shortest text too.
    if (count == 0 && d != 0) {
        NumberText::FormatInto(d, out);
        return false;
    }
    const uint64_t magnitude = count < 0 ? uint64_t(-count) : uint64_t(count);
    // A sign, at most 15 digits, "." and four decimals.
    char buf[32];
    char* p = buf;
    if (count < 0)
        *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, magnitude / 10000).ptr;
    unsigned fraction = unsigned(magnitude % 10000);
    // The digits shown: the whole number's, then the fraction's up to its
    // last one that is not 0.
    static constexpr uint64_t kDropped[] = {1, 10, 100, 1000, 10000};
    decimals = 0;
    if (fraction) {
        *p++ = '.';
        for (unsigned unit = 1000; fraction; unit /= 10) {
            *p++ = char('0' + fraction / unit);
            fraction %= unit;
            ++decimals;
        }
    }
    digits = magnitude / kDropped[4 - decimals];
    negative = count < 0;
    out.assign(buf, p);
    return true;
}

std::string FormatValueForDisplay(const Variant& value) {
    switch (value.GetType()) {
    case Variant::Type::Nil:
        return "NULL";
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return IntegerText(value.Int64Value());
    case Variant::Type::Single:
    case Variant::Type::Double: {
        std::string text;
        DoubleDisplayText(value.DoubleValue(), text);
        return text;
    }
    default:
        return value.StringValue();
    }
}

std::string StripExtension(const std::string& name) {
    return name.substr(0, name.find('.'));
}

void Increment(int64_t& value, int64_t amount) {
    value += amount;
}

} // namespace GlobalHelpers
