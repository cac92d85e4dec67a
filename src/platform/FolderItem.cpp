/*
 * Answers questions about paths, finds the user's standard folders, and reads, replaces, renames
 * and locks files on Linux. Whole-file reads go from ReadAll through ReadRegularFile to
 * FileReader, which checks the opened file before reading it in pieces. WriteAtomically drives an
 * AtomicWriter through Open, Write and Commit, and a writer that does not get to the end removes
 * its temporary file. MoveAside builds on RenameNoReplace and depends on the errno it leaves. The
 * temporary-name source and the executable override are process-wide state, kept without a lock.
 */
#include "platform/FolderItem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

bool FolderItem::Exists() const {
    std::error_code ec;
    // The error_code overload turns a failed query, such as one on a folder that may not be
    // searched, into false instead of an exception.
    return IsValid() && fs::exists(mPath, ec);
}

bool FolderItem::IsDirectory() const {
    std::error_code ec;
    return IsValid() && fs::is_directory(mPath, ec);
}

bool FolderItem::IsWriteable() const {
    return IsValid() && access(mPath.c_str(), W_OK) == 0;
}

int64_t FolderItem::Length() const {
    std::error_code ec;
    auto n = fs::file_size(mPath, ec);
    // file_size reports failure with the largest unsigned value, so the error is checked first. A
    // result of 0 can therefore mean an empty file or one whose size could not be read.
    return ec ? 0 : int64_t(n);
}

bool FolderItem::CreateAsFolder() const {
    std::error_code ec;
    if (!IsValid())
        return false;
    // The return value is of no use here, as it is also false when the folder already exists; the
    // check that follows decides.
    fs::create_directories(mPath, ec);
    return fs::is_directory(mPath, ec);
}

bool FolderItem::CreateAsFolder(unsigned mode) const {
    if (!IsValid())
        return false;
    std::error_code ec;
    fs::path abs = fs::absolute(mPath, ec);
    if (ec)
        return false;
    // Walk down from the first missing level so every folder made here gets
    // the mode, not only the last one.
    std::vector<fs::path> missing;
    // With only /x present, /x/a/b collects /x/a/b and then /x/a. The list is later walked
    // backwards, so that each parent is made before its child.
    for (fs::path p = abs.lexically_normal(); !p.empty() && !fs::exists(p, ec);
         p = p.parent_path()) {
        missing.push_back(p);
        // The root is its own parent, so without this stop the walk would never end.
        if (p == p.parent_path())
            break;
    }
    // EEXIST is accepted because another process may have made the folder meanwhile, and because a
    // path with a trailing separator puts the same folder in the list twice.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (mkdir(it->c_str(), mode_t(mode)) != 0 && errno != EEXIST)
            return false;
    return fs::is_directory(mPath, ec);
}

bool FolderItem::Delete() const {
    std::error_code ec;
    // remove also returns false when there was nothing to remove, so deleting a missing file
    // counts as a failure.
    return IsValid() && fs::remove(mPath, ec) && !ec;
}

std::string FolderItem::SaveInfo() const {
    std::error_code ec;
    fs::path abs = fs::absolute(mPath, ec);
    return (ec ? mPath : abs).string();
}

namespace SpecialFolder {
FolderItem Home() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return FolderItem(home);
    // Holds the strings that the password entry points to. It has to outlive the use of pw_dir,
    // which the returned FolderItem copies.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, hence the separate test
    // of found.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return FolderItem(found->pw_dir);
    return FolderItem();
}

FolderItem ApplicationData() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return FolderItem(xdg);
    FolderItem home = Home();
    return home.IsValid() ? FolderItem(home.Path() / ".local" / "share") : FolderItem();
}

