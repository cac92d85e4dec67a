#pragma once
// A reference to a file or folder that may or may not exist.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(std::filesystem::path p) : mPath(std::move(p)) {}
    // Resolves a native path text; an empty text gives an invalid reference.
    static FolderItem FromPath(const std::string& path) { return FolderItem(path); }

    bool IsValid() const { return !mPath.empty(); }
    const std::filesystem::path& Path() const { return mPath; }
    std::string NativePath() const { return mPath.string(); }
    // The file's name, extension included.
    std::string Name() const { return mPath.filename().string(); }
    bool Exists() const;
    bool IsDirectory() const;
    bool IsWriteable() const;
    int64_t Length() const;
    FolderItem Child(const std::string& name) const { return FolderItem(mPath / name); }
    FolderItem Parent() const { return FolderItem(mPath.parent_path()); }
    // Creates the folder (and missing parents). False when it cannot.
    bool CreateAsFolder() const;
    // Removes the file or empty folder. False when it cannot.
    bool Delete() const;

    // The persistent reference: resolves back to the same file. It is the
    // absolute path; callers store it as Base64 text.
    std::string SaveInfo() const;
    static FolderItem FromSaveInfo(const std::string& info) { return FolderItem(info); }

    bool operator==(const FolderItem& o) const { return mPath == o.mPath; }

private:
    std::filesystem::path mPath;
};

namespace SpecialFolder {
// The user's application-data folder: $XDG_DATA_HOME, else ~/.local/share.
FolderItem ApplicationData();
FolderItem Temporary();
} // namespace SpecialFolder

namespace Files {
// Reads a whole file; false when it cannot be read.
bool ReadAll(const FolderItem& f, std::string& out);
// Writes to a temporary file beside the target and renames it over the target,
// so the old file stays whole when writing fails. False when it fails.
bool WriteAtomically(const FolderItem& f, const std::string& bytes);
} // namespace Files

// The running program's executable file. Tests may replace it.
FolderItem ExecutableFile();
void SetExecutableFileForTesting(const FolderItem& f);
