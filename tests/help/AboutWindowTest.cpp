// The about window: its texts, the year range, one window at a time, and
// Return closing it.
#include "update/UpdateTestSupport.h"

#include "help/AboutWindow.h"

#include <set>

class AboutWindowTest : public HttpsTest {
protected:
    void TearDown() override {
        AboutWindow::Clock = nullptr;
        HttpsTest::TearDown();
    }
};

TEST_F(AboutWindowTest, ShowsTheVersionAndTheYearsOfTheDayItOpens) {
    for (int year : {2026, 2009}) {
        AboutWindow::Clock = [year] { return Date::FromLocal(year, 6, 1); };
        auto w = AboutWindow::Instance();
        w->Show();
        EXPECT_EQ(w->Title(), "About Orvane");
        EXPECT_EQ(w->AppNameLabel()->Text(), "Orvane");
        EXPECT_EQ(w->VersionLabel()->Text(), "Version 4.4.1 BETA");
        EXPECT_NE(w->CopyrightLabel()->Text().find("2009-" + std::to_string(year)),
                  std::string::npos)
            << w->CopyrightLabel()->Text();
        EXPECT_EQ(w->CopyrightLabel()->Text().find("%Year%"), std::string::npos);
        // While it is open the same window comes back.
        EXPECT_EQ(AboutWindow::Instance(), w);
        // Return presses Close; the next request makes a new window.
        EXPECT_TRUE(GuiTest::PressKeys(*w, "Return"));
        GuiTest::ProcessEvents();
        EXPECT_FALSE(w->IsOpen());
        EXPECT_NE(AboutWindow::Instance(), w);
    }
}

TEST_F(AboutWindowTest, TheIconFillsItsCanvas) {
    auto w = AboutWindow::Instance();
    w->Show();
    auto icon = w->AppIcon();
    EXPECT_EQ(icon->Width(), 64);
    EXPECT_EQ(icon->Height(), 64);
    PicturePtr shot = icon->Snapshot();
    ASSERT_TRUE(shot);
    // The program picture was drawn: the canvas is not one plain colour.
    std::set<uint32_t> colours;
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; x += 4) {
            Color c = shot->Pixel(x, y);
            colours.insert(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
        }
    EXPECT_GT(colours.size(), 3u);
    w->CloseWindow();
}

// Each line shows whole inside its label, which keeps 20 pixels from the
// window's edges (the notice touched the right edge); the window opens
// centred over the window in front, or in the middle of the screen when
// none is open (it opened in the screen's top left corner).
TEST_F(AboutWindowTest, ItsLinesShowWholeAndItOpensCentredOverTheWindowInFront) {
    TestSupport::UseOneScreen();
    auto w = AboutWindow::Instance();
    w->Show();
    for (const auto& label : {w->AppNameLabel(), w->VersionLabel(), w->CopyrightLabel()}) {
        EXPECT_EQ(GuiTest::TextCutOff(*label), 0) << label->Text();
        EXPECT_GE(label->Left(), 20);
        EXPECT_LE(label->Left() + label->Width(), w->Width() - 20);
    }
    EXPECT_EQ(w->Left(), (1920 - w->Width()) / 2);
    EXPECT_EQ(w->Top(), (1080 - w->Height()) / 2);
    w->CloseWindow();

    auto front = std::make_shared<Window>();
    front->SetBounds(100, 150, 900, 600);
    front->Show();
    auto over = AboutWindow::Instance();
    over->Show();
    EXPECT_EQ(over->Left(), 100 + (900 - over->Width()) / 2);
    EXPECT_EQ(over->Top(), 150 + (600 - over->Height()) / 2);
    over->CloseWindow();
    front->CloseWindow();
}
