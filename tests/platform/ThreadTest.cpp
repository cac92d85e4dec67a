// Cooperative threads, critical sections and the yield point. The tests make
// every yield point due, so that the interleaving of the threads and the
// event loop is exact and independent of the machine's speed.
#include "platform/Thread.h"
#include "platform/CriticalSection.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Timer.h"
#include "platform/Yield.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_TEST_ASAN 1
#endif
#endif
#ifdef ORV_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {
class CooperativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestEventLoop();
        Cooperative::SetEveryYieldDueForTesting(true);
        Guard::SetUnhandledExceptionHandler(
            [this](std::exception_ptr e) { mUnhandled.push_back(e); });
    }
    void TearDown() override { Guard::SetUnhandledExceptionHandler(nullptr); }

    static ThreadPtr MakeThread(std::function<void()> body) {
        auto t = std::make_shared<Thread>();
        t->RunEvent = std::move(body);
        return t;
    }

    // Turns the event loop until the condition holds (or a generous limit of
    // turns has passed).
    static void LoopUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 100000 && !done(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    std::vector<std::exception_ptr> mUnhandled;
};

std::string MessageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const RuntimeException& ex) {
        return ex.Message;
    } catch (...) {
        return "?";
    }
}

TEST_F(CooperativeTest, TwoThreadsAndTheEventLoopInterleave) {
    std::vector<std::string> log;
    auto body = [&log](const std::string& name) {
        return [&log, name] {
            for (int i = 0; i < 3; ++i) {
                log.push_back(name + std::to_string(i));
                Cooperative::YieldPoint();
            }
        };
    };
    ThreadPtr a = MakeThread(body("a"));
    ThreadPtr b = MakeThread(body("b"));
    // A period-0 timer fires as soon as the loop runs, between two slices.
    Timer timer;
    timer.Action = [&log] { log.push_back("E"); };
    timer.SetPeriod(0);
    a->Run();
    b->Run();
    EXPECT_EQ(Thread::ThreadStates::Running, a->State());
    EXPECT_TRUE(log.empty()) << "Run only makes a thread ready";
    timer.SetMode(Timer::kModeSingle);
    LoopUntil([&] {
        return a->State() == Thread::ThreadStates::NotRunning &&
               b->State() == Thread::ThreadStates::NotRunning;
    });

    // The threads alternate slice by slice.
    std::vector<std::string> threadsOnly;
    for (const std::string& entry : log)
        if (entry != "E")
            threadsOnly.push_back(entry);
    EXPECT_EQ((std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}), threadsOnly);
    auto e = std::find(log.begin(), log.end(), "E");
    ASSERT_NE(log.end(), e);
    EXPECT_LT(e, std::find(log.begin(), log.end(), "b2")) << "the loop ran between slices";
    EXPECT_TRUE(mUnhandled.empty());
}

TEST_F(CooperativeTest, TheMainThreadsYieldPointRunsTheThreadsThroughTheEventLoop) {
    std::vector<std::string> log;
    ThreadPtr t = MakeThread([&] {
        for (int i = 0; i < 2; ++i) {
            log.push_back("thread");
            Cooperative::YieldPoint();
        }
    });
    t->Run();
    for (int i = 0; i < 3; ++i) {
        log.push_back("main");
        Cooperative::YieldPoint();
    }
    EXPECT_EQ((std::vector<std::string>{"main", "thread", "main", "thread", "main"}), log);
    EXPECT_EQ(nullptr, Thread::Current());
}

TEST_F(CooperativeTest, ThreadsRunInsideANestedEventLoop) {
    // What a modal window does: the main thread sits in a loop of its own,
    // waiting for events, until something ends it (here a timer that the
    // thread arms when it is done).
    QEventLoop modal;
    bool inside = false;
    bool closed = false;
    int stepsInside = 0;
    Timer closer;
    closer.SetPeriod(0);
    closer.Action = [&] { closed = true; };
    ThreadPtr t = MakeThread([&] {
        for (int i = 0; i < 4; ++i) {
            stepsInside += inside ? 1 : 0;
            Cooperative::YieldPoint();
        }
        closer.SetMode(Timer::kModeSingle);
    });
    t->Run();
    inside = true;
    while (!closed)
        modal.processEvents(QEventLoop::WaitForMoreEvents);
    inside = false;
    EXPECT_EQ(4, stepsInside);
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
}

