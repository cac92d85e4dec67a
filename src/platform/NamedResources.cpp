/*
 * Picks the resource folder from a fixed order of candidates and reads named texts out of it
 * through a map that keeps them. The folder is worked out again on each call, whereas a text stays
 * until ForgetKept empties the map and runs the registered functions; changing the test folder
 * does this too.
 */
#include "platform/NamedResources.h"

#include "platform/Text.h"

#include <limits>
#include <map>
#include <vector>

namespace NamedResources {

namespace {

FolderItem gFolderOverride;

// The texts read so far, by file name; a failed first read keeps "".
std::map<std::string, std::string>& KeptTexts() {
    static std::map<std::string, std::string> sTexts;
    return sTexts;
}

std::vector<std::function<void()>>& Forgetters() {
    static std::vector<std::function<void()>> sForgetters;
    return sForgetters;
}

} // namespace

FolderItem ResourceFolder() {
    if (gFolderOverride.IsValid())
        return gFolderOverride;
    FolderItem exe = ExecutableFile();
    FolderItem beside = exe.Parent();
    std::string stem = exe.Name();
    // "tool.exe" looks for "tool Resources"; a name that is just ".exe" stays whole.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".exe") == 0)
        stem.resize(stem.size() - 4);
    for (const FolderItem& candidate :
         {beside.Child(stem + " Resources"), beside.Child("Resources"),
          beside.Parent().Child("share").Child("orvane").Child("resources")}) {
        if (candidate.IsDirectory())
            return candidate;
    }
    // This last resort is not tested for existence, so a missing folder shows only when a file in
    // it is read.
    return FolderItem::FromPath(ORVANE_RESOURCE_DIR);
}

FolderItem File(const std::string& name) {
    return ResourceFolder().Child(name);
}

std::string LoadText(const std::string& name) {
    auto& texts = KeptTexts();
    auto it = texts.find(name);
    if (it != texts.end())
        return it->second;
    // Kept before the read, so a failed first read leaves the empty text.
    std::string& slot = texts[name];
    // Read into a local string, so whatever a failed read leaves here never reaches the slot. The
    // slot's reference stays good because a map does not move its entries.
    std::string text;
    const FolderItem file = File(name);
    int error = 0;
    const Files::ReadStatus status =
        Files::ReadRegularFile(file, text, std::numeric_limits<int64_t>::max() - 1, &error);
    if (status != Files::ReadStatus::OK)
        throw ResourceUnreadableException(
            "The file \"" + file.NativePath() + "\", which the program needs, cannot be read: " +
            (status == Files::ReadStatus::NotRegular ? std::string("it is not a regular file")
                                                     : Text::SystemErrorText(error)) +
            ".");
    slot = std::move(text);
    return slot;
}

void SetResourceFolderForTesting(const FolderItem& folder) {
    gFolderOverride = folder;
    ForgetKept();
}

void ForgetKept() {
    KeptTexts().clear();
    for (const auto& forget : Forgetters())
        forget();
}

void OnForgetKept(std::function<void()> forget) {
    Forgetters().push_back(std::move(forget));
}

} // namespace NamedResources
