// The https client's policy: https only, redirects to https only and at
// most five, the size cap, the idle time-out, and the download's events.
#include "UpdateTestSupport.h"

#include "platform/Text.h"

#include <filesystem>

using Route = HttpTestServer::Route;

// An empty subclass gives these tests a suite name of their own over the shared fixture.
class HttpClientTest : public HttpsTest {};

TEST_F(HttpClientTest, SynchronousGetFollowsHttpsRedirectsAndRefusesTheRest) {
    mServer.SetRoute("/page", {200, "hello", {}});
    // Each /hopN redirects to /hop(N+1) for N from 0 to 6, so a request for /hopN passes through 7
    // - N redirects: five from /hop2, six from /hop1.
    for (int i = 0; i < 7; ++i)
        mServer.SetRoute("/hop" + std::to_string(i),
                         {302, "", {"Location: /hop" + std::to_string(i + 1)}});
    mServer.SetRoute("/hop7", {200, "end of the chain", {}});
    // This redirect arrives over https and only its target is plain http, so the rule is tried on
    // the second step and not on the first address.
    mServer.SetRoute("/to-http", {301, "", {"Location: http://127.0.0.1:1/page"}});
    mServer.SetRoute("/big", {200, std::string(5000, 'x'), {}});

    struct Case {
        std::string address;
        std::string body;
        bool failed;
    };
    const Case cases[] = {
        {At("/page"), "hello", false},
        // Five redirects are followed: /hop2 redirects five times to /hop7.
        {At("/hop2"), "end of the chain", false},
        // Six are too many.
        {At("/hop1"), "", true},
        {At("/to-http"), "", true},
        {"http://127.0.0.1:" + std::to_string(mServer.Port()) + "/page", "", true},
        {"ftp://127.0.0.1/page", "", true},
        {"not an address", "", true},
        {At("/big"), "", true}, // over the cap below
    };
    for (const Case& c : cases) {
        HttpClient client;
        // The cap lies between the 5000 bytes of /big and the few bytes of the other bodies, so no
        // other case reaches it.
        client.MaxBodyBytes = 4096;
        // A failed Get answers an empty string, which an empty page would give too; LastError is
        // what tells the two apart.
        EXPECT_EQ(client.Get(c.address, 5), c.body) << c.address;
        EXPECT_EQ(!client.LastError().empty(), c.failed) << c.address << ": " << client.LastError();
    }
}

TEST_F(HttpClientTest, AllowedHostIsEnforcedAlsoOnRedirects) {
    // The target is this same machine and port under another name, so what differs from
    // AllowedHost is the host's text.
    mServer.SetRoute(
        "/away",
        {302, "", {"Location: https://localhost:" + std::to_string(mServer.Port()) + "/page"}});
    mServer.SetRoute("/page", {200, "hello", {}});
    HttpClient client;
    client.AllowedHost = "127.0.0.1";
    EXPECT_EQ(client.Get(At("/page"), 5), "hello") << client.LastError() << client.LastStatus();
    EXPECT_EQ(client.Get(At("/away"), 5), "");
    EXPECT_NE(client.LastError().find("refused"), std::string::npos) << client.LastError();
}

TEST_F(HttpClientTest, AServerThatSendsNothingTimesOut) {
    mServer.SetRoute("/silent", Route{200, "", {}, false, -1, true});
    HttpClient client;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Get(At("/silent"), 1), "");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(client.LastError().empty());
    // The bound is well above the one second asked for, so a slow machine passes, while a Get that
    // ignores its time-out does not.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(HttpClientTest, TheDownloadReportsProgressThenCompletionWithTheStatus) {
    std::string body(10000, 'a');
    // The body goes out in four pieces of 2500 bytes, enough for the two or more progress reports
    // expected below.
    mServer.SetRoute("/file", Route{200, body, {}, false, -1, false, 2500});
    mServer.SetRoute("/moved", {302, "", {"Location: /file"}});
    FolderItem folder = TestSupport::NewTempFolder("dl");
    struct Case {
        std::string path;
        int64_t status;
    };
    for (const Case& c : {Case{"/file", 200}, Case{"/missing", 404}, Case{"/moved", 302}}) {
        HttpClient client;
        // With redirects off, a 302 ends the download just as a 404 does: both arrive through
        // DownloadComplete, so a caller must look at the status before it uses the file.
        client.FollowRedirects = false;
        std::vector<std::pair<int64_t, int64_t>> progress;
        // No HTTP status is -1, so this value means that DownloadComplete has not run yet.
        int64_t status = -1;
        client.ReceiveProgress = [&](int64_t received, int64_t total, const std::string&) {
            progress.push_back({received, total});
        };
        client.DownloadComplete = [&](const std::string&, int64_t s, const HttpClient::Headers&,
                                      const FolderItem&) { status = s; };
        // Each case needs a name of its own, because GetToFile fails when the file is already
        // there.
        FolderItem file = folder.Child("out" + std::to_string(c.status));
        client.GetToFile(At(c.path), file);
        ASSERT_TRUE(RunUntil([&] { return status != -1; })) << c.path;
        EXPECT_EQ(status, c.status);
        if (c.status == 200) {
            ASSERT_GE(progress.size(), 2u);
            EXPECT_EQ(progress.back(), std::make_pair(int64_t(10000), int64_t(10000)));
            EXPECT_EQ(file.Length(), 10000);
        }
    }
}

// A download never writes over a file that bears its name, nor through a
// link in its place: it fails, and what was there stays as it was.
TEST_F(HttpClientTest, TheDownloadNeverWritesOverAFileOrThroughALink) {
    mServer.SetRoute("/file", {200, "downloaded", {}});
    FolderItem folder = TestSupport::NewTempFolder("dl");
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("victim"), "victim"));
    // The link's target is relative, so it leads to the victim file beside it.
    std::filesystem::create_symlink("victim", folder.Child("link").Path());
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("there"), "there"));
    for (const char* name : {"link", "there"}) {
        SCOPED_TRACE(name);
        HttpClient client;
        std::string error;
        bool completed = false;
        client.Error = [&](const std::string& message) { error = message; };
        client.DownloadComplete = [&](const std::string&, int64_t, const HttpClient::Headers&,
                                      const FolderItem&) { completed = true; };
        client.GetToFile(At("/file"), folder.Child(name));
        // Waiting for either outcome lets a download that wrongly succeeds end the wait at once
        // and fail the next check.
        ASSERT_TRUE(RunUntil([&] { return !error.empty() || completed; }));
        EXPECT_FALSE(completed);
    }
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(folder.Child("victim"), bytes));
    EXPECT_EQ(bytes, "victim");
    ASSERT_TRUE(Files::ReadAll(folder.Child("there"), bytes));
    EXPECT_EQ(bytes, "there");
    // A client that replaced the link with a new file would leave victim whole and pass the checks
    // above, so the link itself is checked too.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Child("link").Path()));

    // A fresh name gets the download, private to the user.
    HttpClient client;
    bool completed = false;
    client.DownloadComplete = [&](const std::string&, int64_t, const HttpClient::Headers&,
                                  const FolderItem&) { completed = true; };
    client.GetToFile(At("/file"), folder.Child("fresh"));
    ASSERT_TRUE(RunUntil([&] { return completed; }));
    ASSERT_TRUE(Files::ReadAll(folder.Child("fresh"), bytes));
    EXPECT_EQ(bytes, "downloaded");
    // The mask keeps the permission and set-id bits, so the mode must be exactly 0600.
    EXPECT_EQ(std::filesystem::status(folder.Child("fresh").Path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
