// The file layer: atomic replacement of a file, stale temporary files,
// moving a file aside, the per-user folders, SQLite file names and the
// command line.
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A failed read marks the test as failed but still returns, so the caller's comparison runs too.
std::string Read(const fs::path& p) {
    std::string out;
    EXPECT_TRUE(Files::ReadAll(FolderItem(p), out)) << p;
    return out;
}

// Writes with plain stdio, so the setup does not lean on the code being tested. An existing file
// is truncated. The ASSERT leaves only this helper, not the calling test.
void Write(const fs::path& p, const std::string& bytes) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_TRUE(f) << p;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// lstat does not follow links, so this gives the mode of the path itself. The mask drops the file
// type and keeps the permission, setuid, setgid and sticky bits.
unsigned Mode(const fs::path& p) {
    struct stat st;
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return unsigned(st.st_mode & 07777);
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // A directory iterator has no set order; sorting lets callers compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Sets an environment variable for the scope, or unsets it for a null value.
class ScopedEnv {
public:
    // The old value is copied before the change, since setenv and unsetenv may invalidate the
    // pointer from getenv. mHad tells a variable that was unset from one that was empty.
    ScopedEnv(const char* name, const char* value) : mName(name) {
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (old)
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left behind as an empty text.
    ~ScopedEnv() {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    bool mHad = false;
};

// Sets the process-wide umask for the scope. umask returns the mask it replaces, and the
// destructor puts that one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : mOld(umask(mask)) {}
    ~ScopedUmask() { umask(mOld); }

private:
    mode_t mOld;
};

} // namespace

TEST(WriteAtomically, KeepsTheModeOfTheFileItReplaces) {
    // A fixed mask makes the expected modes independent of the environment: a new file gets 0666
    // less 022, which is 0644.
    ScopedUmask mask(022);
    fs::path folder = TestSupport::NewTempFolder("wa").Path();
    // None of these modes is 0644, so a replacement that merely took the default mode would fail
    // in every round.
    for (unsigned mode : {0600u, 0640u, 0604u, 0755u}) {
        SCOPED_TRACE(mode);
        // to_string writes the mode in decimal, so 0600 gives the name "m384". Each round has its
        // own file.
        fs::path file = folder / ("m" + std::to_string(mode));
        Write(file, "old");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(Files::WriteAtomically(FolderItem(file), "new"));
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(Mode(file), mode);
    }

    // A new file in the application-data folder is the user's alone; one
    // elsewhere gets the usual mode less the umask.
    fs::path data = SpecialFolder::ApplicationData().Path() / "wa-private";
    ASSERT_TRUE(FolderItem(data).CreateAsFolder(0700));
    ASSERT_TRUE(Files::WriteAtomically(FolderItem(data / "Orvane.pref"), "p"));
    EXPECT_EQ(Mode(data / "Orvane.pref"), 0600u);
    ASSERT_TRUE(Files::WriteAtomically(FolderItem(folder / "export.txt"), "e"));
    EXPECT_EQ(Mode(folder / "export.txt"), 0644u);
    // Four files from the loop and export.txt make five.
    EXPECT_EQ(Names(folder).size(), 5u); // no temporary file anywhere

    // A name near the file system's limit still leaves room for the
    // temporary name.
    const std::string longName(250, 'n');
    // With the usual limit of 255 bytes, the full temporary name would not fit: a dot, 250
    // letters, the 12 characters of ".orvane-tmp-" and 8 random ones make 271. The name has to be
    // shortened for the write to succeed.
    ASSERT_TRUE(Files::WriteAtomically(FolderItem(folder / longName), "long"));
    EXPECT_EQ(Read(folder / longName), "long");
}

TEST(WriteAtomically, WritesThroughASymbolicLinkAndKeepsTheLink) {
    fs::path folder = TestSupport::NewTempFolder("wa").Path();
    fs::create_directories(folder / "real");
    Write(folder / "real" / "target.pref", "old");
    ASSERT_EQ(chmod((folder / "real" / "target.pref").c_str(), 0600), 0);
    struct Case {
        const char* what;
        fs::path link;
        fs::path pointsAt;
    };
    // The order matters: the third link points at rel.pref, which the first round creates and
    // leaves in place. Relative targets are resolved from the folder of the link, not from the
    // working folder.
    const Case cases[] = {
        {"relative link", folder / "rel.pref", "real/target.pref"},
        {"absolute link", folder / "abs.pref", folder / "real" / "target.pref"},
        {"link to a link", folder / "chain.pref", "rel.pref"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.pointsAt, c.link);
        // The text differs in each round, so a write that missed the target would leave the
        // previous text and be noticed.
        ASSERT_TRUE(Files::WriteAtomically(FolderItem(c.link), std::string("via ") + c.what));
        EXPECT_TRUE(fs::is_symlink(c.link));
        // Compares the path stored in the link, so a relative link must stay relative.
        EXPECT_EQ(fs::read_symlink(c.link), c.pointsAt);
        EXPECT_EQ(Read(folder / "real" / "target.pref"), std::string("via ") + c.what);
        EXPECT_EQ(Mode(folder / "real" / "target.pref"), 0600u);
    }
    // The temporary file was made beside the target, and is gone.
    EXPECT_EQ(Names(folder / "real"), std::vector<std::string>{"target.pref"});

    // A dangling link gets its target made; a loop of links fails.
    fs::create_symlink("real/later.pref", folder / "dangling.pref");
    ASSERT_TRUE(Files::WriteAtomically(FolderItem(folder / "dangling.pref"), "made"));
    EXPECT_EQ(Read(folder / "real" / "later.pref"), "made");
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.pref"));
    // Each of the two links names the other, so following them never reaches a file.
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    EXPECT_FALSE(Files::WriteAtomically(FolderItem(folder / "loop-a"), "x"));
}

TEST(WriteAtomically, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    fs::path folder = TestSupport::NewTempFolder("wa").Path();
    Write(folder / "keep.pref", "old bytes");

    // A file-size limit makes the write itself fail after the temporary file
    // exists; unlike permissions, it holds for root too.
    struct sigaction ignore = {}, old = {};
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit returns
    // an error instead, which is the failure wanted here.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    struct rlimit limit, saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // 8192 bytes are well over the limit of 1024. The result is kept and checked later, because
    // the limit covers the whole process and a failing ASSERT here would leave it in force.
    bool ok = Files::WriteAtomically(FolderItem(folder / "keep.pref"), std::string(8192, 'n'));
    // The limit is lifted before the signal's old action returns, so no write can meet both the
    // limit and a deadly signal.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(folder / "keep.pref"), "old bytes");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"keep.pref"});

    // A folder, or a missing folder, in the target's place fails cleanly.
    fs::create_directories(folder / "dir.pref");
    EXPECT_FALSE(Files::WriteAtomically(FolderItem(folder / "dir.pref"), "x"));
    EXPECT_FALSE(Files::WriteAtomically(FolderItem(folder / "missing" / "x.pref"), "x"));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"dir.pref", "keep.pref"}));
    // The folder must also stay empty: neither the content nor a temporary file may end up inside
    // it.
    EXPECT_TRUE(fs::is_empty(folder / "dir.pref"));
}

