#pragma once
// Free functions the editor's classes share: colour arithmetic for
// painting, the common-prefix length for autocompletion, and the editor's
// text encoding. The drawing helpers are in editor/view/EditorDrawing.h.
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
// How many leading characters the two strings share, ignoring case.
int64_t CommonPrefixLength(const std::string& a, const std::string& b);
// The encoding of every string of the editor.
inline TextEncoding UTF8Encoding() {
    return TextEncoding::UTF8;
}
} // namespace EditorHelpers
