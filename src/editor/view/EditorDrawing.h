#pragma once
// The drawing side of the editor's shared helpers: masked pictures from
// picture strips (left half the picture, right half its mask), the cached
// trail marker of a folded line, and the picture of a text drag.
#include "platform/gui/Picture.h"

#include <functional>
#include <string>

class Object;

namespace EditorHelpers {
// The left half of the strip as a picture and its right half (stretched to
// the picture's size) as that picture's mask; none without a strip.
PicturePtr PictureFromMaskStrip(const PicturePtr& strip);
// The mask-strip picture of "blockFoldedTrailMarker.png", made once; none
// (and tried again next time) while the resource gives no picture.
PicturePtr FoldedTrailMarker();
// The picture of a text drag: left as the platform draws it.
inline void SetDragPicture(Object* /*dragItem*/, const PicturePtr& /*picture*/) {}

// Loads a picture resource by name (tests may set their own). The default
// reads the program's named data files.
using PictureLoader = std::function<PicturePtr(const std::string& name)>;
void SetPictureLoader(PictureLoader loader);
} // namespace EditorHelpers
