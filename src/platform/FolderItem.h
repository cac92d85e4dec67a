#pragma once
// A reference to a file or folder that may or may not exist.
#include <cstdint>
#include <filesystem>
#include <functional>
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
    // An invalid reference has no children: they stay invalid rather than
    // turn into paths relative to the working folder.
    FolderItem Child(const std::string& name) const {
        return IsValid() ? FolderItem(mPath / name) : FolderItem();
    }
    FolderItem Parent() const { return FolderItem(mPath.parent_path()); }
    // Creates the folder (and missing parents). False when it cannot.
    bool CreateAsFolder() const;
    // The same, each folder it makes getting the given permission bits (less
    // the umask): 0700 for the program's own per-user folders.
    bool CreateAsFolder(unsigned mode) const;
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
// The user's home folder: $HOME when it is an absolute path, else the home
// folder of the password database's entry for the user. Invalid when
// neither gives one.
FolderItem Home();
// The user's application-data folder: $XDG_DATA_HOME when it is an absolute
// path (a relative one is ignored, as the XDG rules say), else
// <home>/.local/share. Invalid when there is no home folder.
FolderItem ApplicationData();
FolderItem Temporary();
// The user's documents folder: the XDG user-dirs setting when it names a
// folder that exists, else <home>/Documents when it exists, else the home
// folder. Invalid when there is no home folder.
FolderItem Documents();
} // namespace SpecialFolder

namespace Files {
// Reads a whole regular file (through links); false when it cannot be read
// or is no regular file (a folder, a pipe or a device is never opened for
// reading, so nothing blocks on it or reads without end).
bool ReadAll(const FolderItem& f, std::string& out);

enum class ReadStatus { OK, NotFound, NotRegular, TooLarge, Failed };

// Reads a regular file piece by piece, up to a size limit, for reads that
// yield between pieces. Open opens the file without blocking (a pipe in the
// file's place is refused, never waited on) and refuses what is not a
// regular file or is larger than the limit; ReadSome appends the next piece
// to `out` (within the room reserved in `out`, when there is any) and sets
// `done` at the end. A file that grows past the limit
// while it is read gives TooLarge. Error is the errno value of a failure.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    ReadStatus Open(const FolderItem& f, int64_t maxBytes);
    ReadStatus ReadSome(std::string& out, size_t pieceBytes, bool& done);
    void Close();
    // The file's size when it was opened.
    int64_t Size() const { return mSize; }
    int64_t BytesRead() const { return mRead; }
    int Error() const { return mError; }

private:
    int mFd = -1;
    int mError = 0;
    int64_t mSize = 0;
    int64_t mRead = 0;
    int64_t mMax = 0;
};
// A whole regular file read with FileReader's checks.
ReadStatus ReadRegularFile(const FolderItem& f, std::string& out, int64_t maxBytes,
                           int* error = nullptr);

// Replaces the file's content as a whole, so that a failed write leaves the
// old file untouched:
//  - a symbolic link is followed to the file it names, which is replaced;
//    the link itself stays;
//  - the new content goes to a temporary file in that file's folder, made
//    with exclusive creation and without following links, so nothing that
//    already bears the temporary name is ever written or replaced;
//  - it gets the old file's permission bits and, where allowed, its owner;
//    a new file inside the application-data folder is private to the user
//    (0600), a new file elsewhere gets 0666 less the umask;
//  - the temporary file is synced, renamed over the file, and the folder is
//    synced, so the rename itself survives a crash;
//  - on every failure the temporary file is removed.
// Writing onto a folder or a device fails. False when it fails.
bool WriteAtomically(const FolderItem& f, const std::string& bytes);

// The same replacement, written piece by piece (an export too large to hold
// in memory): Open makes the temporary file, Write appends to it, Commit
// syncs it and renames it over the file. Abort, or destroying the writer
// before Commit, removes the temporary file and leaves the old file as it
// was. Each returns false on failure, with the reason in Error (an errno
// value); after a failure the writer is closed.
class AtomicWriter {
public:
    AtomicWriter() = default;
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    bool Open(const FolderItem& f);
    bool Write(const char* data, size_t size);
    bool Commit();
    void Abort();
    bool IsOpen() const { return mFd >= 0; }
    int Error() const { return mError; }

private:
    bool Fail();

    int mFd = -1;
    int mError = 0;
    std::filesystem::path mTemp;
    std::filesystem::path mTarget;
};
// Whether a file name is one of WriteAtomically's temporary files.
bool IsTemporaryFileName(const std::string& name);
// Removes, from the folder itself (not its subfolders), the temporary files
// of WriteAtomically that are regular files last changed more than
// minimumAgeSeconds ago: what an earlier run left when it ended mid-write.
// Younger ones may belong to a write in progress in another process.
void RemoveStaleTemporaryFiles(const FolderItem& folder, int64_t minimumAgeSeconds = 300);
// Tests choose the names WriteAtomically tries; null restores random ones.
void SetTemporaryNameSourceForTesting(std::function<std::string()> source);

// Renames a file, or fails when something already bears the new name:
// nothing is ever replaced. False when it fails.
bool RenameNoReplace(const FolderItem& from, const FolderItem& to);
// Moves a file aside in its own folder as
// "<name>.<label>-YYYYMMDD-HHMMSS" (local time), adding "-2", "-3", ... when
// that name is taken. The file's new reference, or an invalid one when it
// could not be moved.
FolderItem MoveAside(const FolderItem& f, const std::string& label);

// An advisory lock (flock) on an existing file or folder, held while the
// object lives, so that processes that read, change and write a file take
// turns; locking the file's folder leaves nothing behind, and works for a
// file that is replaced by renaming. It waits for another holder up to
// timeoutMs; Held is false when the lock could not be had (nothing there,
// or the wait ran out), and the caller goes on without it.
class FileLock {
public:
    explicit FileLock(const FolderItem& item, int timeoutMs = 5000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return mFd >= 0; }

private:
    int mFd = -1;
};
} // namespace Files

// The running program's executable file. Tests may replace it.
FolderItem ExecutableFile();
void SetExecutableFileForTesting(const FolderItem& f);
