/*
 * Hands out the tab strip's pictures through one function per name in the shared list, all made by
 * macro. Each goes through the same path: load by file name, raise if nothing came back, then swap
 * in a dark copy when the scheme asks for one. CheckAll walks the same list, so a name added there
 * is covered by both.
 */
#include "widgets/TabSkins.h"

#include "platform/Exceptions.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/NamedPictures.h"
#include "widgets/TabSkinNames.h"

#include <map>
#include <string>

namespace TabSkins {
namespace {
// The trailing comma lets the expansions follow one another as array elements: tabSeparator
// becomes "tabSeparator.bmp",.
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

// A skin for the scheme in force: in Dark, the faces, outlines and glyphs
// turned dark (the masks, which only shape, as they are), made once each.
PicturePtr ForScheme(const char* file) {
    PicturePtr picture = Need(file);
    // The search finds "Mask" anywhere in the name, so leftTabOutlineMaskS.bmp stays as loaded
    // while leftTabOutlineS.bmp is darkened.
    if (!ColorScheme::IsDark() || std::string(file).find("Mask") != std::string::npos)
        return picture;
    static std::map<std::string, std::pair<PicturePtr, PicturePtr>> dark;
    auto& entry = dark[file];
    // A new entry holds nil and so differs from the loaded picture; a reloaded picture differs too
    // and gets a fresh dark copy.
    if (entry.first != picture)
        entry = {picture, picture->DarkCopy()};
    return entry.second;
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
        return ForScheme(#name ".bmp");                                                            \
    }
ORV_TAB_SKINS(ORV_SKIN_GETTER)
#undef ORV_SKIN_GETTER
} // namespace TabSkins
