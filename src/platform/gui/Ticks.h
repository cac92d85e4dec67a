#pragma once
// The program's clocks: the tick (1/60 s) and the double-click interval.
// Both can be replaced in tests so that timing-dependent code is exact.
#include <cstdint>
#include <functional>

namespace Ticks {
// Ticks since the program started.
int64_t Now();
// Milliseconds since the program started.
double Microseconds();
// The double-click interval in ticks (from the desktop's setting; 500 ms
// when it has none).
int64_t DoubleClickTicks();
int DoubleClickMilliseconds();

// Test seams: a replacement clock (null restores the real one) and a fixed
// double-click interval (negative restores the desktop's).
void SetClockForTesting(std::function<int64_t()> ticks);
void SetDoubleClickMillisecondsForTesting(int ms);
// Waits one tick while letting the event loop run (used by animations);
// with a test clock it advances that clock by one tick instead of waiting.
void WaitOneTick();
void SetWaitHookForTesting(std::function<void()> hook);
} // namespace Ticks