FolderItem Documents() {
    const FolderItem home = Home();
    if (!home.IsValid())
        return FolderItem();
    // The user's own choice, in the XDG user-dirs file: a line
    // XDG_DOCUMENTS_DIR="$HOME/..." or with an absolute path.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path configHome =
        config && config[0] == '/' ? fs::path(config) : home.Path() / ".config";
    std::ifstream in(configHome / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The key itself ends in a quote, so a line holding nothing but the key would pass the
        // closing-quote test. The length test rejects it, as the length passed to substr below
        // would otherwise wrap around.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 ||
            line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With the home folder /home/u, "$HOME/Docs" becomes "/home/u/Docs".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home.NativePath() + value.substr(5);
        std::error_code ec;
        // A documents folder that is the home folder itself, or gone, is
        // no better than the home folder.
        if (!value.empty() && value[0] == '/' && fs::is_directory(value, ec))
            return FolderItem(value);
        // The first well-formed line settles it: when its folder cannot be used, later lines are
        // not tried and the fallbacks below apply.
        break;
    }
    std::error_code ec;
    if (fs::is_directory(home.Path() / "Documents", ec))
        return FolderItem(home.Path() / "Documents");
    return home;
}

FolderItem Temporary() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return FolderItem(ec ? fs::path("/tmp") : p);
}
} // namespace SpecialFolder

