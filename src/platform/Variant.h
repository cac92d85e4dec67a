#pragma once
// Variant: the dynamically typed value of preferences, record columns and
// database cells. Dictionaries, arrays and objects are held by reference
// (shared), everything else by value.
#include "platform/Date.h"
#include "platform/FolderItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Base of every reference object a Variant can carry.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual const char* ClassName() const { return "Object"; }
};
using ObjectPtr = std::shared_ptr<Object>;

// A 24-bit RGB colour.
struct Color {
    uint8_t Red = 0, Green = 0, Blue = 0;
    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b) : Red(r), Green(g), Blue(b) {}
    static constexpr Color FromRGB(uint32_t rgb) {
        return Color(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    }
    constexpr uint32_t RGB() const { return (uint32_t(Red) << 16) | (uint32_t(Green) << 8) | Blue; }
    constexpr bool operator==(const Color& o) const { return RGB() == o.RGB(); }
};

// Fixed point: a signed 64-bit count of ten-thousandths.
struct Currency {
    int64_t TenThousandths = 0;
    static Currency FromDouble(double d);
    double ToDouble() const { return double(TenThousandths) / 10000.0; }
    bool operator==(const Currency& o) const { return TenThousandths == o.TenThousandths; }
};

class Dictionary;
class Variant;
using DictionaryPtr = std::shared_ptr<Dictionary>;
using Array = std::vector<Variant>;
using ArrayPtr = std::shared_ptr<Array>;

// Raw bytes, kept apart from text so that a Variant knows which it holds.
struct DataBlock {
    std::string Bytes;
    bool operator==(const DataBlock& o) const { return Bytes == o.Bytes; }
};

class Variant {
public:
    enum class Type {
        Nil,
        Int32,
        Int64,
        Single,
        Double,
        Currency,
        Date,
        String,
        Boolean,
        Color,
        Dictionary,
        Array,
        Data,
        FolderItem,
        Object
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : mValue(int32_t(v)) {}
    Variant(long v) : mValue(int64_t(v)) {}
    Variant(long long v) : mValue(int64_t(v)) {}
    Variant(float v) : mValue(v) {}
    Variant(double v) : mValue(v) {}
    Variant(Currency v) : mValue(v) {}
    Variant(const ::Date& v) : mValue(v) {}
    Variant(std::string v) : mValue(std::move(v)) {}
    Variant(const char* v) : mValue(std::string(v ? v : "")) {}
    Variant(bool v) : mValue(v) {}
    Variant(::Color v) : mValue(v) {}
    Variant(DictionaryPtr v);
    Variant(ArrayPtr v);
    Variant(DataBlock v) : mValue(std::move(v)) {}
    Variant(::FolderItem v) : mValue(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<::Object, T>>>
    Variant(std::shared_ptr<T> v) {
        if (v)
            mValue = ObjectPtr(std::move(v));
    }

    static Variant FromData(std::string bytes) { return Variant(DataBlock{std::move(bytes)}); }

    Type GetType() const { return Type(mValue.index()); }
    bool IsNil() const { return GetType() == Type::Nil; }
    bool IsNumeric() const;
    bool IsInteger() const { return GetType() == Type::Int32 || GetType() == Type::Int64; }

    // Conversions. Numbers convert among themselves and from text; a kind
    // with no sensible conversion gives the kind's zero value.
    int32_t IntegerValue() const { return int32_t(Int64Value()); }
    int64_t Int64Value() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    // Text of the value: numbers in a form that is the same in every locale,
    // booleans as "True"/"False", dates as SQL date-time, nil as "".
    std::string StringValue() const;
    ::Color ColorValue() const;
    ::Currency CurrencyValue() const;
    ::Date DateValue() const;
    DictionaryPtr DictionaryValue() const;
    ArrayPtr ArrayValue() const;
    std::string DataValue() const;
    ::FolderItem FolderItemValue() const;
    ObjectPtr ObjectValue() const;

    // Equality as the program compares values: texts without regard to case,
    // numbers by value across kinds, references by identity.
    bool Equals(const Variant& other) const;
    bool operator==(const Variant& other) const { return Equals(other); }

    // The key under which a Dictionary files this value (see Dictionary).
    std::string HashKey() const;

private:
    std::variant<std::monostate, int32_t, int64_t, float, double, ::Currency, ::Date, std::string,
                 bool, ::Color, DictionaryPtr, ArrayPtr, DataBlock, ::FolderItem, ObjectPtr>
        mValue;
};

// Formats a double as the shortest text that reads back to the same value,
// with "." as the decimal mark whatever the locale.
std::string DoubleToText(double d);
// Reads a number written with "." as the decimal mark; false on bad text.
bool TextToDouble(const std::string& s, double& out);
bool TextToInt64(const std::string& s, int64_t& out);
// Truncates toward zero; NaN gives 0 and values beyond the 64-bit range stop
// at its ends.
int64_t ClampToInt64(double d);
