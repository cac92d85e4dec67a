#include "prefs/PreferencesModule.h"
#include "prefs/XMLDictionary.h"
#include "support/Unprivileged.h"
#include "support/XmlOneZero.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using PreferencesModule::AppPrefs;
using PreferencesModule::PreferenceNotFoundException;

namespace {

// Each test gets its own application-data folder and executable name.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        mOldXdg = old ? old : "";
        mData = TestSupport::NewTempFolder("xdg");
        setenv("XDG_DATA_HOME", mData.NativePath().c_str(), 1);
        SetExecutableFileForTesting(FolderItem::FromPath("/opt/orvane/Orvane.bin"));
    }
    void TearDown() override { setenv("XDG_DATA_HOME", mOldXdg.c_str(), 1); }

    // What the application's Open event does.
    bool StartApp() {
        PreferencesModule::InitializePrefs();
        AppPrefs->Set("AutoCommit", true);
        return AppPrefs->Load("Orvane");
    }

    FolderItem PrefFile() const { return mData.Child("Orvane").Child("Orvane.pref"); }

    FolderItem mData;
    std::string mOldXdg;
};

} // namespace

TEST_F(Preferences, FirstRunCreatesFolderAndSaveWritesDefaults) {
    ASSERT_FALSE(mData.Child("Orvane").Exists());
    EXPECT_FALSE(StartApp());
    EXPECT_TRUE(mData.Child("Orvane").IsDirectory());
    EXPECT_FALSE(PrefFile().Exists());
    EXPECT_TRUE(AppPrefs->Get("AutoCommit").BooleanValue());

    AppPrefs->Set("Main WindowWidth", 800);
    AppPrefs->Save();
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(PrefFile(), bytes));
    EXPECT_EQ(bytes, XMLDictionary::ToXML(
                         [] {
                             auto d = Dictionary::Create();
                             d->SetValue("AutoCommit", true);
                             d->SetValue("Main WindowWidth", 800);
                             return d;
                         }(),
                         false));
}

TEST_F(Preferences, StoredValuesWinOverDefaultsAndUnknownKeysSurvive) {
    ASSERT_TRUE(mData.Child("Orvane").CreateAsFolder());
    auto stored = Dictionary::Create();
    stored->SetValue("AutoCommit", false);
    stored->SetValue("FutureKey", "kept");
    ASSERT_TRUE(XMLDictionary::WriteFile(stored, PrefFile()));

    EXPECT_TRUE(StartApp());
    EXPECT_FALSE(AppPrefs->Get("AutoCommit").BooleanValue());
    EXPECT_EQ(AppPrefs->Get("FutureKey").StringValue(), "kept");
    AppPrefs->Save();

    // A file without AutoCommit leaves the default; the unknown key came back.
    auto next = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadFile(next, PrefFile()));
    EXPECT_EQ(next->Value("FutureKey").StringValue(), "kept");
    next->Remove("AutoCommit");
    ASSERT_TRUE(XMLDictionary::WriteFile(next, PrefFile()));
    EXPECT_TRUE(StartApp());
    EXPECT_TRUE(AppPrefs->Get("AutoCommit").BooleanValue());
}

TEST_F(Preferences, GetSetAndLookup) {
    PreferencesModule::InitializePrefs();
    PreferencesModule::Prefs& p = *AppPrefs;
    try {
        p.Get("Never Stored");
        FAIL() << "no exception";
    } catch (const PreferenceNotFoundException& e) {
        EXPECT_EQ(e.Message, "Preference value 'Never Stored' does not exist.");
        EXPECT_STREQ(e.what(), "Preference value 'Never Stored' does not exist.");
    }
    EXPECT_THROW(Variant v = p("Never Stored"), PreferenceNotFoundException);
    EXPECT_THROW(p.Operator_Lookup("Never Stored"), RuntimeException);

    p.Set("Never Stored", 3.5);
    EXPECT_EQ(p.Get("Never Stored").DoubleValue(), 3.5);
    p("Top") = 12;
    EXPECT_EQ(p.Get("Top").IntegerValue(), 12);
    p("Left") = p("Top");
    EXPECT_EQ(Variant(p("Left")).IntegerValue(), 12);
    p.Operator_Lookup("Left", "x");
    EXPECT_EQ(p.Operator_Lookup("left").StringValue(), "x");

    // The dictionary is shared by the class: a new object starts it empty.
    PreferencesModule::Prefs second;
    EXPECT_THROW(p.Get("Top"), PreferenceNotFoundException);
}

TEST_F(Preferences, SaveBeforeLoadWritesNothing) {
    PreferencesModule::InitializePrefs();
    AppPrefs->Set("AutoCommit", true);
    AppPrefs->Save();
    EXPECT_FALSE(mData.Child("Orvane").Exists());
}

