#pragma once
// The tab strip's skin pictures, taken from the named resources. Each getter
// answers the picture or raises NilObjectException naming the missing file,
// so a missing skin never surfaces as a bare nil-object error in a paint.
// CheckAll is run when a strip opens: it raises a RuntimeException naming
// the first picture that cannot be loaded, at start-up rather than later.
#include "platform/gui/Picture.h"
#include "widgets/TabSkinNames.h"

namespace TabSkins {
void CheckAll();

#define ORV_SKIN_DECLARE(name) PicturePtr name();
ORV_TAB_SKINS(ORV_SKIN_DECLARE)
#undef ORV_SKIN_DECLARE
} // namespace TabSkins
