// Where windows go: frames fitted into a screen's available area, and
// stored geometry of any size brought onto the screens.
#include "platform/gui/WindowPlacement.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <cstdint>
#include <limits>
#include <vector>

using WindowPlacement::Box;

namespace {
std::string Text(const Box& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) +
           "x" + std::to_string(b.height);
}
} // namespace

TEST(WindowPlacement, AFrameIsMovedAndShrunkIntoTheArea) {
    const Box area{0, 30, 1400, 870};
    struct Case {
        const char* what;
        Box frame, expected;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 400, 300}, {100, 100, 400, 300}},
        // A 20-pixel title bar and 5-pixel borders around 800x500 content.
        {"over the bottom right", {1295, 830, 810, 525}, {590, 375, 810, 525}},
        {"above and left", {-40, 0, 300, 200}, {0, 30, 300, 200}},
        {"taller than the area", {50, 100, 600, 1000}, {50, 30, 600, 870}},
        {"larger both ways", {-10, -10, 2000, 2000}, {0, 30, 1400, 870}},
        {"at the int limits",
         {std::numeric_limits<int>::max() - 10, std::numeric_limits<int>::min(), 10, 10},
         {1390, 30, 10, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(WindowPlacement::FitInto(c.frame, area)), Text(c.expected)) << c.what;
    EXPECT_EQ(Text(WindowPlacement::FitInto({5, 6, 7, 8}, Box{})), Text({5, 6, 7, 8}))
        << "no area: unchanged";
}

