/*
 * Converts a value from one kind to another, compares values across kinds and derives the keys
 * that dictionaries file them under. A conversion reads its own kind directly and sends other
 * kinds through shared paths: DoubleValue falls back on Int64Value, and DataValue on StringValue.
 * Numeric conversions read a text whole if they can, and by its leading number otherwise. Equals
 * and HashKey build on these conversions, so a change to one of them can change which values
 * match.
 */
#include "platform/Variant.h"

#include "platform/Dictionary.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

// Rounds to the nearest ten-thousandth: 1.23456 scales to 12345.6 and is stored as 12346.
Currency Currency::FromDouble(double d) {
    double scaled = std::round(d * 10000.0);
    // The bound lies just inside the 64-bit range, so the cast below cannot overflow. The test is
    // negated so that NaN, which fails both comparisons, also stops here; it gives the upper end.
    if (!(scaled > -9.2e18 && scaled < 9.2e18))
        return Currency{scaled < 0 ? std::numeric_limits<int64_t>::min()
                                   : std::numeric_limits<int64_t>::max()};
    return Currency{int64_t(scaled)};
}

// A null pointer leaves the value Nil, so code that finds the Dictionary kind need not expect a
// null from here. The Array constructor keeps the same rule.
Variant::Variant(DictionaryPtr v) {
    if (v)
        mValue = std::move(v);
}

Variant::Variant(ArrayPtr v) {
    if (v)
        mValue = std::move(v);
}

std::string DoubleToText(double d) {
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-INF" : "INF";
    return NumberText::Format(d);
}

// Both read the whole text (blanks around it aside); the infinities and NaN
// as DoubleToText writes them read back.
bool TextToDouble(const std::string& s, double& out) {
    std::string t = Text::Trim(s);
    double d = 0;
    // The parse must use up the whole trimmed text, so "12abc" fails here. On failure out keeps
    // what it held.
    if (t.empty() || NumberText::Parse(t, d, true) != t.size())
        return false;
    out = d;
    return true;
}

bool TextToInt64(const std::string& s, int64_t& out) {
    std::string t = Text::Trim(s);
    int64_t i = 0;
    if (t.empty() || NumberText::Parse(t, i) != t.size())
        return false;
    out = i;
    return true;
}

// Tests the kind, not the content: a text such as "12" is not numeric, and neither are booleans,
// dates and colours, though they convert to numbers. Equals, BooleanValue and DateValue choose
// their path by this.
bool Variant::IsNumeric() const {
    switch (GetType()) {
    case Type::Int32:
    case Type::Int64:
    case Type::Single:
    case Type::Double:
    case Type::Currency:
        return true;
    default:
        return false;
    }
}

