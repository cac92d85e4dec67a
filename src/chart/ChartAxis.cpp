#include "chart/ChartAxis.h"

#include "chart/ChartData.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace Chart {
namespace {

// A step of 1, 2 or 5 times a power of ten, at least raw.
double NiceStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f <= 1 + 1e-9 ? 1 : f <= 2 + 1e-9 ? 2 : f <= 5 + 1e-9 ? 5 : 10) * power;
}

// An exponent form without the noise: "1.5e-9", "2e15".
std::string Scientific(double v, int decimals) {
    char buf[48];
    auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals).ptr;
    std::string s(buf, end);
    const size_t e = s.find('e');
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.')
            mantissa.pop_back();
    }
    const bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

constexpr int64_t kMinute = 60, kHour = 3600, kDay = 86400;
// Below this an axis's span would leave the normal doubles.
constexpr double kSmallest = 1e-280;
// A value's text may be this many units of its last place off (ValueText).
constexpr double kNoiseUnits = 64;
constexpr double kMaxDouble = std::numeric_limits<double>::max();
// The largest step: a power of ten that the doubles hold.
constexpr double kLargestStep = 1e308;

std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::string NumberLabel(double v, double step) {
    if (std::abs(v) < step * 1e-9)
        v = 0;
    if (v == 0)
        return "0";
    const double magnitude = std::abs(v);
    const int stepPower = int(std::floor(std::log10(step) + 1e-9));
    if (magnitude >= 1e9 || (magnitude < 1e-4 && stepPower < -6) || stepPower < -8) {
        const int valuePower = int(std::floor(std::log10(magnitude) + 1e-9));
        return Scientific(v, std::clamp(valuePower - stepPower, 0, 15));
    }
    return NumberText::Format(v, std::max(0, -stepPower));
}

Axis NumberAxis(double lo, double hi, int maxTicks, bool zero) {
    maxTicks = std::clamp(maxTicks, 2, 1000);
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        lo = 0, hi = 1;
    if (zero)
        lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
    // Spans are reckoned in halves, which stay finite for any two doubles
    // (hi - lo would not near the largest ones).
    if (hi / 2 - lo / 2 < kSmallest / 2) {
        const double middle = lo / 2 + hi / 2;
        const double around = std::max(std::abs(middle) * 0.1, middle == 0 ? 1.0 : kSmallest);
        lo = std::max(middle - around, -kMaxDouble);
        hi = std::min(middle + around, kMaxDouble);
    }
    const double halfSpan = hi / 2 - lo / 2;
    const auto stepFor = [](double raw) { return NiceStep(std::min(raw, kLargestStep)); };
    double step = stepFor(halfSpan / (maxTicks - 1) * 2);
    Axis axis;
    // The ticks are the step's multiples from min to max (each reckoned as
    // its multiple: adding steps up may pass the largest double on the way).
    double first = 0;
    int count = 0;
    // Rounding may give one tick more than asked: the next step then.
    for (int round = 0; round < 8; ++round) {
        // Whole steps around the values, unless such a step leaves the
        // doubles: that end is then the value itself.
        axis.min = std::floor(lo / step + 1e-9) * step;
        axis.max = std::ceil(hi / step - 1e-9) * step;
        if (!std::isfinite(axis.min))
            axis.min = lo;
        if (!std::isfinite(axis.max))
            axis.max = hi;
        first = std::ceil(axis.min / step - 1e-9);
        count = int(std::llround(std::floor(axis.max / step + 1e-9) - first));
        if (count <= maxTicks - 1)
            break;
        step = stepFor(step * 1.5);
    }
    for (int i = 0; i <= count; ++i) {
        const double v = (first + i) * step;
        axis.ticks.push_back({v, NumberLabel(v, step)});
    }
    // An axis without two of the step's multiples is labelled at its ends.
    if (axis.ticks.size() < 2)
        axis.ticks = {{axis.min, NumberLabel(axis.min, step)},
                      {axis.max, NumberLabel(axis.max, step)}};
    return axis;
}

std::string ValueText(double v) {
    if (!std::isfinite(v) || v == 0)
        return NumberText::Format(v);
    // The fewest significant digits that read back within a few units of
    // the last place: what arithmetic on doubles leaves there is noise.
    const double unit = std::nextafter(std::abs(v), HUGE_VAL) - std::abs(v);
    char buf[48];
    for (int digits = 1; digits < 17; ++digits) {
        const auto end =
            std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits).ptr;
        double back = 0;
        if (NumberText::Parse(std::string_view(buf, size_t(end - buf)), back) > 0 &&
            std::abs(back - v) <= kNoiseUnits * unit)
            return NumberText::Format(back);
    }
    return NumberText::Format(v);
}

Axis TimeAxis(double lo, double hi, int maxTicks) {
    maxTicks = std::clamp(maxTicks, 2, 1000);
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        lo = 0, hi = kDay;
    lo = std::clamp(lo, kFirstMoment, kLastMoment);
    hi = std::clamp(hi, kFirstMoment, kLastMoment);
    if (lo == hi)
        lo -= kDay, hi += kDay;
    Axis axis;
    axis.min = lo;
    axis.max = hi;
    const double span = hi - lo;
    static const int64_t kFixed[] = {
        1,        2,           5,           10,           15,           30,
        kMinute,  2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
        kHour,    2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay,
        2 * kDay, 7 * kDay};
    const auto fits = [&](double step) { return span / step <= maxTicks - 1; };
    for (int64_t step : kFixed) {
        if (!fits(double(step)))
            continue;
        const bool spansDays =
            CivilOf(int64_t(std::floor(lo))).day != CivilOf(int64_t(std::floor(hi))).day ||
            span >= kDay;
        for (double t = std::ceil(lo / double(step)) * double(step); t <= hi; t += double(step)) {
            const Civil c = CivilOf(int64_t(t));
            std::string date = TimeText(double(UnixOf(c.year, c.month, c.day)));
            std::string label;
            if (step >= kDay)
                label = date;
            else if (step >= kMinute)
                label = (spansDays ? date.substr(5) + " " : std::string()) + Two(c.hour) + ":" +
                        Two(c.minute);
            else
                label = Two(c.hour) + ":" + Two(c.minute) + ":" + Two(c.second);
            axis.ticks.push_back({t, label});
        }
        return axis;
    }
    // Months, then years by 1, 2, 5 times a power of ten.
    const Civil first = CivilOf(int64_t(std::floor(lo)));
    for (int months : {1, 2, 3, 6}) {
        if (!fits(months * 30.44 * kDay))
            continue;
        int64_t y = first.year;
        int m = ((first.month - 1) / months) * months + 1;
        for (;;) {
            const double t = double(UnixOf(y, m, 1));
            if (t > hi)
                break;
            if (t >= lo)
                axis.ticks.push_back({t, TimeText(t).substr(0, 7)});
            m += months;
            if (m > 12)
                m -= 12, ++y;
        }
        return axis;
    }
    const int64_t years =
        std::max<int64_t>(1, int64_t(NiceStep(span / (365.25 * kDay) / (maxTicks - 1))));
    const int64_t startYear = first.year - ((first.year % years) + years) % years;
    for (int64_t y = startYear;; y += years) {
        const double t = double(UnixOf(y, 1, 1));
        if (t > hi)
            break;
        if (t >= lo)
            axis.ticks.push_back({t, std::to_string(y)});
    }
    return axis;
}

} // namespace Chart
