/*
 * Ownership is a context id plus an entry count, and a wait is a Waiter on the waiting context's
 * stack, listed in mWaiters. Leave hands the section to nobody: it frees it and wakes the parked
 * threads, and the first to run takes it. The fields have no locking of their own; they rely on
 * contexts switching only at points such as Park and ResumeReadyOnce.
 */
#include "platform/CriticalSection.h"

#include "platform/CooperativeDetail.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"

#include <algorithm>

using namespace Cooperative::Detail;

// A context waiting to enter; it lives on the waiter's own stack.
struct CriticalSection::Waiter {
    uint64_t context = 0;
    bool gone = false; // the section was destroyed meanwhile
};

namespace {
// Takes a waiter off its section's list when the wait ends, also by an
// exception, unless the section has gone.
struct WaiterScope {
    std::vector<CriticalSection::Waiter*>& list;
    CriticalSection::Waiter& waiter;
    ~WaiterScope() {
        // The flag is read first because the list is a member of the section and is gone with it.
        if (!waiter.gone)
            list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
};

[[noreturn]] void RaiseGone() {
    throw RuntimeException("The critical section was destroyed while a thread waited for it");
}
} // namespace

CriticalSection::~CriticalSection() {
    for (Waiter* w : mWaiters) {
        // Each waiter is marked before it is woken. The main thread is not parked, so it gets no
        // wake and finds the flag after its next ResumeReadyOnce.
        w->gone = true;
        if (w->context != 0)
            WakeContext(w->context);
    }
}

void CriticalSection::Enter() {
    uint64_t me = CurrentContextId();
    if (CurrentKilled())
        throw ThreadEndException();
    // The count decides whether the section is free, since owner 0 also means the main thread. A
    // holder entering twice brings the count to 2 and needs two Leaves.
    if (mCount == 0 || mOwner == me) {
        mOwner = me;
        ++mCount;
        return;
    }
    Waiter w;
    w.context = me;
    mWaiters.push_back(&w);
    {
        WaiterScope scope{mWaiters, w};
        // Being woken does not grant the section. If B and C wait and both are woken, B may enter
        // first; C then finds the count at 1 and parks again.
        for (;;) {
            if (!ContextAlive(mOwner))
                throw RuntimeException(
                    "The critical section is held by a thread that has ended without leaving it");
            if (me != 0) {
                Park();
                // Must come before any use of mCount or mOwner, which no longer exist once the
                // section is destroyed.
                if (w.gone)
                    RaiseGone();
                if (CurrentKilled())
                    throw ThreadEndException();
            } else if (!ResumeReadyOnce()) {
                // No thread can run, so none can ever leave the section.
                throw RuntimeException(
                    "Deadlock: the critical section is held by a thread that waits for the "
                    "main thread");
            } else if (w.gone) {
                RaiseGone();
            }
            if (mCount == 0)
                break;
        }
    }
    // The scope has closed, so this context is off the waiter list before it becomes the owner.
    mOwner = me;
    mCount = 1;
}

bool CriticalSection::TryEnter() {
    uint64_t me = CurrentContextId();
    if (mCount != 0 && mOwner != me)
        return false;
    mOwner = me;
    ++mCount;
    return true;
}

void CriticalSection::Leave() {
    if (mCount == 0 || mOwner != CurrentContextId())
        throw RuntimeException("Leave of a critical section that this thread does not hold");
    if (--mCount > 0)
        return;
    mOwner = 0;
    // Waiters stay listed here; each removes itself when its own wait ends.
    for (Waiter* w : mWaiters)
        if (w->context != 0)
            WakeContext(w->context);
}

CriticalSectionGuard::CriticalSectionGuard(CriticalSectionPtr section)
    : mKeep(std::move(section)), mSection(mKeep.get()) {
    if (!mSection)
        throw NilObjectException();
    // If Enter throws, the guard's destructor does not run, so no unmatched Leave follows.
    mSection->Enter();
}

CriticalSectionGuard::CriticalSectionGuard(CriticalSection& section) : mSection(&section) {
    mSection->Enter();
}

CriticalSectionGuard::~CriticalSectionGuard() {
    Release();
}

void CriticalSectionGuard::Release() {
    if (!mSection)
        return;
    CriticalSection* s = mSection;
    // Cleared before Leave, so a later Release or the destructor does nothing. mKeep is dropped
    // last, as it may be the section's final owner.
    mSection = nullptr;
    s->Leave();
    mKeep.reset();
}