TEST_F(Preferences, LoadTwiceMergesTheFileAgain) {
    EXPECT_FALSE(StartApp());
    AppPrefs->Set("W", 1);
    AppPrefs->Save();
    AppPrefs->Set("W", 2);
    AppPrefs->Set("Other", 3);
    EXPECT_TRUE(AppPrefs->Load("Orvane"));
    EXPECT_EQ(AppPrefs->Get("W").IntegerValue(), 1);
    EXPECT_EQ(AppPrefs->Get("Other").IntegerValue(), 3);
}

TEST_F(Preferences, BadFilesLeaveDefaultsAndAreReplacedAtSave) {
    const std::string cases[] = {
        "",
        "<?xml version=\"1.0\"?>",
        "<xmldict version=\"1.1\"><key>AutoCommit</key><false/>",
        "<xmldict version=\"2\"><key>AutoCommit</key><false/></xmldict>",
        "<plist version=\"1.0\"><array/></plist>",
    };
    for (const std::string& text : cases) {
        ASSERT_TRUE(mData.Child("Orvane").CreateAsFolder());
        ASSERT_TRUE(Files::WriteAtomically(PrefFile(), text));
        EXPECT_FALSE(StartApp()) << text;
        EXPECT_TRUE(AppPrefs->Get("AutoCommit").BooleanValue()) << text;
        AppPrefs->Save();
        auto back = Dictionary::Create();
        EXPECT_TRUE(XMLDictionary::ReadFile(back, PrefFile())) << text;
    }
}

TEST_F(Preferences, FolderNamedAfterTheExecutable) {
    struct Case {
        const char* executable;
        const char* folder;
    } cases[] = {
        {"Orvane.exe", "Orvane"},      {"Orvane.debug.exe", "Orvane"}, {"orvane", "orvane"},
        {"DebugOrvane.exe", "Orvane"}, {"DEBUGorvane", "orvane"},      {"Debugger.exe", "ger"},
    };
    for (const Case& c : cases) {
        SetExecutableFileForTesting(FolderItem::FromPath(std::string("/opt/x/") + c.executable));
        PreferencesModule::InitializePrefs();
        AppPrefs->Set("k", 1);
        AppPrefs->Load("Orvane");
        AppPrefs->Save();
        EXPECT_TRUE(mData.Child(c.folder).Child("Orvane.pref").Exists()) << c.executable;
    }
    // A name made only of "Debug" and an extension leaves an empty folder
    // name: the file lands in the application-data folder itself.
    SetExecutableFileForTesting(FolderItem::FromPath("/opt/x/Debug.exe"));
    PreferencesModule::InitializePrefs();
    AppPrefs->Load("Orvane");
    AppPrefs->Save();
    EXPECT_TRUE(mData.Child("Orvane.pref").Exists());
}

TEST_F(Preferences, LoadMakesAPrivateFolderAndClearsWhatAnInterruptedSaveLeft) {
    mode_t old = umask(022);
    EXPECT_FALSE(StartApp());
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(mData.Child("Orvane").Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A temporary file of a save that never finished, an hour old, and one
    // of a save that may be running now.
    FolderItem stale = mData.Child("Orvane").Child(".Orvane.pref.orvane-tmp-Zz09Zz09");
    FolderItem fresh = mData.Child("Orvane").Child(".Orvane.pref.orvane-tmp-Yy18Yy18");
    ASSERT_TRUE(Files::WriteAtomically(stale, "half"));
    ASSERT_TRUE(Files::WriteAtomically(fresh, "half"));
    struct timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, stale.Path().c_str(), times, 0), 0);
    StartApp();
    EXPECT_FALSE(stale.Exists());
    EXPECT_TRUE(fresh.Exists());
}

TEST_F(Preferences, AnUnreadableFileIsMovedAsideOnceAndNeverWrittenOver) {
    ASSERT_TRUE(mData.Child("Orvane").CreateAsFolder());
    ASSERT_TRUE(Files::WriteAtomically(PrefFile(), "<xmldict version=\"1.1\"><key>"));
    EXPECT_FALSE(StartApp());
    AppPrefs->Save();
    AppPrefs->Save();
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(mData.Child("Orvane").Path())) {
        std::string name = e.path().filename().string();
        if (name.rfind("Orvane.pref.unreadable-", 0) == 0) {
            ++aside;
            std::string bytes;
            ASSERT_TRUE(Files::ReadAll(FolderItem(e.path()), bytes));
            EXPECT_EQ(bytes, "<xmldict version=\"1.1\"><key>");
        }
    }
    EXPECT_EQ(aside, 1);
    auto now = Dictionary::Create();
    EXPECT_TRUE(XMLDictionary::ReadFile(now, PrefFile()));

    // A missing file is no unreadable one: nothing is moved.
    ASSERT_TRUE(PrefFile().Delete());
    EXPECT_FALSE(StartApp());
    AppPrefs->Save();
    EXPECT_TRUE(PrefFile().Exists());
}