TEST(WriteAtomically, NeverWritesOrReplacesWhatBearsTheTemporaryName) {
    fs::path folder = TestSupport::NewTempFolder("wa").Path();
    Write(folder / "victim", "victim bytes");
    Write(folder / ".a.pref.orvane-tmp-AAAAAAAA", "someone's file");
    fs::create_symlink("victim", folder / ".a.pref.orvane-tmp-BBBBBBBB");
    // The first name is taken by a file, the second by a link and the third is free, so the write
    // has to pass over two names.
    std::vector<std::string> names = {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC"};
    size_t next = 0;
    // The lambda holds references to the local names and next, so it must not stay installed after
    // this test ends.
    Files::SetTemporaryNameSourceForTesting([&] { return names[next++ % names.size()]; });
    bool ok = Files::WriteAtomically(FolderItem(folder / "a.pref"), "content");
    // Taken out before the first ASSERT, which could leave the test early with the lambda still in
    // use.
    Files::SetTemporaryNameSourceForTesting(nullptr);

    ASSERT_TRUE(ok);
    // Three calls mean one try for each name, with the third accepted.
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(Read(folder / "a.pref"), "content");
    EXPECT_EQ(Read(folder / ".a.pref.orvane-tmp-AAAAAAAA"), "someone's file");
    EXPECT_TRUE(fs::is_symlink(folder / ".a.pref.orvane-tmp-BBBBBBBB"));
    // Opening the second name without refusing links would have written the content into this
    // file.
    EXPECT_EQ(Read(folder / "victim"), "victim bytes");
    EXPECT_FALSE(fs::exists(folder / ".a.pref.orvane-tmp-CCCCCCCC"));

    // Every name taken: the write fails and touches nothing.
    Files::SetTemporaryNameSourceForTesting([] { return std::string("AAAAAAAA"); });
    // The source now gives the same taken name each time, so the write must give up after a finite
    // number of tries.
    ok = Files::WriteAtomically(FolderItem(folder / "a.pref"), "other");
    Files::SetTemporaryNameSourceForTesting(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(folder / "a.pref"), "content");
    EXPECT_EQ(Read(folder / ".a.pref.orvane-tmp-AAAAAAAA"), "someone's file");
}

TEST(WriteAtomically, StaleTemporaryFilesAreRemovedAndNothingElse) {
    fs::path folder = TestSupport::NewTempFolder("wa").Path();
    // The pattern is a leading dot, a name, ".orvane-tmp-" and exactly eight letters or digits.
    const char* stale[] = {".Orvane.pref.orvane-tmp-Ab3dE6gH", ".x.orvane-tmp-00000000"};
    const char* kept[] = {
        "Orvane.pref",
        "Orvane Lite.sqlite",
        ".Orvane.pref.orvane-tmp-short",    // not our pattern
        "Orvane.pref.orvane-tmp-Ab3dE6gH",  // no leading dot
        ".Orvane.pref.orvane-tmp-Ab3dE6g!", // not a letter or digit
    };
    for (const char* n : stale)
        Write(folder / n, "stale");
    for (const char* n : kept)
        Write(folder / n, "kept");
    // This name fits the pattern, so only its recent change time protects it.
    Write(folder / ".fresh.orvane-tmp-FRESH123", "a write in progress");
    // The folder and the link below also have fitting names and an old time. They must stay
    // because they are not regular files.
    fs::create_directories(folder / ".dir.orvane-tmp-DIRDIR00");
    fs::create_symlink("Orvane.pref", folder / ".link.orvane-tmp-LINKLINK");

    // Everything but the fresh file was last changed an hour ago.
    struct timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    // AT_SYMLINK_NOFOLLOW ages the link itself; without it the time would be set on Orvane.pref,
    // and the link would survive merely for being new.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != ".fresh.orvane-tmp-FRESH123")
            utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW);

    Files::RemoveStaleTemporaryFiles(FolderItem(folder));
    for (const char* n : stale)
        EXPECT_FALSE(fs::exists(folder / n)) << n;
    for (const char* n : kept)
        EXPECT_EQ(Read(folder / n), "kept") << n;
    EXPECT_TRUE(fs::exists(folder / ".fresh.orvane-tmp-FRESH123"));
    EXPECT_TRUE(fs::is_directory(folder / ".dir.orvane-tmp-DIRDIR00"));
    EXPECT_TRUE(fs::is_symlink(folder / ".link.orvane-tmp-LINKLINK"));
}

