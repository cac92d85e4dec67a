#pragma once
// The data files that ship beside the program (pictures, scripts, syntax
// definitions), found by name in one resource folder. Every layer loads its
// files through here, so none needs the application's own accessors.
//
// The folder: beside the executable, the folder named after the executable
// followed by " Resources", else the folder "Resources"; else the installed
// share folder; else the build's own resources folder (so the program runs
// from the build tree).
//
// A text is read once: whatever that first read gives (the empty text when
// it failed) is what every later load of that name returns, so only the
// first load sees a failure. Pictures (the GUI layer's NamedPictures.h) are
// kept once loaded and asked for again while the file gives none.
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"

#include <functional>
#include <string>

// A file the program needs that cannot be read (its folder is not readable
// by this user, it is missing): the message names the file with its path
// and says why, so the user can put it right.
class ResourceUnreadableException : public IOException {
public:
    explicit ResourceUnreadableException(const std::string& message) : IOException(message) {}
    const char* ClassName() const override { return "ResourceUnreadableException"; }
};

namespace NamedResources {

FolderItem ResourceFolder();
// The file of that name in the resource folder.
FolderItem File(const std::string& name);

// The named file's text, kept after the first read. The first read raises
// ResourceUnreadableException when the file cannot be read; later loads
// then return "".
std::string LoadText(const std::string& name);

// Tests point the loaders at a folder of their own; an invalid reference
// goes back to the rule above. Either way everything kept is forgotten, so
// the next load reads the new folder.
void SetResourceFolderForTesting(const FolderItem& folder);
// Forgets every kept text and picture.
void ForgetKept();
// Adds a function that ForgetKept runs: the GUI layer's picture cache
// registers its own.
void OnForgetKept(std::function<void()> forget);

} // namespace NamedResources
