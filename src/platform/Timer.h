#pragma once
// Timer: runs its Action on the main thread after its period.
//   Mode kModeOff      does not fire;
//        kModeSingle   fires once, one period after it was armed, and then
//                      turns its mode off (setting the mode again re-arms it);
//        kModeMultiple fires every period.
// Period is in milliseconds; 0 fires as soon as the event loop runs.
// Setting an active mode, the period or Enabled, and Reset, restart the
// countdown. A disabled timer does not fire, whatever its mode.
//
// A timer never fires after it has been destroyed, nor after it has been
// switched off, also when that happens inside another timer's Action that
// came due at the same moment. Arming a timer from a cooperative thread is
// allowed; its Action still runs on the main thread.
//
// Time comes from the tick clock (Ticks.h); under virtual time the timers
// fire only when the test advances the clock (Ticks::AdvanceVirtualTime),
// or, when due, as the event loop runs.
#include "platform/Event.h"
#include "platform/Variant.h"

#include <cstdint>

class Timer : public Object {
public:
    static constexpr int kModeOff = 0;
    static constexpr int kModeSingle = 1;
    static constexpr int kModeMultiple = 2;

    Timer();
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    const char* ClassName() const override { return "Timer"; }

    int Mode() const { return mMode; }
    void SetMode(int mode);
    // The same property under its layout name.
    int RunMode() const { return mMode; }
    void SetRunMode(int mode) { SetMode(mode); }

    int Period() const { return mPeriod; }
    void SetPeriod(int milliseconds);
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    // Restarts the countdown of the current period.
    void Reset();

    Event<void()> Action;
    virtual void Event_Action() { Action.Raise(); }

    struct Queue;

private:
    friend struct Queue;
    void Rearm();
    int mMode = kModeOff;
    int mPeriod = 1000;
    bool mEnabled = true;
    bool mArmed = false;
    int64_t mDue = 0;     // milliseconds on the timers' clock
    uint64_t mSerial = 0; // changes at every arming
    bool* mDestroyed = nullptr;
};
using TimerPtr = std::shared_ptr<Timer>;
