// The document windows' base: numbered titles, the Window menu and the
// geometry kept in the preferences.
#include "support/AppTestSupport.h"

#include "app/WindowMenuItem.h"

namespace {

std::vector<std::string> WindowEntries() {
    std::vector<std::string> out;
    MenuItemPtr menu = WindowMenu();
    for (size_t i = 3; i < menu->Count(); ++i)
        out.push_back(menu->Item(i)->Text);
    return out;
}

} // namespace

TEST_F(AppTest, WindowsAreNumberedAndListedInTheWindowMenuWhileOpen) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    int64_t n = WindowBase::WindowCounter;
    auto a = App::NewMainWindow();
    auto b = App::NewMainWindow();
    auto c = App::NewMainWindow();
    auto title = [&](int64_t k) { return "Orvane " + std::to_string(n + k); };
    EXPECT_EQ(a->Title(), title(1));
    EXPECT_EQ(c->Title(), title(3));
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{title(1), title(2), title(3)}));
    for (auto& w : {a, b, c})
        w->Show();

    // Entries follow their window's title when the menu is shown, and
    // closing a window removes its own entry, also when another carries the
    // same caption.
    // Each entry has an access key that those above it leave free, and a
    // title's own "&" shows as one.
    b->SetTitle(title(1));
    c->SetTitle("R&D " + std::to_string(n + 3));
    auto shown = GuiTest::OpenMenu(*c, "WindowMenu");
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].text, "&Minimize");
    EXPECT_EQ(shown[1].text, "Ma&ximize");
    EXPECT_EQ(shown[3].text, "&" + title(1));
    EXPECT_EQ(shown[4].text, "O&" + title(1).substr(1));
    EXPECT_EQ(shown[5].text, "R&&&D " + std::to_string(n + 3));
    EXPECT_TRUE(shown[0].enabled) << "Minimize is served by the window";
    EXPECT_TRUE(b->CloseWindow());
    auto menu = WindowMenu();
    ASSERT_EQ(menu->Count(), 5u);
    EXPECT_TRUE(std::dynamic_pointer_cast<WindowMenuItem>(menu->Item(3))->IsWindow(a.get()));
    EXPECT_TRUE(std::dynamic_pointer_cast<WindowMenuItem>(menu->Item(4))->IsWindow(c.get()));

    // Choosing an entry shows its window; the entry does not claim it.
    a->Hide();
    EXPECT_FALSE(menu->Item(3)->Event_Action());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*c, "WindowMenu", "WindowMinimize"));
    EXPECT_TRUE(c->IsMinimized());
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*a, "WindowMenu", "WindowZoom"));
    EXPECT_TRUE(a->IsMaximized());
}

