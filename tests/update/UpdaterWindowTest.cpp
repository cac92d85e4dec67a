// The update window: its texts, and the installer download against the
// local server: progress, completion, the failures that offer Download
// again, and the signature check that decides whether anything is started.
#include "UpdateTestSupport.h"

#include "platform/Ticks.h"
#include "platform/gui/LaunchFile.h"
#include "update/InstallerSignature.h"
#include "update/UpdaterWindow.h"

#include <sodium.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using Route = HttpTestServer::Route;

// The update window's hooks end with each test (TestHooks).
const bool kUpdaterWindowHooksReset = TestHooks::ResetAfterEachTest([] {
    InstallerSignature::SetPublisherKeyForTesting("");
    // The tests' callback holds a pointer to their fixture, so it must be gone before the next
    // test runs.
    UpdaterWindow::QuitForTesting = nullptr;
});

// Plays the publisher, the system's opener and the program's quit around the window under test. A
// test scripts the server's routes, signs the installer with Sign, presses buttons, and then reads
// from mLaunched and mQuits what the window did.
class UpdaterWindowTest : public HttpsTest {
protected:
    // The pair is made anew for each test: mPublic goes to the program as hex, mSecret stays here
    // for Sign.
    unsigned char mPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char mSecret[crypto_sign_SECRETKEYBYTES];
    std::vector<FolderItem> mLaunched;
    // The answer of the launch handler; false plays an opener that refuses the file.
    bool mOpenerAccepts = true;
    int mQuits = 0;

    void SetUp() override {
        HttpsTest::SetUp();
        // sodium_init answers 1 when the library is already set up, as it is from the second test
        // on, and -1 on failure. It has to come before the key pair is made.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(mPublic, mSecret);
        // Two hex digits for each key byte and one place for the closing null that sodium_bin2hex
        // writes: 65 for a 32-byte key.
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, mPublic, sizeof mPublic);
        InstallerSignature::SetPublisherKeyForTesting(hex);
        SetLaunchFileHandlerForTesting([this](const FolderItem& f) {
            // Recorded before the answer is given, so a refused file counts in mLaunched as well.
            mLaunched.push_back(f);
            return mOpenerAccepts;
        });
        UpdaterWindow::QuitForTesting = [this] { ++mQuits; };
    }

    // Answers the raw 64 bytes of a detached signature, without the message. The tests serve it at
    // the installer's address with .sig added.
    std::string Sign(const std::string& bytes) const {
        unsigned char sig[crypto_sign_BYTES];
        // The length may be left out with a null pointer, since a detached signature has a fixed
        // size.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size(), mSecret);
        return std::string(reinterpret_cast<char*>(sig), sizeof sig);
    }

    std::shared_ptr<UpdaterWindow> MakeWindow(const std::string& url,
                                              const std::string& appName = "Orvane") {
        // The last argument, false, has the file saved as WindowsInstaller.exe whatever the
        // address says; true lets the address name it.
        auto w = std::make_shared<UpdaterWindow>("5.0.0.80", "Faster.\nSafer.", url, appName,
                                                 nullptr, FolderItem(), false);
        // The download is held to this host. It matches the numeric address in At, so an address
        // that says localhost fails.
        w->DownloadHost = "127.0.0.1";
        w->Constructor();
        w->Show();
        return w;
    }

    // Presses Download and runs the events until the download has ended.
    void Download(UpdaterWindow& w) {
        w.OKCancelControl1()->LeftButton()->Push();
        GuiTest::ProcessEvents();
        // ASSERT_TRUE leaves only this helper, so after a time-out the calling test still goes on
        // to its own checks.
        ASSERT_TRUE(RunUntil([&] { return !w.DownloadSocket().IsBusy(); }));
        GuiTest::ProcessEvents();
    }
};