// Two screens side by side, the first with a panel at its top: stored
// values go onto the screen that holds their top-left, or the nearest one,
// and never outside it, whatever their size.
TEST(WindowPlacement, StoredBoundsOfAnySizeLandOnAScreen) {
    Screen first;
    first.Width = first.AvailableWidth = 1400;
    first.Height = 900;
    first.AvailableTop = 30;
    first.AvailableHeight = 870;
    Screen second;
    second.Left = second.AvailableLeft = 1400;
    second.Width = second.AvailableWidth = 1024;
    second.Height = second.AvailableHeight = 768;
    Screen::SetScreensForTesting({first, second});
    const int64_t big = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* what;
        int64_t left, top, width, height;
        Box expected;
    };
    const Case cases[] = {
        {"on the first screen", 100, 200, 800, 500, {100, 200, 800, 500}},
        {"over the first screen's corner", 1300, 850, 800, 500, {600, 400, 800, 500}},
        {"on the second screen", 1500, 100, 800, 500, {1500, 100, 800, 500}},
        {"below the first screen", 100, 5000, 800, 500, {100, 400, 800, 500}},
        {"larger than the second screen", 1500, 0, 3000, 3000, {1400, 0, 1024, 768}},
        {"far off to the right", 1000000000, 10, 800, 500, {1624, 10, 800, 500}},
        {"far above and left", -1000000000, -1000000000, 800, 500, {0, 30, 800, 500}},
        {"the largest values", big, big, big, big, {1400, 0, 1024, 768}},
        {"the smallest values", -big - 1, -big - 1, -big - 1, -big - 1, {0, 30, 1, 1}},
        {"a width that overflowed once", 84, 84, 2147483647, 500, {0, 84, 1400, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(WindowPlacement::FitStored(c.left, c.top, c.width, c.height)),
                  Text(c.expected))
            << c.what;
    Screen::SetScreensForTesting({});
}

// A message box over a window that reaches past the screen's edge opens
// inside the screen's available area, as near its window as it fits: it is
// placed after it took its own size and its place over its window, not
// before (which left it at the screen's top left).
TEST(WindowPlacement, AMessageBoxOpensOnTheScreenOverItsWindow) {
    Screen small;
    small.Width = small.AvailableWidth = 640;
    small.Height = small.AvailableHeight = 480;
    Screen::SetScreensForTesting({small});
    auto owner = std::make_shared<Window>();
    owner->SetBounds(100, 100, 300, 200);
    owner->Show();
    // Dragged partly off the screen after it opened.
    owner->SetBounds(500, 380, 300, 200);
    QMessageBox box(QMessageBox::Warning, "", "Do you want to save the SQL?",
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    owner->NativeWidget());
    WindowPlacement::PlaceWhenShown(&box, owner->NativeWidget());
    box.show();
    const QRect shown = box.frameGeometry();
    box.hide();
    owner->CloseWindow();
    Screen::SetScreensForTesting({});
    EXPECT_TRUE(QRect(0, 0, 640, 480).contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_EQ(shown.right(), 639) << "as near the window as it fits";
    EXPECT_EQ(shown.bottom(), 479);
}

// A frame that opens less than a step from another moves a step down and
// right of that one, and on along the cascade, to the first free place
// that keeps it in the area, else to the first free step from the area's
// top left.
TEST(WindowPlacement, AFrameOpeningOverAnotherCascadesToTheNextFreePlace) {
    const Box area{0, 30, 1400, 870};
    const int s = WindowPlacement::kCascadeStep;
    struct Case {
        const char* what;
        Box frame;
        std::vector<Box> others;
        Box expected;
    };
    const Case cases[] = {
        {"alone", {100, 100, 800, 500}, {}, {100, 100, 800, 500}},
        {"apart from the other",
         {100, 100, 800, 500},
         {{400, 100, 800, 500}},
         {100, 100, 800, 500}},
        {"on the other",
         {100, 100, 800, 500},
         {{100, 100, 800, 500}},
         {100 + s, 100 + s, 800, 500}},
        {"a few pixels off the other: a step off it",
         {100, 100, 800, 500},
         {{104, 97, 800, 500}},
         {104 + s, 97 + s, 800, 500}},
        {"less than a step off the other",
         {100, 100, 800, 500},
         {{120, 110, 800, 500}},
         {120 + s, 110 + s, 800, 500}},
        {"on two in a cascade",
         {100, 100, 800, 500},
         {{100, 100, 800, 500}, {100 + s, 100 + s, 800, 500}},
         {100 + 2 * s, 100 + 2 * s, 800, 500}},
        {"the next step would leave the area: from the top left",
         {590, 390, 800, 500},
         {{590, 390, 800, 500}},
         {0, 30, 800, 500}},
        {"the top left taken too",
         {590, 390, 800, 500},
         {{590, 390, 800, 500}, {0, 30, 800, 500}},
         {s, 30 + s, 800, 500}},
        {"as large as the area: stays",
         {0, 30, 1400, 870},
         {{0, 30, 1400, 870}},
         {0, 30, 1400, 870}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(WindowPlacement::Cascade(c.frame, c.others, area)), Text(c.expected))
            << c.what;
}

// Where windows open: two document windows placed at the same point open
// a cascade step apart, a third one further on; a window that its code
// gave only a size opens centred over the window in front (or its owner),
// and on its screen when no window is open; a modal window placed by its
// code stays where it was put, also over another.
TEST(WindowPlacement, WindowsOpenWhereTheyCanBeSeen) {
    Screen screen;
    screen.Width = screen.AvailableWidth = 1400;
    screen.Height = 900;
    screen.AvailableTop = 30;
    screen.AvailableHeight = 870;
    Screen::SetScreensForTesting({screen});
    const int s = WindowPlacement::kCascadeStep;
    auto at = [](const Window& w) {
        return std::to_string(w.Left()) + "," + std::to_string(w.Top());
    };

    auto sized = std::make_shared<Window>();
    sized->SetSize(400, 300);
    sized->Show();
    EXPECT_EQ(at(*sized), "500,315") << "alone: centred in the screen's free area";
    sized->CloseWindow();

    std::vector<std::shared_ptr<Window>> docs;
    for (int i = 0; i < 3; ++i) {
        docs.push_back(std::make_shared<Window>());
        docs.back()->SetBounds(200, 150, 800, 500);
        docs.back()->Show();
    }
    EXPECT_EQ(at(*docs[0]), "200,150");
    EXPECT_EQ(at(*docs[1]), std::to_string(200 + s) + "," + std::to_string(150 + s));
    EXPECT_EQ(at(*docs[2]), std::to_string(200 + 2 * s) + "," + std::to_string(150 + 2 * s));

    // Over the one in front (the last shown).
    auto over = std::make_shared<Window>(Window::Kind::Modal);
    over->SetSize(200, 100);
    over->Show();
    EXPECT_EQ(at(*over),
              std::to_string(200 + 2 * s + 300) + "," + std::to_string(150 + 2 * s + 200));
    over->CloseWindow();

    auto modal = std::make_shared<Window>(Window::Kind::Modal);
    modal->SetBounds(200, 150, 300, 200);
    modal->Show();
    EXPECT_EQ(at(*modal), "200,150");
    modal->CloseWindow();

    for (auto& d : docs)
        d->CloseWindow();
    Screen::SetScreensForTesting({});
}
