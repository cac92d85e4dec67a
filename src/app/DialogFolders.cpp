/*
 * Picks the folder a dialog opens in by trying sources in turn, and stores the folder of a chosen
 * file for next time. Remember and Remembered meet in one preference per kind, so both take its
 * name from PreferenceName.
 */
#include "app/DialogFolders.h"

#include "prefs/PreferencesModule.h"

namespace DialogFolders {

std::string PreferenceName(Kind kind) {
    switch (kind) {
    case Kind::Database:
        return "LastDatabaseFolder";
    case Kind::Export:
        return "LastExportFolder";
    case Kind::SQL:
        return "LastSQLFolder";
    }
    return "";
}

namespace {
FolderItem Remembered(Kind kind) {
    if (!PreferencesModule::AppPrefs)
        return FolderItem();
    try {
        const std::string path =
            PreferencesModule::AppPrefs->Get(PreferenceName(kind)).StringValue();
        // Only an absolute path: a relative one would name a folder under
        // the working folder.
        if (path.empty() || path[0] != '/')
            return FolderItem();
        return FolderItem::FromPath(path);
    } catch (const PreferencesModule::PreferenceNotFoundException&) {
        return FolderItem();
    }
}
} // namespace

FolderItem InitialFolder(Kind kind, const FolderItem& database) {
    FolderItem last = Remembered(kind);
    if (last.IsDirectory())
        return last;
    // A relative database path is passed over, since its parent would depend on the working
    // folder.
    if (kind != Kind::Database && database.IsValid() && database.Path().is_absolute()) {
        FolderItem folder = database.Parent();
        if (folder.IsDirectory())
            return folder;
    }
    return SpecialFolder::Documents();
}

void Remember(Kind kind, const FolderItem& chosen) {
    if (!chosen.IsValid() || !PreferencesModule::AppPrefs)
        return;
    std::error_code ec;
    // Made absolute because Remembered refuses a path without a leading slash: data/x.csv chosen
    // under /home/u is stored as /home/u/data.
    const std::filesystem::path absolute = std::filesystem::absolute(chosen.Path(), ec);
    if (ec)
        return;
    PreferencesModule::AppPrefs->Set(PreferenceName(kind),
                                     Variant(absolute.parent_path().string()));
}

} // namespace DialogFolders
