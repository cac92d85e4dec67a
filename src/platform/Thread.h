#pragma once
// Thread: a cooperative thread, run as a stackful fiber on the main OS
// thread. Only one context (the main thread or one cooperative thread) runs
// at a time; a thread gives up control only at a yield point
// (Cooperative::YieldPoint) or while it waits for a critical section, so
// state shared with the main thread needs no lock between yields.
//
// States: NotRunning (never started, finished or killed) -> Run -> Running
// (Waiting while it waits for a critical section) -> NotRunning. The body is
// Event_Run, which raises the RunEvent handler unless a subclass overrides
// it. Run (alias Start) makes the thread ready; it begins at the next turn
// of the scheduler, which the event loop drives: the main loop's idle turn
// and every nested loop (modal windows, dialogs, menus, tick waits), and
// also a main-thread yield point and a main-thread wait for a critical
// section that the thread holds.
//
// Kill (alias Stop) raises ThreadEndException inside the thread at its next
// yield point or critical-section wait, unwinding its stack so that its
// guards release. Called from the main thread, Kill resumes the thread at
// once, so the thread has ended (NotRunning) when Kill returns. An
// exception other than ThreadEndException that leaves the body goes to the
// unhandled-exception handler (Guard.h), on the main thread.
//
// Priority sets the thread's time slice: about Priority milliseconds of
// running between yields that switch (5 is normal, the main thread's). The
// slice is counted in the CPU time the program spends in it, so that a
// thread preempted by the machine mid-slice still gets its work done in one
// turn; it ends anyway once three times its length has passed by the wall
// clock, which bounds how long a preempted slice holds the event loop. The
// scheduler's turn (at most 10 ms for all ready threads) is measured alike.
//
// Lifetime: a thread owned by a shared_ptr keeps itself alive while it
// runs, so its owner may kill it and let go at once. A thread destroyed
// while it runs (possible only without shared ownership) is killed and
// unwound by its destructor; a subclass whose body uses its own members
// must then kill it in its own destructor.
#include "platform/Event.h"
#include "platform/Variant.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

// Raised inside a killed thread. It does not derive from RuntimeException
// or std::exception, so code that catches program errors does not swallow
// a kill by mistake; catch it by name where a pass must end quietly.
class ThreadEndException {
public:
    const char* ClassName() const { return "ThreadEndException"; }
};

namespace Cooperative {
struct Fiber;
}

class Thread : public Object {
public:
    enum class ThreadStates { Running = 0, Waiting = 1, NotRunning = 4 };

    Thread();
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    const char* ClassName() const override { return "Thread"; }

    // Time slice weight (see above); values below 1 count as 1.
    int Priority = 5;

    // Starts the thread; does nothing while it runs.
    void Run();
    void Start() { Run(); }
    // Ends the thread at its next yield (see above); does nothing while it
    // does not run.
    void Kill();
    void Stop() { Kill(); }
    ThreadStates State() const;

    // The body.
    Event<void()> RunEvent;
    virtual void Event_Run() { RunEvent.Raise(); }

    // The cooperative thread that is running now; none on the main thread.
    static Thread* Current();

private:
    friend struct Cooperative::Fiber;
    std::unique_ptr<Cooperative::Fiber> mFiber;
};
using ThreadPtr = std::shared_ptr<Thread>;

namespace Cooperative {
// The scheduler, for event-loop integrations and tests. Everything here is
// for the main thread; called from a cooperative thread it does nothing.
//
// Gives each ready thread one slice (round robin) and returns whether
// threads are still ready. The event loop calls it on its own; a loop that
// does not let timers run can call it directly.
bool RunThreadsTurn();
// Whether any thread is ready to run.
bool HasReadyThreads();
// The usable size of each thread's stack, in bytes (above a guard page).
size_t StackSize();
// Runs threads until none is ready any more (none running, or all waiting)
// or the given number of turns has passed. For tests; the event loop does
// not run meanwhile.
void RunThreadsUntilIdle(int maxTurns = 100000);
// Test seam: the clocks that the slices and turns are measured by, in
// nanoseconds (the wall clock, the thread's CPU time). While they are set,
// every yield point of a thread asks them whether its slice is over; empty
// functions restore the real clocks.
void SetSliceClocksForTesting(std::function<int64_t()> wall, std::function<int64_t()> cpu);
} // namespace Cooperative