// Another document in the file's place, a property list without its
// dictionary, or no regular file at all (a pipe, which would block the start
// for good if it were opened for reading): each is unreadable, and is moved
// aside as it was rather than written over with the defaults.
TEST_F(Preferences, WhatIsNoPreferencesDocumentIsMovedAsideAsItWas) {
    struct Case {
        const char* what;
        const char* content; // null: a named pipe
    };
    const Case cases[] = {
        {"another document", "<?xml version=\"1.0\"?><html><body>notes</body></html>"},
        {"another root with entries", "<prefs><key>AutoCommit</key><false/></prefs>"},
        {"a property list holding an array", "<plist version=\"1.0\"><array/></plist>"},
        {"a named pipe", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mData.Child("Orvane").Path());
        ASSERT_TRUE(mData.Child("Orvane").CreateAsFolder());
        if (c.content)
            ASSERT_TRUE(Files::WriteAtomically(PrefFile(), c.content));
        else
            ASSERT_EQ(mkfifo(PrefFile().NativePath().c_str(), 0600), 0);
        EXPECT_FALSE(StartApp());
        EXPECT_TRUE(AppPrefs->Get("AutoCommit").BooleanValue());
        ASSERT_TRUE(AppPrefs->Save());
        std::vector<std::filesystem::path> aside;
        for (const auto& e : std::filesystem::directory_iterator(mData.Child("Orvane").Path()))
            if (e.path().filename().string().rfind("Orvane.pref.unreadable-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        if (c.content) {
            std::string bytes;
            ASSERT_TRUE(Files::ReadAll(FolderItem(aside[0]), bytes));
            EXPECT_EQ(bytes, c.content);
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(aside[0]));
        }
        auto now = Dictionary::Create();
        EXPECT_TRUE(XMLDictionary::ReadFile(now, PrefFile(), XMLDictionary::RootRule::Dictionary));
    }
}

TEST_F(Preferences, AnUnreadableFileThatCannotBeMovedAsideIsNotWrittenOver) {
    // Permission bits do not stop root: as root, the test runs again as an
    // unprivileged user.
    if (geteuid() == 0) {
        int code = TestSupport::RunCurrentTestUnprivileged();
        if (code < 0)
            GTEST_SKIP() << "running as root, and no unprivileged user could run it: the case "
                            "of an unreadable preferences file in a read-only folder is not "
                            "checked";
        EXPECT_EQ(code, 0) << "failed when run as an unprivileged user";
        return;
    }
    ASSERT_TRUE(mData.Child("Orvane").CreateAsFolder());
    ASSERT_TRUE(Files::WriteAtomically(PrefFile(), "garbage"));
    EXPECT_FALSE(StartApp());
    ASSERT_EQ(chmod(mData.Child("Orvane").Path().c_str(), 0500), 0);
    AppPrefs->Save();
    chmod(mData.Child("Orvane").Path().c_str(), 0700);
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(PrefFile(), bytes));
    EXPECT_EQ(bytes, "garbage");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mData.Child("Orvane").Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Every string the program keeps in the preferences (the folders of its
// dialogs, the font, the colour scheme, the keyword case, and the window
// places kept under a window's title, which is a file's name) survives a
// save and a restart byte for byte, whatever bytes it holds, and the file
// stays XML that strict readers take.
TEST_F(Preferences, EveryByteInEveryStringPreferenceSurvivesARestart) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    const char* names[] = {"LastDatabaseFolder", "LastExportFolder", "LastSQLFolder",
                           "EditorFontName",     "ColorScheme",      "SQLKeywordCase"};
    EXPECT_FALSE(StartApp());
    for (const char* name : names)
        AppPrefs->Set(name, every);
    for (int b = 0; b < 256; ++b) {
        AppPrefs->Set("byte " + std::to_string(b), std::string(1, char(b)));
        AppPrefs->Set(std::string(1, char(b)) + " title " + std::to_string(b) + "Width", b);
    }
    ASSERT_TRUE(AppPrefs->Save());
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(PrefFile(), bytes));
    EXPECT_EQ(TestSupport::Xml10Fault(bytes), "");

    EXPECT_TRUE(StartApp());
    for (const char* name : names)
        EXPECT_EQ(AppPrefs->Get(name).StringValue(), every) << name;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(AppPrefs->Get("byte " + std::to_string(b)).StringValue(),
                  std::string(1, char(b)));
        EXPECT_EQ(AppPrefs->Get(std::string(1, char(b)) + " title " + std::to_string(b) + "Width")
                      .Int64Value(),
                  b);
    }
}