TEST_F(CooperativeTest, CurrentNamesTheRunningThread) {
    Thread* seen = nullptr;
    ThreadPtr t = MakeThread([&] { seen = Thread::Current(); });
    t->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(t.get(), seen);
    EXPECT_EQ(nullptr, Thread::Current());
}

TEST_F(CooperativeTest, KillEndsTheThreadAtItsNextYieldAndReleasesItsLock) {
    auto section = std::make_shared<CriticalSection>();
    int steps = 0;
    bool unwound = false;
    ThreadPtr t = MakeThread([&] {
        CriticalSectionGuard guard(section);
        struct Mark {
            bool& flag;
            ~Mark() { flag = true; }
        } mark{unwound};
        for (;;) {
            ++steps;
            Cooperative::YieldPoint();
        }
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    Cooperative::RunThreadsTurn();
    ASSERT_EQ(2, steps);
    EXPECT_TRUE(section->IsHeld());
    EXPECT_FALSE(section->TryEnter()) << "held by the thread";

    t->Kill();
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State()) << "Kill from main unwinds at once";
    EXPECT_EQ(2, steps) << "no step after the yield where it stood";
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(section->IsHeld());
    EXPECT_TRUE(mUnhandled.empty()) << "a kill is no error";

    // The same object runs again.
    t->RunEvent = [&] { ++steps; };
    t->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(3, steps);
}

TEST_F(CooperativeTest, AKilledThreadRaisesAtEveryYieldAndWait) {
    // The body catches the first ThreadEndException, as a pass that must end
    // quietly does; the next yield raises again and ends the run.
    std::vector<std::string> log;
    auto section = std::make_shared<CriticalSection>();
    ThreadPtr t = MakeThread([&] {
        try {
            for (;;)
                Cooperative::YieldPoint();
        } catch (const ThreadEndException&) {
            log.push_back("pass ended");
        }
        try {
            CriticalSectionGuard guard(section);
            log.push_back("entered");
        } catch (const ThreadEndException&) {
            log.push_back("enter refused");
        }
        Cooperative::YieldPoint();
        log.push_back("not reached");
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    t->Kill();
    EXPECT_EQ((std::vector<std::string>{"pass ended", "enter refused"}), log);
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
}

TEST_F(CooperativeTest, AKillPassesThroughGuardedDispatch) {
    // A guarded call reports errors, but a killed thread's unwinding is
    // none: it goes on to the end of the body.
    bool afterGuard = false;
    ThreadPtr t = MakeThread([&] {
        Guard::RunGuarded([] {
            for (;;)
                Cooperative::YieldPoint();
        });
        afterGuard = true;
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    t->Kill();
    EXPECT_FALSE(afterGuard);
    EXPECT_TRUE(mUnhandled.empty());
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
}

TEST_F(CooperativeTest, KillBeforeTheFirstSliceRunsNothing) {
    bool ran = false;
    ThreadPtr t = MakeThread([&] { ran = true; });
    t->Run();
    t->Kill();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
}

TEST_F(CooperativeTest, AThreadKilledFromItselfOrAnotherThreadEndsAtItsNextYield) {
    int selfSteps = 0, otherSteps = 0;
    ThreadPtr self = MakeThread([&] {
        for (;;) {
            if (++selfSteps == 2)
                Thread::Current()->Kill();
            Cooperative::YieldPoint();
        }
    });
    ThreadPtr victim = MakeThread([&] {
        for (;;) {
            ++otherSteps;
            Cooperative::YieldPoint();
        }
    });
    ThreadPtr killer = MakeThread([&] { victim->Kill(); });
    self->Run();
    victim->Run();
    Cooperative::RunThreadsTurn();
    killer->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(2, selfSteps);
    EXPECT_LE(otherSteps, 3);
    EXPECT_EQ(Thread::ThreadStates::NotRunning, self->State());
    EXPECT_EQ(Thread::ThreadStates::NotRunning, victim->State());
    EXPECT_TRUE(mUnhandled.empty());
}

TEST_F(CooperativeTest, AnExceptionInAThreadReachesTheUnhandledExceptionHandler) {
    auto section = std::make_shared<CriticalSection>();
    ThreadPtr t = MakeThread([&] {
        CriticalSectionGuard guard(section);
        Cooperative::YieldPoint();
        throw OutOfBoundsException("line 12");
    });
    t->Run();
    LoopUntil([&] { return !mUnhandled.empty(); });
    ASSERT_EQ(1u, mUnhandled.size());
    EXPECT_EQ("line 12", MessageOf(mUnhandled[0]));
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
    EXPECT_FALSE(section->IsHeld()) << "the guard released as the error left the body";
    EXPECT_EQ(nullptr, Thread::Current()) << "reported on the main thread";
}

TEST_F(CooperativeTest, AThreadKeepsItselfAliveWhileItRuns) {
    bool destroyed = false;
    struct Probe : Thread {
        bool* destroyed = nullptr;
        int steps = 0;
        ~Probe() override { *destroyed = true; }
        void Event_Run() override {
            for (int i = 0; i < 3; ++i) {
                ++steps; // uses its own members: the object must live
                Cooperative::YieldPoint();
            }
        }
    };
    {
        auto p = std::make_shared<Probe>();
        p->destroyed = &destroyed;
        p->Run();
        Cooperative::RunThreadsTurn();
    }
    EXPECT_FALSE(destroyed) << "the owner let go while it runs";
    Cooperative::RunThreadsUntilIdle();
    EXPECT_TRUE(destroyed) << "released once the run ended";
}

TEST_F(CooperativeTest, AThreadDestroyedWhileSuspendedUnwindsCleanly) {
    auto section = std::make_shared<CriticalSection>();
    auto text = std::make_shared<std::string>("held by the suspended stack");
    std::weak_ptr<std::string> watch = text;
    {
        Thread t; // not shared: nothing keeps it alive
        t.RunEvent = [section, text = std::move(text)]() mutable {
            CriticalSectionGuard guard(section);
            auto local = text;
            text.reset();
            for (;;)
                Cooperative::YieldPoint();
        };
        t.Run();
        Cooperative::RunThreadsTurn();
        EXPECT_TRUE(section->IsHeld());
    }
    EXPECT_FALSE(section->IsHeld());
    EXPECT_TRUE(watch.expired()) << "the stack's locals were destroyed";
    EXPECT_FALSE(Cooperative::HasReadyThreads());
}

#ifdef ORV_TEST_ASAN
// The memory mapping that holds an address, from /proc/self/maps.
std::pair<uintptr_t, uintptr_t> MappingOf(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash == std::string::npos || space == std::string::npos || space < dash)
            continue;
        const uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
        const uintptr_t to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
        if (a >= from && a < to)
            return {from, to};
    }
    return {0, 0};
}
#endif

// Under AddressSanitizer the frames a fiber leaves by switching away never
// return, so their red zones would stay marked after its stack is freed;
// whatever the process maps there next would then read as an overflow.
TEST_F(CooperativeTest, AFreedStackLeavesNoPoisonedShadow) {
#ifndef ORV_TEST_ASAN
    GTEST_SKIP() << "only the sanitizer build keeps a shadow";
#else
    std::pair<uintptr_t, uintptr_t> stack{0, 0};
    {
        auto t = MakeThread([&stack] {
            volatile char local[64] = {};
            stack = MappingOf(const_cast<char*>(local));
            Cooperative::YieldPoint();
        });
        t->Run();
        Cooperative::RunThreadsUntilIdle();
    }
    ASSERT_NE(stack.first, 0u) << "the fiber's stack is in no mapping";
    const void* poisoned =
        __asan_region_is_poisoned(reinterpret_cast<void*>(stack.first), stack.second - stack.first);
    EXPECT_EQ(poisoned, nullptr) << "the freed stack's shadow still marks red zones";
#endif
}

TEST_F(CooperativeTest, CriticalSectionIsReentrantOnOneContext) {
    CriticalSection cs;
    cs.Enter();
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());
    EXPECT_EQ(3, cs.EntryCount());
    cs.Leave();
    cs.Leave();
    EXPECT_TRUE(cs.IsHeld());
    cs.Leave();
    EXPECT_FALSE(cs.IsHeld());
    EXPECT_THROW(cs.Leave(), RuntimeException) << "leaving a free section";

    // The same on a thread, and a thread cannot leave what main holds.
    int depth = 0;
    bool leaveRefused = false;
    auto shared = std::make_shared<CriticalSection>();
    ThreadPtr t = MakeThread([&] {
        CriticalSectionGuard a(shared);
        CriticalSectionGuard b(shared);
        depth = shared->EntryCount();
    });
    t->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(2, depth);
    EXPECT_FALSE(shared->IsHeld());
    shared->Enter();
    ThreadPtr intruder = MakeThread([&] {
        try {
            shared->Leave();
        } catch (const RuntimeException&) {
            leaveRefused = true;
        }
    });
    intruder->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_TRUE(leaveRefused);
    EXPECT_TRUE(shared->IsHeld());
    shared->Leave();
}

TEST_F(CooperativeTest, AThreadWaitsForASectionTheMainThreadHolds) {
    auto section = std::make_shared<CriticalSection>();
    std::vector<std::string> log;
    section->Enter();
    ThreadPtr t = MakeThread([&] {
        log.push_back("wants");
        CriticalSectionGuard guard(section);
        log.push_back("has");
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    EXPECT_EQ(Thread::ThreadStates::Waiting, t->State());
    EXPECT_FALSE(Cooperative::HasReadyThreads()) << "a waiting thread is parked, not polled";
    Cooperative::RunThreadsTurn();
    EXPECT_EQ((std::vector<std::string>{"wants"}), log);
    section->Leave();
    EXPECT_EQ(Thread::ThreadStates::Running, t->State()) << "woken by the last Leave";
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"wants", "has"}), log);
    EXPECT_FALSE(section->IsHeld());
}

TEST_F(CooperativeTest, TheMainThreadRunsTheThreadsUntilTheSectionIsFree) {
    auto section = std::make_shared<CriticalSection>();
    std::vector<std::string> log;
    ThreadPtr t = MakeThread([&] {
        CriticalSectionGuard guard(section);
        for (int i = 0; i < 3; ++i) {
            log.push_back("work");
            Cooperative::YieldPoint();
        }
        log.push_back("leaves");
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    ASSERT_TRUE(section->IsHeld());
    {
        CriticalSectionGuard mainGuard(section);
        log.push_back("main has it");
    }
    EXPECT_EQ((std::vector<std::string>{"work", "work", "work", "leaves", "main has it"}), log);
}

TEST_F(CooperativeTest, AWaitThatCanNeverEndRaisesInsteadOfHanging) {
    // A thread that ended without leaving its section.
    auto forgotten = std::make_shared<CriticalSection>();
    ThreadPtr t = MakeThread([&] { forgotten->Enter(); });
    t->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_THROW(forgotten->Enter(), RuntimeException);

    // Main holds a, waits for b; the thread holds b and waits for a.
    auto a = std::make_shared<CriticalSection>();
    auto b = std::make_shared<CriticalSection>();
    a->Enter();
    ThreadPtr u = MakeThread([&] {
        CriticalSectionGuard holdB(b);
        CriticalSectionGuard wantA(a);
    });
    u->Run();
    Cooperative::RunThreadsTurn();
    ASSERT_EQ(Thread::ThreadStates::Waiting, u->State());
    EXPECT_THROW(b->Enter(), RuntimeException);
    a->Leave();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(Thread::ThreadStates::NotRunning, u->State());
    EXPECT_FALSE(a->IsHeld());
    EXPECT_FALSE(b->IsHeld());
}

TEST_F(CooperativeTest, AKilledWaiterLeavesTheQueue) {
    auto section = std::make_shared<CriticalSection>();
    section->Enter();
    bool entered = false;
    ThreadPtr t = MakeThread([&] {
        CriticalSectionGuard guard(section);
        entered = true;
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    ASSERT_EQ(Thread::ThreadStates::Waiting, t->State());
    t->Kill();
    EXPECT_EQ(Thread::ThreadStates::NotRunning, t->State());
    section->Leave();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_FALSE(entered);
    EXPECT_FALSE(section->IsHeld());
}

TEST_F(CooperativeTest, ASectionDestroyedUnderAWaiterRaisesInTheWaiter) {
    auto section = std::make_shared<CriticalSection>();
    CriticalSection* raw = section.get();
    std::string outcome;
    raw->Enter();
    ThreadPtr t = MakeThread([&] {
        try {
            raw->Enter(); // by reference: nothing keeps it alive
            outcome = "entered";
        } catch (const RuntimeException&) {
            outcome = "refused";
        }
    });
    t->Run();
    Cooperative::RunThreadsTurn();
    section.reset();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ("refused", outcome);
}

TEST(CooperativeYield, MainThreadTurnsTheEventLoopOnlyAfterItsSlice) {
    // A posted call shows whether the loop turned.
    EnsureTestEventLoop();
    Cooperative::SetEveryYieldDueForTesting(false);
    bool delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    int yields = 0;
    // The first turn comes about 20 ms (a coarse clock tick more at most)
    // after the last one; a million yields take a fraction of that. Events
    // sent synchronously meanwhile are no turn of the loop.
    while (!delivered && clock.elapsed() < 2000) {
        QEvent sent(QEvent::User);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &sent);
        Cooperative::YieldPoint();
        ++yields;
    }
    EXPECT_TRUE(delivered);
    EXPECT_GT(yields, 1000) << "the loop did not turn at every yield";
    // Paint dispatch blocks the turns.
    delivered = false;
    Cooperative::SetEveryYieldDueForTesting(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    {
        Cooperative::NoEventLoopTurns noTurns;
        clock.restart();
        while (clock.elapsed() < 60)
            Cooperative::YieldPoint();
        EXPECT_FALSE(delivered);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}
} // namespace

namespace {
// The slices on replaced clocks: each step of a thread's body spends 1 ms of
// the wall clock and the given share of it as CPU time, as a thread that the
// machine preempts for the rest would.
struct SliceClocks {
    int64_t wall = 0, cpu = 0;
    SliceClocks() {
        Cooperative::SetEveryYieldDueForTesting(false);
        Cooperative::SetSliceClocksForTesting([this] { return wall; }, [this] { return cpu; });
    }
    ~SliceClocks() { Cooperative::SetSliceClocksForTesting(nullptr, nullptr); }
    void Step(int64_t cpuMicroseconds) {
        wall += 1000000;
        cpu += cpuMicroseconds * 1000;
    }
};

struct StepCounter {
    int steps = 0;
    ThreadPtr thread = std::make_shared<Thread>();
    StepCounter(SliceClocks& clocks, int priority, int64_t cpuMicrosecondsPerStep) {
        thread->Priority = priority;
        thread->RunEvent = [this, &clocks, cpuMicrosecondsPerStep] {
            for (;;) {
                ++steps;
                clocks.Step(cpuMicrosecondsPerStep);
                Cooperative::YieldPoint();
            }
        };
        thread->Run();
    }
    ~StepCounter() { thread->Kill(); }
};
} // namespace

TEST(CooperativeSlices, ASliceLastsItsPriorityInCpuTimeUpToThreeTimesThatByTheWallClock) {
    EnsureTestEventLoop();
    struct Case {
        int priority;
        int64_t cpuPerStep; // microseconds of CPU per millisecond of wall time
        int steps;          // the steps of one slice
    };
    const Case cases[] = {
        {5, 1000, 5}, // not preempted: 5 ms by either clock
        {5, 500, 10}, // preempted half the time: 5 ms of CPU take 10 ms
        {5, 250, 15}, // preempted more: the wall clock ends it at 15 ms
        {5, 0, 15},   // never running: the same
        {2, 1000, 2}, {2, 400, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("priority " + std::to_string(c.priority) + ", CPU " +
                     std::to_string(c.cpuPerStep));
        SliceClocks clocks;
        StepCounter counter(clocks, c.priority, c.cpuPerStep);
        Cooperative::RunThreadsTurn();
        EXPECT_EQ(c.steps, counter.steps) << "the first slice";
        Cooperative::RunThreadsTurn();
        EXPECT_EQ(2 * c.steps, counter.steps) << "the next slice starts afresh";
    }
}

TEST(CooperativeSlices, ATurnGivesTheThreadsTenMillisecondsOfCpuTime) {
    EnsureTestEventLoop();
    // Three ready threads, each preempted half the time: a slice of 5 ms of
    // CPU takes 10 ms, so a turn serves two of them (not one, as 10 ms by
    // the wall clock would), and the third starts the next turn.
    SliceClocks clocks;
    StepCounter a(clocks, 5, 500), b(clocks, 5, 500), c(clocks, 5, 500);
    Cooperative::RunThreadsTurn();
    EXPECT_EQ(10, a.steps);
    EXPECT_EQ(10, b.steps);
    EXPECT_EQ(0, c.steps);
    Cooperative::RunThreadsTurn();
    EXPECT_EQ(10, c.steps);
    EXPECT_EQ(30, a.steps + b.steps) << "one of the first two ran again";
}
