/*
 * Reads time from a real timer, started on first use, or from a counter of virtual milliseconds,
 * as gVirtual selects. A replacement clock affects only Now, where it comes first. Virtual time
 * advances from one due timer to the next through TimerQueue, whose timers read Milliseconds in
 * turn, so switching the source must also move their due times.
 */
#include "platform/Ticks.h"

#include "platform/TimerQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace Ticks {
namespace {
QElapsedTimer& RealTimer() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}
std::function<int64_t()> gClock;
std::function<void()> gWaitHook;
bool gVirtual = false;
int64_t gVirtualMs = 0;
} // namespace

int64_t Now() {
    if (gClock)
        return gClock();
    if (gVirtual)
        return gVirtualMs * 60 / 1000;
    return RealTimer().nsecsElapsed() * 60 / 1000000000;
}

double Microseconds() {
    if (gVirtual)
        return double(gVirtualMs) * 1000.0;
    return double(RealTimer().nsecsElapsed()) / 1000.0;
}

int64_t Milliseconds() {
    if (gVirtual)
        return gVirtualMs;
    return RealTimer().nsecsElapsed() / 1000000;
}

void SetClockForTesting(std::function<int64_t()> ticks) {
    gClock = std::move(ticks);
}
void SetWaitHookForTesting(std::function<void()> hook) {
    gWaitHook = std::move(hook);
}

void WaitOneTick() {
    if (gWaitHook) {
        gWaitHook();
        return;
    }
    if (gVirtual) {
        // To the first millisecond of the next tick.
        int64_t next = (gVirtualMs * 60 / 1000 + 1) * 1000;
        // Rounds up to land inside the next tick: from 20 ms (tick 1) the target is 34 ms, tick 2,
        // where 33 ms would still be tick 1.
        AdvanceVirtualTime((next + 59) / 60 - gVirtualMs);
        return;
    }
    int64_t start = Now();
    while (Now() == start) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 2);
        QThread::usleep(1000);
    }
}

void SetVirtualTimeForTesting(bool on) {
    if (on == gVirtual)
        return;
    // Read before the switch, so that a timer with 300 ms left on the old clock keeps 300 ms on
    // the new one.
    int64_t before = Milliseconds();
    if (on)
        gVirtualMs = before;
    gVirtual = on;
    TimerQueue::Rebase(before, Milliseconds());
}

bool IsVirtualTime() {
    return gVirtual;
}

void AdvanceVirtualTime(int64_t milliseconds) {
    if (!gVirtual)
        return;
    int64_t target = gVirtualMs + std::max<int64_t>(milliseconds, 0);
    // Each moment at which a timer comes due, in order; a timer re-armed
    // for the same moment (period 0) waits for the next one.
    int64_t last = gVirtualMs - 1;
    for (;;) {
        int64_t next = 0;
        if (!TimerQueue::EarliestDueAfter(last, gVirtualMs, next) || next > target)
            break;
        // Set before firing, so that a timer armed by an Action counts its period from this
        // moment.
        gVirtualMs = next;
        TimerQueue::FireDue(next);
        last = next;
    }
    gVirtualMs = target;
    TimerQueue::Update();
}
} // namespace Ticks