TEST_F(UpdaterWindowTest, ShowsBothVersionsTheNotesAndTheNamedTexts) {
    auto w = MakeWindow(At("/dl/setup.exe"));
    EXPECT_EQ(w->Title(), "Update Information");
    EXPECT_EQ(w->UpdateLabel()->Text(), "There is an update available for Orvane.");
    // This version comes from the running App and not from the arguments in MakeWindow.
    EXPECT_EQ(w->CurrentVersionText()->Text(), "4.4.1.71");
    EXPECT_EQ(w->NewVersionText()->Text(), "5.0.0.80");
    EXPECT_EQ(w->ChangesArea()->Text(), "Faster.\nSafer.");
    EXPECT_EQ(w->DownloadLabel()->Text(),
              "Orvane will quit and automatically start the installer when the download is "
              "complete.");
    EXPECT_FALSE(w->DownloadLabel()->Visible());
    EXPECT_FALSE(w->DownloadProgress()->Visible());
    EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Download");
    EXPECT_TRUE(w->OKCancelControl1()->ActionButtonEnabled());
    w->CloseWindow();

    // An empty name removes the placeholder; a name holding it goes in once.
    auto empty = MakeWindow(At("/x"), "");
    EXPECT_EQ(empty->UpdateLabel()->Text(), "There is an update available for .");
    empty->CloseWindow();
    // Replacing until no placeholder was left would never end with this name, since it brings the
    // placeholder back each time.
    auto twice = MakeWindow(At("/x"), "%AppName%");
    EXPECT_EQ(twice->UpdateLabel()->Text(), "There is an update available for %AppName%.");
    twice->CloseWindow();
}

TEST_F(UpdaterWindowTest, AVerifiedInstallerIsHandedToTheOpenerAndTheProgramQuits) {
    std::string installer(20000, '\x7f');
    // The 20000 bytes arrive as four pieces of 4096 and a last one of 3616.
    mServer.SetRoute("/dl/setup.exe", Route{200, installer, {}, false, -1, false, 4096});
    mServer.SetRoute("/dl/setup.exe.sig", {200, Sign(installer), {}});
    auto w = MakeWindow(At("/dl/setup.exe"));
    std::vector<double> values;
    Download(*w);
    EXPECT_TRUE(w->DownloadProgress()->Visible());
    EXPECT_TRUE(w->DownloadLabel()->Visible());
    EXPECT_DOUBLE_EQ(w->DownloadProgress()->Value(), 100.0);
    ASSERT_EQ(mLaunched.size(), 1u);
    EXPECT_EQ(mLaunched[0].Name(), "WindowsInstaller.exe");
    EXPECT_EQ(mLaunched[0].Length(), 20000);
    EXPECT_EQ(mQuits, 1);
    // The folder is the program's own, for the user alone.
    struct stat st {};
    ASSERT_EQ(stat(mLaunched[0].Parent().NativePath().c_str(), &st), 0);
    // st_mode also carries the file type, which the mask drops before the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    w->CloseWindow();
}

TEST_F(UpdaterWindowTest, NothingUnverifiedIsStarted) {
    std::string installer = "MZ installer bytes";
    struct Case {
        const char* what;
        Route signature;
        bool openerAccepts;
        std::string label;
    };
    // The first three cases fail at the signature: substr(1) leaves 63 of its 64 bytes. The last
    // one passes that check and fails at the opener, which gives it another label.
    const Case cases[] = {
        {"a signature of other bytes",
         {200, Sign("MZ other bytes"), {}},
         true,
         UpdaterWindow::kNotVerified()},
        {"no signature", {404, "", {}}, true, UpdaterWindow::kNotVerified()},
        {"a signature of the wrong length",
         {200, Sign(installer).substr(1), {}},
         true,
         UpdaterWindow::kNotVerified()},
        // Verified, but the opener refuses: not counted as launched.
        {"an opener that fails", {200, Sign(installer), {}}, false, UpdaterWindow::kNotStarted()},
    };
    for (const Case& c : cases) {
        // The record and the opener's answer live in the fixture and would carry over from case to
        // case. mQuits is not cleared, as it must stay 0 throughout.
        mLaunched.clear();
        mOpenerAccepts = c.openerAccepts;
        mServer.SetRoute("/dl/setup.exe", {200, installer, {}});
        mServer.SetRoute("/dl/setup.exe.sig", c.signature);
        auto w = MakeWindow(At("/dl/setup.exe"));
        Download(*w);
        // In this table a refusing opener marks the one verified installer: it is offered once and
        // turned down. In the other cases the opener would accept, so an empty record shows that
        // it was not asked.
        EXPECT_EQ(mLaunched.size(), c.openerAccepts ? 0u : 1u) << c.what;
        EXPECT_EQ(mQuits, 0) << c.what;
        EXPECT_EQ(w->DownloadLabel()->Text(), c.label) << c.what;
        // An unverified installer is not kept; a verified one stays.
        EXPECT_EQ(w->DownloadLocation().Child("WindowsInstaller.exe").Exists(), !c.openerAccepts)
            << c.what;
        w->CloseWindow();
    }
}

