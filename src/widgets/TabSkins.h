#pragma once
// The tab strip's skin pictures, taken from the named resources. Each getter
// answers the picture or raises NilObjectException naming the missing file,
// so a missing skin never surfaces as a bare nil-object error in a paint.
// CheckAll is run when a strip opens: it raises a RuntimeException naming
// the first picture that cannot be loaded, at start-up rather than later.
#include "platform/gui/Picture.h"

namespace TabSkins {
void CheckAll();

PicturePtr closeBoxData();
PicturePtr closeBoxMask();
PicturePtr closeBoxMaskClicked();
PicturePtr closeBoxMaskOver();
PicturePtr moreTabsData();
PicturePtr moreTabsMask();
PicturePtr moreTabsMaskClicked();
PicturePtr moreTabsMaskOver();
PicturePtr leftTabMask();
PicturePtr leftTabMaskE();
PicturePtr leftTabMaskS();
PicturePtr leftTabMaskW();
PicturePtr leftTabOutline();
PicturePtr leftTabOutlineMask();
PicturePtr leftTabOutlineMaskS();
PicturePtr leftTabOutlineS();
PicturePtr rightTabMask();
PicturePtr rightTabMaskE();
PicturePtr rightTabMaskS();
PicturePtr rightTabMaskW();
PicturePtr rightTabOutline();
PicturePtr rightTabOutlineMask();
PicturePtr rightTabOutlineMaskS();
PicturePtr rightTabOutlineS();
PicturePtr tabBackground();
PicturePtr tabBackgroundS();
PicturePtr tabSeparator();
PicturePtr tabSeparatorE();
PicturePtr tabSeparatorS();
PicturePtr tabSeparatorW();
PicturePtr tabTopMostSeparator();
PicturePtr tabTopMostSeparatorE();
PicturePtr tabTopMostSeparatorS();
PicturePtr tabTopMostSeparatorW();
} // namespace TabSkins
