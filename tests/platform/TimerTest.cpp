// Timers on virtual time: the clock moves only when a test advances it, so
// nothing here waits.
#include "platform/Timer.h"
#include "platform/Guard.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "platform/Yield.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Each test measures from its own mStart, so the expected numbers hold whatever the clock shows
// when the test begins.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestEventLoop();
        Ticks::SetVirtualTimeForTesting(true);
        // Read after the switch to virtual time, so that the start and every later reading come
        // from the same clock.
        mStart = Ticks::Milliseconds();
    }

    // The moments (relative to the start) at which a timer fired.
    std::function<void()> Record(std::vector<int64_t>& at) {
        // The handler keeps a reference to the vector, not a copy, so the vector has to live for
        // as long as the timer can fire.
        return [this, &at] { at.push_back(Ticks::Milliseconds() - mStart); };
    }

    int64_t mStart = 0;
};

TEST_F(TimerTest, SingleShotFiresOnceAfterItsPeriodAndTurnsItselfOff) {
    Timer t;
    std::vector<int64_t> at;
    t.Action = Record(at);
    t.SetPeriod(100);
    t.SetMode(Timer::kModeSingle);
    // The period is tried from both sides: nothing at 99, the firing at exactly 100.
    Ticks::AdvanceVirtualTime(99);
    EXPECT_TRUE(at.empty());
    Ticks::AdvanceVirtualTime(1);
    EXPECT_EQ(std::vector<int64_t>{100}, at);
    EXPECT_EQ(Timer::kModeOff, t.Mode());
    Ticks::AdvanceVirtualTime(1000);
    EXPECT_EQ(1u, at.size());
    // Setting the mode again re-arms it, counting from now.
    t.SetRunMode(Timer::kModeSingle);
    // The clock stands at 1100 here (99 + 1 + 1000), so the re-armed timer is due at 1200.
    Ticks::AdvanceVirtualTime(100);
    EXPECT_EQ((std::vector<int64_t>{100, 1200}), at);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryPeriodOnTheTickClock) {
    Timer t;
    std::vector<int64_t> at;
    std::vector<int64_t> ticks;
    int64_t tick0 = Ticks::Now();
    t.Action = [&] {
        at.push_back(Ticks::Milliseconds() - mStart);
        ticks.push_back(Ticks::Now() - tick0);
    };
    t.SetPeriod(250);
    t.SetMode(Timer::kModeMultiple);
    // Four whole periods of 250 fit into 1100. Each firing sees the clock at its own due time, not
    // at the end of the advance.
    Ticks::AdvanceVirtualTime(1100);
    EXPECT_EQ((std::vector<int64_t>{250, 500, 750, 1000}), at);
    // 60 ticks a second; the start may lie anywhere within a tick.
    ASSERT_EQ(4u, ticks.size());
    EXPECT_NEAR(60, ticks[3], 1);
    // The advance ends at its target, not at the last firing at 1000.
    EXPECT_EQ(1100, Ticks::Milliseconds() - mStart);
    t.SetMode(Timer::kModeOff);
    Ticks::AdvanceVirtualTime(1000);
    EXPECT_EQ(4u, at.size());
}

TEST_F(TimerTest, ResetPeriodAndEnabledRestartTheCountdown) {
    Timer t;
    std::vector<int64_t> at;
    t.Action = Record(at);
    t.SetPeriod(100);
    t.SetMode(Timer::kModeMultiple);
    Ticks::AdvanceVirtualTime(60);
    t.Reset();
    // The clock goes to 120, past the first due time of 100, so a Reset without effect would show
    // up here.
    Ticks::AdvanceVirtualTime(60);
    EXPECT_TRUE(at.empty()) << "Reset at 60 moves the firing to 160";
    Ticks::AdvanceVirtualTime(40);
    EXPECT_EQ(std::vector<int64_t>{160}, at);

    t.SetEnabled(false);
    // From 160 to 660, five periods during which an enabled timer would have fired.
    Ticks::AdvanceVirtualTime(500);
    EXPECT_EQ(1u, at.size()) << "a disabled timer does not fire";
    t.SetEnabled(true); // at 660
    t.SetPeriod(30);    // at 660 as well: the new period counts from here
    // This ends at 725: firings at 660 + 30 and 660 + 60, while the next one would be due at 750.
    Ticks::AdvanceVirtualTime(65);
    EXPECT_EQ((std::vector<int64_t>{160, 690, 720}), at);
    t.SetMode(Timer::kModeOff);
}

