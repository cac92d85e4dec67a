// The update check against a description served by the local server: the
// build comparison, the number reading, the name matching, and the failures
// that are not "up to date". The running build is 71 (App::Create).
#include "UpdateTestSupport.h"

#include "platform/Ticks.h"
#include "update/UpdaterWindow.h"
#include "update/VersionChecker.h"

using Route = HttpTestServer::Route;

// The checker's hook ends with each test (TestHooks).
const bool kVersionCheckerHooksReset =
    TestHooks::ResetAfterEachTest([] { VersionChecker::ShowWindowForTesting = nullptr; });

namespace {

std::string Node(const std::string& appName, const std::string& build,
                 const std::string& extra = "") {
    return "<Application AppName=\"" + appName +
           "\"><CurrentMajorVersion>5</CurrentMajorVersion>"
           "<CurrentMinorVersion>04</CurrentMinorVersion><CurrentBugVersion>1"
           "</CurrentBugVersion><CurrentBuildVersion>" +
           build + "</CurrentBuildVersion>" + extra + "</Application>";
}

std::string Description(const std::string& nodes) {
    return "<?xml version=\"1.0\"?>\n<Updates>" + nodes + "</Updates>";
}

} // namespace

class VersionCheckerTest : public HttpsTest {
protected:
    struct Offered {
        std::string version, changes, host;
    };
    std::vector<Offered> mOffered;

    void SetUp() override {
        HttpsTest::SetUp();
        VersionChecker::ShowWindowForTesting = [this](UpdaterWindow& w) {
            mOffered.push_back(
                {w.NewVersionText()->Text(), w.ChangesArea()->Text(), w.DownloadHost});
        };
    }

    void Check(const Route& reply, bool quiet) {
        mOffered.clear();
        MessageBox::BeginScript();
        mServer.SetRoute("/upd/Querrin.xml", reply);
        VersionChecker checker("Orvane", At("/upd"), nullptr);
        checker.CheckForNewVersion(quiet);
    }
};

TEST_F(VersionCheckerTest, OnlyAHigherBuildNumberIsNewer) {
    const std::string upToDate = "You have the most recent version of Orvane.";
    struct Case {
        std::string nodes;
        std::string offered; // the version text of the window, or "" for none
        std::string message;
    };
    const Case cases[] = {
        {Node("Orvane", "72"), "5.4.1.72", ""},
        {Node("Orvane", "71"), "", upToDate},
        {Node("Orvane", "70"), "", upToDate},
        // A higher major version with the same build is not newer.
        {"<A AppName=\"Orvane\"><CurrentMajorVersion>9</CurrentMajorVersion>"
         "<CurrentBuildVersion>71</CurrentBuildVersion></A>",
         "", upToDate},
        // Fractions are cut off; text that is no number reads 0.
        {Node("Orvane", "72.9"), "5.4.1.72", ""},
        {Node("Orvane", "71.9"), "", upToDate},
        {Node("Orvane", "soon"), "", upToDate},
        {Node("Orvane", "-5"), "", upToDate},
        {Node("Orvane", " 1e3"), "5.4.1.1000", ""},
        // The name and the element names are matched without regard to case.
        {Node("ORVANE", "80"), "5.4.1.80", ""},
        {"<A AppName=\"orvane\"><currentbuildversion>90</currentbuildversion></A>", "0.0.0.90", ""},
        // Another program's node is passed over.
        {Node("Other", "99") + Node("Orvane", "71"), "", upToDate},
    };
    for (const Case& c : cases) {
        Check({200, Description(c.nodes), {}}, false);
        if (c.offered.empty())
            EXPECT_TRUE(mOffered.empty()) << c.nodes;
        else {
            ASSERT_EQ(mOffered.size(), 1u) << c.nodes;
            EXPECT_EQ(mOffered[0].version, c.offered);
            EXPECT_EQ(mOffered[0].host, "127.0.0.1");
        }
        EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{c.message})
            << c.nodes;
    }
}

TEST_F(VersionCheckerTest, EveryMatchingNodeIsHandledWithTheValuesBeforeIt) {
    Check(
        {200,
         Description(Node("Orvane", "72", "<Changes>First notes</Changes>") + Node("Orvane", "73")),
         {}},
        false);
    ASSERT_EQ(mOffered.size(), 2u);
    EXPECT_EQ(mOffered[0].changes, "First notes");
    EXPECT_EQ(mOffered[1].version, "5.4.1.73");
    EXPECT_EQ(mOffered[1].changes, "First notes");
}

TEST_F(VersionCheckerTest, AFailedCheckIsNotUpToDateAndTheQuietOneShowsNothing) {
    const Route replies[] = {
        {200, "<html><body>Oops", {}},                       // not well formed
        {200, "", {}},                                       // empty
        {404, Description(Node("Orvane", "71")), {}},        // an error status
        {200, Description(Node("SomethingElse", "99")), {}}, // another program's
    };
    for (const Route& reply : replies) {
        Check(reply, false);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to check for updates."})
            << reply.Body;
        Check(reply, true);
        EXPECT_TRUE(Messages().empty()) << reply.Body;
        EXPECT_TRUE(mOffered.empty());
    }
    // Quiet and up to date: nothing either.
    Check({200, Description(Node("Orvane", "71")), {}}, true);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(VersionCheckerTest, TheQuietCheckWaitsNoLongerThanItsTimeOut) {
    // A server that trickles a byte every few milliseconds: the idle
    // time-out never fires, the quiet check's overall limit does.
    Route trickle{200, Description(std::string(4000, ' ') + Node("Orvane", "99")), {}};
    trickle.PieceSize = 1;
    auto start = std::chrono::steady_clock::now();
    Check(trickle, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5900));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(mOffered.empty());
}

TEST_F(VersionCheckerTest, TheCheckTheUserAskedForGivesUpAfterThirtySeconds) {
    // One byte per virtual second: the description would take minutes.
    Route trickle{200, Description(std::string(200, ' ') + Node("Orvane", "99")), {}};
    trickle.PieceSize = 1;
    int pieces = 0;
    trickle.BeforePiece = [&pieces] {
        ++pieces;
        Ticks::AdvanceVirtualTime(1000);
    };
    Ticks::SetVirtualTimeForTesting(true);
    Check(trickle, false);
    Ticks::SetVirtualTimeForTesting(false);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to check for updates."});
    EXPECT_TRUE(mOffered.empty());
    EXPECT_GE(pieces, 30);
    EXPECT_LE(pieces, 34);
}

TEST(VersionCheckerNumbers, ReadAsTheDescriptionsNumbers) {
    const std::pair<const char*, int64_t> cases[] = {
        {"72", 72},
        {"72.9", 72},
        {"-3.7", -3},
        {"  12abc", 12},
        {"abc", 0},
        {"", 0},
        {"04", 4},
        {".5", 0},
        {"2e2", 200},
        {"9"
         "99999999999999999999",
         INT64_MAX},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(VersionChecker::ReadNumber(text), value) << text;
}
