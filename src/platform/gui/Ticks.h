#pragma once
// The desktop's double-click interval, beside the tick clock (Ticks.h in the
// core layer). It can be fixed in tests so that timing-dependent code is
// exact.
#include "platform/Ticks.h"

namespace Ticks {
// The double-click interval in ticks (from the desktop's setting; 500 ms
// when it has none).
int64_t DoubleClickTicks();
int DoubleClickMilliseconds();
// Test seam: a fixed double-click interval (negative restores the desktop's).
void SetDoubleClickMillisecondsForTesting(int ms);
} // namespace Ticks
