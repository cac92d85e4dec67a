// The main thread's rule: while a handler that the event loop dispatched
// runs, no other input, command or timer action is dispatched, even when the
// handler reaches yield points; what arrived meanwhile runs afterwards, in
// the order it came. Each case starts its first handler from the event loop
// (posted events, as the window system delivers them), and that handler
// queues two key presses and passes many due yield points.
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Yield.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
struct InputOrder {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Canvas> canvas = std::make_shared<Canvas>();
    std::shared_ptr<PushButton> button = std::make_shared<PushButton>();
    Timer timer;
    std::vector<std::string> log;
    bool inside = false;

    InputOrder() {
        window->SetBounds(50, 50, 300, 200);
        window->AddControl(canvas);
        canvas->SetBounds(10, 10, 100, 50);
        window->AddControl(button);
        button->SetBounds(10, 100, 80, 24);
        window->Show();
        SimulatedInput::ProcessEvents();
        canvas->KeyDown = [this](const std::string& key) {
            Handle("key " + key, key == "a");
            return true;
        };
        canvas->MouseDown = [this](int, int) {
            Handle("mouse", true);
            return true;
        };
        button->Action = [this] { Handle("command", true); };
        timer.Action = [this] { Handle("timer", true); };
    }
    ~InputOrder() {
        timer.SetMode(Timer::kModeOff);
        window->CloseWindow();
    }

    static void PostKey(QWidget* w, char c) {
        QString text(QChar::fromLatin1(c));
        QApplication::postEvent(
            w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, text));
        QApplication::postEvent(
            w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, text));
    }

    // The first handler queues more input, then works through due yield
    // points, as a long edit or load does.
    void Handle(const std::string& what, bool first) {
        log.push_back(what);
        if (!first || inside)
            return;
        inside = true;
        PostKey(canvas->NativeWidget(), 'b');
        PostKey(canvas->NativeWidget(), 'c');
        // A timer due now, and a thread ready to run: neither may run
        // inside the handler.
        auto other = std::make_shared<Timer>();
        other->Action = [this] { log.push_back("other timer"); };
        other->SetPeriod(0);
        other->SetMode(Timer::kModeSingle);
        keep = other;
        thread = std::make_shared<Thread>();
        thread->RunEvent = [this] { log.push_back("thread"); };
        thread->Run();
        Cooperative::SetEveryYieldDueForTesting(true);
        for (int i = 0; i < 50; ++i)
            Cooperative::YieldPoint();
        Cooperative::SetEveryYieldDueForTesting(false);
        EXPECT_TRUE(Cooperative::InHandler());
        log.push_back("end of " + what);
    }
    std::shared_ptr<Timer> keep;
    ThreadPtr thread;
};
} // namespace

TEST(InputOrder, InputQueuedDuringAHandlerRunsAfterItInOrder) {
    struct Case {
        const char* name;
        std::function<void(InputOrder&)> start;
    };
    const std::vector<Case> cases = {
        {"key a", [](InputOrder& f) { InputOrder::PostKey(f.canvas->NativeWidget(), 'a'); }},
        {"mouse",
         [](InputOrder& f) {
             QWidget* w = f.canvas->NativeWidget();
             QPointF at(5, 5);
             QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                        w->mapToGlobal(at), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
         }},
        {"command", [](InputOrder& f) { SimulatedInput::Click(*f.button, 5, 5); }},
        {"timer",
         [](InputOrder& f) {
             f.timer.SetPeriod(0);
             f.timer.SetMode(Timer::kModeSingle);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputOrder f;
        c.start(f);
        for (int i = 0; i < 20; ++i)
            SimulatedInput::ProcessEvents();
        ASSERT_GE(f.log.size(), 2u);
        EXPECT_EQ(f.log[0], c.name);
        EXPECT_EQ(f.log[1], std::string("end of ") + c.name);
        // The keys in the order they came; the timer and the thread after
        // the handler, in whatever order the loop serves them.
        std::vector<std::string> keys;
        for (const std::string& s : f.log)
            if (s.rfind("key ", 0) == 0 && s != "key a")
                keys.push_back(s);
        EXPECT_EQ(keys, (std::vector<std::string>{"key b", "key c"}));
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "other timer"), 1);
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "thread"), 1);
        EXPECT_FALSE(Cooperative::InHandler());
    }
}

TEST(InputOrder, AYieldOutsideAnyHandlerStillTurnsTheEventLoop) {
    // Code that no handler runs (start-up, a test body) keeps the old
    // behaviour: a due yield point turns the loop.
    bool fired = false;
    Timer t;
    t.Action = [&] { fired = true; };
    t.SetPeriod(0);
    t.SetMode(Timer::kModeSingle);
    ASSERT_FALSE(Cooperative::InHandler());
    Cooperative::SetEveryYieldDueForTesting(true);
    for (int i = 0; i < 5 && !fired; ++i)
        Cooperative::YieldPoint();
    Cooperative::SetEveryYieldDueForTesting(false);
    EXPECT_TRUE(fired);
}