TEST_F(TimerTest, PeriodZeroFiresAsSoonAsTheEventLoopRuns) {
    Timer t;
    int fired = 0;
    t.Action = [&] { ++fired; };
    t.SetPeriod(0);
    t.SetMode(Timer::kModeSingle);
    EXPECT_EQ(0, fired) << "never from inside SetMode";
    // The clock has not moved: a pass of the event loop is enough to deliver a timer of period 0.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(1, fired);
    // Arming twice before the loop runs leaves one firing.
    t.SetMode(Timer::kModeSingle);
    t.SetMode(Timer::kModeSingle);
    // Both ways of delivery are used, the advance and the event loop, so a firing left over from
    // the double arming would make the count 3.
    Ticks::AdvanceVirtualTime(0);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(2, fired);

    // Repeating at period 0: once per moment of an advance, not forever.
    t.SetMode(Timer::kModeMultiple);
    Ticks::AdvanceVirtualTime(0);
    EXPECT_EQ(3, fired);
    t.SetMode(Timer::kModeOff);
}

TEST_F(TimerTest, TimersFireInOrderOfTheirDueTimes) {
    std::vector<std::string> log;
    Timer slow, fast, same;
    slow.Action = [&] { log.push_back("slow"); };
    fast.Action = [&] { log.push_back("fast"); };
    same.Action = [&] { log.push_back("same"); };
    slow.SetPeriod(300);
    fast.SetPeriod(90);
    same.SetPeriod(300);
    slow.SetMode(Timer::kModeSingle);
    fast.SetMode(Timer::kModeMultiple);
    same.SetMode(Timer::kModeSingle);
    // The fast timer is due at 90, 180 and 270, before the two that are due at 300. Its next
    // firing would be at 360.
    Ticks::AdvanceVirtualTime(300);
    // Due at the same moment: in the order they were armed.
    EXPECT_EQ((std::vector<std::string>{"fast", "fast", "fast", "slow", "same"}), log);
    fast.SetMode(Timer::kModeOff);
}

TEST_F(TimerTest, ATimerNeverFiresIntoADestroyedOwner) {
    // An owner that holds its timer, with a handler into itself.
    struct Owner {
        std::vector<std::string>* log;
        std::unique_ptr<Timer> timer = std::make_unique<Timer>();
        explicit Owner(std::vector<std::string>* l) : log(l) {
            // The handler holds a plain pointer to its owner. That is sound only because the owner
            // holds the timer, so the two go together.
            timer->Action = [this] { log->push_back("owner"); };
            timer->SetPeriod(50);
            timer->SetMode(Timer::kModeMultiple);
        }
    };
    std::vector<std::string> log;
    auto owner = std::make_unique<Owner>(&log);
    Ticks::AdvanceVirtualTime(50);
    // The timer is still armed for 100 when it is destroyed, and the advance that follows passes
    // ten of its due times.
    owner.reset();
    Ticks::AdvanceVirtualTime(500);
    EXPECT_EQ(std::vector<std::string>{"owner"}, log);

    // Two timers due at the same moment: the first destroys the second, and
    // then itself, inside its Action.
    auto first = std::make_unique<Timer>();
    auto second = std::make_unique<Timer>();
    // The order matters: first.reset() destroys the Timer together with the Action that is
    // running, so it comes last and the handler uses none of its captures afterwards. Whoever
    // calls Action cannot count on the timer still being there when it returns.
    first->Action = [&] {
        log.push_back("first");
        second.reset();
        first.reset();
    };
    second->Action = [&] { log.push_back("second"); };
    first->SetPeriod(10);
    second->SetPeriod(10);
    first->SetMode(Timer::kModeMultiple);
    second->SetMode(Timer::kModeMultiple);
    // Ten periods pass, but both timers are gone after the first moment, at 10, so only one entry
    // is added.
    Ticks::AdvanceVirtualTime(100);
    EXPECT_EQ((std::vector<std::string>{"owner", "first"}), log);

    // A timer switched off by another one due at the same moment.
    Timer a, b;
    a.Action = [&] {
        log.push_back("a");
        b.SetMode(Timer::kModeOff);
    };
    b.Action = [&] { log.push_back("b"); };
    a.SetPeriod(10);
    b.SetPeriod(10);
    // The order of arming decides here: a goes first and finds b due but not yet fired, so
    // switching b off has to cancel a firing of the same moment.
    a.SetMode(Timer::kModeSingle);
    b.SetMode(Timer::kModeSingle);
    Ticks::AdvanceVirtualTime(10);
    EXPECT_EQ((std::vector<std::string>{"owner", "first", "a"}), log);
}

