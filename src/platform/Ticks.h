#pragma once
// The program's clock: the tick (1/60 s), and the milliseconds that timers
// count. Tests can replace the ticks, or run everything on virtual time.
#include <cstdint>
#include <functional>

namespace Ticks {
// Ticks since the program started.
int64_t Now();
// Microseconds since the program started.
double Microseconds();
// Milliseconds since the program started: the timers' clock.
int64_t Milliseconds();

// Test seam: a replacement clock for Now (null restores the real one).
void SetClockForTesting(std::function<int64_t()> ticks);
// Waits one tick while letting the event loop run (used by animations).
// With a wait hook it calls the hook instead; under virtual time it
// advances virtual time to the next tick.
void WaitOneTick();
void SetWaitHookForTesting(std::function<void()> hook);

// Test seam: virtual time. While on, the clocks above stand still (starting
// from where the real clock was) and move only through AdvanceVirtualTime,
// which fires, in order, every timer that comes due on the way, each at
// its own moment. Timers armed meanwhile fire too when they come due within
// the advance. Off restores the real clock and re-arms the timers on it.
void SetVirtualTimeForTesting(bool on);
bool IsVirtualTime();
void AdvanceVirtualTime(int64_t milliseconds);
} // namespace Ticks
