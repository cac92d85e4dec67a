#pragma once
// Free functions the editor's classes share: colour arithmetic for
// painting (with the contrast of text on a background), the common-prefix length for
// autocompletion, and the editor's text encoding. The drawing helpers are in
// editor/view/EditorDrawing.h.
#include "platform/Text.h"
#include "platform/Variant.h"

#include <cstdint>
#include <string>

namespace EditorHelpers {
// Each component minus amount, never below 0.
Color DarkerColor(Color c, int64_t amount);
// Each component plus amount, never above 255.
Color LighterColor(Color c, int64_t amount);
// Each component c becomes 255 - c.
Color InvertColor(Color c);
// The colour's relative luminance (0 black to 1 white) and the contrast
// ratio of two colours (1 to 21), as the WCAG define them.
double RelativeLuminance(Color c);
double ContrastRatio(Color a, Color b);
// The contrast selected text keeps against the selection band.
constexpr double kMinimumTextContrast = 4.5;
// The colour to draw text of colour text in on background: text itself
// when it has the contrast asked for, else text mixed toward black or
// white (whichever stands out more on background) just far enough to have
// it. Either extreme has at least 4.58:1 on any background, so a minimum
// up to that is always met.
Color ReadableOn(Color text, Color background, double minimum = kMinimumTextContrast);
// How many leading characters the two strings share, ignoring case.
int64_t CommonPrefixLength(const std::string& a, const std::string& b);
// The encoding of every string of the editor.
inline TextEncoding UTF8Encoding() {
    return TextEncoding::UTF8;
}
} // namespace EditorHelpers
