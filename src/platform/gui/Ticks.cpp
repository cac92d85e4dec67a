/*
 * Measures time in ticks of a sixtieth of a second, supplies the double-click interval and waits
 * for the next tick. Now and Microseconds share one timer that starts at its first use.
 */
#include "platform/gui/Ticks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStyleHints>
#include <QThread>

namespace Ticks {
namespace {
QElapsedTimer& Timer() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}
std::function<int64_t()> gClock;
std::function<void()> gWaitHook;
int gDoubleClickMs = -1;
} // namespace

int64_t Now() {
    if (gClock)
        return gClock();
    // Multiplying before dividing keeps short times: 50 ms is 50,000,000 * 60 / 1,000,000,000 = 3
    // ticks.
    return Timer().nsecsElapsed() * 60 / 1000000000;
}

double Microseconds() {
    return double(Timer().nsecsElapsed()) / 1000.0;
}

int DoubleClickMilliseconds() {
    if (gDoubleClickMs >= 0)
        return gDoubleClickMs;
    int ms = 0;
    if (QGuiApplication::instance())
        ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return ms > 0 ? ms : 500;
}

int64_t DoubleClickTicks() {
    // Rounds up to whole ticks: 510 ms is 30.6 ticks and gives 31.
    return (int64_t(DoubleClickMilliseconds()) * 60 + 999) / 1000;
}

void SetClockForTesting(std::function<int64_t()> ticks) {
    gClock = std::move(ticks);
}
void SetDoubleClickMillisecondsForTesting(int ms) {
    gDoubleClickMs = ms;
}
void SetWaitHookForTesting(std::function<void()> hook) {
    gWaitHook = std::move(hook);
}

void WaitOneTick() {
    if (gWaitHook) {
        gWaitHook();
        return;
    }
    int64_t start = Now();
    // Ends only when Now() changes, so a test clock that stands still needs the wait hook too.
    while (Now() == start) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 2);
        QThread::usleep(1000);
    }
}
} // namespace Ticks