TEST_F(UpdaterWindowTest, ASignatureTricklingPastThirtySecondsFailsTheDownload) {
    // One byte of the signature per virtual second: the fetch would take
    // over a minute; it is given up at 30 seconds as a failed download.
    std::string installer = "MZ installer bytes";
    mServer.SetRoute("/dl/setup.exe", {200, installer, {}});
    Route trickle{200, Sign(installer), {}};
    // The 64 bytes of the signature become 64 pieces, so the limit is reached a little before the
    // middle.
    trickle.PieceSize = 1;
    int pieces = 0;
    // The server moves the program's clock forward before each piece, so half a minute passes
    // without a real wait.
    trickle.BeforePiece = [&pieces] {
        ++pieces;
        Ticks::AdvanceVirtualTime(1000);
    };
    mServer.SetRoute("/dl/setup.exe.sig", trickle);
    // RunUntil measures its ten seconds with steady_clock, so virtual time does not use up the
    // test's own limit.
    Ticks::SetVirtualTimeForTesting(true);
    auto w = MakeWindow(At("/dl/setup.exe"));
    Download(*w);
    Ticks::SetVirtualTimeForTesting(false);
    EXPECT_TRUE(mLaunched.empty());
    EXPECT_EQ(mQuits, 0);
    // At 1000 ms a piece the limit cannot be reached before the 30th. The upper bound leaves room
    // for a few pieces sent before the server sees the client leave.
    EXPECT_GE(pieces, 30);
    EXPECT_LE(pieces, 34);
    EXPECT_EQ(w->DownloadLabel()->Text(), UpdaterWindow::kDownloadError());
    EXPECT_TRUE(w->OKCancelControl1()->ActionButtonEnabled());
    // The folder stays while the window is open, so Download can be pressed again; only the
    // unverified file is gone.
    EXPECT_TRUE(w->DownloadLocation().Exists());
    EXPECT_FALSE(w->DownloadLocation().Child("WindowsInstaller.exe").Exists());
    w->CloseWindow();
}

TEST_F(UpdaterWindowTest, AFailedOrShortDownloadSaysSoAndOffersDownloadAgain) {
    std::string installer(5000, 'z');
    // The server stops after 1000 of the 5000 bytes. The signature is valid for all of them, so
    // the label expected below speaks of a failed download and not of a failed check.
    mServer.SetRoute("/dl/short.exe", Route{200, installer, {}, false, 1000});
    mServer.SetRoute("/dl/short.exe.sig", {200, Sign(installer), {}});
    mServer.SetRoute("/dl/moved.exe", {302, "", {"Location: /dl/short.exe"}});
    // No route is set for missing.exe, so the server answers 404.
    const std::string addresses[] = {
        At("/dl/missing.exe"), At("/dl/short.exe"), At("/dl/moved.exe"),
        // Another host than the update server's, and plain http.
        "https://localhost:" + std::to_string(mServer.Port()) + "/dl/short.exe",
        "http://127.0.0.1:" + std::to_string(mServer.Port()) + "/dl/short.exe"};
    for (const std::string& address : addresses) {
        // Each address gets a new window, so the label and folder read below belong to this
        // download alone.
        auto w = MakeWindow(address);
        Download(*w);
        EXPECT_EQ(w->DownloadLabel()->Text(), UpdaterWindow::kDownloadError()) << address;
        EXPECT_TRUE(w->OKCancelControl1()->ActionButtonEnabled()) << address;
        EXPECT_TRUE(mLaunched.empty()) << address;
        // Nothing of it is left in the download folder.
        EXPECT_FALSE(w->DownloadLocation().Child("WindowsInstaller.exe").Exists()) << address;
        w->CloseWindow();
    }
    // The count adds up over all the windows above, so one check after the loop covers each of
    // them.
    EXPECT_EQ(mQuits, 0);
}

