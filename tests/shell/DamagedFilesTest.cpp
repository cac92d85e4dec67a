// Start-up against damaged, locked and odd files in the per-user folder: the
// program always starts or says exactly why it cannot, and no file's bytes
// are ever lost.
#include "support/AppTestSupport.h"
#include "support/DamagedPages.h"
#include "support/Unprivileged.h"

#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "prefs/XMLDictionary.h"
#include "settingsdb/SettingsRecords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A failed read marks the test as failed but does not stop it; the caller then compares whatever
// was read.
std::string Bytes(const FolderItem& f) {
    std::string out;
    EXPECT_TRUE(Files::ReadAll(f, out)) << f.NativePath();
    return out;
}

// The files in a folder whose name begins with the prefix.
std::vector<FolderItem> Matching(const FolderItem& folder, const std::string& prefix) {
    std::vector<FolderItem> out;
    // With an error code the iterator does not throw: a folder that is missing or unreadable
    // simply yields no matches. An empty prefix matches every entry.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path(), ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.emplace_back(e.path());
    return out;
}

// Builds a SQLite file from statements, then sets its user_version.
void MakeDatabase(const FolderItem& file, const std::string& sql, int version) {
    // The ASSERT macros leave only this helper, not the test that called it. The database is
    // closed at the end, so a caller can copy or overwrite the file's bytes afterwards.
    SQLiteDatabase db;
    db.DatabaseFile = file;
    ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
    // An empty sql makes a database without tables that carries only the version.
    if (!sql.empty())
        db.SQLExecute(sql);
    ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    db.Commit();
    db.SQLExecute("PRAGMA user_version = " + std::to_string(version));
    ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    db.Close();
}

// The schema the tests treat as sound. It ends in a semicolon so that further statements can be
// appended, and it creates no index of its own.
const char* kFullSchema =
    "CREATE TABLE DatabaseInfo (ID INTEGER PRIMARY KEY, FullPath TEXT, Name TEXT, "
    "SaveInfo TEXT, LastAccessedTimestamp TEXT);"
    "CREATE TABLE Tab (ID INTEGER PRIMARY KEY, DatabaseID INTEGER, TabName TEXT, "
    "TabType TEXT, Selected INTEGER);";

// Returns the first column of the first row; fields count from 1. The failures have values no test
// expects: -100 if the file cannot be opened, -1 if the query fails or gives no row.
int64_t Scalar(const FolderItem& file, const std::string& sql) {
    SQLiteDatabase db;
    db.DatabaseFile = file;
    if (!db.Connect())
        return -100;
    RecordSetPtr rs = db.SQLSelect(sql);
    return rs && !rs->IsEOF() ? rs->IdxField(1).Int64Value() : -1;
}

// Runs a second App, mRun, beside the fixture's mApp, so that one test can start the program
// several times, each time on a folder prepared beforehand. The runs share process-wide pointers,
// which Reset clears between them.
class DamagedFilesTest : public AppTest {
protected:
    // A start-up in a fresh per-user folder that prepare fills first.
    bool StartIn(const std::function<void(const FolderItem& userFolder)>& prepare) {
        // The previous run must quit before XDG_DATA_HOME changes, or its last save could land in
        // the new home. The folder is prepared once the variable is set, and the message script
        // begins before the App exists, so that start-up messages are caught.
        Reset();
        mHome = TestSupport::NewTempFolder("home");
        setenv("XDG_DATA_HOME", mHome.NativePath().c_str(), 1);
        prepare(UserFolder());
        MessageBox::BeginScript();
        mRun = App::Create();
        std::string arg0 = "orvane";
        // As in a real main, argv ends with a null pointer. The only argument is the program name,
        // so no file is asked for.
        char* argv[] = {arg0.data(), nullptr};
        return mRun->Start(1, argv);
    }

    // Leaves mRun set, so a test can still ask it HasQuit after the quit. Reset then calls Quit on
    // the same App once more, so a repeated Quit must stay harmless.
    void QuitRun() {
        if (mRun)
            mRun->Quit();
    }

