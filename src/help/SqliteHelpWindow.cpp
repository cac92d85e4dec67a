/*
 * Runs the SQLite help browser: a toolbar whose buttons steer an HTML viewer. Page addresses are
 * put together from the current host at each request, and page loads go through LoadPage. The
 * window is held by a strong static pointer, so it outlives being hidden; ReleaseInstance must
 * drop that pointer when the program quits. Instance makes the window, CreateControls builds its
 * viewer and toolbar, and Constructor, which needs both in place, loads the first page and shows
 * it.
 */
#include "help/SqliteHelpWindow.h"

#include "app/AppSettings.h"
#include "app/MainMenu.h"
#include "app/Resources.h"
#include "platform/HttpClient.h"
#include "platform/Text.h"

using namespace Layout;

namespace {

// A strong reference, unlike a weak one, keeps the hidden window and its page alive while nobody
// else holds it.
std::shared_ptr<SqliteHelpWindow>& TheHelpWindow() {
    static std::shared_ptr<SqliteHelpWindow> instance;
    return instance;
}

// The site set by tests; while it is empty, Site answers the host from the settings.
std::string& TestSite() {
    static std::string site;
    return site;
}

std::string Site() {
    return TestSite().empty() ? AppSettings::SQLiteDocumentationHost : TestSite();
}

// The path is appended as it stands, so it must be empty or begin with a slash: "/lang.html"
// follows the host directly.
std::string Address(const std::string& path) {
    return "https://" + Site() + path;
}

} // namespace

// Builds the items from a table, in the order they appear. Each row names the member that keeps
// the item, so the item can be reached both through that member and by name. The names are also
// what SQLiteHelpToolbar1_Action compares, so a name changed here must be changed there.
void SQLiteHelpToolbar::Constructor() {
    struct Spec {
        ToolItemPtr SQLiteHelpToolbar::*field;
        const char* name;
        const char* caption;
        int style;
        PicturePtr (*icon)();
        bool pushed;
    };
    // The home button starts pushed because the first page loaded is the home page. ToolItem1 has
    // no icon function, which the loop checks before calling it.
    const Spec specs[] = {
        {&SQLiteHelpToolbar::BackButton, "BackButton", "Back", 0, Resources::arrow_left, false},
        {&SQLiteHelpToolbar::ForwardButton, "ForwardButton", "Forward", 0, Resources::arrow_right,
         false},
        {&SQLiteHelpToolbar::ToolItem1, "ToolItem1", "Untitled", 5, nullptr, false},
        {&SQLiteHelpToolbar::SQLiteHomeButton, "SQLiteHomeButton", "SQLite Home", 2,
         Resources::house, true},
        {&SQLiteHelpToolbar::LangRefButton, "LangRefButton", "SQL Reference", 2,
         Resources::information, false},
        {&SQLiteHelpToolbar::PragmaRefButton, "PragmaRefButton", "Pragma Reference", 2,
         Resources::wrench, false},
    };
    for (const Spec& s : specs) {
        auto item = std::make_shared<ToolButton>();
        this->*s.field = item;
        item->Name = s.name;
        item->SetCaption(s.caption);
        item->SetEnabled(true);
        if (s.pushed)
            item->SetPushed(true);
        item->SetStyle(s.style);
        item->SetHelpTag("");
        if (s.icon)
            item->SetIcon(s.icon());
        Append(item);
    }
}

// The first page is the https home page: the program loads nothing over
// plain http.
std::string SqliteHelpWindow::FirstPageAddress() {
    return Address("");
}
std::string SqliteHelpWindow::HomeAddress() {
    return Address("");
}
std::string SqliteHelpWindow::LangRefAddress() {
    return Address("/lang.html");
}
std::string SqliteHelpWindow::PragmaRefAddress() {
    return Address("/pragma.html");
}

void SqliteHelpWindow::Layout() {
    SetMenuBar(MainMenu::SharedInstance());
    static const Block block = {{"Title", Str("SQLite Help")},
                                {"Type", Int(0)},
                                {"Width", Int(600)},
                                {"Height", Int(480)},
                                {"MinimumWidth", Int(64)},
                                {"MinimumHeight", Int(64)},
                                {"MaximumWidth", Int(32000)},
                                {"MaximumHeight", Int(32000)},
                                {"HasCloseButton", Bool(true)},
                                {"HasMinimizeButton", Bool(true)},
                                {"HasMaximizeButton", Bool(true)},
                                {"HasFullScreenButton", Bool(false)},
                                {"Resizeable", Bool(true)},
                                {"LiveResize", Bool(true)},
                                {"HasBackgroundColor", Bool(false)},
                                {"MenuBarVisible", Bool(true)}};
    Apply(*this, block);
}