TEST_F(UpdaterWindowTest, ProgressFollowsTheAnnouncedLengthOrStaysAtZero) {
    auto w = MakeWindow(At("/x"));
    HttpClient& socket = w->DownloadSocket();
    // The handler is called directly, without a download: 50 of 200 bytes make 25 percent.
    w->DownloadSocket_ReceiveProgress(socket, 50, 200, "");
    EXPECT_DOUBLE_EQ(w->DownloadProgress()->Value(), 25.0);
    // More bytes than announced: 300 of 200 are kept as 150, while the bar shows no more than 100.
    w->DownloadSocket_ReceiveProgress(socket, 300, 200, "");
    EXPECT_DOUBLE_EQ(w->DownloadProgress()->Value(), 150.0);
    EXPECT_EQ(w->DownloadProgress()->ShownValue(), 100);
    // A total of 0 means that no length was announced. The value falls back to 0, so the 150 from
    // the call before must not remain.
    w->DownloadSocket_ReceiveProgress(socket, 300, 0, "");
    EXPECT_DOUBLE_EQ(w->DownloadProgress()->Value(), 0.0);
    w->CloseWindow();
}

TEST_F(UpdaterWindowTest, CancelDropsTheDownloadAndCloses) {
    // The server holds back its reply, so the download is still under way when Cancel is pressed.
    mServer.SetRoute("/dl/slow.exe", Route{200, "", {}, false, -1, true});
    auto w = MakeWindow(At("/dl/slow.exe"));
    w->OKCancelControl1()->LeftButton()->Push();
    // No events are run in this test: the button must be disabled and the socket busy by the time
    // Push returns, and Cancel must take effect just as directly.
    EXPECT_FALSE(w->OKCancelControl1()->ActionButtonEnabled());
    EXPECT_TRUE(w->DownloadSocket().IsBusy());
    w->OKCancelControl1()->RightButton()->Push();
    EXPECT_FALSE(w->DownloadSocket().IsBusy());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->DownloadLocation().Child("WindowsInstaller.exe").Exists());
}

TEST_F(UpdaterWindowTest, TheAddressNamesTheFileOnlyWithinTheDownloadFolder) {
    std::string installer = "MZ named installer";
    // The root is served as well, because an HTTP client may resolve /dl/.. to / before it sends
    // the request.
    for (const char* path : {"/dl/setup-5.exe", "/dl/..", "/"})
        mServer.SetRoute(path, {200, installer, {}});
    mServer.SetRoute("/dl/setup-5.exe.sig", {200, Sign(installer), {}});
    // This is the address /dl/.. with .sig added.
    mServer.SetRoute("/dl/...sig", {200, Sign(installer), {}});
    struct Case {
        std::string path, name;
    };
    // The last part of /dl/.. would lead to the folder above, so the window must fall back to its
    // fixed name.
    for (const Case& c :
         {Case{"/dl/setup-5.exe", "setup-5.exe"}, Case{"/dl/..", "WindowsInstaller.exe"}}) {
        mLaunched.clear();
        // Made here and not by MakeWindow, because the last argument must be true for the address
        // to name the file.
        auto w = std::make_shared<UpdaterWindow>("5.0.0.80", "", At(c.path), "Orvane", nullptr,
                                                 FolderItem(), true);
        w->DownloadHost = "127.0.0.1";
        w->Constructor();
        w->Show();
        Download(*w);
        ASSERT_EQ(mLaunched.size(), 1u) << c.path << ": " << w->DownloadLabel()->Text();
        EXPECT_EQ(mLaunched[0].Name(), c.name);
        // The name alone does not show where the file went; its parent does.
        EXPECT_EQ(mLaunched[0].Parent(), w->DownloadLocation());
        w->CloseWindow();
    }
}

TEST_F(UpdaterWindowTest, EscapeCancelsAndReturnDownloads) {
    mServer.SetRoute("/dl/slow.exe", Route{200, "", {}, false, -1, true});
    auto w = MakeWindow(At("/dl/slow.exe"));
    // Return must act as the left button and Escape as the right one. The silent route keeps the
    // socket busy between the two keys.
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Return"));
    EXPECT_TRUE(w->DownloadSocket().IsBusy());
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Escape"));
    GuiTest::ProcessEvents();
    EXPECT_FALSE(w->IsOpen());
}