namespace Files {
FileReader::~FileReader() {
    Close();
}

void FileReader::Close() {
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

ReadStatus FileReader::Open(const FolderItem& f, int64_t maxBytes) {
    // A reader can be reused: the earlier file is closed and the error, size and count start
    // afresh.
    Close();
    mError = 0;
    mSize = mRead = 0;
    mMax = maxBytes;
    if (!f.IsValid()) {
        mError = ENOENT;
        return ReadStatus::NotFound;
    }
    // Without O_NONBLOCK, opening a pipe waits for a writer for good.
    int fd = ::open(f.Path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        mError = errno;
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::NotFound : ReadStatus::Failed;
    }
    struct stat st;
    // Asks about the open descriptor, not the path, so the checks apply to the very file that will
    // be read even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        mError = errno;
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        mError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return ReadStatus::NotRegular;
    }
    if (st.st_size > maxBytes) {
        mError = EFBIG;
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    // The flag was needed only to get past the open; the reads that follow use an ordinary
    // blocking descriptor.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Stored only once all checks have passed. The failures above close the local descriptor
    // themselves and leave the reader closed.
    mFd = fd;
    mSize = st.st_size;
    return ReadStatus::OK;
}

// pieceBytes must be above zero, because a read of no bytes looks like the end of the file. The
// descriptor is closed at the end and on every error, so a further call then fails with EBADF. On
// TooLarge the last piece stays in out.
ReadStatus FileReader::ReadSome(std::string& out, size_t pieceBytes, bool& done) {
    done = false;
    if (mFd < 0) {
        mError = EBADF;
        return ReadStatus::Failed;
    }
    const size_t at = out.size();
    // One byte past the limit tells a file that grew from one that did not.
    const int64_t room = mMax - mRead + 1;
    size_t want = size_t(std::min<int64_t>(int64_t(pieceBytes), room));
    // Room the caller reserved is used before the string grows, so a string
    // reserved for the file's size (and one byte to see its end) is never
    // copied to a larger one.
    if (out.capacity() > at)
        want = std::min(want, out.capacity() - at);
    // Grown to take the whole request, then cut back below to the bytes that arrived, or to the
    // old length on an error.
    out.resize(at + want);
    ssize_t n;
    do
        n = ::read(mFd, out.data() + at, want);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        mError = errno;
        out.resize(at);
        Close();
        return ReadStatus::Failed;
    }
    out.resize(at + size_t(n));
    mRead += n;
    if (mRead > mMax) {
        mError = EFBIG;
        Close();
        return ReadStatus::TooLarge;
    }
    if (n == 0) {
        done = true;
        Close();
    }
    return ReadStatus::OK;
}

ReadStatus ReadRegularFile(const FolderItem& f, std::string& out, int64_t maxBytes, int* error) {
    FileReader reader;
    ReadStatus status = reader.Open(f, maxBytes);
    std::string data;
    if (status == ReadStatus::OK) {
        // For a file of 100 bytes this reserves 101: the first read gets the 100, and the second
        // asks for the one byte left and finds the end.
        data.reserve(size_t(reader.Size()) + 1);
        bool done = false;
        while (status == ReadStatus::OK && !done)
            status = reader.ReadSome(data, size_t(1) << 20, done);
    }
    if (error)
        *error = reader.Error();
    // The data is gathered aside, so out keeps its old content unless the whole read succeeds.
    if (status == ReadStatus::OK)
        out = std::move(data);
    return status;
}

bool ReadAll(const FolderItem& f, std::string& out) {
    // One below the largest value, because ReadSome adds 1 to the limit.
    return ReadRegularFile(f, out, std::numeric_limits<int64_t>::max() - 1) == ReadStatus::OK;
}

namespace {

// The temporary files of WriteAtomically: "." + the file's name + the
// marker + eight letters or digits.
constexpr const char kTempMarker[] = ".orvane-tmp-";
// IsTemporaryFileName relies on this length too. A suffix of another length, or with other
// characters than letters and digits, would not be recognised by the clean-up.
constexpr size_t kTempSuffixLength = 8;

std::function<std::string()> gTempNameSource;

std::string RandomTempSuffix() {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 engine{std::random_device{}()};
    // Both bounds are inclusive and sizeof counts the closing null: 62 characters make a sizeof of
    // 63 and a last index of 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string out;
    for (size_t i = 0; i < kTempSuffixLength; ++i)
        out += kAlphabet[pick(engine)];
    return out;
}

// Follows symbolic links from p to the path that a write must replace. A
// dangling link gives the path it names. False on a loop of links.
bool ResolveLinks(fs::path p, fs::path& out) {
    std::error_code ec;
    p = fs::absolute(p, ec);
    if (ec)
        return false;
    // Bounds the walk, so links that point at each other end in ELOOP rather than looping without
    // end.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p.lexically_normal();
            return true;
        }
        fs::path link = fs::read_symlink(p, ec);
        if (ec)
            return false;
        // A relative link counts from the folder the link is in: /a/l naming ../b/f leads to
        // /a/../b/f, which is normalised to /b/f.
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    errno = ELOOP;
    return false;
}

// Expects an absolute, normalised path, as ResolveLinks gives. Comparing part by part keeps
// /data/app2 from counting as inside /data/app, which a comparison of plain text would allow. The
// folder itself counts as inside.
bool IsInside(const fs::path& path, const fs::path& folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::path base = fs::absolute(folder, ec).lexically_normal();
    if (ec)
        return false;
    auto b = base.begin();
    auto p = path.begin();
    for (; b != base.end(); ++b, ++p) {
        if (b->empty() && std::next(b) == base.end())
            break; // a trailing separator
        if (p == path.end() || *p != *b)
            return false;
    }
    return true;
}

// Done as far as possible, with no result: by then the rename has taken place, so a failure here
// does not undo the write.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    ::close(fd);
}

} // namespace

AtomicWriter::~AtomicWriter() {
    Abort();
}

// Must be called while errno still holds the failed call's reason. EIO stands in when there is
// none, so that a failure never shows as error 0.
bool AtomicWriter::Fail() {
    mError = errno ? errno : EIO;
    Abort();
    return false;
}

