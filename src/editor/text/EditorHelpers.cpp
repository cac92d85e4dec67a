#include "editor/text/EditorHelpers.h"

#include "editor/text/CodePoints.h"
#include "platform/Text.h"

#include <algorithm>

namespace EditorHelpers {

namespace {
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

int64_t CommonPrefixLength(const std::string& a, const std::string& b) {
    const std::u32string ua = CodePoints::Decode(a), ub = CodePoints::Decode(b);
    const size_t n = std::min(ua.size(), ub.size());
    std::string ca, cb;
    for (size_t i = 0; i < n; ++i) {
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
