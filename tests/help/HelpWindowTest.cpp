// The SQL reference window and its viewer against the local HTTPS server:
// loading, history, the https-only rules, links, and the page shown when the
// reference cannot be loaded.
#include "update/UpdateTestSupport.h"

#include "help/SqliteHelpWindow.h"
#include "platform/gui/HtmlViewer.h"
#include "platform/gui/Screen.h"

#include <QRect>
#include <QWidget>

using Route = HttpTestServer::Route;

// The help window's documentation site ends with each test (TestHooks).
const bool kHelpWindowHooksReset =
    TestHooks::ResetAfterEachTest([] { SqliteHelpWindow::SetDocumentationSiteForTesting(""); });

namespace {
Route Page(const std::string& text, const std::string& links = "") {
    return {200,
            "<html><body><h1>" + text + "</h1>" + links + "</body></html>",
            {"Content-Type: text/html; charset=utf-8"}};
}
} // namespace

class HelpWindowTest : public HttpsTest {
protected:
    std::string mSite;

    void SetUp() override {
        HttpsTest::SetUp();
        mSite = "127.0.0.1:" + std::to_string(mServer.Port());
        SqliteHelpWindow::SetDocumentationSiteForTesting(mSite);
        mServer.SetRoute("/", Page("Home page", "<a href=\"/lang.html\">SQL</a>"));
        mServer.SetRoute("/lang.html", Page("SQL As Understood By SQLite"));
        mServer.SetRoute("/pragma.html", Page("Pragma statements"));
    }
    void TearDown() override {
        // The window goes before the application does.
        SqliteHelpWindow::ForgetInstanceForTesting();
        HttpsTest::TearDown();
    }

    static void Settle(HtmlViewer& v) {
        GuiTest::ProcessEvents();
        ASSERT_TRUE(RunUntil([&] { return !v.IsLoading(); }));
    }
};

TEST_F(HelpWindowTest, OneWindowOpensOnTheHomePageOverHttpsAndOnlyHidesWhenClosed) {
    auto w = SqliteHelpWindow::Instance();
    auto viewer = w->SqliteHtmlViewer();
    Settle(*viewer);
    EXPECT_EQ(w->Title(), "SQLite Help");
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(viewer->URL(), "https://" + mSite);
    EXPECT_NE(viewer->PageText().find("Home page"), std::string::npos) << viewer->PageText();
    EXPECT_EQ(viewer->Left(), 0);
    EXPECT_EQ(viewer->Top(), 0);
    EXPECT_EQ(viewer->Height(), w->Height() - 1);

    // The toolbar: the items in order, the home button pushed; the page
    // buttons load their pages whatever their pushed state.
    auto bar = w->SQLiteHelpToolbar1();
    ASSERT_EQ(bar->Count(), 6u);
    EXPECT_EQ(bar->Item(1)->Caption(), "Forward");
    EXPECT_TRUE(bar->SQLiteHomeButton->Pushed());
    ASSERT_TRUE(GuiTest::ClickToolItem(*bar, bar->PragmaRefButton));
    Settle(*viewer);
    EXPECT_EQ(viewer->URL(), "https://" + mSite + "/pragma.html");
    EXPECT_TRUE(bar->SQLiteHomeButton->Pushed());

    // Closing hides it; the next request gives the same window and page.
    EXPECT_FALSE(w->CloseWindow());
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(SqliteHelpWindow::Instance(), w);
    EXPECT_EQ(viewer->URL(), "https://" + mSite + "/pragma.html");
    ASSERT_TRUE(GuiTest::ClickToolItem(*bar, bar->BackButton));
    Settle(*viewer);
    EXPECT_EQ(viewer->URL(), "https://" + mSite);
    ASSERT_TRUE(GuiTest::ClickToolItem(*bar, bar->ForwardButton));
    Settle(*viewer);
    EXPECT_NE(viewer->PageText().find("Pragma statements"), std::string::npos);
    // Quitting closes it for good.
    EXPECT_TRUE(w->CloseWindow(true));
}

// Its frame (menu bar and toolbar above the page) opens inside the screen's
// available area, below a panel at the top.
TEST_F(HelpWindowTest, TheWindowOpensWhollyOnTheScreen) {
    Screen screen;
    screen.Width = screen.AvailableWidth = 1280;
    screen.Height = 1024;
    screen.AvailableTop = 27;
    screen.AvailableHeight = 997;
    Screen::SetScreensForTesting({screen});
    auto w = SqliteHelpWindow::Instance();
    Settle(*w->SqliteHtmlViewer());
    const QRect frame = w->NativeWidget()->frameGeometry();
    Screen::SetScreensForTesting({});
    EXPECT_TRUE(QRect(0, 27, 1280, 997).contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GE(w->Top(), 27);
}

TEST_F(HelpWindowTest, TheViewerKeepsToHttpsOnItsHostAndSaysWhyAPageIsMissing) {
    mServer.SetRoute("/to-http", {302, "", {"Location: http://" + mSite + "/lang.html"}});
    mServer.SetRoute("/moved", {301, "", {"Location: /lang.html"}});
    HtmlViewer viewer;
    viewer.DocumentHost = "127.0.0.1";
    struct Case {
        std::string address;
        std::string shows; // a text of the page shown
        bool failure;
    };
    const Case cases[] = {
        {"https://" + mSite + "/lang.html", "SQL As Understood", false},
        {"https://" + mSite + "/moved", "SQL As Understood", false},
        {"http://" + mSite + "/lang.html", "Only https addresses", true},
        {"https://" + mSite + "/to-http", "refused address", true},
        {"https://" + mSite + "/nothing-here", "status 404", true},
        {"https://localhost:" + std::to_string(mServer.Port()) + "/lang.html", "is not on", true},
    };
    for (const Case& c : cases) {
        viewer.LoadURL(c.address);
        Settle(viewer);
        EXPECT_EQ(viewer.ShowsFailurePage(), c.failure) << c.address;
        EXPECT_NE(viewer.PageText().find(c.shows), std::string::npos)
            << c.address << ": " << viewer.PageText();
    }
    // With the server gone the viewer says the reference could not be
    // loaded, and names the address.
    mServer.Stop();
    viewer.LoadURL("https://" + mSite + "/pragma.html");
    Settle(viewer);
    EXPECT_TRUE(viewer.ShowsFailurePage());
    EXPECT_NE(viewer.PageText().find("The SQL reference could not be loaded"), std::string::npos);
    EXPECT_NE(viewer.PageText().find("/pragma.html"), std::string::npos);
}

TEST_F(HelpWindowTest, LinksLoadInsideOnlyForTheSiteAndOtherWebLinksGoToTheBrowser) {
    HtmlViewer viewer;
    viewer.DocumentHost = "127.0.0.1";
    viewer.LoadURL("https://" + mSite + "/");
    Settle(viewer);
    viewer.FollowLink("lang.html");
    Settle(viewer);
    EXPECT_EQ(viewer.URL(), "https://" + mSite + "/lang.html");
    EXPECT_TRUE(viewer.CanGoBack());
    for (const char* href : {"https://example.org/x", "http://example.org/y"})
        viewer.FollowLink(href);
    viewer.FollowLink("mailto:someone@example.org");
    viewer.FollowLink("file:///etc/passwd");
    viewer.FollowLink("javascript:alert(1)");
    EXPECT_EQ(mURLs, (std::vector<std::string>{"https://example.org/x", "http://example.org/y"}));
    EXPECT_EQ(viewer.URL(), "https://" + mSite + "/lang.html");
    EXPECT_FALSE(viewer.IsLoading());
}
