#pragma once
// CriticalSection: a re-entrant lock between cooperative threads and the
// main thread (Thread.h). The context that holds it may enter again; every
// Enter is matched by one Leave, and the section is free after the last.
// Another context that enters waits:
//   - a cooperative thread parks until the section is freed, letting the
//     others run (a killed thread's wait raises ThreadEndException);
//   - the main thread runs the cooperative threads until the section is
//     free (the event loop does not run meanwhile).
// A wait that can never end raises RuntimeException instead of hanging: on
// a section held by a thread that has ended without leaving it, or (on the
// main thread) when no cooperative thread can run any more.
//
// CriticalSectionGuard enters a section when made and leaves exactly that
// section when destroyed, also when an exception unwinds it.
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <vector>

class CriticalSection : public Object {
public:
    CriticalSection() = default;
    ~CriticalSection() override;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    const char* ClassName() const override { return "CriticalSection"; }

    // Enters, waiting while another context holds the section.
    void Enter();
    // Enters only when the section is free or already held by this context.
    bool TryEnter();
    // Leaves once; RuntimeException when this context does not hold it.
    void Leave();

    // Whether any context holds the section, and how often it is entered.
    bool IsHeld() const { return mCount > 0; }
    int EntryCount() const { return mCount; }

    struct Waiter;

private:
    uint64_t mOwner = 0; // the holding context's run id (0: the main thread)
    int mCount = 0;
    std::vector<Waiter*> mWaiters;
};
using CriticalSectionPtr = std::shared_ptr<CriticalSection>;

class CriticalSectionGuard {
public:
    // Keeps the section alive until the guard is released.
    explicit CriticalSectionGuard(CriticalSectionPtr section);
    // The caller keeps the section alive for the guard's lifetime.
    explicit CriticalSectionGuard(CriticalSection& section);
    ~CriticalSectionGuard();
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

    // Leaves now instead of at destruction (once).
    void Release();

private:
    CriticalSectionPtr mKeep;
    CriticalSection* mSection = nullptr;
};
