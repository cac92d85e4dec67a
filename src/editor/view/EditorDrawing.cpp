/*
 * Cuts two-part picture strips into masked pictures and keeps the trail marker once it is made.
 * The marker's strip comes from the loader set with SetPictureLoader, or from the named resources
 * when none is set, and goes through PictureFromMaskStrip.
 */
#include "editor/view/EditorDrawing.h"

#include "platform/FolderItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/NamedPictures.h"

#include <algorithm>

namespace EditorHelpers {

namespace {
PictureLoader& Loader() {
    static PictureLoader loader;
    return loader;
}

PicturePtr& TrailMarkerCache() {
    static PicturePtr cache;
    return cache;
}
} // namespace

PicturePtr PictureFromMaskStrip(const PicturePtr& strip) {
    if (!strip)
        return nullptr;
    // Kept as a fraction for odd widths: a strip 33 wide gives a picture 16 wide, whose mask is
    // read from 16.5 on and squeezed from 16.5 to 16.
    const double half = strip->Width() / 2.0;
    auto picture = std::make_shared<Picture>(std::max(1, int(half)), strip->Height());
    picture->GetGraphics().DrawPicture(strip, 0, 0);
    PicturePtr mask = picture->Mask(true);
    mask->GetGraphics().DrawPicture(strip, 0, 0, picture->Width(), picture->Height(), half, 0,
                                    strip->Width() - half, strip->Height());
    picture->MarkChanged();
    return picture;
}

void SetPictureLoader(PictureLoader loader) {
    // A marker already cached stays as it is: a new loader is asked only while the cache is empty.
    Loader() = std::move(loader);
}

PicturePtr FoldedTrailMarker() {
    PicturePtr& cache = TrailMarkerCache();
    if (cache)
        return cache;
    const std::string name = "blockFoldedTrailMarker.png";
    // By default from the program's named data files, wherever it is installed.
    PicturePtr strip = Loader() ? Loader()(name) : NamedResources::LoadPicture(name);
    cache = PictureFromMaskStrip(strip);
    return cache;
}

} // namespace EditorHelpers
