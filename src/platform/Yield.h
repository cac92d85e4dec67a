#pragma once
// The cooperative yield point that every long loop carries.
//
// Cooperative threads (Thread.h) are fibers on the main OS thread: one runs
// at a time, and control changes hands only at a yield point or while a
// context waits. YieldPoint compares a coarse clock with the moment the
// current context is next due to give up control and returns at once when
// that moment has not come, so a loop may yield once per row or per cell.
//   - Inside a cooperative thread it switches back to the scheduler once the
//     thread's time slice is over (and raises ThreadEndException in a killed
//     thread: every yield point of a killed thread raises it).
//   - On the main thread, outside any handler, it turns the event loop when
//     about 20 ms have passed since the event loop last ran; the event loop
//     in turn gives the cooperative threads their slices.
//
// The rule of the main thread: while a handler that the event loop
// dispatched runs (a key, mouse, drop or focus event, a menu or toolbar
// command, a timer action, a paint; every call that the platform makes into
// program code through Guard::RunGuarded), no other input event, command or
// timer action is dispatched. A main-thread yield point inside a handler
// therefore does not turn the event loop and runs no thread: it only starts
// the main thread's next slice. Input that arrives meanwhile waits in the
// engine's queue and is handled after the handler returns, in the order it
// came. (A turn inside key handling would handle the next key inside the
// previous one, which then stores its stale caret and offset.) Work that must
// keep the window answering runs on a cooperative Thread that its handler
// starts and returns; only explicit nested loops (modal windows, dialogs,
// menus, tick waits) run events while a handler waits for them.
#include <cstdint>
#include <ctime>

namespace Cooperative {
// Test seam: when set, called at every yield point (before anything else).
using YieldHook = void (*)();
extern YieldHook gYieldHook;

namespace Detail {
// The coarse clock in nanoseconds and the moment the current context's next
// yield is due; both belong to the yield point's fast path.
extern int64_t gNextDue;
inline int64_t CoarseNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
void YieldDue();
} // namespace Detail

inline void YieldPoint() {
    if (gYieldHook) [[unlikely]]
        gYieldHook();
    if (Detail::CoarseNow() >= Detail::gNextDue) [[unlikely]]
        Detail::YieldDue();
}

// While one of these exists, yield points on the main thread do not turn the
// event loop (the threads still switch). Every guarded dispatch on the main
// thread holds one (see the rule above), paint dispatch too: the GUI engine
// cannot paint again while it paints.
class NoEventLoopTurns {
public:
    NoEventLoopTurns();
    ~NoEventLoopTurns();
    NoEventLoopTurns(const NoEventLoopTurns&) = delete;
    NoEventLoopTurns& operator=(const NoEventLoopTurns&) = delete;
};

// Test seam: every yield point is due (a thread switches out at each one,
// the main thread turns the event loop at each one), so tests can follow
// the interleaving step by step without depending on the clock.
void SetEveryYieldDueForTesting(bool on);

// Whether the main thread is inside a handler (a NoEventLoopTurns is held):
// its yield points do not turn the event loop.
bool InHandler();
} // namespace Cooperative