// The folder the window made for the download goes when the window closes,
// whatever became of the download, unless the installer in it was started.
TEST_F(UpdaterWindowTest, TheDownloadFolderGoesWithTheWindowUnlessTheInstallerStarted) {
    std::string installer = "MZ installer bytes";
    mServer.SetRoute("/dl/setup.exe", {200, installer, {}});
    // The two passes differ in the signature alone, so that is what decides whether the folder
    // stays.
    for (bool verified : {false, true}) {
        SCOPED_TRACE(verified ? "started" : "not verified");
        mServer.SetRoute("/dl/setup.exe.sig",
                         {200, verified ? Sign(installer) : Sign("other"), {}});
        auto w = MakeWindow(At("/dl/setup.exe"));
        Download(*w);
        // Taken while the window is open, so the path can still be checked after it has closed.
        const FolderItem folder = w->DownloadLocation();
        ASSERT_TRUE(folder.IsDirectory());
        w->CloseWindow();
        // A started installer still needs its file once the window is gone. The window leaves that
        // folder behind, so the test removes it.
        EXPECT_EQ(folder.Exists(), verified);
        if (verified)
            std::filesystem::remove_all(folder.Path());
    }

    // Cancelled in the middle of the download.
    mServer.SetRoute("/dl/slow.exe", Route{200, "", {}, false, -1, true});
    auto w = MakeWindow(At("/dl/slow.exe"));
    w->OKCancelControl1()->LeftButton()->Push();
    // The folder is there as soon as Download is pressed, before a byte has arrived.
    const FolderItem folder = w->DownloadLocation();
    ASSERT_TRUE(folder.IsDirectory());
    w->OKCancelControl1()->RightButton()->Push();
    EXPECT_FALSE(folder.Exists());
}

TEST(UpdaterWindowFolders, StaleDownloadFoldersAreRemovedAndNothingElse) {
    namespace fs = std::filesystem;
    const FolderItem temp = TestSupport::NewTempFolder("tmp");
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the setenv below may invalidate the pointer that getenv gave.
    const std::string oldTmp = old ? old : "";
    // The clean-up looks for folders under TMPDIR, so this keeps it to the ones made here.
    setenv("TMPDIR", temp.NativePath().c_str(), 1);
    const fs::path root = temp.Path();
    auto make = [&](const std::string& name, bool withFile) {
        fs::create_directories(root / name);
        if (withFile) {
            EXPECT_TRUE(
                Files::WriteAtomically(FolderItem(root / name / "WindowsInstaller.exe"), "MZ"));
        }
    };
    // Sets both times of the entry to the given number of seconds ago. lutimes changes a link
    // itself and not its target, which the link below depends on.
    auto age = [](const fs::path& p, int seconds) {
        struct timeval times[2];
        times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
        times[0].tv_usec = times[1].tv_usec = 0;
        EXPECT_EQ(lutimes(p.c_str(), times), 0) << p;
    };
    make("orvane-update-AAAAAA", true); // stale: goes
    // The file is aged before its folder, and both after the writing, since a new entry renews the
    // folder's modification time. 7200 seconds is twice the limit used below.
    age(root / "orvane-update-AAAAAA" / "WindowsInstaller.exe", 7200);
    age(root / "orvane-update-AAAAAA", 7200);
    make("orvane-update-BBBBBB", false); // young: stays
    make("orvane-update-CCCCCC", true);  // an old folder with a file just written: stays
    age(root / "orvane-update-CCCCCC", 7200);
    make("elsewhere", true); // a link's target: stays, and so does the link
    age(root / "elsewhere" / "WindowsInstaller.exe", 7200);
    age(root / "elsewhere", 7200);
    fs::create_symlink("elsewhere", root / "orvane-update-DDDDDD");
    // The link is now as old as the stale folder and its name has the right form, so only its
    // being a link can save it.
    age(root / "orvane-update-DDDDDD", 7200);
    make("orvane-update-other", true); // not a name the program makes: stays
    age(root / "orvane-update-other" / "WindowsInstaller.exe", 7200);
    age(root / "orvane-update-other", 7200);

    const int removed = UpdaterWindow::RemoveStaleDownloadFolders(3600);
    // Put back before the checks, so later tests in this process find their usual temporary
    // folder.
    setenv("TMPDIR", oldTmp.c_str(), 1);
    if (oldTmp.empty())
        unsetenv("TMPDIR");
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(fs::exists(root / "orvane-update-AAAAAA"));
    for (const char* kept :
         {"orvane-update-BBBBBB", "orvane-update-CCCCCC", "elsewhere", "orvane-update-other"})
        EXPECT_TRUE(fs::is_directory(root / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(root / "orvane-update-DDDDDD"));
    // A clean-up that followed the link could empty its target and leave both folder and link
    // standing; the file shows that it did not.
    EXPECT_TRUE(fs::exists(root / "elsewhere" / "WindowsInstaller.exe"));
}