namespace {

// What a fresh start finds in the file.
DictionaryPtr InTheFile(const FolderItem& file) {
    auto d = Dictionary::Create();
    EXPECT_TRUE(XMLDictionary::ReadFile(d, file, XMLDictionary::RootRule::Dictionary));
    return d;
}

// Runs the steps in a process of its own (a second start of the program on
// the same home), which sees the file as it is then; its exit status is the
// number of steps that failed.
int InAnotherProcess(const std::function<bool()>& steps) {
    const pid_t child = fork();
    if (child == 0)
        _exit(steps() ? 0 : 1);
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Two starts of the program on one home: each save writes what its own
// process changed over what the file holds, so neither undoes the other.
TEST_F(Preferences, EachSaveWritesOnlyWhatItsProcessChanged) {
    ASSERT_TRUE(mData.Child("Orvane").CreateAsFolder());
    auto first = Dictionary::Create();
    first->SetValue("AutoCommit", true);
    first->SetValue("DefaultRowLimit", 50);
    first->SetValue("Untouched", "x");
    first->SetValue("Name", "abc");
    auto places = Dictionary::Create();
    places->SetValue("/a/shop.db", 1);
    places->SetValue("/b/shop.db", 2);
    first->SetValue("WindowPlaces", places);
    ASSERT_TRUE(XMLDictionary::WriteFile(first, PrefFile()));

    // This process (A) starts, then B starts and saves its changes while A
    // runs: it ticks a box, changes a text's case and moves one window.
    EXPECT_TRUE(StartApp());
    EXPECT_EQ(InAnotherProcess([this] {
                  if (!StartApp())
                      return false;
                  AppPrefs->Set("EditorSpacesForTab", true);
                  AppPrefs->Set("Name", "ABC");
                  AppPrefs->Get("WindowPlaces").DictionaryValue()->SetValue("/b/shop.db", 20);
                  return AppPrefs->Save();
              }),
              0);
    // A sets the row limit and moves the other window, then saves (from its
    // old copy of the rest).
    AppPrefs->Set("DefaultRowLimit", 200);
    AppPrefs->Get("WindowPlaces").DictionaryValue()->SetValue("/a/shop.db", 10);
    ASSERT_TRUE(AppPrefs->Save());
    DictionaryPtr now = InTheFile(PrefFile());
    EXPECT_TRUE(now->Value("EditorSpacesForTab").BooleanValue());
    EXPECT_EQ(now->Value("DefaultRowLimit").Int64Value(), 200);
    EXPECT_EQ(now->Value("Name").StringValue(), "ABC") << "a change of case is a change";
    DictionaryPtr placesNow = now->Value("WindowPlaces").DictionaryValue();
    ASSERT_TRUE(placesNow);
    EXPECT_EQ(placesNow->Value("/a/shop.db").Int64Value(), 10);
    EXPECT_EQ(placesNow->Value("/b/shop.db").Int64Value(), 20);

    // A value set and set back to what this process found is no change;
    // a second save of A writes only what changed after its first, and
    // what no process changed stays.
    EXPECT_EQ(InAnotherProcess([this] {
                  if (!StartApp())
                      return false;
                  AppPrefs->Set("DefaultRowLimit", 75);
                  return AppPrefs->Save();
              }),
              0);
    AppPrefs->Set("Name", "changed");
    AppPrefs->Set("Name", "abc");
    AppPrefs->Set("Later", "yes");
    ASSERT_TRUE(AppPrefs->Save());
    now = InTheFile(PrefFile());
    EXPECT_EQ(now->Value("DefaultRowLimit").Int64Value(), 75);
    EXPECT_EQ(now->Value("Name").StringValue(), "ABC");
    EXPECT_EQ(now->Value("Later").StringValue(), "yes");
    EXPECT_EQ(now->Value("Untouched").StringValue(), "x");
    EXPECT_TRUE(now->Value("EditorSpacesForTab").BooleanValue());
}

// Several processes saving at once: every one's change is in the file.
TEST_F(Preferences, SavesOfManyProcessesAtOnceKeepEveryChange) {
    EXPECT_FALSE(StartApp());
    ASSERT_TRUE(AppPrefs->Save());
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            bool ok = StartApp();
            AppPrefs->Set("Process " + std::to_string(i), i);
            char c;
            // All of them save once the parent lets them go.
            ok = read(go[0], &c, 1) == 0 && ok;
            for (int round = 0; round < 5; ++round) {
                AppPrefs->Set("Process " + std::to_string(i) + " round", round);
                ok = AppPrefs->Save() && ok;
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    DictionaryPtr now = InTheFile(PrefFile());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(now->Lookup(Variant("Process " + std::to_string(i)), Variant(-1)).Int64Value(),
                  i);
        EXPECT_EQ(now->Lookup(Variant("Process " + std::to_string(i) + " round"), Variant(-1))
                      .Int64Value(),
                  4);
    }
}