int64_t ClampToInt64(double d) {
    if (std::isnan(d))
        return 0;
    // The literal is 2^63, one past the largest int64_t, which a double cannot hold exactly. Hence
    // >= and not >: casting 2^63 itself would be undefined.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

int64_t Variant::Int64Value() const {
    switch (GetType()) {
    case Type::Int32:
        return std::get<int32_t>(mValue);
    case Type::Int64:
        return std::get<int64_t>(mValue);
    case Type::Single:
        return ClampToInt64(std::get<float>(mValue));
    case Type::Double:
        return ClampToInt64(std::get<double>(mValue));
    case Type::Currency:
        // Integer division drops the fraction toward zero, as ClampToInt64 does: -1.5 is held as
        // -15000 and gives -1.
        return std::get<::Currency>(mValue).TenThousandths / 10000;
    case Type::Boolean:
        return std::get<bool>(mValue) ? 1 : 0;
    case Type::Color:
        return std::get<::Color>(mValue).RGB();
    case Type::Date:
        return ClampToInt64(std::get<::Date>(mValue).UnixSeconds());
    case Type::String: {
        const std::string& s = std::get<std::string>(mValue);
        int64_t i;
        // Tried before the double, which is exact only up to 2^53: "9007199254740993" would lose
        // its last digit there. A text such as "2.9" goes on to the double and gives 2.
        if (TextToInt64(s, i))
            return i;
        double d;
        if (TextToDouble(s, d))
            return ClampToInt64(d);
        // A leading number, as "12abc", reads as its number.
        NumberText::Parse(s, d);
        return ClampToInt64(d);
    }
    default:
        return 0;
    }
}

double Variant::DoubleValue() const {
    switch (GetType()) {
    case Type::Single:
        return std::get<float>(mValue);
    case Type::Double:
        return std::get<double>(mValue);
    case Type::Currency:
        return std::get<::Currency>(mValue).ToDouble();
    case Type::Date:
        return std::get<::Date>(mValue).UnixSeconds();
    case Type::String: {
        double d;
        if (TextToDouble(std::get<std::string>(mValue), d))
            return d;
        NumberText::Parse(std::get<std::string>(mValue), d);
        return d;
    }
    default:
        // Integers, booleans and colours arrive here; kinds that Int64Value cannot convert give 0.
        return double(Int64Value());
    }
}

bool Variant::BooleanValue() const {
    switch (GetType()) {
    case Type::Boolean:
        return std::get<bool>(mValue);
    case Type::String: {
        const std::string& s = std::get<std::string>(mValue);
        if (Text::EqualsIgnoreCase(s, "true"))
            return true;
        if (Text::EqualsIgnoreCase(s, "false"))
            return false;
        // Any other text counts by its number: "2" is true and "0" is false.
        return DoubleValue() != 0;
    }
    case Type::Nil:
        return false;
    default:
        // Kinds that are not numbers are true by being present, even an empty array or the colour
        // black.
        return IsNumeric() ? DoubleValue() != 0 : true;
    }
}

std::string Variant::StringValue() const {
    switch (GetType()) {
    case Type::Nil:
        return std::string();
    case Type::Int32:
        return std::to_string(std::get<int32_t>(mValue));
    case Type::Int64:
        return std::to_string(std::get<int64_t>(mValue));
    case Type::Single:
        return DoubleToText(std::get<float>(mValue));
    case Type::Double:
        return DoubleToText(std::get<double>(mValue));
    case Type::Currency:
        return DoubleToText(std::get<::Currency>(mValue).ToDouble());
    case Type::Date:
        return std::get<::Date>(mValue).SQLDateTime();
    case Type::String:
        return std::get<std::string>(mValue);
    case Type::Boolean:
        return std::get<bool>(mValue) ? "True" : "False";
    case Type::Color: {
        // "&h" and six upper-case hexadecimal digits.
        char buf[8];
        auto r =
            std::to_chars(buf, buf + sizeof buf, std::get<::Color>(mValue).RGB() & 0xFFFFFF, 16);
        std::string hex(buf, r.ptr);
        // to_chars writes no leading zeros, so they are added here: pure blue is 255, "ff", and
        // becomes "&h0000FF". The mask above keeps hex to six digits, so the subtraction cannot
        // wrap.
        return "&h" + std::string(6 - hex.size(), '0') + Text::Uppercase(hex);
    }
    case Type::Data:
        return std::get<DataBlock>(mValue).Bytes;
    case Type::FolderItem:
        return std::get<::FolderItem>(mValue).NativePath();
    default:
        return std::string();
    }
}

::Color Variant::ColorValue() const {
    if (GetType() == Type::Color)
        return std::get<::Color>(mValue);
    if (GetType() == Type::String) {
        const std::string& s = std::get<std::string>(mValue);
        std::string hex = s;
        if (Text::StartsWith(hex, "&h", true))
            hex = hex.substr(2);
        else if (Text::StartsWith(hex, "#"))
            hex = hex.substr(1);
        unsigned v = 0;
        auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        // from_chars stops at the first character that is not a hexadecimal digit and accepts what
        // came before. With no digit at all, or a number beyond 32 bits, it reports an error and
        // the result is black.
        if (r.ec == std::errc())
            return ::Color::FromRGB(v & 0xFFFFFF);
        return ::Color();
    }
    // Other kinds are read as a packed RGB number: 65280 is 0x00FF00, pure green.
    return ::Color::FromRGB(uint32_t(Int64Value()) & 0xFFFFFF);
}

::Currency Variant::CurrencyValue() const {
    if (GetType() == Type::Currency)
        return std::get<::Currency>(mValue);
    if (IsInteger())
        return ::Currency{Int64Value() * 10000};
    // Text and fractional numbers go through double and are rounded to ten-thousandths: "1.5"
    // gives 15000.
    return ::Currency::FromDouble(DoubleValue());
}

::Date Variant::DateValue() const {
    if (GetType() == Type::Date)
        return std::get<::Date>(mValue);
    if (GetType() == Type::String) {
        ::Date d = ::Date::FromUnixSeconds(0);
        if (::Date::FromSQLDateTime(std::get<std::string>(mValue), d))
            return d;
    }
    // A number counts as seconds since the Unix epoch. Everything else, including a text that did
    // not parse as a date, gives the epoch itself.
    return ::Date::FromUnixSeconds(IsNumeric() ? DoubleValue() : 0);
}

DictionaryPtr Variant::DictionaryValue() const {
    if (GetType() == Type::Dictionary)
        return std::get<DictionaryPtr>(mValue);
    // A dictionary stored through an ObjectPtr has the Object kind, so the cast recovers it; any
    // other object gives null. The result shares the dictionary, so changes made through it show
    // in this value too.
    if (GetType() == Type::Object)
        return std::dynamic_pointer_cast<Dictionary>(std::get<ObjectPtr>(mValue));
    return nullptr;
}

ArrayPtr Variant::ArrayValue() const {
    return GetType() == Type::Array ? std::get<ArrayPtr>(mValue) : nullptr;
}

std::string Variant::DataValue() const {
    if (GetType() == Type::Data)
        return std::get<DataBlock>(mValue).Bytes;
    return StringValue();
}

::FolderItem Variant::FolderItemValue() const {
    if (GetType() == Type::FolderItem)
        return std::get<::FolderItem>(mValue);
    if (GetType() == Type::String)
        return ::FolderItem::FromPath(std::get<std::string>(mValue));
    return ::FolderItem();
}

ObjectPtr Variant::ObjectValue() const {
    switch (GetType()) {
    case Type::Object:
        return std::get<ObjectPtr>(mValue);
    case Type::Dictionary:
        return std::get<DictionaryPtr>(mValue);
    // Arrays also end here: Array is a plain vector and does not derive from Object.
    default:
        return nullptr;
    }
}

bool Variant::Equals(const Variant& o) const {
    Type a = GetType(), b = o.GetType();
    // Settled first, so that nil equals only nil and never 0 or "", which the conversions below
    // would make of it.
    if (a == Type::Nil || b == Type::Nil)
        return a == b;
    if (IsNumeric() && o.IsNumeric()) {
        // Two integers are compared as integers, since large ones that differ can round to the
        // same double.
        if (IsInteger() && o.IsInteger())
            return Int64Value() == o.Int64Value();
        return DoubleValue() == o.DoubleValue();
    }
    if (a == Type::String && b == Type::String)
        return Text::EqualsIgnoreCase(std::get<std::string>(mValue),
                                      std::get<std::string>(o.mValue));
    if (a != b) {
        // Text against another kind compares the texts: 5 equals "5" but not "5.0". This comes
        // before the boolean test, so True equals "TRUE" but not "1".
        if (a == Type::String || b == Type::String)
            return Text::EqualsIgnoreCase(StringValue(), o.StringValue());
        // The other side is reduced to its truth value, so True equals 2 as well as 1.
        if (a == Type::Boolean || b == Type::Boolean)
            return BooleanValue() == o.BooleanValue();
        return false;
    }
    // Both sides now have the same kind. Dictionaries, arrays and objects compare by pointer, so
    // two arrays with equal elements are still different.
    switch (a) {
    case Type::Date:
        return std::get<::Date>(mValue) == std::get<::Date>(o.mValue);
    case Type::Boolean:
        return std::get<bool>(mValue) == std::get<bool>(o.mValue);
    case Type::Color:
        return std::get<::Color>(mValue) == std::get<::Color>(o.mValue);
    case Type::Dictionary:
        return std::get<DictionaryPtr>(mValue) == std::get<DictionaryPtr>(o.mValue);
    case Type::Array:
        return std::get<ArrayPtr>(mValue) == std::get<ArrayPtr>(o.mValue);
    case Type::Data:
        return std::get<DataBlock>(mValue) == std::get<DataBlock>(o.mValue);
    case Type::FolderItem:
        return std::get<::FolderItem>(mValue) == std::get<::FolderItem>(o.mValue);
    case Type::Object:
        return std::get<ObjectPtr>(mValue) == std::get<ObjectPtr>(o.mValue);
    default:
        return false;
    }
}

namespace {
// The tag character, then the text. (GCC 12 warns falsely about a literal
// plus a std::string once that is inlined at -O3.)
std::string Tagged(char tag, std::string text) {
    text.insert(text.begin(), tag);
    return text;
}
} // namespace

// The leading tag keeps kinds apart, so the number 5 ("n5") and the text "5" ("s5") have different
// keys although Equals matches them. The numeric kinds share one tag, and text is case-folded, so
// "Abc" and "ABC" share a key.
std::string Variant::HashKey() const {
    switch (GetType()) {
    case Type::Nil:
        return "z";
    case Type::Int32:
    case Type::Int64:
        return Tagged('n', std::to_string(Int64Value()));
    case Type::Single:
    case Type::Double:
    case Type::Currency: {
        double d = DoubleValue();
        // Whole numbers are written as integers, so that 3.0 gets the key "n3" just as the integer
        // 3 does, and -0.0 gets "n0". The size limit keeps the cast in range and sends the
        // infinities to DoubleToText.
        if (d == std::floor(d) && std::fabs(d) < 9.2e18)
            return Tagged('n', std::to_string(int64_t(d)));
        return Tagged('n', DoubleToText(d));
    }
    case Type::String: {
        const std::string& text = std::get<std::string>(mValue);
        std::string key;
        key.reserve(text.size() + 1);
        key += 's';
        Text::AppendFoldCase(key, text);
        return key;
    }
    case Type::Boolean:
        return std::get<bool>(mValue) ? "b1" : "b0";
    case Type::Date:
        return Tagged('d', DoubleToText(std::get<::Date>(mValue).UnixSeconds()));
    case Type::Color:
        return Tagged('c', std::to_string(std::get<::Color>(mValue).RGB()));
    case Type::Data:
        return Tagged('x', std::get<DataBlock>(mValue).Bytes);
    case Type::FolderItem:
        return Tagged('f', std::get<::FolderItem>(mValue).NativePath());
    default: {
        // The object's identity: its address.
        if (GetType() == Type::Array)
            return Tagged('a', NumberText::Format(uintptr_t(std::get<ArrayPtr>(mValue).get())));
        // ObjectValue serves both the Dictionary and Object kinds, so one dictionary has the same
        // key under either. The address identifies the object only while it lives.
        return Tagged('o', NumberText::Format(uintptr_t(ObjectValue().get())));
    }
    }
}