bool AtomicWriter::Open(const FolderItem& f) {
    // Drops the unfinished temporary file of an earlier Open, if there is one.
    Abort();
    mError = 0;
    if (!f.IsValid()) {
        mError = ENOENT;
        return false;
    }
    fs::path target;
    if (!ResolveLinks(f.Path(), target))
        return Fail();
    const fs::path folder = target.parent_path();

    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        mError = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    mode_t createMode = 0666;
    // A replacement starts out private, so that nobody else can open it before the old file's mode
    // is put on below.
    if (exists || IsInside(target, SpecialFolder::ApplicationData().Path()))
        createMode = 0600;

    // A long name is shortened so the temporary name stays within the
    // file system's limit.
    std::string stem = target.filename().string();
    // The longest temporary name is then 1 + 200 + 12 + 8 = 221 bytes. It must lie in the target's
    // folder, as a rename cannot cross file systems.
    if (stem.size() > 200)
        stem.resize(200);
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string suffix = gTempNameSource ? gTempNameSource() : RandomTempSuffix();
        temp = folder / ("." + stem + kTempMarker + suffix);
        // O_EXCL makes the open fail with EEXIST when the name is taken, and only that error leads
        // to another suffix.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            return Fail();
    }
    if (fd < 0) {
        mError = EEXIST;
        return false;
    }
    // Recorded before the owner and mode are changed, so that Fail can close and remove the
    // temporary file if either step goes wrong.
    mFd = fd;
    mTemp = temp;
    mTarget = target;
    if (exists) {
        // The owner first: changing it may clear the set-id bits that the
        // mode then restores. Only a privileged process can give a file away.
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && geteuid() == 0)
            return Fail();
        // The mask drops the file-type bits: 0100644 becomes 0644. Unlike the mode given to open,
        // this one is not reduced by the umask.
        if (fchmod(fd, old.st_mode & 07777) != 0)
            return Fail();
    }
    return true;
}

