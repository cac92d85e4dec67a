#pragma once
// Chart axes: the range an axis spans and its ticks with their labels.
//
// A number axis steps by 1, 2 or 5 times a power of ten and spans whole
// steps around the values (near the largest doubles, where a whole step
// would leave them, that end is the value itself); its labels have the
// decimals the step needs, or are written with an exponent ("1.5e-9",
// "2e15") where plain digits would run long. A time axis (Unix seconds, UTC) steps by seconds,
// minutes, hours, days, weeks, months or years, spans the values exactly and labels its ticks as
// much of "YYYY-MM-DD HH:MM:SS" as the step needs. No values (lo > hi, or not finite) give 0 to 1;
// one value (lo == hi) a range around it.
#include <string>
#include <vector>

namespace Chart {

// The moments a time axis spans: 0000-01-01 to 9999-12-31 23:59:59, as
// SQLite's date functions do.
constexpr double kFirstMoment = -62167219200.0, kLastMoment = 253402300799.0;

struct Tick {
    double value = 0;
    std::string label;
};

struct Axis {
    double min = 0, max = 1;
    std::vector<Tick> ticks;
    // Where a value falls along the axis, 0 at min and 1 at max (reckoned in
    // halves, so an axis from near the lowest double to near the highest
    // places its values too).
    double Fraction(double v) const {
        return max > min ? (v / 2 - min / 2) / (max / 2 - min / 2) : 0.5;
    }
    // The value at a fraction of the axis (the inverse of Fraction).
    double At(double fraction) const { return min * (1 - fraction) + max * fraction; }
};

// At most maxTicks ticks (at least 2); with zero the range includes 0.
Axis NumberAxis(double lo, double hi, int maxTicks, bool zero = false);
Axis TimeAxis(double lo, double hi, int maxTicks);

// The value's text with the decimals a step of `step` needs (a histogram
// bin's texts).
std::string NumberLabel(double v, double step);

// A value's text for the hover: the fewest significant digits that stand
// for the value within the noise that arithmetic on doubles leaves in its
// last places (a few dozen units of the last place), so "80559.96", not
// "80559.95999999995"; a value's own digits stay.
std::string ValueText(double v);

} // namespace Chart
