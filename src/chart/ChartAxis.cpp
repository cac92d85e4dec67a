#include "chart/ChartAxis.h"

#include "chart/ChartData.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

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
// Beyond these an axis's span or its steps would leave the doubles.
constexpr double kLargest = 4e307, kSmallest = 1e-280;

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
    // The span, and each step's place, stay finite and above the smallest
    // normal numbers.
    lo = std::clamp(lo, -kLargest, kLargest);
    hi = std::clamp(hi, -kLargest, kLargest);
    if (hi - lo < kSmallest) {
        const double middle = lo / 2 + hi / 2;
        const double around = std::max(std::abs(middle) * 0.1, middle == 0 ? 1.0 : kSmallest);
        lo = middle - around, hi = middle + around;
    }
    double step = NiceStep((hi - lo) / (maxTicks - 1));
    Axis axis;
    // Rounding may give one tick more than asked: the next step then.
    for (int round = 0; round < 8; ++round) {
        axis.min = std::floor(lo / step + 1e-9) * step;
        axis.max = std::ceil(hi / step - 1e-9) * step;
        if ((axis.max - axis.min) / step <= maxTicks - 1 + 1e-9)
            break;
        step = NiceStep(step * 1.5);
    }
    const int count = int(std::llround((axis.max - axis.min) / step));
    for (int i = 0; i <= count; ++i) {
        const double v = axis.min + i * step;
        axis.ticks.push_back({v, NumberLabel(v, step)});
    }
    return axis;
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
