#pragma once
// Free functions the editor's classes share: colour arithmetic for
// painting, masked pictures from picture strips (left half the picture,
// right half its mask), the cached trail marker of a folded line, the
// common-prefix length for autocompletion, and the editor's text encoding.
#include "platform/Text.h"
#include "platform/Variant.h"
#include "platform/gui/Picture.h"

#include <cstdint>
#include <functional>
#include <string>

namespace EditorHelpers {
// Each component minus amount, never below 0.
Color DarkerColor(Color c, int64_t amount);
// Each component plus amount, never above 255.
Color LighterColor(Color c, int64_t amount);
// Each component c becomes 255 - c.
Color InvertColor(Color c);
// The left half of the strip as a picture and its right half (stretched to
// the picture's size) as that picture's mask; none without a strip.
PicturePtr PictureFromMaskStrip(const PicturePtr& strip);
// The mask-strip picture of "blockFoldedTrailMarker.png", made once; none
// (and tried again next time) while the resource gives no picture.
PicturePtr FoldedTrailMarker();
// How many leading characters the two strings share, ignoring case.
int64_t CommonPrefixLength(const std::string& a, const std::string& b);
// The encoding of every string of the editor.
inline TextEncoding UTF8Encoding() {
    return TextEncoding::UTF8;
}
// The picture of a text drag: left as the platform draws it.
inline void SetDragPicture(Object* /*dragItem*/, const PicturePtr& /*picture*/) {}

// Loads a picture resource by name (tests may set their own). The default
// reads the program's named data files.
using PictureLoader = std::function<PicturePtr(const std::string& name)>;
void SetPictureLoader(PictureLoader loader);
} // namespace EditorHelpers