TEST_F(AppTest, StoredGeometryIsRestoredWithinTheFirstScreensAvailableArea) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto& prefs = *PreferencesModule::AppPrefs;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Variant>> stored;
        int left, top, width, height; // expected; the layout's when nothing applies
    };
    const Case cases[] = {
        {"nothing stored", {}, 30, 60, 700, 450},
        {"only the size stored", {{"Width", 900}, {"Height", 700}}, 30, 60, 700, 450},
        {"all four",
         {{"Left", 100.0}, {"Top", 200.0}, {"Width", 900}, {"Height", 700}},
         100,
         200,
         900,
         700},
        {"too small",
         {{"Left", 100.0}, {"Top", 200.0}, {"Width", 600}, {"Height", 480}},
         100,
         200,
         800,
         500},
        {"above and left of the available area",
         {{"Left", -300.0}, {"Top", 5.0}, {"Width", 900}, {"Height", 700}},
         0,
         40,
         900,
         700},
        {"right of the screen",
         {{"Left", 2500.0}, {"Top", 90.0}, {"Width", 900}, {"Height", 700}},
         1020,
         90,
         900,
         700},
        {"below the screen's bottom right",
         {{"Left", 1300.0}, {"Top", 850.0}, {"Width", 900}, {"Height", 700}},
         1020,
         380,
         900,
         700},
        // Values of a damaged or hand-edited file, far outside int's range.
        {"far beyond the screen",
         {{"Left", 1e308}, {"Top", 1e308}, {"Width", 2147483647}, {"Height", int64_t(1) << 40}},
         0,
         40,
         1920,
         1040},
        {"far before the screen",
         {{"Left", -1e308}, {"Top", "-1e300"}, {"Width", -2147483647}, {"Height", 0}},
         0,
         40,
         800,
         500},
        {"a value that cannot be read",
         {{"Left", "left"}, {"Top", 90.0}, {"Width", 900}, {"Height", 700}},
         30,
         60,
         700,
         450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t next = WindowBase::WindowCounter + 1;
        std::string t = "Orvane " + std::to_string(next);
        for (const auto& [key, value] : c.stored)
            prefs.Set(t + key, value);
        auto w = App::NewMainWindow();
        ASSERT_EQ(w->Title(), t);
        EXPECT_EQ(w->Left(), c.left);
        EXPECT_EQ(w->Top(), c.top);
        EXPECT_EQ(w->Width(), c.width);
        EXPECT_EQ(w->Height(), c.height);
    }

    // A second screen to the right of the first: a position stored there
    // is restored as it was.
    Screen second;
    second.Left = second.AvailableLeft = 1920;
    second.Width = second.AvailableWidth = 1920;
    second.Height = second.AvailableHeight = 1200;
    Screen::SetScreensForTesting({Screen::At(0), second});
    std::string t = "Orvane " + std::to_string(WindowBase::WindowCounter + 1);
    prefs.Set(t + "Left", 2500.0);
    prefs.Set(t + "Top", 90.0);
    prefs.Set(t + "Width", 900);
    prefs.Set(t + "Height", 700);
    auto w = App::NewMainWindow();
    EXPECT_EQ(w->Left(), 2500);
    EXPECT_EQ(w->Top(), 90);
}

TEST_F(AppTest, GeometryIsSavedWhenClosingAndResizingUnderTheCurrentTitle) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto& prefs = *PreferencesModule::AppPrefs;
    auto w = App::NewMainWindow();
    w->Show();
    const std::string t = w->Title();

    w->SetBounds(150, 160, 820, 540);
    GuiTest::ProcessEvents();
    EXPECT_EQ(prefs.Get(t + "Width").Int64Value(), 820) << "a resize saves the size";
    EXPECT_THROW(prefs.Get(t + "Left"), PreferencesModule::PreferenceNotFoundException);

    // A new title, then Restore applies what is stored under it.
    prefs.Set("chinook.sqliteLeft", 300.0);
    prefs.Set("chinook.sqliteTop", 310.0);
    prefs.Set("chinook.sqliteWidth", 1000);
    prefs.Set("chinook.sqliteHeight", 600);
    w->SetTitle("chinook.sqlite");
    w->Restore();
    EXPECT_EQ(w->Left(), 300);
    EXPECT_EQ(w->Width(), 1000);
    w->SetTitle("unknown.sqlite");
    w->Restore();
    EXPECT_EQ(w->Left(), 300) << "nothing stored: nothing changes";

    w->SetTitle("chinook.sqlite");
    w->SetBounds(120, 130, 900, 650);
    EXPECT_TRUE(w->CloseWindow());
    EXPECT_EQ(prefs.Get("chinook.sqliteLeft").DoubleValue(), 120.0);
    EXPECT_EQ(prefs.Get("chinook.sqliteTop").DoubleValue(), 130.0);
    EXPECT_EQ(prefs.Get("chinook.sqliteWidth").Int64Value(), 900);
    EXPECT_EQ(prefs.Get("chinook.sqliteHeight").Int64Value(), 650);

    // At a left of 0 the position is not saved; the size still is.
    auto v = App::NewMainWindow();
    v->Show();
    v->SetTitle("chinook.sqlite");
    v->SetBounds(0, 200, 880, 610);
    EXPECT_TRUE(v->CloseWindow());
    EXPECT_EQ(prefs.Get("chinook.sqliteLeft").DoubleValue(), 120.0);
    EXPECT_EQ(prefs.Get("chinook.sqliteWidth").Int64Value(), 880);

    // The preferences reach the file at quit.
    EXPECT_TRUE(mApp->Quit());
    std::string saved;
    ASSERT_TRUE(Files::ReadAll(UserFolder().Child("Orvane.pref"), saved));
    EXPECT_NE(saved.find("chinook.sqliteWidth"), std::string::npos);
}