TEST(FileLayer, MoveAsideNeverReplacesAFile) {
    fs::path folder = TestSupport::NewTempFolder("aside").Path();
    Write(folder / "Orvane.pref", "first");
    FolderItem one = Files::MoveAside(FolderItem(folder / "Orvane.pref"), "unreadable");
    ASSERT_TRUE(one.IsValid());
    EXPECT_EQ(one.Parent().Path(), folder);
    // "Orvane.pref.unreadable-YYYYMMDD-HHMMSS"
    const std::string prefix = "Orvane.pref.unreadable-";
    // The stamp has 8 date digits, a hyphen and 6 time digits, 15 characters in all.
    ASSERT_EQ(one.Name().size(), prefix.size() + 15);
    EXPECT_EQ(one.Name().substr(0, prefix.size()), prefix);
    EXPECT_EQ(one.Name()[prefix.size() + 8], '-');
    EXPECT_EQ(Read(one.Path()), "first");
    EXPECT_FALSE(fs::exists(folder / "Orvane.pref"));

    // A name already taken is never replaced: the move takes the next free
    // one. The names of this second and the next two are taken.
    Write(folder / "Orvane.pref", "second");
    std::vector<fs::path> taken;
    // The clock may move on between this loop and the move. Taking three seconds' names makes sure
    // the move still meets a taken one.
    for (int ahead = 0; ahead < 3; ++ahead) {
        time_t t = std::time(nullptr) + ahead;
        struct tm local;
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(folder / (prefix + stamp));
        // The first move may have used this very second. Its file holds "first" and must not be
        // overwritten here.
        if (!fs::exists(taken.back()))
            Write(taken.back(), "in the way");
    }
    FolderItem two = Files::MoveAside(FolderItem(folder / "Orvane.pref"), "unreadable");
    ASSERT_TRUE(two.IsValid());
    // The next free name is the stamped one with "-2" added.
    EXPECT_EQ(two.Name().substr(two.Name().size() - 2), "-2");
    EXPECT_EQ(Read(two.Path()), "second");
    EXPECT_EQ(Read(one.Path()), "first");
    for (const fs::path& t : taken) {
        if (t != one.Path()) {
            EXPECT_EQ(Read(t), "in the way");
        }
    }

    // With no file to move, the result is an invalid item.
    EXPECT_FALSE(Files::MoveAside(FolderItem(folder / "nothing"), "x").IsValid());
    Write(folder / "a", "a");
    Write(folder / "b", "b");
    EXPECT_FALSE(Files::RenameNoReplace(FolderItem(folder / "a"), FolderItem(folder / "b")));
    EXPECT_EQ(Read(folder / "b"), "b");
}

