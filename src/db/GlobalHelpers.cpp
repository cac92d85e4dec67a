#include "db/GlobalHelpers.h"

#include "platform/NumberText.h"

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
    if (name.find(']') == std::string::npos)
        return Enclose('[', name, ']');
    return Enclose('"', Text::ReplaceAll(name, "\"", "\"\""), '"');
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

// Four decimals as a signed 64-bit count of ten-thousandths, halves away
// from zero; trailing zeros and a bare "." are left out. The whole part and
// the fraction are scaled apart: multiplying a large value by 10000 at once
// would round it and show digits the value does not have.
std::string DoubleText(double d) {
    // Beyond the count's range (and for infinities and NaN) the shortest
    // text that reads back to the same double.
    if (!(std::fabs(d) < 9.2e14))
        return DoubleToText(d);
    double whole = std::trunc(d);
    int64_t count = int64_t(whole) * 10000 + int64_t(std::round((d - whole) * 10000.0));
    uint64_t magnitude = count < 0 ? uint64_t(-count) : uint64_t(count);
    std::string out = count < 0 ? "-" : "";
    out += NumberText::Format(magnitude / 10000);
    unsigned fraction = unsigned(magnitude % 10000);
    if (fraction) {
        out += '.';
        for (unsigned unit = 1000; fraction; unit /= 10) {
            out += char('0' + fraction / unit);
            fraction %= unit;
        }
    }
    return out;
}

} // namespace

std::string FormatValueForDisplay(const Variant& value) {
    switch (value.GetType()) {
    case Variant::Type::Nil:
        return "NULL";
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return IntegerText(value.Int64Value());
    case Variant::Type::Single:
    case Variant::Type::Double:
        return DoubleText(value.DoubleValue());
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
