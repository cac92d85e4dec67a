#pragma once
// Pictures among the named data files (see platform/NamedResources.h): a
// picture is kept once its file gives one; while it gives none every load
// asks the file again. After the first successful load no call touches the
// file system.
#include "platform/NamedResources.h"
#include "platform/gui/Picture.h"

#include <string>
#include <vector>

namespace NamedResources {

// The picture of the named PNG or BMP file; none while it gives none.
PicturePtr LoadPicture(const std::string& name);
// A picture set: one picture built from a list of image files (the first of
// them that loads), kept as one.
PicturePtr LoadPictureSet(const std::vector<std::string>& names);

} // namespace NamedResources