bool AtomicWriter::Write(const char* data, size_t size) {
    if (mFd < 0) {
        // Keeps the first reason: a Write or Commit after a failure still reports what went wrong
        // originally.
        if (!mError)
            mError = EBADF;
        return false;
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again until all are taken. A
    // call interrupted by a signal is repeated.
    while (done < size) {
        ssize_t n = ::write(mFd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail();
        if (n == 0) {
            // A write that returns 0 sets no errno, so one is supplied for Fail to record.
            errno = EIO;
            return Fail();
        }
        done += size_t(n);
    }
    return true;
}

bool AtomicWriter::Commit() {
    if (mFd < 0) {
        if (!mError)
            mError = EBADF;
        return false;
    }
    // The content has to reach the disk before the rename, or a crash could leave the final name
    // on an incomplete file.
    if (fsync(mFd) != 0)
        return Fail();
    const int fd = mFd;
    // Cleared before the close, since Linux releases the descriptor even when close reports an
    // error; Abort would otherwise close the number a second time.
    mFd = -1;
    if (::close(fd) != 0)
        return Fail();
    if (::rename(mTemp.c_str(), mTarget.c_str()) != 0)
        return Fail();
    // The temporary name no longer belongs to this writer, so it is forgotten; a later Abort would
    // otherwise unlink whatever bears it by then. Until this point it stays set, so that a failed
    // rename removes the file.
    mTemp.clear();
    SyncFolder(mTarget.parent_path());
    return true;
}

void AtomicWriter::Abort() {
    // close and unlink may overwrite errno, which a caller may still want to read.
    const int saved = errno;
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTemp.empty()) {
        ::unlink(mTemp.c_str());
        mTemp.clear();
    }
    errno = saved;
}

bool WriteAtomically(const FolderItem& f, const std::string& bytes) {
    AtomicWriter writer;
    // The first step that fails skips the rest, and the writer's destructor clears up.
    return writer.Open(f) && writer.Write(bytes.data(), bytes.size()) && writer.Commit();
}

bool IsTemporaryFileName(const std::string& name) {
    const size_t markerLength = sizeof(kTempMarker) - 1;
    // The shortest match has a dot, one character of the file's name, the 12-character marker and
    // the 8-character suffix, 22 in all.
    if (name.size() < 2 + markerLength + kTempSuffixLength || name[0] != '.')
        return false;
    // Counted from the end, so the length of the file's name does not matter. In
    // ".a.orvane-tmp-Ab3dE9xZ", 22 characters long, the marker starts at 2.
    const size_t marker = name.size() - kTempSuffixLength - markerLength;
    if (name.compare(marker, markerLength, kTempMarker) != 0)
        return false;
    for (size_t i = name.size() - kTempSuffixLength; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void RemoveStaleTemporaryFiles(const FolderItem& folder, int64_t minimumAgeSeconds) {
    if (!folder.IsValid())
        return;
    std::error_code ec;
    const time_t now = std::time(nullptr);
    // The error_code forms keep an unreadable folder from throwing; an error simply ends the walk.
    for (fs::directory_iterator it(folder.Path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!IsTemporaryFileName(p.filename().string()))
            continue;
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link bearing such a name is left alone.
        if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // With the default of 300 a file aged exactly 300 seconds stays and one aged 301 goes. A
        // modification time in the future gives a negative age and also stays.
        if (int64_t(now) - int64_t(st.st_mtime) > minimumAgeSeconds)
            ::unlink(p.c_str());
    }
}

void SetTemporaryNameSourceForTesting(std::function<std::string()> source) {
    gTempNameSource = std::move(source);
}

bool RenameNoReplace(const FolderItem& from, const FolderItem& to) {
    if (!from.IsValid() || !to.IsValid())
        return false;
    if (renameat2(AT_FDCWD, from.Path().c_str(), AT_FDCWD, to.Path().c_str(), RENAME_NOREPLACE) ==
        0)
        return true;
    // These two mean that the file system or the kernel does not support the flag. Any other error
    // is final and stays in errno, where MoveAside looks for EEXIST.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a second link fails
    // when the name is taken, and then the old name goes.
    if (::link(from.Path().c_str(), to.Path().c_str()) != 0)
        return false;
    ::unlink(from.Path().c_str());
    return true;
}

FolderItem MoveAside(const FolderItem& f, const std::string& label) {
    if (!f.IsValid())
        return FolderItem();
    std::error_code ec;
    // Made absolute because a bare file name has an empty parent, and an invalid parent yields no
    // children to rename to.
    const FolderItem original(fs::absolute(f.Path(), ec));
    if (ec)
        return FolderItem();
    const time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = original.Name() + "." + label + "-" + stamp;
    // A file notes.db with the label old tries notes.db.old-20240305-070809, then the same name
    // with -2, and so on up to -999.
    for (int n = 1; n < 1000; ++n) {
        FolderItem aside = original.Parent().Child(n == 1 ? base : base + "-" + std::to_string(n));
        if (RenameNoReplace(original, aside))
            return aside;
        // Only a taken name is worth another try; any other error would come back for the next
        // name as well.
        if (errno != EEXIST)
            return FolderItem();
    }
    return FolderItem();
}
FileLock::FileLock(const FolderItem& item, int timeoutMs) {
    if (!item.IsValid())
        return;
    // Opened for reading only, without blocking (a pipe in its place is
    // never waited on).
    const int fd = ::open(item.NativePath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    // The steady clock keeps the wait at its length when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Polls every 10 ms instead of blocking, because a blocking flock has no timeout. The
        // deadline is checked after an attempt, so a timeout of 0 still tries once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Stored only with the lock in hand, which is what Held reports and what the
            // destructor releases.
            mFd = fd;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until)
            break;
        ::usleep(10000);
    }
    ::close(fd);
}

// The explicit unlock frees the lock even if a forked child still has a copy of the descriptor;
// closing this one alone would not.
FileLock::~FileLock() {
    if (mFd >= 0) {
        ::flock(mFd, LOCK_UN);
        ::close(mFd);
    }
}

} // namespace Files

static FolderItem gExecutableOverride;

FolderItem ExecutableFile() {
    // An invalid override means none is set, so setting an empty FolderItem brings back the real
    // path.
    if (gExecutableOverride.IsValid())
        return gExecutableOverride;
    std::error_code ec;
    // On Linux this link names the running program's file; if it cannot be read, a bare relative
    // name is returned.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return FolderItem(ec ? fs::path("orvane") : p);
}

void SetExecutableFileForTesting(const FolderItem& f) {
    gExecutableOverride = f;
}
