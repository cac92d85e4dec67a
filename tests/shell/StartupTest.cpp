// Start-up, shut-down and the unhandled-exception path of the application.
#include "support/AppTestSupport.h"
#include "support/Unprivileged.h"

#include "platform/Exceptions.h"
#include "platform/NamedResources.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/Guard.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the file through a connection of its own, so the check does not lean on the application's.
// A failed Connect() returns an empty list and leaves userVersion untouched; the caller starts it
// at 0, so its test for 1 fails as well.
std::vector<std::string> Tables(const FolderItem& file, int64_t& userVersion) {
    SQLiteDatabase db;
    db.DatabaseFile = file;
    std::vector<std::string> names;
    if (!db.Connect())
        return names;
    RecordSetPtr rs =
        db.SQLSelect("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // The null test comes first, so a query that gave no record set yields an empty list. IdxField
    // counts from 1.
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        names.push_back(rs->IdxField(1).StringValue());
    rs = db.SQLSelect("PRAGMA user_version");
    userVersion = rs ? rs->IdxField(1).Int64Value() : -1;
    return names;
}

} // namespace

TEST_F(AppTest, FirstStartCreatesTheSettingsAndShowsTheCentredChooser) {
    // A folder left from an earlier run would let the checks below pass on old files, so the test
    // stops here if there is one.
    ASSERT_FALSE(UserFolder().Exists());
    EXPECT_TRUE(Start());

    int64_t version = 0;
    std::vector<std::string> tables = Tables(UserFolder().Child("Orvane Lite.sqlite"), version);
    // The list is compared whole, so an extra table fails too; the ORDER BY in Tables() is what
    // makes the order dependable.
    EXPECT_EQ(tables, (std::vector<std::string>{"DatabaseInfo", "Tab"}));
    EXPECT_EQ(version, 1);
    EXPECT_TRUE(Vantor::DBConnection::Default && Vantor::DBConnection::Default->IsConnected());
    EXPECT_TRUE(Vantor::DBObject::Factory);
    EXPECT_TRUE(PreferencesModule::AppPrefs->Get("AutoCommit").BooleanValue());
    EXPECT_EQ(FileOpenRecent()->Count(), 0u);
    // Checked before the test shows a message itself, as Messages() keeps what has been shown.
    EXPECT_TRUE(Messages().empty());
    // The settings layer's messages reach the user in message boxes.
    Vantor::ShowMessage("A settings message.");
    EXPECT_EQ(Messages(), std::vector<std::string>{"A settings message."});

    // The chooser, centred on the whole first screen: (1920 - 604) / 2 and
    // (1080 - 349) / 2 = 365.5, truncated.
    ASSERT_EQ(mApp->WindowCount(), 1u);
    // A copy of the pointer, so that the comparison after ShowStartupWindow() can tell this window
    // from a new one.
    auto chooser = mApp->mStartupWindow;
    ASSERT_TRUE(chooser);
    EXPECT_EQ(mApp->WindowAt(0), chooser.get());
    EXPECT_TRUE(chooser->IsVisible());
    EXPECT_EQ(chooser->Title(), "Orvane Database Chooser");
    EXPECT_EQ(chooser->Left(), 658);
    EXPECT_EQ(chooser->Top(), 365);
    EXPECT_EQ(chooser->Width(), 604);
    EXPECT_EQ(chooser->Height(), 349);

    // Showing it again makes no second window and centres it again.
    chooser->SetBounds(10, 10, 604, 349);
    // The chooser was moved to 10, 10 just before; without that, a Left of 658 would prove nothing
    // about centring.
    mApp->ShowStartupWindow();
    EXPECT_EQ(mApp->mStartupWindow, chooser);
    EXPECT_EQ(chooser->Left(), 658);
    EXPECT_EQ(mApp->WindowCount(), 1u);

    // Quitting closes the chooser and saves the preferences.
    EXPECT_TRUE(mApp->Quit());
    EXPECT_EQ(mApp->WindowCount(), 0u);
    std::string saved;
    ASSERT_TRUE(Files::ReadAll(UserFolder().Child("Orvane.pref"), saved));
    // Only the key is looked for, which leaves the file's format free to change.
    EXPECT_NE(saved.find("AutoCommit"), std::string::npos);
}

TEST_F(AppTest, StartUpChecksForUpdatesQuietlyAndTheFileMenuAsksAloud) {
    ASSERT_TRUE(Start());
    // One entry is added per check: true for the quiet one at the start, false for the one the
    // user asks for.
    EXPECT_EQ(mUpdateChecks, std::vector<bool>{true});
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*mApp->mStartupWindow, "FileMenu", "FileCheckforUpdates"));
    EXPECT_EQ(mUpdateChecks, (std::vector<bool>{true, false}));
}