    // The order matters: the App quits and is released while the connection, factory and
    // preferences are still in place, since quitting saves through them. Clearing them afterwards
    // lets a test tell what its own start-up set, as with the Factory check after a failed start.
    void Reset() {
        QuitRun();
        mRun.reset();
        Vantor::DBConnection::Default = nullptr;
        Vantor::DBObject::Factory = nullptr;
        Vantor::DBObject::ClearCacheForTesting();
        PreferencesModule::AppPrefs = nullptr;
    }

    // The fixture's own App is registered again before the base class tears down, since the runs
    // in between created Apps of their own.
    void TearDown() override {
        Reset();
        mApp->Register();
        AppTest::TearDown();
    }

    // Worked out on each call, so it follows the home of the latest StartIn.
    FolderItem Settings() const { return UserFolder().Child("Orvane Lite.sqlite"); }

    // Null before the first StartIn and after Reset; it stays set after a quit.
    std::shared_ptr<App> mRun;
};

} // namespace

TEST_F(DamagedFilesTest, APreferencesFileThatDoesNotLoadIsMovedAsideNotReplaced) {
    auto stored = Dictionary::Create();
    // The opposite of the default, which is true, so this value alone tells whether the file was
    // read.
    stored->SetValue("AutoCommit", false);
    stored->SetValue("Main WindowWidth", 800);
    const std::string good = XMLDictionary::ToXML(stored, false);
    std::string newer = good;
    // The 13 characters replaced are version="1.1" with its quotes, so the rest of the file stays
    // well formed and only the version differs.
    newer.replace(newer.find("version=\"1.1\""), 13, "version=\"9.0\"");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The garbage is given its length, 15, because it begins with a zero byte that would otherwise
    // end the string at once.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", std::string("\x00\xff\xfe garbage <<<", 15)},
        {"a newer version", newer},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartIn([&](const FolderItem& folder) {
            ASSERT_TRUE(folder.CreateAsFolder());
            ASSERT_TRUE(Files::WriteAtomically(folder.Child("Orvane.pref"), c.bytes));
        }));
        // The program runs on the defaults, silently.
        EXPECT_TRUE(PreferencesModule::AppPrefs->Get("AutoCommit").BooleanValue());
        EXPECT_TRUE(Messages().empty());
        // The damaged file is set aside by the save on quitting, not by the start, so the folder
        // is examined only after this.
        QuitRun();

        // The first save moved the old bytes aside, whole, and wrote anew.
        std::vector<FolderItem> aside = Matching(UserFolder(), "Orvane.pref.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Bytes(aside[0]), c.bytes);
        // The rewritten file has to load again and hold the default, not the stored false.
        auto now = Dictionary::Create();
        EXPECT_TRUE(XMLDictionary::ReadFile(now, UserFolder().Child("Orvane.pref")));
        EXPECT_TRUE(now->Value("AutoCommit").BooleanValue());
    }

    // A sound file is read and replaced in place, with nothing set aside.
    ASSERT_TRUE(StartIn([&](const FolderItem& folder) {
        ASSERT_TRUE(folder.CreateAsFolder());
        ASSERT_TRUE(Files::WriteAtomically(folder.Child("Orvane.pref"), good));
    }));
    EXPECT_FALSE(PreferencesModule::AppPrefs->Get("AutoCommit").BooleanValue());
    QuitRun();
    // The final dot matches names with something added after "Orvane.pref" but not the preferences
    // file itself.
    EXPECT_TRUE(Matching(UserFolder(), "Orvane.pref.").empty());
    EXPECT_EQ(Bytes(UserFolder().Child("Orvane.pref")), good);
}

