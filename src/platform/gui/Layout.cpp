/*
 * Reads typed values out of layout entries and applies a block of entries to a control. A reader
 * throws for a value of another kind, with two widenings: AsInt also takes a one-byte value, and
 * AsDouble a float.
 */
#include "platform/gui/Layout.h"

#include "platform/Exceptions.h"
#include "platform/gui/Control.h"

namespace Layout {

namespace {
[[noreturn]] void Mismatch(const char* wanted) {
    throw TypeMismatchException(std::string("Layout value is not ") + wanted);
}
} // namespace

bool AsBool(const Value& v) {
    if (auto* b = std::get_if<bool>(&v))
        return *b;
    Mismatch("a Boolean");
}

int64_t AsInt(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v))
        return *i;
    if (auto* b = std::get_if<uint8_t>(&v))
        return *b;
    Mismatch("an Integer");
}

// Integers are not converted: Int(5) raises the exception here, Double(5) does not.
double AsDouble(const Value& v) {
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* f = std::get_if<float>(&v))
        return *f;
    Mismatch("a number");
}

Color AsColor(const Value& v) {
    if (auto* c = std::get_if<Color>(&v))
        return *c;
    Mismatch("a colour");
}

// The reference points into v and lasts only as long as v does.
const std::string& AsString(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    Mismatch("a String");
}

void Apply(Control& target, const Block& block) {
    for (const Entry& e : block)
        target.ApplySetting(e.Name, e.Setting);
}

} // namespace Layout
