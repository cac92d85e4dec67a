/*
 * Loads pictures by file name and keeps them in one map shared by single pictures and sets. A load
 * that fails leaves a null entry, which makes the next call try the file again.
 */
#include "platform/gui/NamedPictures.h"

#include <map>

namespace NamedResources {

namespace {

// Kept pictures by file name (a set by its names, one per line).
std::map<std::string, PicturePtr>& KeptPictures() {
    static std::map<std::string, PicturePtr> sPictures;
    static bool sRegistered = false;
    // The callback is registered on first use only, so later calls add no further ones.
    if (!sRegistered) {
        sRegistered = true;
        OnForgetKept([] { sPictures.clear(); });
    }
    return sPictures;
}

PicturePtr BuildPictureSet(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (PicturePtr p = Picture::Open(File(name)))
            return p;
    return nullptr;
}

} // namespace

PicturePtr LoadPicture(const std::string& name) {
    PicturePtr& slot = KeptPictures()[name];
    if (!slot)
        slot = Picture::Open(File(name));
    return slot;
}

PicturePtr LoadPictureSet(const std::vector<std::string>& names) {
    // Names a.png and b.png give "set", "a.png" and "b.png" joined by line breaks, so the same
    // names in another order are kept separately.
    std::string key = "set";
    for (const std::string& name : names)
        key += "\n" + name;
    PicturePtr& slot = KeptPictures()[key];
    if (!slot)
        slot = BuildPictureSet(names);
    return slot;
}

} // namespace NamedResources
