// The timers share one queue of armed timers and one engine timer that
// wakes the event loop when the earliest of them is due. Firing works from
// a snapshot taken by due time; before each firing the timer is looked up
// again by the serial number of its arming, so a timer destroyed, switched
// off or re-armed by an earlier Action of the same round does not fire.
#include "platform/Timer.h"

#include "platform/Guard.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "platform/TimerQueue.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <vector>

struct Timer::Queue {
    static std::vector<Timer*>& Armed() {
        static std::vector<Timer*> armed;
        return armed;
    }
    static void Remove(Timer* t) {
        auto& a = Armed();
        a.erase(std::remove(a.begin(), a.end(), t), a.end());
        t->mArmed = false;
    }
    static void Fire(Timer* t, int64_t now);
    static void FireDue(int64_t now);
    static bool EarliestDueAfter(int64_t after, int64_t now, int64_t& due);
    static void Rebase(int64_t oldNow, int64_t newNow);
};

namespace {
uint64_t gSerial = 0;
QTimer* gWake = nullptr;
} // namespace

void Timer::Queue::Fire(Timer* t, int64_t now) {
    if (t->mMode == kModeSingle) {
        t->mMode = kModeOff;
        Remove(t);
    } else {
        int64_t next = t->mDue + t->mPeriod;
        t->mDue = next < now ? now + t->mPeriod : next;
        t->mSerial = ++gSerial;
    }
    bool destroyed = false;
    bool* outer = t->mDestroyed;
    t->mDestroyed = &destroyed;
    Guard::RunGuarded([t] { t->Event_Action(); });
    if (destroyed) {
        if (outer)
            *outer = true;
        return;
    }
    t->mDestroyed = outer;
}

void Timer::Queue::FireDue(int64_t now) {
    struct Entry {
        Timer* timer;
        uint64_t serial;
        int64_t due;
    };
    std::vector<Entry> due;
    for (Timer* t : Armed())
        if (t->mDue <= now)
            due.push_back({t, t->mSerial, t->mDue});
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.serial < b.serial;
    });
    for (const Entry& e : due) {
        auto& a = Armed();
        bool still = std::any_of(a.begin(), a.end(),
                                 [&](Timer* t) { return t == e.timer && t->mSerial == e.serial; });
        if (still)
            Fire(e.timer, now);
    }
}

bool Timer::Queue::EarliestDueAfter(int64_t after, int64_t now, int64_t& due) {
    bool found = false;
    for (Timer* t : Armed()) {
        int64_t d = std::max(t->mDue, now);
        if (d > after && (!found || d < due)) {
            due = d;
            found = true;
        }
    }
    return found;
}

void Timer::Queue::Rebase(int64_t oldNow, int64_t newNow) {
    for (Timer* t : Armed())
        t->mDue = newNow + std::max<int64_t>(t->mDue - oldNow, 0);
    TimerQueue::Update();
}

namespace TimerQueue {
void FireDue(int64_t now) {
    Timer::Queue::FireDue(now);
}
bool EarliestDueAfter(int64_t after, int64_t now, int64_t& due) {
    return Timer::Queue::EarliestDueAfter(after, now, due);
}
void Rebase(int64_t oldNow, int64_t newNow) {
    Timer::Queue::Rebase(oldNow, newNow);
}

void Update() {
    if (!QCoreApplication::instance())
        return;
    auto& armed = Timer::Queue::Armed();
    if (armed.empty()) {
        if (gWake)
            gWake->stop();
        return;
    }
    if (!gWake) {
        gWake = new QTimer;
        gWake->setSingleShot(true);
        gWake->setTimerType(Qt::PreciseTimer);
        QObject::connect(gWake, &QTimer::timeout, [] {
            // Actions run on the main thread only.
            if (Thread::Current()) {
                gWake->start(1);
                return;
            }
            Timer::Queue::FireDue(Ticks::Milliseconds());
            Update();
        });
    }
    int64_t now = Ticks::Milliseconds();
    int64_t earliest = 0;
    Timer::Queue::EarliestDueAfter(INT64_MIN, now, earliest);
    if (Ticks::IsVirtualTime()) {
        // Virtual time moves only when the test advances it; what is due
        // now fires as the event loop runs.
        if (earliest <= now)
            gWake->start(0);
        else
            gWake->stop();
        return;
    }
    gWake->start(int(std::clamp<int64_t>(earliest - now, 0, INT_MAX)));
}
} // namespace TimerQueue

Timer::Timer() = default;

Timer::~Timer() {
    if (mDestroyed)
        *mDestroyed = true;
    if (mArmed) {
        Queue::Remove(this);
        TimerQueue::Update();
    }
}

void Timer::Rearm() {
    if (mArmed)
        Queue::Remove(this);
    if (mEnabled && mMode != kModeOff) {
        mDue = Ticks::Milliseconds() + mPeriod;
        mSerial = ++gSerial;
        mArmed = true;
        Queue::Armed().push_back(this);
    }
    TimerQueue::Update();
}

void Timer::SetMode(int mode) {
    mMode = (mode == kModeSingle || mode == kModeMultiple) ? mode : kModeOff;
    Rearm();
}

void Timer::SetPeriod(int milliseconds) {
    mPeriod = std::max(milliseconds, 0);
    if (mArmed)
        Rearm();
}

void Timer::SetEnabled(bool enabled) {
    mEnabled = enabled;
    Rearm();
}

void Timer::Reset() {
    if (mArmed)
        Rearm();
}