TEST_F(AppTest, StoredPreferencesWinOverTheDefaultsAndAnUnreadableFileIsIgnored) {
    // A previous run stored AutoCommit False and another value.
    PreferencesModule::InitializePrefs();
    // Save() takes no name: the file it writes is the one named here, which is also the one
    // Start() reads.
    PreferencesModule::AppPrefs->Load("Orvane");
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    PreferencesModule::AppPrefs->Set("Other", "kept");
    PreferencesModule::AppPrefs->Save();
    EXPECT_TRUE(Start());
    // The default is true, as the first-start test shows, so false can only have come from the
    // stored file.
    EXPECT_FALSE(PreferencesModule::AppPrefs->Get("AutoCommit").BooleanValue());
    EXPECT_EQ(PreferencesModule::AppPrefs->Get("Other").StringValue(), "kept");

    mApp->Quit();
    // Written after Quit(), because quitting saves the preferences and would replace the damaged
    // text with a good file.
    ASSERT_TRUE(Files::WriteAtomically(UserFolder().Child("Orvane.pref"), "not a dictionary <<"));
    auto second = App::Create();
    std::string arg0 = "orvane";
    // Laid out as main() gets it: a null pointer ends the array, and a count of 1 covers the
    // program name alone, so no document is asked for.
    char* argv[] = {arg0.data(), nullptr};
    EXPECT_TRUE(second->Start(1, argv));
    // True again although the first run had stored false: nothing was taken from the damaged file
    // and the default stands.
    EXPECT_TRUE(PreferencesModule::AppPrefs->Get("AutoCommit").BooleanValue());
    EXPECT_TRUE(Messages().empty());
    second->Quit();
    // Makes the fixture's application the registered one again, once the second has quit.
    mApp->Register();
}

TEST_F(AppTest, PreferencesThatCannotBeSavedAreNamedAndTheOldFileStays) {
    // The folder mode set below would not keep root from writing, and the save would then succeed.
    ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT();
    PreferencesModule::InitializePrefs();
    PreferencesModule::AppPrefs->Load("Orvane");
    PreferencesModule::AppPrefs->Set("Other", "old");
    ASSERT_TRUE(PreferencesModule::AppPrefs->Save());
    const FolderItem file = UserFolder().Child("Orvane.pref");
    std::string before;
    ASSERT_TRUE(Files::ReadAll(file, before));

    EXPECT_TRUE(Start());
    // The value has to differ from the stored "old"; otherwise a file that was overwritten would
    // still compare equal at the end.
    PreferencesModule::AppPrefs->Set("Other", "new");
    // The folder cannot take the new file (as on a full disk).
    ASSERT_EQ(chmod(UserFolder().Path().c_str(), 0500), 0);
    // Quit() still returns true: a failed save is reported but does not keep the program open.
    EXPECT_TRUE(mApp->Quit());
    // Put back before the next ASSERT, since a failing one leaves the test at once and the folder
    // would stay locked.
    chmod(UserFolder().Path().c_str(), 0700);
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(),
              "The preferences could not be saved to \"" + file.NativePath() + "\".");
    std::string after;
    ASSERT_TRUE(Files::ReadAll(file, after));
    EXPECT_EQ(after, before);
}

TEST_F(AppTest, AnExceptionNobodyCaughtShowsTheFixedMessageSavesAndQuits) {
    ASSERT_TRUE(Start());
    auto chooser = mApp->mStartupWindow;
    // A handler that fails, reached through the menu bar's key dispatch.
    chooser->BindMenuHandler("EditUndo", []() -> bool { throw OutOfBoundsException("bad index"); });
    // The exception must be caught inside the application; if it came out of this call, the test
    // itself would fail with it.
    GuiTest::PressKeys(*chooser, "Ctrl+Z");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Orvane has encountered an internal error and will now quit."});
    EXPECT_TRUE(mApp->HasQuit());
    EXPECT_EQ(mApp->ExitCode(), 1);
    EXPECT_EQ(mApp->WindowCount(), 0u);
    EXPECT_TRUE(UserFolder().Child("Orvane.pref").Exists());
}