// The documents folder, where dialogs start that have no better folder.
TEST(FileLayer, TheDocumentsFolderIsTheUsersChoiceOrTheHomeFolder) {
    const fs::path home = TestSupport::NewTempFolder("home").Path();
    const fs::path config = home / "cfg";
    fs::create_directories(config);
    // Both variables point into the temporary home, so the real user's settings and folders have
    // no effect.
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
    struct Case {
        const char* what;
        const char* userDirs; // null: no user-dirs file
        bool documentsExists;
        fs::path expected;
    };
    // A setting counts only if its folder exists: Papers is made below, Gone never is. After that
    // comes Documents, and then the home folder itself.
    const Case cases[] = {
        {"the user's setting", "# x\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, home / "Papers"},
        {"no setting", nullptr, true, home / "Documents"},
        {"a setting naming no folder", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", true,
         home / "Documents"},
        {"no setting and no Documents folder", nullptr, false, home},
    };
    fs::create_directories(home / "Papers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file of the previous round. Removing a file that is not there is no error.
        fs::remove(config / "user-dirs.dirs");
        if (c.userDirs)
            Write(config / "user-dirs.dirs", c.userDirs);
        if (c.documentsExists)
            fs::create_directories(home / "Documents");
        else
            fs::remove_all(home / "Documents");
        EXPECT_EQ(SpecialFolder::Documents().Path(), c.expected);
    }
    // The setting may also be an absolute path, without $HOME in it.
    Write(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (home / "Papers").string() + "\"\n");
    EXPECT_EQ(SpecialFolder::Documents().Path(), home / "Papers");
}

TEST(FileLayer, PerUserFoldersFollowTheXdgRules) {
    {
        // Only the returned path is compared, so this folder need not exist.
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(SpecialFolder::ApplicationData().NativePath(), "/srv/data");
    }
    {
        // A relative XDG_DATA_HOME is ignored.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(SpecialFolder::ApplicationData().NativePath(), "/home/someone/.local/share");
    }
    {
        // Without HOME (or with a relative one) the home folder comes from
        // the password database, never from a shared folder such as /tmp.
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        std::string fromPasswd;
        {
            // The inner scope ends before HOME is set again below, so the two overrides do not
            // overlap. fromPasswd lives outside it because the relative HOME must lead to the same
            // folder.
            ScopedEnv home("HOME", nullptr);
            FolderItem h = SpecialFolder::Home();
            ASSERT_TRUE(h.IsValid());
            fromPasswd = h.NativePath();
            EXPECT_EQ(fromPasswd[0], '/');
            EXPECT_EQ(SpecialFolder::ApplicationData().NativePath(),
                      (fs::path(fromPasswd) / ".local" / "share").string());
        }
        ScopedEnv home("HOME", "not/absolute");
        EXPECT_EQ(SpecialFolder::Home().NativePath(), fromPasswd);
        EXPECT_EQ(SpecialFolder::ApplicationData().NativePath(),
                  (fs::path(fromPasswd) / ".local" / "share").string());
    }

    // Folders made for the program are 0700, every level of them.
    ScopedUmask mask(022);
    fs::path base = TestSupport::NewTempFolder("mk").Path();
    // Under this umask, parents made with the default mode would be 0755, so the check of each
    // level shows that the mode reaches the parents too.
    ASSERT_TRUE(FolderItem(base / "a" / "b" / "c").CreateAsFolder(0700));
    for (const fs::path& p : {base / "a", base / "a" / "b", base / "a" / "b" / "c"})
        EXPECT_EQ(Mode(p), 0700u) << p;
    EXPECT_TRUE(FolderItem(base / "a").CreateAsFolder(0700)); // already there
    Write(base / "file", "x");
    // A regular file stands where a parent folder would be needed.
    EXPECT_FALSE(FolderItem(base / "file" / "sub").CreateAsFolder(0700));

    // An invalid folder has no children that would resolve against the
    // working folder.
    EXPECT_FALSE(FolderItem().Child("Orvane.pref").IsValid());
}

TEST(FileLayer, SQLiteNeverTakesAFileNameAsAURI) {
    fs::path folder = TestSupport::NewTempFolder("uri").Path();
    fs::path before = fs::current_path();
    // The names are relative, so the working folder decides where the files appear.
    fs::current_path(folder);
    // A destructor puts the working folder back even when an ASSERT leaves the test early; later
    // tests in this process would otherwise start elsewhere.
    struct Restore {
        fs::path p;
        ~Restore() { fs::current_path(p); }
    } restore{before};

    // Taken as a URI, each of these would open an in-memory or read-only
    // database, or a different file, instead of a file of that very name.
    const char* names[] = {"file:memory.db?mode=memory", "file:other.db", ":memory:"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SQLiteDatabase db;
        db.DatabaseFile = FolderItem::FromPath(name);
        ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
        // SQLite may leave a new database file empty until something is written. The committed
        // table makes the size check below meaningful.
        db.SQLExecute("CREATE TABLE t(x)");
        db.Commit();
        db.Close();
        EXPECT_TRUE(fs::is_regular_file(folder / name));
        EXPECT_GT(fs::file_size(folder / name), 0u);
    }
    // Read as URIs, the first two names would have led to memory.db and other.db.
    EXPECT_FALSE(fs::exists(folder / "other.db"));
    EXPECT_FALSE(fs::exists(folder / "memory.db"));
}

TEST(FileLayer, EveryArgumentIsADocumentAndTheEngineGetsNone) {
    const std::string probe = ORVANE_CMDLINE_PROBE;
    fs::path folder = TestSupport::NewTempFolder("cmd").Path();
    // Qt's application class takes -reverse and -style as its own options, so they show whether
    // the arguments reach it. The cd gives relative names a known base, the offscreen platform
    // needs no display, and error output is dropped to keep the text exact.
    std::string command = "cd '" + folder.string() + "' && QT_QPA_PLATFORM=offscreen '" + probe +
                          "' -reverse -style fusion 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, n);
    // The pipe is read to its end first, so the probe is not cut off while writing. Zero means
    // that it exited normally with code 0.
    int status = pclose(out);
    EXPECT_EQ(status, 0) << text;
    const std::string f = folder.string();
    // Each argument comes back in order as an absolute path in the working folder, though no such
    // files exist.
    EXPECT_EQ(text, "document " + f + "/-reverse\ndocument " + f + "/-style\ndocument " + f +
                        "/fusion\n");

    // With no argument the program starts without a document.
    out = popen(("QT_QPA_PLATFORM=offscreen '" + probe + "' 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(out);
    text.clear();
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, n);
    EXPECT_EQ(pclose(out), 0);
    EXPECT_EQ(text, "new\n");
}
