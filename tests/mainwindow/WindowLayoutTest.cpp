// The main window's size and place: its controls laid out to the size it is
// restored at, the size of a first window, and new windows offset from
// those already open.
#include "MainWindowFixture.h"

#include "platform/gui/WindowPlacement.h"

namespace {

// Where a control's edges are, relative to the window's content area.
std::string Edges(const Control& c) {
    return std::to_string(c.Left()) + "," + std::to_string(c.Top()) + " to " +
           std::to_string(c.Left() + c.Width()) + "," + std::to_string(c.Top() + c.Height());
}

// The seven controls' edges as the layout puts them in a content area of
// the given size (the design size is 773 x 500).
std::vector<std::string> LaidOutFor(int width, int height) {
    auto at = [](int l, int t, int r, int b) {
        return std::to_string(l) + "," + std::to_string(t) + " to " + std::to_string(r) + "," +
               std::to_string(b);
    };
    return {at(0, 0, 204, height - 40), at(0, height - 41, 204, height - 19), at(216, 1, width, 31),
            at(216, 31, width, height - 19), at(0, height - 20, width, height)};
}

std::vector<std::string> LaidOut(MainWindow& w) {
    return {Edges(*w.DBSourceList()), Edges(*w.DBActionBar()), Edges(*w.Tabs()),
            Edges(*w.TabPages()), Edges(*w.MainStatus())};
}

} // namespace

// The user makes the window of a file larger and closes it; the file's next
// window is restored at that size before it shows, and its controls fill
// it, as they then follow every resize. (They stayed at the design size in
// the top left, with the status line across the middle.)
TEST_F(MainWindowTest, AWindowRestoredAtAnySizeLaysItsControlsOutToIt) {
    FolderItem file = MusicDatabase();
    auto first = Opened(file);
    EXPECT_EQ(LaidOut(*first), LaidOutFor(first->Width(), first->Height()));
    first->SetBounds(20, 60, 1400, 786);
    GuiTest::ProcessEvents();
    EXPECT_EQ(LaidOut(*first), LaidOutFor(1400, 786));
    ASSERT_TRUE(first->CloseWindow());
    GuiTest::ProcessEvents();

    for (auto [width, height] : {std::pair{1400, 786}, std::pair{820, 520}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The place the first window left, kept under the file's path.
        DictionaryPtr places = PreferencesModule::AppPrefs->Get("WindowPlaces").DictionaryValue();
        ASSERT_TRUE(places);
        DictionaryPtr place = places->Value(Variant(file.NativePath())).DictionaryValue();
        ASSERT_TRUE(place);
        place->SetValue(Variant("Width"), Variant(int64_t(width)));
        place->SetValue(Variant("Height"), Variant(int64_t(height)));
        auto again = Opened(file);
        ASSERT_EQ(again->Width(), width);
        ASSERT_EQ(again->Height(), height);
        EXPECT_EQ(LaidOut(*again), LaidOutFor(width, height));
        again->SetBounds(40, 80, 1000, 700);
        GuiTest::ProcessEvents();
        EXPECT_EQ(LaidOut(*again), LaidOutFor(1000, 700)) << "and it follows a resize";
        ASSERT_TRUE(again->CloseWindow());
        GuiTest::ProcessEvents();
    }
}

// A file opened for the first time gets a window of three quarters of the
// screen's free area each way (the layout's 773 x 500 where that is less),
// laid out to it; two files opened one after the other (as two on the
// command line) open a cascade step apart, not on each other.
TEST_F(MainWindowTest, FirstWindowsTakeAShareOfTheScreenAndOpenOffEachOther) {
    struct Case {
        int screenWidth, screenHeight, width, height;
    };
    for (const Case& c : {Case{1400, 900, 1050, 675}, Case{1024, 640, 773, 500}}) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        Screen screen;
        screen.Width = screen.AvailableWidth = c.screenWidth;
        screen.Height = screen.AvailableHeight = c.screenHeight;
        Screen::SetScreensForTesting({screen});
        FolderItem a = MakeDatabase("a" + std::to_string(c.screenWidth) + ".db", {});
        FolderItem b = MakeDatabase("b" + std::to_string(c.screenWidth) + ".db", {});
        mApp->Event_OpenDocument(a);
        mApp->Event_OpenDocument(b);
        GuiTest::ProcessEvents();
        std::vector<Window*> windows = Window::WindowList();
        ASSERT_EQ(windows.size(), 2u);
        auto* second = dynamic_cast<MainWindow*>(windows[0]);
        auto* first = dynamic_cast<MainWindow*>(windows[1]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->Width(), c.width);
        EXPECT_EQ(first->Height(), c.height);
        EXPECT_EQ(LaidOut(*first), LaidOutFor(c.width, c.height));
        EXPECT_EQ(second->Left() - first->Left(), WindowPlacement::kCascadeStep);
        EXPECT_EQ(second->Top() - first->Top(), WindowPlacement::kCascadeStep);
        EXPECT_EQ(second->Width(), c.width);
        second->CloseWindow(true);
        first->CloseWindow(true);
        GuiTest::ProcessEvents();
    }
}

// The first window and the start-up window lie in the screen's available
// area, their frames shrunk where the screen is smaller; the suite runs
// this again at scales 2 and 1.5 on a 1400 x 900 screen (700 x 450 and
// 933 x 600 in layout pixels).
TEST_F(MainWindowTest, TheWindowsFitTheRealScreenAtAnyScale) {
    Screen::SetScreensForTesting({});
    const Screen screen = Screen::At(0);
    mApp->Event_OpenDocument(MakeDatabase("fit.db", {"CREATE TABLE t (a)"}));
    mApp->Event_NewDocument();
    GuiTest::ProcessEvents();
    int checked = 0;
    for (Window* w : Window::WindowList()) {
        if (!w->IsVisible())
            continue;
        SCOPED_TRACE(w->ClassName());
        ASSERT_TRUE(GuiTest::WaitUntil([&] {
            return w->Left() >= screen.AvailableLeft && w->Top() >= screen.AvailableTop &&
                   w->Left() + w->Width() <= screen.AvailableLeft + screen.AvailableWidth &&
                   w->Top() + w->Height() <= screen.AvailableTop + screen.AvailableHeight;
        })) << w->Left()
            << "," << w->Top() << " " << w->Width() << "x" << w->Height() << " on "
            << screen.AvailableWidth << "x" << screen.AvailableHeight;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}