TEST_F(TimerTest, AnActionThatThrowsGoesToTheUnhandledHandler) {
    std::vector<std::exception_ptr> errors;
    Guard::SetUnhandledExceptionHandler([&](std::exception_ptr e) { errors.push_back(e); });
    Timer t;
    int fired = 0;
    t.Action = [&] {
        ++fired;
        throw std::runtime_error("in the action");
    };
    t.SetPeriod(10);
    t.SetMode(Timer::kModeMultiple);
    // Firings at 10 and 20. The exception from the first neither leaves the advance nor stops the
    // second.
    Ticks::AdvanceVirtualTime(20);
    // The handler refers to the local vector, so it is taken out before that vector goes away.
    Guard::SetUnhandledExceptionHandler(nullptr);
    EXPECT_EQ(2, fired) << "a repeating timer goes on";
    EXPECT_EQ(2u, errors.size());
    t.SetMode(Timer::kModeOff);
}

TEST_F(TimerTest, ATimerArmedFromAThreadFiresOnTheMainThread) {
    Timer t;
    t.SetPeriod(0);
    bool onMain = false;
    int fired = 0;
    t.Action = [&] {
        ++fired;
        onMain = Thread::Current() == nullptr;
    };
    auto thread = std::make_shared<Thread>();
    thread->RunEvent = [&] {
        // Only the arming happens on the thread; the period and the Action were set on the main
        // thread.
        t.SetMode(Timer::kModeSingle);
        // Every yield point is made due below, so the thread gives way here, with the timer armed
        // and its own work not yet over.
        Cooperative::YieldPoint();
    };
    Cooperative::SetEveryYieldDueForTesting(true);
    thread->Run();
    // Waits for the firing and for the end of the thread, as the thread's handler refers to locals
    // of this test. The limit of 100 passes lets a timer that does not fire fail the test instead
    // of hanging it.
    for (int i = 0; i < 100 && (fired == 0 || thread->State() != Thread::ThreadStates::NotRunning);
         ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    Cooperative::SetEveryYieldDueForTesting(false);
    EXPECT_EQ(1, fired);
    EXPECT_TRUE(onMain);
}

TEST_F(TimerTest, WaitOneTickMovesVirtualTimeToTheNextTick) {
    std::vector<int64_t> at;
    Timer t;
    t.Action = Record(at);
    t.SetPeriod(5);
    t.SetMode(Timer::kModeMultiple);
    int64_t tick = Ticks::Now();
    Ticks::WaitOneTick();
    EXPECT_EQ(tick + 1, Ticks::Now());
    int64_t elapsed = Ticks::Milliseconds() - mStart;
    // A tick lasts 1000 / 60, about 16.7 ms, so the next one is between 1 and 17 whole
    // milliseconds away.
    EXPECT_GE(elapsed, 1);
    EXPECT_LE(elapsed, 17);
    // Whole division counts the periods that passed: 17 ms would give 3 firings, at 5, 10 and 15.
    EXPECT_EQ(size_t(elapsed / 5), at.size()) << "the timers ran on the way";
    t.SetMode(Timer::kModeOff);
}

TEST(TimerClock, SwitchingVirtualTimeKeepsWhatATimerHasLeft) {
    EnsureTestEventLoop();
    Timer t;
    int fired = 0;
    t.Action = [&] { ++fired; };
    t.SetPeriod(60 * 1000);
    t.SetMode(Timer::kModeSingle);
    Ticks::SetVirtualTimeForTesting(true);
    // One second of the minute is left after this. The firing within that second shows that the
    // change of clock neither dropped the timer nor started its minute afresh.
    Ticks::AdvanceVirtualTime(59 * 1000);
    EXPECT_EQ(0, fired);
    Ticks::AdvanceVirtualTime(1000);
    EXPECT_EQ(1, fired);
    t.SetMode(Timer::kModeMultiple);
    Ticks::SetVirtualTimeForTesting(false);
    // Back on the real clock the minute starts from what was left of it:
    // nothing fires now.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(1, fired);
    t.SetMode(Timer::kModeOff);
}
} // namespace
