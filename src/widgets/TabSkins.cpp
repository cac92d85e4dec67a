#include "widgets/TabSkins.h"

#include "platform/Exceptions.h"
#include "platform/gui/NamedPictures.h"
#include "widgets/TabSkinNames.h"

#include <string>

namespace TabSkins {
namespace {
#define ORV_SKIN_FILE(name) #name ".bmp",
const char* const kSkinFiles[] = {ORV_TAB_SKINS(ORV_SKIN_FILE)};
#undef ORV_SKIN_FILE

PicturePtr Need(const char* file) {
    PicturePtr picture = NamedResources::LoadPicture(file);
    if (!picture)
        throw NilObjectException(std::string("The tab strip picture \"") + file +
                                 "\" could not be loaded.");
    return picture;
}
} // namespace

void CheckAll() {
    for (const char* file : kSkinFiles)
        if (!NamedResources::LoadPicture(file))
            throw RuntimeException(std::string("The tab strip picture \"") + file +
                                   "\" is missing from the resource folder \"" +
                                   NamedResources::ResourceFolder().NativePath() + "\".");
}

#define ORV_SKIN_GETTER(name)                                                                      \
    PicturePtr name() {                                                                            \
        return Need(#name ".bmp");                                                                 \
    }
ORV_TAB_SKINS(ORV_SKIN_GETTER)
#undef ORV_SKIN_GETTER
} // namespace TabSkins
