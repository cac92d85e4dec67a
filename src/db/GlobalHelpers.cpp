/*
 * Stateless helpers that quote SQL text, convert encodings and word database values for a grid.
 * Both double formatters go through NumberText::FormatFourDecimals, so a cell reads the same
 * whether its text came from FormatValueForDisplay or from DoubleDisplayDecimal.
 */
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
    // Run this before SingleQuote: it's becomes it''s, then 'it''s'. The other way round, the
    // enclosing quotes would be doubled too.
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

// The platform's grid text of a double (NumberText::FormatFourDecimals), so
// that a grid's row store, which keeps reals as reals, shows the same text.
void DoubleDisplayText(double d, std::string& out) {
    char buf[NumberText::kShortTextSize];
    out.assign(buf, NumberText::FormatFourDecimals(d, buf));
}

bool DoubleDisplayDecimal(double d, std::string& out, uint64_t& digits, int& decimals,
                          bool& negative) {
    char buf[NumberText::kShortTextSize];
    NumberText::ShownDecimal decimal;
    out.assign(buf, NumberText::FormatFourDecimals(d, buf, &decimal));
    // out already holds the finished text here, so a caller can still use it after false.
    if (!decimal.isDecimal)
        return false;
    // For -0.5 this gives digits 5, decimals 1 and negative true.
    digits = decimal.digits;
    decimals = decimal.decimals;
    negative = decimal.negative;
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
    // A single is widened first; 0.1f becomes 0.100000001..., which four decimals bring back to
    // 0.1.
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
    // Without a dot, find gives npos and substr keeps the whole name. "a.tar.gz" gives "a", and a
    // name that starts with a dot gives empty text.
    return name.substr(0, name.find('.'));
}

void Increment(int64_t& value, int64_t amount) {
    value += amount;
}

} // namespace GlobalHelpers