namespace {
// A window that shows a file, as the main window shows its database.
class FileWindow : public WindowBase {
public:
    explicit FileWindow(std::string path) : mPath(std::move(path)) {}
    void Layout() override {
        SetMenuBar(MainMenu::SharedInstance());
        SetTitle("shop.db");
        SetBounds(30, 60, 700, 450);
    }

protected:
    std::string PlacePath() const override { return mPath; }

private:
    std::string mPath;
};
} // namespace

// Two files of one name in different folders keep places of their own,
// under their paths; a place an earlier version kept under the file's name
// is read while the path has none.
TEST_F(AppTest, AFilesWindowKeepsItsPlaceUnderThePathAndReadsOldPlacesByName) {
    ASSERT_TRUE(Start());
    auto& prefs = *PreferencesModule::AppPrefs;
    prefs.Set("shop.dbLeft", 300.0);
    prefs.Set("shop.dbTop", 310.0);
    prefs.Set("shop.dbWidth", 1000);
    prefs.Set("shop.dbHeight", 600);
    struct Placed {
        std::string path;
        Rect bounds;
    };
    const Placed placed[] = {{"/x/a/shop.db", {120, 130, 900, 650}},
                             {"/x/b/shop.db", {400, 70, 1010, 600}}};
    auto open = [](const std::string& path) {
        auto w = Window::New<FileWindow>(path);
        w->Show();
        w->SetTitle("shop.db");
        w->Restore();
        return w;
    };
    for (const Placed& p : placed) {
        auto w = open(p.path);
        EXPECT_EQ(w->Left(), 300) << p.path << ": the place kept by name";
        EXPECT_EQ(w->Width(), 1000) << p.path;
        w->SetBounds(p.bounds);
        EXPECT_TRUE(w->CloseWindow());
    }
    EXPECT_EQ(prefs.Get("shop.dbLeft").DoubleValue(), 300.0) << "the old place is left as it was";
    for (const Placed& p : placed) {
        auto w = open(p.path);
        EXPECT_EQ(w->Bounds().Left, p.bounds.Left) << p.path;
        EXPECT_EQ(w->Bounds().Top, p.bounds.Top) << p.path;
        EXPECT_EQ(w->Width(), p.bounds.Width) << p.path;
        EXPECT_EQ(w->Height(), p.bounds.Height) << p.path;
        w->Hide();
    }
    // A path that differs only in letter case is another file.
    auto other = open("/x/A/shop.db");
    EXPECT_EQ(other->Left(), 300);
    other->Hide();

    EXPECT_TRUE(mApp->Quit());
    std::string saved;
    ASSERT_TRUE(Files::ReadAll(UserFolder().Child("Orvane.pref"), saved));
    EXPECT_NE(saved.find("<key>/x/b/shop.db</key>"), std::string::npos) << saved;
}

TEST_F(AppTest, AWindowBuiltButNeverShownIsReleasedWithItsEntryAtQuit) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    size_t before = WindowEntries().size();
    std::weak_ptr<Window> weak;
    {
        auto hidden = App::NewMainWindow();
        weak = hidden;
        EXPECT_EQ(WindowEntries().size(), before + 1);
    }
    ASSERT_FALSE(weak.expired()) << "its Window-menu entry holds it";
    EXPECT_TRUE(mApp->Quit());
    GuiTest::ProcessEvents();
    EXPECT_EQ(WindowEntries().size(), 0u) << "nothing of this run stays in the shared menu";
    EXPECT_TRUE(weak.expired());
}
