/*
 * Colour arithmetic and a case-blind prefix count, all free functions without state. ReadableOn
 * builds on ContrastRatio, which in turn builds on RelativeLuminance, so a change to the luminance
 * formula shifts which text colours get adjusted.
 */
#include "editor/text/EditorHelpers.h"

#include "editor/text/CodePoints.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace EditorHelpers {

namespace {
// The sums are made in 64 bits and limited before narrowing: 10 - 20 gives 0 here, where a bare
// cast of -10 would wrap to 246.
uint8_t Clamp(int64_t v) {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}
} // namespace

Color DarkerColor(Color c, int64_t amount) {
    return Color(Clamp(int64_t(c.Red) - amount), Clamp(int64_t(c.Green) - amount),
                 Clamp(int64_t(c.Blue) - amount));
}

Color LighterColor(Color c, int64_t amount) {
    return Color(Clamp(int64_t(c.Red) + amount), Clamp(int64_t(c.Green) + amount),
                 Clamp(int64_t(c.Blue) + amount));
}

Color InvertColor(Color c) {
    return Color(uint8_t(255 - c.Red), uint8_t(255 - c.Green), uint8_t(255 - c.Blue));
}

double RelativeLuminance(Color c) {
    // Undoes the sRGB transfer curve, since the weights below apply to linear light.
    auto linear = [](uint8_t v) {
        const double s = double(v) / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.Red) + 0.7152 * linear(c.Green) + 0.0722 * linear(c.Blue);
}

double ContrastRatio(Color a, Color b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color ReadableOn(Color text, Color background, double minimum) {
    if (ContrastRatio(text, background) >= minimum)
        return text;
    const Color black(0, 0, 0), white(255, 255, 255);
    const Color toward =
        ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    // The least mix (in 1/32 steps) that has the contrast: the hue of the
    // style stays as far as it can.
    for (int step = 1; step < 32; ++step) {
        // At step 8 a component of 200 mixed toward 0 becomes 150, a quarter of the way.
        auto mix = [&](uint8_t from, uint8_t to) {
            return uint8_t(std::lround(double(from) + (double(to) - double(from)) * step / 32.0));
        };
        const Color mixed(mix(text.Red, toward.Red), mix(text.Green, toward.Green),
                          mix(text.Blue, toward.Blue));
        if (ContrastRatio(mixed, background) >= minimum)
            return mixed;
    }
    return toward;
}

int64_t CommonPrefixLength(const std::string& a, const std::string& b) {
    const std::u32string ua = CodePoints::Decode(a), ub = CodePoints::Decode(b);
    const size_t n = std::min(ua.size(), ub.size());
    std::string ca, cb;
    for (size_t i = 0; i < n; ++i) {
        // Identical code points skip the costlier comparison. "Print" and "prx" pass P/p through
        // it, fail at i/x and give 2.
        if (ua[i] == ub[i])
            continue;
        ca.clear();
        cb.clear();
        CodePoints::Encode(&ua[i], 1, ca);
        CodePoints::Encode(&ub[i], 1, cb);
        if (!Text::EqualsIgnoreCase(ca, cb))
            return int64_t(i);
    }
    return int64_t(n);
}

} // namespace EditorHelpers
