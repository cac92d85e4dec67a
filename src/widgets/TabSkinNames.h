#pragma once
// The one list of the tab strip's skin pictures: each NAME is the resource
// file "NAME.bmp". ORV_TAB_SKINS(X) expands X(NAME) once per picture; the
// strip's getters and the application's named accessors are both made from
// it.
// clang-format off
#define ORV_TAB_SKINS(X) \
    X(closeBoxData) \
    X(closeBoxMask) \
    X(closeBoxMaskClicked) \
    X(closeBoxMaskOver) \
    X(moreTabsData) \
    X(moreTabsMask) \
    X(moreTabsMaskClicked) \
    X(moreTabsMaskOver) \
    X(leftTabMask) \
    X(leftTabMaskE) \
    X(leftTabMaskS) \
    X(leftTabMaskW) \
    X(leftTabOutline) \
    X(leftTabOutlineMask) \
    X(leftTabOutlineMaskS) \
    X(leftTabOutlineS) \
    X(rightTabMask) \
    X(rightTabMaskE) \
    X(rightTabMaskS) \
    X(rightTabMaskW) \
    X(rightTabOutline) \
    X(rightTabOutlineMask) \
    X(rightTabOutlineMaskS) \
    X(rightTabOutlineS) \
    X(tabBackground) \
    X(tabBackgroundS) \
    X(tabSeparator) \
    X(tabSeparatorE) \
    X(tabSeparatorS) \
    X(tabSeparatorW) \
    X(tabTopMostSeparator) \
    X(tabTopMostSeparatorE) \
    X(tabTopMostSeparatorS) \
    X(tabTopMostSeparatorW)
// clang-format on
