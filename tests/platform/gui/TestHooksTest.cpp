// The GUI test programs also put the GUI platform's hooks back after each
// test (GuiTest::InitForTests registers them).
#include "testkit/TestHooks.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Ticks.h"

#include <gtest/gtest.h>

TEST(TestHooks, ResetAllPutsTheGuiPlatformHooksBack) {
    Screen odd;
    odd.Width = 1234;
    odd.Height = 567;
    Screen::SetScreensForTesting({odd, odd});
    Ticks::SetDoubleClickMillisecondsForTesting(1234);
    Canvas::SetActiveForTesting(1);

    TestHooks::ResetAll();
    EXPECT_NE(Screen::At(0).Width, 1234);
    EXPECT_NE(Ticks::DoubleClickMilliseconds(), 1234);
    Canvas away; // in no window: never active
    EXPECT_FALSE(away.Active());
}