TEST_F(AppTest, AFileTheProgramNeedsThatCannotBeReadIsNamedAndTheProgramEnds) {
    // Permission bits do not stop root.
    ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT();
    // Two ways to fail: the first folder exists but lacks the file, the second holds it but has
    // mode 0, so even looking up a name in it is refused.
    const FolderItem missing = TestSupport::NewTempFolder("resources");
    const FolderItem locked = TestSupport::NewTempFolder("resources");
    ASSERT_TRUE(Files::WriteAtomically(locked.Child("Tarnwick.sql"), "CREATE TABLE x(y);"));
    ASSERT_EQ(chmod(locked.Path().c_str(), 0), 0);
    const struct Case {
        FolderItem folder;
        const char* why;
    } cases[] = {{missing, "No such file or directory"}, {locked, "Permission denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NamedResources::SetResourceFolderForTesting(c.folder);
        EXPECT_FALSE(Start());
        // Set back straight after Start(), so the test folder serves this one start only.
        NamedResources::SetResourceFolderForTesting(FolderItem());
        // The whole list is compared, so exactly one message may appear, ending with the system's
        // reason for the failed read.
        EXPECT_EQ(Messages(), std::vector<std::string>{
                                  "The file \"" + c.folder.Child("Tarnwick.sql").NativePath() +
                                  "\", which the program needs, cannot be read: " + c.why +
                                  ". Orvane cannot go on and will now quit."});
        EXPECT_TRUE(mApp->HasQuit());
        EXPECT_EQ(mApp->ExitCode(), 1);
        EXPECT_EQ(mApp->WindowCount(), 0u);
        // The next start, as a new process would make it.
        mApp->Quit();
        mApp = App::Create();
        // Ending and beginning the script empties the list of messages. Without it the second case
        // would also find the first one's message and fail.
        MessageBox::EndScript();
        MessageBox::BeginScript();
    }
    // Gives the owner access again so that the folder can be cleaned up.
    chmod(locked.Path().c_str(), 0700);
}

TEST_F(AppTest, AFileNamedAtStartOpensInAMainWindowInsteadOfTheChooser) {
    // Comes before Start(), which already opens the main window for the named file.
    UseFakeMainWindows();
    FolderItem file = TestSupport::NewTempFolder("docs").Child("notes.txt");
    // The content does not matter here: the fake window records the call to OpenDatabase instead
    // of reading the file.
    ASSERT_TRUE(Files::WriteAtomically(file, "not a database"));
    EXPECT_TRUE(Start(file.NativePath()));
    EXPECT_FALSE(mApp->mStartupWindow);
    // The order counts too: the file is opened first and the window shown afterwards.
    EXPECT_EQ(FakeMainWindow::Calls, (std::vector<std::string>{"OpenDatabase notes.txt", "Show"}));
    ASSERT_EQ(mApp->WindowCount(), 1u);
    auto* main = dynamic_cast<FakeMainWindow*>(mApp->WindowAt(0));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->mFile.Name(), "notes.txt");
}

TEST_F(AppTest, TheCommandLinesRequestGoesWithTheFilesItNamedOnly) {
    UseFakeMainWindows();
    FolderItem folder = TestSupport::NewTempFolder("docs");
    OpenRequest request;
    request.ReadOnly = true;
    request.Table = "t";
    request.Script = folder.Child("s.sql");
    // The request is handed over together with the paths it belongs to, before Start() opens them.
    // The file itself is not created, as the fake window needs only its name.
    mApp->TakeCommandLine({folder.Child("a.db").NativePath()}, request);
    EXPECT_TRUE(Start(folder.Child("a.db").NativePath()));
    // A file opened later (File > Open, Open Recent) opens as usual.
    mApp->RequestOpenDocument(folder.Child("a.db"));
    // The same file is opened twice on purpose. The second call has no read-only, table or script,
    // so the request is used up by the first opening and does not stick to the path.
    EXPECT_EQ(FakeMainWindow::Calls,
              (std::vector<std::string>{"OpenDatabase a.db read-only table t script s.sql", "Show",
                                        "OpenDatabase a.db", "Show"}));
}

TEST_F(AppTest, OpenReadOnlyOpensTheChosenFileReadOnlyInANewWindow) {
    UseFakeMainWindows();
    FolderItem folder = TestSupport::NewTempFolder("docs");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(mApp->mStartupWindow);
    // Cancelled, then a file chosen.
    FileDialogs::BeginScript({FolderItem(), folder.Child("a.db")});
    // Each round takes the next scripted answer, the empty FolderItem standing for Cancel. Both
    // rounds find the command in the chooser's menu, so a cancelled dialog must leave the chooser
    // usable.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(GuiTest::ChooseMenuItem(*mApp->mStartupWindow, "FileMenu", "FileOpenReadOnly"));
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 2u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[1].kind, FileDialogs::Shown::Kind::Open);
    FileDialogs::EndScript();
    // Two dialogs but one opening: the cancelled round made no window.
    EXPECT_EQ(FakeMainWindow::Calls,
              (std::vector<std::string>{"OpenDatabase a.db read-only", "Show"}));
}

TEST_F(AppTest, AnArgumentThatLooksLikeAnOptionIsADocument) {
    // Only the long "--name" forms are options: "-reverse" is the name of a
    // file.
    UseFakeMainWindows();
    // No such file is created; the form of the argument alone makes it a document.
    EXPECT_TRUE(Start("-reverse"));
    EXPECT_FALSE(mApp->mStartupWindow);
    EXPECT_EQ(FakeMainWindow::Calls, (std::vector<std::string>{"OpenDatabase -reverse", "Show"}));
}
