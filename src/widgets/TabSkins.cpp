#include "widgets/TabSkins.h"

#include "app/Resources.h"
#include "platform/Exceptions.h"

#include <string>

namespace TabSkins {
namespace {
struct Skin {
    PicturePtr (*accessor)();
    const char* file;
};

// clang-format off
#define ORV_SKINS(X) \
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

#define ORV_SKIN_ENTRY(name) {&Resources::name, #name ".bmp"},
const Skin kSkins[] = {ORV_SKINS(ORV_SKIN_ENTRY)};

PicturePtr Need(PicturePtr picture, const char* file) {
    if (!picture)
        throw NilObjectException(std::string("The tab strip picture \"") + file +
                                 "\" could not be loaded.");
    return picture;
}
} // namespace

void CheckAll() {
    for (const Skin& s : kSkins)
        if (!s.accessor())
            throw RuntimeException(std::string("The tab strip picture \"") + s.file +
                                   "\" is missing from the resource folder \"" +
                                   Resources::ResourceFolderPath() + "\".");
}

#define ORV_SKIN_GETTER(name)                                                                      \
    PicturePtr name() {                                                                            \
        return Need(Resources::name(), #name ".bmp");                                              \
    }
ORV_SKINS(ORV_SKIN_GETTER)
} // namespace TabSkins
