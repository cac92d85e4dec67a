#pragma once
// The timers' queue, shared by the timers and the tick clock's virtual time.
// Not for use outside the platform core.
#include <cstdint>

namespace TimerQueue {
// Fires, in order of due time, every timer due at or before now.
void FireDue(int64_t now);
// The earliest moment after `after` at which an armed timer fires, a timer
// due before `now` counting as due at `now`; false when none is armed.
bool EarliestDueAfter(int64_t after, int64_t now, int64_t& due);
// Moves every armed timer's due time from one clock to another, keeping the
// time each has left.
void Rebase(int64_t oldNow, int64_t newNow);
// Sets the engine timer that wakes the event loop for the next due timer.
void Update();
} // namespace TimerQueue
