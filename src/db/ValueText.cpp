#include "db/ValueText.h"

#include "db/GlobalHelpers.h"
#include "platform/Hex.h"
#include "platform/NumberText.h"

#include <cmath>

namespace ValueText {

Kind KindOf(const Variant& value) {
    switch (value.GetType()) {
    case Variant::Type::Nil:
        return Kind::Null;
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return Kind::Integer;
    case Variant::Type::Single:
    case Variant::Type::Double:
        return Kind::Real;
    case Variant::Type::Data:
        return Kind::Blob;
    default:
        return Kind::Text;
    }
}

std::string BlobText(std::string_view firstBytes, int64_t size) {
    if (size >= 0 && size_t(size) <= ShownBlobBytes && firstBytes.size() == size_t(size))
        return "x'" + Hex::Of(firstBytes) + "'";
    return "BLOB (" + NumberText::Format(size) + (size == 1 ? " byte)" : " bytes)");
}

std::string GridText(const Variant& value) {
    if (value.GetType() == Variant::Type::Data) {
        const std::string bytes = value.DataValue();
        return BlobText(bytes, int64_t(bytes.size()));
    }
    return GlobalHelpers::FormatValueForDisplay(value);
}

std::string ExactText(const Variant& value) {
    switch (value.GetType()) {
    case Variant::Type::Nil:
        return std::string();
    case Variant::Type::Single:
    case Variant::Type::Double: {
        std::string text;
        ExactRealText(value.DoubleValue(), text);
        return text;
    }
    case Variant::Type::Data:
        return value.DataValue();
    default:
        return GlobalHelpers::FormatValueForDisplay(value);
    }
}

void ExactRealText(double value, std::string& out) {
    NumberText::FormatInto(value, out);
}

namespace {
// Whether a display text of so many bytes, the decimal of the digits (so
// many of them significant, decimals of them after the point) with its
// sign, is the value's exact text.
bool DecimalIsExact(double value, bool negative, uint64_t digits, int decimals, int significant,
                    size_t size) {
    // The double nearest to the decimal (both operands are exact doubles
    // and one division rounds correctly): when it is the value, the decimal
    // of at most 15 significant digits is the value's one decimal of so few
    // digits, and so its shortest text has these digits.
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    const double decimal = double(digits) / kScale[decimals];
    if ((negative ? -decimal : decimal) != value)
        return false;
    // The shortest text is fixed notation (the display text) unless the
    // scientific one ("d.ddde+XX", two exponent digits in this range) is
    // shorter; a tie keeps fixed notation.
    // The zeros that end a whole number are no digits of the mantissa.
    int kept = 0;
    if (decimals == 0)
        for (uint64_t d = digits; d != 0 && d % 10 == 0; d /= 10)
            ++kept;
    const int mantissa = significant - kept;
    const size_t scientific = size_t(negative) + size_t(mantissa) + (mantissa > 1 ? 1 : 0) + 4;
    return size <= scientific;
}
} // namespace

bool ExactRealTextIs(double value, std::string_view display) {
    // The display text as a decimal: its digits as one integer and how many
    // of them follow the point (at most four).
    size_t i = 0;
    const bool negative = !display.empty() && display[0] == '-';
    if (negative)
        ++i;
    uint64_t digits = 0;
    int decimals = -1;
    int significant = 0;
    for (; i < display.size(); ++i) {
        const char c = display[i];
        if (c == '.') {
            if (decimals >= 0)
                return false;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || significant >= 15)
            return false;
        digits = digits * 10 + uint64_t(c - '0');
        if (digits != 0)
            ++significant;
        if (decimals >= 0 && ++decimals > 4)
            return false;
    }
    if (significant == 0)
        // "0": the exact text of +0 only ("-0" for -0).
        return value == 0 && !std::signbit(value) && display == "0";
    if (decimals < 0)
        decimals = 0;
    else if (display.back() == '0')
        return false; // not a display text: those end no fraction with 0
    return DecimalIsExact(value, negative, digits, decimals, significant, display.size());
}

bool RealGridText(double value, std::string& display) {
    uint64_t digits = 0;
    int decimals = 0;
    bool negative = false;
    if (!GlobalHelpers::DoubleDisplayDecimal(value, display, digits, decimals, negative))
        return ExactRealTextIs(value, display);
    if (digits == 0)
        return value == 0 && !std::signbit(value);
    // Its significant digits: from the first that is not 0 on, at most 15.
    int significant = 1;
    for (uint64_t ten = 10; significant < 16 && digits >= ten; ten *= 10)
        ++significant;
    if (significant > 15)
        return false;
    return DecimalIsExact(value, negative, digits, decimals, significant, display.size());
}

std::string Field(Kind kind, std::string_view exact) {
    switch (kind) {
    case Kind::Null:
        return std::string();
    case Kind::Blob:
        return Hex::Of(exact);
    default:
        return std::string(exact);
    }
}

std::string ImageKind(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return "PNG image";
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF")
        return "JPEG image";
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return "GIF image";
    return std::string();
}

std::string BlobTooltip(std::string_view firstBytes, int64_t size) {
    std::string tip = "BLOB of " + NumberText::Format(size) + (size == 1 ? " byte" : " bytes");
    const std::string image = ImageKind(firstBytes);
    if (!image.empty())
        tip += " (" + image + ")";
    return tip;
}

} // namespace ValueText
