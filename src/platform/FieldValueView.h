#pragma once
// FieldValueView: a database value read without a copy, for loops that read
// many rows (a grid's load).
#include "platform/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

// A field's value read without a copy: its type and its number or bytes.
// The bytes stay valid until the record set moves on or the field is read
// again (of a record set held in memory they are a copy, kept in own).
struct FieldValueView {
    enum class Type : uint8_t { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
    std::string own;
    // The view of a value (its bytes copied into own).
    void Set(const Variant& v);
};
