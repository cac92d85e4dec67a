#include "platform/gui/Window.h"
#include "support/ResetHooksListener.h"
#include "testkit/GuiTestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GuiTest::InitForTests(argc, argv);
    ResetHooksListener::Install();
    const int result = RUN_ALL_TESTS();
    // A window a test left open closes now, as at quitting, while the
    // application object is still there: at exit it would go after it.
    Window::CloseRemainingWindows();
    GuiTest::ProcessEvents();
    return result;
}
