#pragma once
// Internals shared by the scheduler (Thread.cpp), the critical sections and
// the timers. Not for use outside the platform core.
#include <cstdint>

namespace Cooperative::Detail {
// The running context: 0 for the main thread, else the run id of the
// cooperative thread that runs now.
uint64_t CurrentContextId();
// Whether the context with this id still runs (the main thread always does).
bool ContextAlive(uint64_t id);
// Whether the running cooperative thread has been killed (false on main).
bool CurrentKilled();
// Inside a cooperative thread: marks it waiting and switches out; it runs
// again after WakeContext (or a kill).
void Park();
// Makes a waiting cooperative thread ready again.
void WakeContext(uint64_t id);
// On the main thread: gives each ready thread one slice; false when none
// was ready.
bool ResumeReadyOnce();
} // namespace Cooperative::Detail
