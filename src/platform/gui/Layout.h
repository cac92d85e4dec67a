#pragma once
// Layout data: the stored settings a window, container or control is built
// from. A block is an ordered list of entries, each a setting name and a
// typed value; entries are applied in their stored order, as assignments in
// code would be, so a later entry wins over an earlier one. Names match
// settings without regard to case. A name the class does not know is passed
// over: blocks hold settings (such as Composite or MacProcID) that nothing
// reads.
//
// Tables are written with the typed makers: {"Width", Int(604)},
// {"Title", Str("...")}, {"Visible", Bool(true)}.
#include "platform/Variant.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class Control;

namespace Layout {

// The kinds a stored value has: Boolean, Integer (and every enumeration),
// Single, Double, Colour, String and the one-byte enumeration (FontUnit).
using Value = std::variant<bool, int64_t, float, double, Color, std::string, uint8_t>;

struct Entry {
    std::string Name;
    Value Setting;
};
using Block = std::vector<Entry>;

inline Value Bool(bool v) {
    return Value(std::in_place_type<bool>, v);
}
inline Value Int(int64_t v) {
    return Value(std::in_place_type<int64_t>, v);
}
inline Value Single(float v) {
    return Value(std::in_place_type<float>, v);
}
inline Value Double(double v) {
    return Value(std::in_place_type<double>, v);
}
inline Value Colour(uint32_t rgb) {
    return Value(std::in_place_type<Color>, Color::FromRGB(rgb));
}
inline Value Str(std::string v) {
    return Value(std::in_place_type<std::string>, std::move(v));
}
inline Value Byte(uint8_t v) {
    return Value(std::in_place_type<uint8_t>, v);
}

// The value as the setting's type; a value of another kind raises
// TypeMismatchException.
bool AsBool(const Value& v);
int64_t AsInt(const Value& v);
double AsDouble(const Value& v);
Color AsColor(const Value& v);
const std::string& AsString(const Value& v);

// Applies the block's entries, in order, to the target.
void Apply(Control& target, const Block& block);

// The index every named control of the program carries.
constexpr int64_t kControlIndex = -2147483648LL;

} // namespace Layout