void SqliteHelpWindow::CreateControls() {
    auto viewer = std::make_shared<HtmlViewer>();
    viewer->Name = "SqliteHtmlViewer";
    // The host is taken once, when the viewer is made, while page addresses follow the site at
    // each load. A test site must therefore be set before the window is made for the two to agree.
    viewer->DocumentHost = HttpClient::HostOf(Address(""));
    viewer->SetBounds(0, 0, 600, 453);
    viewer->LockLeft = viewer->LockTop = viewer->LockRight = viewer->LockBottom = true;
    viewer->SetTabIndex(0);
    AddControl(viewer);

    auto toolbar = std::make_shared<SQLiteHelpToolbar>();
    toolbar->Name = "SQLiteHelpToolbar1";
    toolbar->Constructor();
    AddControl(toolbar);
    // A raw pointer, since the toolbar stores this handler and would otherwise own itself.
    SQLiteHelpToolbar* tb = toolbar.get();
    toolbar->Action = [this, tb](const ToolItemPtr& item) { SQLiteHelpToolbar1_Action(*tb, item); };
    // The toolbar joined the frame: give the content area its designed size.
    SetBounds(Left(), Top(), 600, 480);

    BindWindowMenuHandlers();
    Open = [this] { SetTitle("SQLite Help"); };
    // Closing only hides the window, unless the program quits.
    CancelClose = [this](bool appQuitting) {
        if (appQuitting)
            return false;
        Hide();
        return true;
    };
}

// The base constructor runs first, so that the width and height read below are those it leaves.
// The viewer must already have been added, since the lookup's result is used directly.
void SqliteHelpWindow::Constructor() {
    WindowBase::Constructor();
    // The viewer takes the window's current width as well as its height, so
    // it fills the window also after a larger size was restored.
    SqliteHtmlViewer()->SetBounds(0, 0, Width(), Height() - 1);
    LoadPage("");
    Show();
}

std::shared_ptr<HtmlViewer> SqliteHelpWindow::SqliteHtmlViewer() const {
    return std::dynamic_pointer_cast<HtmlViewer>(FindControl("SqliteHtmlViewer"));
}

std::shared_ptr<SQLiteHelpToolbar> SqliteHelpWindow::SQLiteHelpToolbar1() const {
    return std::dynamic_pointer_cast<SQLiteHelpToolbar>(FindControl("SQLiteHelpToolbar1"));
}

// Matches the item by name, ignoring case. A null item or one without a branch here, such as
// ToolItem1, does nothing. Back and Forward use the viewer's history; the page buttons go through
// LoadPage.
void SqliteHelpWindow::SQLiteHelpToolbar1_Action(SQLiteHelpToolbar&, const ToolItemPtr& item) {
    if (!item)
        return;
    auto is = [&](const char* name) { return Text::EqualsIgnoreCase(item->Name, name); };
    if (is("BackButton"))
        SqliteHtmlViewer()->GoBack();
    else if (is("ForwardButton"))
        SqliteHtmlViewer()->GoForward();
    else if (is("SQLiteHomeButton"))
        LoadPage(HomeAddress());
    else if (is("LangRefButton"))
        LoadPage(LangRefAddress());
    else if (is("PragmaRefButton"))
        LoadPage(PragmaRefAddress());
}

void SqliteHelpWindow::LoadPage(const std::string& address) {
    SqliteHtmlViewer()->LoadURL(address.empty() ? FirstPageAddress() : address);
}

// A hidden window is answered as it is, without being shown again here; that is left to the
// caller. Only a missing or really closed window is replaced, which also drops the reference to
// the old one.
std::shared_ptr<SqliteHelpWindow> SqliteHelpWindow::Instance() {
    std::shared_ptr<SqliteHelpWindow>& instance = TheHelpWindow();
    if (!instance || !instance->IsOpen())
        instance = Window::New<SqliteHelpWindow>();
    return instance;
}

void SqliteHelpWindow::ReleaseInstance() {
    TheHelpWindow().reset();
}

// Closes the window before dropping the reference, so that it does not stay open through another
// owner. The next Instance makes a new one.
void SqliteHelpWindow::ForgetInstanceForTesting() {
    if (TheHelpWindow())
        TheHelpWindow()->CloseWindow(true);
    TheHelpWindow().reset();
}

void SqliteHelpWindow::SetDocumentationSiteForTesting(const std::string& site) {
    TestSite() = site;
}