TEST_F(DamagedFilesTest, ADamagedSettingsFileIsMovedAsideAndMadeAnew) {
    struct Case {
        const char* what;
        std::function<void(const FolderItem& file)> make;
    };
    // The cases range from files SQLite cannot read to sound databases whose tables do not fit the
    // version they claim. Each must end the same way: moved aside, and a new file made.
    const Case cases[] = {
        {"not a database",
         [](const FolderItem& f) {
             ASSERT_TRUE(Files::WriteAtomically(f, std::string(4096, 'x')));
         }},
        {"a header of a database, then garbage",
         [](const FolderItem& f) {
             // The length 16 keeps the zero byte that ends SQLite's header string. With the 4080
             // bytes added below, the file comes to 4096 bytes.
             std::string bytes("SQLite format 3\0", 16);
             bytes += std::string(4080, '\x7f');
             ASSERT_TRUE(Files::WriteAtomically(f, bytes));
         }},
        {"version 1 without the tables",
         [](const FolderItem& f) { MakeDatabase(f, "CREATE TABLE Other (x)", 1); }},
        {"version 1 lacking a column",
         [](const FolderItem& f) {
             // Both tables are there, but DatabaseInfo lacks SaveInfo, so finding the table names
             // alone would not be enough.
             MakeDatabase(f,
                          "CREATE TABLE DatabaseInfo (ID INTEGER PRIMARY KEY, FullPath TEXT, "
                          "Name TEXT, LastAccessedTimestamp TEXT);"
                          "CREATE TABLE Tab (ID INTEGER PRIMARY KEY, DatabaseID INTEGER, "
                          "TabName TEXT, TabType TEXT, Selected INTEGER)",
                          1);
         }},
        {"an ID that is no row id",
         [](const FolderItem& f) {
             // Every column is present, but only an INTEGER PRIMARY KEY is an alias of the row id
             // in SQLite. A TEXT ID stays null unless it is given a value.
             MakeDatabase(f,
                          "CREATE TABLE DatabaseInfo (ID TEXT, FullPath TEXT, Name TEXT, "
                          "SaveInfo TEXT, LastAccessedTimestamp TEXT);"
                          "CREATE TABLE Tab (ID INTEGER PRIMARY KEY, DatabaseID INTEGER, "
                          "TabName TEXT, TabType TEXT, Selected INTEGER)",
                          1);
         }},
        {"a newer version without the tables",
         [](const FolderItem& f) { MakeDatabase(f, "CREATE TABLE Later (x)", 7); }},
        {"a table page overwritten with garbage",
         [](const FolderItem& f) {
             MakeDatabase(f,
                          std::string(kFullSchema) +
                              "INSERT INTO DatabaseInfo (FullPath, Name) VALUES ('/a.db', 'a.db')",
                          1);
             // The database is complete and closed before its page is overwritten; the row gives
             // the table content to lose.
             TestSupport::WriteGarbageOverTablePage(f, "DatabaseInfo");
         }},
        {"version 0 with a table the script cannot index",
         [](const FolderItem& f) { MakeDatabase(f, "CREATE TABLE Tab (x)", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string original;
        EXPECT_TRUE(StartIn([&](const FolderItem& folder) {
            ASSERT_TRUE(folder.CreateAsFolder());
            c.make(folder.Child("Orvane Lite.sqlite"));
            // Taken before the start, so the comparison below shows that the moved file kept every
            // byte.
            original = Bytes(folder.Child("Orvane Lite.sqlite"));
        }));

        std::vector<FolderItem> aside = Matching(UserFolder(), "Orvane Lite.sqlite.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Bytes(aside[0]), original);
        // One message naming both files (after the updater's own report of
        // a failing script, where the script ran).
        std::vector<std::string> shown = Messages();
        // Stops the test here if there is no message, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "The settings database \"" + Settings().NativePath() +
                                    "\" could not be used. It was moved aside as \"" +
                                    aside[0].NativePath() +
                                    "\", and a new settings database was created.");
        // Visits all messages but the last. Writing i + 1 < size avoids subtracting from an
        // unsigned size; with one message the loop does not run.
        for (size_t i = 0; i + 1 < shown.size(); ++i)
            EXPECT_EQ(shown[i].rfind("Databasebase Error:", 0), 0u) << shown[i];
        // The program runs on a fresh file.
        EXPECT_EQ(Scalar(Settings(), "PRAGMA user_version"), 1);
        EXPECT_EQ(Scalar(Settings(), "SELECT count(*) FROM DatabaseInfo"), 0);
        EXPECT_TRUE(Vantor::DBObject::Factory);
        ASSERT_TRUE(mRun->mStartupWindow);
        EXPECT_TRUE(mRun->mStartupWindow->IsVisible());
    }
}

// The file has one of the indexes already, so the upgrade must get past an existing index and
// still add the other: the count goes from 1 to 2, the version from 0 to 1, and the single row
// stays.
TEST_F(DamagedFilesTest, TablesCommittedBeforeTheirVersionUpgradeInPlace) {
    // A crash between the script's commit and the version's, or two first
    // starts at once, leave the tables at version 0; the rows survive.
    EXPECT_TRUE(StartIn([&](const FolderItem& folder) {
        ASSERT_TRUE(folder.CreateAsFolder());
        MakeDatabase(folder.Child("Orvane Lite.sqlite"),
                     std::string(kFullSchema) +
                         "CREATE INDEX DatabaseInfo_FullPath ON DatabaseInfo (FullPath);"
                         "INSERT INTO DatabaseInfo (FullPath, Name) VALUES ('/gone.db', 'gone.db')",
                     0);
    }));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Matching(UserFolder(), "Orvane Lite.sqlite.").empty());
    EXPECT_EQ(Scalar(Settings(), "PRAGMA user_version"), 1);
    EXPECT_EQ(Scalar(Settings(), "SELECT count(*) FROM DatabaseInfo"), 1);
    EXPECT_EQ(Scalar(Settings(), "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 2);
}

TEST_F(DamagedFilesTest, ASettingsFileInUseIsNamedAndLeftAlone) {
    // Declared outside the lambda, so the connection and its lock last through the start-up.
    SQLiteDatabase locker;
    std::string original;
    EXPECT_FALSE(StartIn([&](const FolderItem& folder) {
        ASSERT_TRUE(folder.CreateAsFolder());
        MakeDatabase(folder.Child("Orvane Lite.sqlite"), kFullSchema, 1);
        // Read before the locker connects. On POSIX systems, closing any descriptor of a file
        // drops the process's record locks on it, so reading it later could undo the lock that
        // SQLite holds.
        original = Bytes(folder.Child("Orvane Lite.sqlite"));
        // Another program holds the file: here a connection of our own,
        // which the engine locks against like any other process.
        locker.DatabaseFile = folder.Child("Orvane Lite.sqlite");
        ASSERT_TRUE(locker.Connect());
        // An exclusive transaction keeps other connections from reading as well as writing when
        // the database uses a rollback journal.
        locker.SQLExecute("BEGIN EXCLUSIVE");
        ASSERT_FALSE(locker.Error()) << locker.ErrorMessage();
    }));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to create Orvane database file.\n\n\"" +
                                                   Settings().NativePath() +
                                                   "\" is in use by another program."});
    // A start that fails must leave nothing half open: the App has quit, has no windows, and no
    // factory was installed.
    EXPECT_TRUE(mRun->HasQuit());
    EXPECT_EQ(mRun->WindowCount(), 0u);
    EXPECT_FALSE(Vantor::DBObject::Factory);
    // The lock is given up before the file is read again for the comparison.
    locker.Rollback();
    locker.Close();
    EXPECT_TRUE(Matching(UserFolder(), "Orvane Lite.sqlite.").empty());
    EXPECT_EQ(Bytes(Settings()), original);
}

TEST_F(DamagedFilesTest, ASettingsFolderThatCannotBeWrittenIsSaidOnceAndTheProgramGoesOn) {
    // The per-user folder cannot be made: a file stands in its place. This
    // fails for every user, root included.
    EXPECT_TRUE(StartIn([&](const FolderItem& folder) {
        // The folder's own path is written as a plain file, so creating the folder there has to
        // fail.
        ASSERT_TRUE(Files::WriteAtomically(folder, "a file, not a folder"));
    }));
    // One message, of the settings and the preferences together; the
    // program runs on a settings file of this run.
    const std::vector<std::string> once{"The settings folder \"" + UserFolder().NativePath() +
                                        "\" cannot be written. Orvane works as usual, but the "
                                        "settings and preferences of this session will not be "
                                        "kept."};
    EXPECT_EQ(Messages(), once);
    EXPECT_FALSE(mRun->HasQuit());
    ASSERT_TRUE(Vantor::DBConnection::Default && Vantor::DBConnection::Default->IsConnected());
    EXPECT_TRUE(Vantor::DBObject::Factory);
    // Noted while the connection is open, because the folder is expected to be gone after the
    // quit.
    const FolderItem runFolder = Vantor::DBConnection::Default->DatabaseFile().Parent();
    EXPECT_NE(runFolder.NativePath(), UserFolder().NativePath());
    EXPECT_TRUE(runFolder.Exists());
    // What is recorded goes to that file; the quit says nothing more and
    // takes the run's file away.
    auto info = Vantor::DBObject::New<DatabaseInfo>();
    info->Operator_Lookup("FullPath", Variant("/somewhere/x.db"));
    EXPECT_TRUE(info->Save());
    // A changed preference gives the quit something to save, so the check below also shows that
    // this save adds no second message.
    PreferencesModule::AppPrefs->Set("DefaultRowLimit", 7);
    QuitRun();
    EXPECT_TRUE(mRun->HasQuit());
    EXPECT_EQ(Messages(), once);
    EXPECT_FALSE(runFolder.Exists());
    EXPECT_EQ(Bytes(UserFolder()), "a file, not a folder");
}

// A home and data folder that cannot be written (as on a read-only disk):
// the file opens, the user is told once that nothing is kept, and nothing
// is written there. The settings already there are read: the recent files
// are listed.
TEST_F(DamagedFilesTest, AReadOnlyHomeOpensTheFileAndSaysOnceThatNothingIsKept) {
    // Root ignores permission bits, so as root the test runs itself again as another user and
    // takes over its result: a negative code means it could not be run and skips, any other
    // nonzero code fails. The return keeps the body from running as root.
    if (geteuid() == 0) {
        int code = TestSupport::RunCurrentTestUnprivileged();
        if (code < 0)
            GTEST_SKIP() << "running as root, and no unprivileged user could run it: the case "
                            "of a read-only home is not checked";
        EXPECT_EQ(code, 0) << "failed when run as an unprivileged user";
        return;
    }
    UseFakeMainWindows();
    const FolderItem db = TestSupport::NewTempFolder("files").Child("shop.db");
    MakeDatabase(db, "CREATE TABLE t(x)", 0);
    for (bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings ? "settings there" : "no settings yet");
        std::string before;
        EXPECT_TRUE(StartIn([&](const FolderItem& folder) {
            // The folder and database are made while writing is still allowed; the permissions are
            // taken away afterwards, the home's last because the user folder is created inside it.
            // Mode 0555 still allows listing and reading.
            if (withSettings) {
                ASSERT_TRUE(folder.CreateAsFolder());
                MakeDatabase(folder.Child("Orvane Lite.sqlite"),
                             std::string(kFullSchema) +
                                 "INSERT INTO DatabaseInfo (FullPath, Name, SaveInfo, "
                                 "LastAccessedTimestamp) VALUES ('" +
                                 db.NativePath() + "', 'shop.db', '" +
                                 Text::EncodeBase64(db.SaveInfo()) + "', '2026-01-01 00:00:00')",
                             1);
                ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
                before = Bytes(folder.Child("Orvane Lite.sqlite"));
            }
            ASSERT_EQ(chmod(mHome.Path().c_str(), 0555), 0);
        }));
        // An ASSERT, because the next line takes the first message.
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find("will not be kept"), std::string::npos) << Messages()[0];
        EXPECT_FALSE(mRun->HasQuit());
        // One entry appears only if the stored row was read from the write-protected folder;
        // without settings the list stays empty.
        EXPECT_EQ(FileOpenRecent()->Count(), withSettings ? 1u : 0u);
        FakeMainWindow::Calls.clear();
        mRun->OpenInNewWindow(db, OpenRequest());
        EXPECT_EQ(FakeMainWindow::Calls,
                  (std::vector<std::string>{"OpenDatabase shop.db", "Show"}));
        QuitRun();
        // Still one message after the quit, so the failed saving is not reported again.
        EXPECT_EQ(Messages().size(), 1u) << Messages().back();
        // Write permission is given back, since entries of a folder without it cannot be removed.
        chmod(mHome.Path().c_str(), 0700);
        if (withSettings) {
            chmod(UserFolder().Path().c_str(), 0700);
            EXPECT_EQ(Bytes(Settings()), before);
            // The empty prefix counts every entry: the settings file is alone, with no journal or
            // preferences file beside it.
            EXPECT_EQ(Matching(UserFolder(), "").size(), 1u);
        } else {
            EXPECT_FALSE(UserFolder().Exists());
        }
    }
}

