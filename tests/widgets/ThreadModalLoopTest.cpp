// Cooperative threads keep running while the main thread sits in a nested
// event loop: a real modal window here (the platform's own tests cover a bare
// nested loop without windows).
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Yield.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

namespace {
TEST(ThreadGui, AThreadRunsInsideAModalLoop) {
    Cooperative::SetEveryYieldDueForTesting(true);
    auto w = std::make_shared<Window>(Window::Kind::Modal);
    bool modal = false;
    int stepsInsideModal = 0;
    Timer closer;
    closer.SetPeriod(0);
    closer.Action = [&] { w->CloseWindow(); };
    auto t = std::make_shared<Thread>();
    t->RunEvent = [&] {
        for (int i = 0; i < 5; ++i) {
            if (modal)
                ++stepsInsideModal;
            Cooperative::YieldPoint();
        }
        // Windows are the main thread's: a timer closes it there.
        closer.SetMode(Timer::kModeSingle);
    };
    t->Run();
    modal = true;
    w->ShowModal();
    modal = false;
    Cooperative::SetEveryYieldDueForTesting(false);
    EXPECT_EQ(5, stepsInsideModal);
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
}
} // namespace
