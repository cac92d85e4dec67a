/*
 * Keeps the yield points' shared state; guards count up and down, so InHandler stays true until
 * the outermost one ends.
 */
#include "platform/Yield.h"

namespace Cooperative {
YieldHook gYieldHook = nullptr;

namespace Detail {
int64_t gNextDue = 0;
int gNoTurns = 0;
bool gEveryYieldDue = false;
} // namespace Detail

NoEventLoopTurns::NoEventLoopTurns() {
    ++Detail::gNoTurns;
}
NoEventLoopTurns::~NoEventLoopTurns() {
    --Detail::gNoTurns;
}

bool InHandler() {
    return Detail::gNoTurns > 0;
}

// INT64_MIN makes the very next YieldPoint call YieldDue.
void SetEveryYieldDueForTesting(bool on) {
    Detail::gEveryYieldDue = on;
    // Off starts a fresh main-thread slice.
    Detail::gNextDue = on ? INT64_MIN : Detail::CoarseNow() + 20 * int64_t(1000000);
}
} // namespace Cooperative