TEST_F(DamagedFilesTest, ADamagedFileInAFolderThatCannotBeWrittenIsNotMoved) {
    // Permission bits do not stop root: as root, the test runs again as an
    // unprivileged user.
    if (geteuid() == 0) {
        int code = TestSupport::RunCurrentTestUnprivileged();
        if (code < 0)
            GTEST_SKIP() << "running as root, and no unprivileged user could run it: the case "
                            "of a damaged settings file in a read-only folder is not checked";
        EXPECT_EQ(code, 0) << "failed when run as an unprivileged user";
        return;
    }
    struct Case {
        const char* what;
        std::function<void(const FolderItem& file)> make;
    };
    // The second case is an intact database that still needs its tables made, which cannot be done
    // in a file without write permission. It must be treated like the damaged one and stay in
    // place.
    const Case cases[] = {
        {"not a database",
         [](const FolderItem& f) {
             ASSERT_TRUE(Files::WriteAtomically(f, std::string(4096, 'x')));
         }},
        {"version 0 without tables", [](const FolderItem& f) { MakeDatabase(f, "", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string original;
        EXPECT_TRUE(StartIn([&](const FolderItem& folder) {
            ASSERT_TRUE(folder.CreateAsFolder());
            c.make(folder.Child("Orvane Lite.sqlite"));
            original = Bytes(folder.Child("Orvane Lite.sqlite"));
            // The file loses its write permission first and the folder after it. Renaming a file
            // needs write permission on its folder, so 0500 is what prevents moving it aside.
            ASSERT_EQ(chmod(folder.Child("Orvane Lite.sqlite").Path().c_str(), 0400), 0);
            ASSERT_EQ(chmod(folder.Path().c_str(), 0500), 0);
        }));
        // Said once: the program goes on with settings of this run only.
        const std::vector<std::string> shown = Messages();
        // Other messages may come first, so only the last one is compared; at least one must exist
        // for back() to be valid.
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown.back(), "The settings folder \"" + UserFolder().NativePath() +
                                    "\" cannot be written. Orvane works as usual, but the "
                                    "settings and preferences of this session will not be kept.");
        EXPECT_FALSE(mRun->HasQuit());
        QuitRun();
        // The whole list is compared with the one taken before the quit, so a message added by
        // quitting would fail here.
        EXPECT_EQ(Messages(), shown);
        // Access is restored before the folder is listed, and so that its contents can be removed
        // later.
        chmod(UserFolder().Path().c_str(), 0700);
        EXPECT_TRUE(Matching(UserFolder(), "Orvane Lite.sqlite.").empty());
        EXPECT_EQ(Bytes(Settings()), original);
    }
}
