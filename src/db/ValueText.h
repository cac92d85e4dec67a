#pragma once
// ValueText: the texts a database value is shown, copied and exported as,
// and what kind of value a grid cell holds.
//
// In a grid a value shows as FormatValueForDisplay has it ("NULL", integers
// exact, reals to four decimals unless that would lose the value's every
// digit or its magnitude), except a BLOB: its bytes are no text, so
// it shows as "BLOB (n bytes)", or, when it is short, as its bytes in
// hexadecimal ("x'0A1B'"). Copies and exports carry the exact value
// instead: NULL as an empty field, a real with every digit (the shortest
// text that reads back to the same double), a BLOB as hexadecimal digits.
#include "platform/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ValueText {

// A cell's kind of value; the numbers are the grid's cell styles.
enum class Kind : uint8_t { Text = 0, Null = 1, Blob = 2, Integer = 3, Real = 4 };
Kind KindOf(const Variant& value);

// BLOBs of at most this many bytes show their bytes.
constexpr size_t ShownBlobBytes = 16;

// The grid text of a BLOB of size bytes whose first bytes are given.
std::string BlobText(std::string_view firstBytes, int64_t size);
// The grid text of a value (a BLOB whole).
std::string GridText(const Variant& value);
// The exact text of a value (NULL empty, a BLOB as its bytes); Field turns
// it into a copied or exported field.
std::string ExactText(const Variant& value);
// The exact text of a real, into out (replacing what it held), so a loop
// over many values reuses one string.
void ExactRealText(double value, std::string& out);
// Whether a real's exact text is the same as its grid text (display, as
// GlobalHelpers::DoubleDisplayText made it), told without making the exact
// text: true only when it is, false also when that is not known cheaply.
bool ExactRealTextIs(double value, std::string_view display);
// The grid text of a real into display, as DoubleDisplayText makes it, and
// ExactRealTextIs of the two, told from the digits the text was made of.
bool RealGridText(double value, std::string& display);
// The field of a cell in a copy or export, from its kind and exact text.
std::string Field(Kind kind, std::string_view exact);

// "PNG image", "JPEG image" or "GIF image" for bytes that start as one;
// empty for any other.
std::string ImageKind(std::string_view firstBytes);
// The tooltip of a BLOB cell: its size, and what image it is.
std::string BlobTooltip(std::string_view firstBytes, int64_t size);

} // namespace ValueText
