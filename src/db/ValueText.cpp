#include "db/ValueText.h"

#include "db/GlobalHelpers.h"
#include "platform/NumberText.h"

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

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

std::string BlobText(std::string_view firstBytes, int64_t size) {
    if (size >= 0 && size_t(size) <= ShownBlobBytes && firstBytes.size() == size_t(size))
        return "x'" + Hex(firstBytes) + "'";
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
    case Variant::Type::Double:
        return NumberText::Format(value.DoubleValue());
    case Variant::Type::Data:
        return value.DataValue();
    default:
        return GlobalHelpers::FormatValueForDisplay(value);
    }
}

std::string Field(Kind kind, std::string_view exact) {
    switch (kind) {
    case Kind::Null:
        return std::string();
    case Kind::Blob:
        return Hex(exact);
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
