// The cooperative scheduler.
//
// Every cooperative thread is a fiber with its own stack, switched with
// Boost.Context's fcontext on the main OS thread. Only the main context
// resumes fibers, and a fiber only ever switches back to the main context;
// so at any moment either the main context runs (gCurrent is none) or
// exactly one fiber does.
//
// A fiber is Ready (it runs at the next turn), Waiting (parked on a critical
// section until woken) or Done (its body has returned; the main context then
// frees its stack and drops it). A turn gives each Ready fiber one slice, in
// round-robin order, until the turn's budget is spent. Turns come from a
// zero-interval Qt timer that is active while fibers are ready: Qt runs it
// in every event loop of the thread, the main loop and the nested loops of
// modal windows, dialogs, menus and tick waits alike.
//
// Killing sets a flag that every yield point and critical-section wait of
// the fiber checks: they raise ThreadEndException, which the fiber's entry
// function catches after the stack has unwound. Exceptions never cross a
// switch: anything else that escapes the body is kept and handed to the
// unhandled-exception handler on the main context, after the turn.
//
// Under AddressSanitizer each switch is announced with
// __sanitizer_start_switch_fiber / __sanitizer_finish_switch_fiber, so the
// sanitizer knows which stack is in use.
#include "platform/Thread.h"

#include "platform/CooperativeDetail.h"
#include "platform/Guard.h"
#include "platform/Yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <boost/context/detail/fcontext.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// GCC names AddressSanitizer builds with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_FIBER_ASAN 1
#endif
#endif
#ifdef ORV_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace bctx = boost::context;

namespace Cooperative {
namespace Detail {
extern int gNoTurns;
extern bool gEveryYieldDue;
} // namespace Detail

namespace {
constexpr int64_t kMillisecond = 1000000;
// How long the main thread runs between two event-loop turns at its yield
// points, and how long one scheduler turn may give the threads.
constexpr int64_t kMainSlice = 20 * kMillisecond;
constexpr int64_t kTurnBudget = 10 * kMillisecond;
// A thread's slice and a turn are measured by the CPU time the program
// spends in them: on a loaded machine the OS thread is preempted mid-slice,
// and a slice measured by the wall clock would then do a fraction of its
// work for the same overhead of a turn. So that preemption cannot stretch
// the event loop's hold without end, a slice also ends after this many
// times its length by the wall clock.
constexpr int64_t kWallCapFactor = 3;
// How often a slice looks at the CPU clock (a system call): at the next
// tick of the coarse clock after this.
constexpr int64_t kCheckEvery = kMillisecond;
#ifdef ORV_FIBER_ASAN
constexpr size_t kStackSize = 4 * 1024 * 1024;
#else
constexpr size_t kStackSize = 1024 * 1024;
#endif
} // namespace

enum class FiberState { Ready, Waiting, Done };

struct Fiber {
    Thread* owner = nullptr;
    uint64_t id = 0;
    bctx::stack_context stack{};
    boost::context::detail::fcontext_t context = nullptr;     // where the fiber resumes
    boost::context::detail::fcontext_t mainContext = nullptr; // where it returns to
    FiberState state = FiberState::Ready;
    bool started = false;
    bool killed = false;
    uint64_t round = 0; // the scheduler round it is due in
    std::exception_ptr error;
    std::shared_ptr<Object> keepAlive;
#ifdef ORV_FIBER_ASAN
    void* fakeStack = nullptr;
    const void* mainBottom = nullptr;
    size_t mainSize = 0;
#endif

    ~Fiber() {
        if (!stack.sp)
            return;
#ifdef ORV_FIBER_ASAN
        // The frames a fiber left by switching away (at its end, or when it
        // was destroyed while suspended) never return, so the sanitizer's
        // red zones of their locals stay marked in the shadow. The next
        // mapping at these addresses (a file the process maps, another
        // stack) would then read as a buffer overflow: clear them first.
        __asan_unpoison_memory_region(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
        bctx::protected_fixedsize_stack(kStackSize).deallocate(stack);
    }

    static void Entry(boost::context::detail::transfer_t from);
    static void Finish(Fiber* f);
    void SwitchOut();
};

namespace {
Fiber* gCurrent = nullptr;
// Round-robin order. Never freed: threads still running when the program
// ends stay reachable.
std::vector<Fiber*>& gFibers = *new std::vector<Fiber*>;
uint64_t gNextId = 1;
uint64_t gRound = 0;
bool gInTurn = false;
bool gTurning = false;
std::vector<std::exception_ptr> gErrors;
QTimer* gPump = nullptr;
QObject* gEventWatch = nullptr;

Fiber* FindFiber(uint64_t id) {
    for (Fiber* f : gFibers)
        if (f->id == id)
            return f;
    return nullptr;
}

bool AnyReady() {
    return std::any_of(gFibers.begin(), gFibers.end(),
                       [](Fiber* f) { return f->state == FiberState::Ready; });
}

void FlushErrors() {
    while (!gErrors.empty()) {
        std::exception_ptr e = gErrors.front();
        gErrors.erase(gErrors.begin());
        Guard::RunGuarded([&] { std::rethrow_exception(e); });
    }
}

// Each turn of an event loop starts the main thread's slice again: its
// yield points turn the loop only 20 ms after the loop last turned, so a
// handler that starts a long loop is not interrupted at once.
void WatchEvents() {
    if (gEventWatch || !QCoreApplication::instance())
        return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    gEventWatch = new QObject;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, gEventWatch, [] {
        if (!gCurrent && !Detail::gEveryYieldDue)
            Detail::gNextDue = Detail::CoarseNow() + kMainSlice;
    });
}

void OnPump();

void UpdatePump() {
    if (!QCoreApplication::instance())
        return;
    bool wanted = AnyReady() || !gErrors.empty();
    if (!gPump) {
        if (!wanted)
            return;
        gPump = new QTimer;
        gPump->setInterval(0);
        QObject::connect(gPump, &QTimer::timeout, [] { OnPump(); });
    }
    if (wanted && !gPump->isActive())
        gPump->start();
    else if (!wanted && gPump->isActive())
        gPump->stop();
}

} // namespace

void Fiber::Finish(Fiber* f) {
    Thread* thread = f->owner;
    if (f->error)
        gErrors.push_back(f->error);
    std::shared_ptr<Object> keep = std::move(f->keepAlive);
    gFibers.erase(std::remove(gFibers.begin(), gFibers.end(), f), gFibers.end());
    thread->mFiber.reset();
    // Dropping the last reference may destroy the thread object.
    keep.reset();
}

namespace {
std::function<int64_t()> gTestWall, gTestCpu;

int64_t WallNow() {
    return gTestWall ? gTestWall() : Detail::CoarseNow();
}
int64_t CpuNow() {
    if (gTestCpu)
        return gTestCpu();
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The running thread's slice: where it began by both clocks, and its length.
struct Slice {
    int64_t wallStart = 0;
    int64_t cpuStart = 0;
    int64_t length = 0;
};
Slice gSlice;

// The yield points' next due moment, `wait` from now by the wall clock; with
// test clocks every yield point asks (SliceOver).
void DueIn(int64_t wait) {
    Detail::gNextDue = gTestWall ? INT64_MIN : Detail::CoarseNow() + wait;
}

void StartSlice(const Fiber& f) {
    if (f.killed || Detail::gEveryYieldDue) {
        Detail::gNextDue = INT64_MIN;
        return;
    }
    gSlice.length = std::clamp(f.owner->Priority, 1, 100) * kMillisecond;
    gSlice.wallStart = WallNow();
    gSlice.cpuStart = CpuNow();
    DueIn(gSlice.length);
}

// At a due yield point of a thread: whether its slice is over (its CPU time
// spent, or the wall clock's cap reached); if not, when to ask again. The
// thread's CPU time never runs ahead of the wall clock, so the CPU clock is
// read only once the wall clock has passed the slice's length.
bool SliceOver() {
    if (Detail::gEveryYieldDue)
        return true;
    const int64_t cap = gSlice.length * kWallCapFactor;
    const int64_t wall = WallNow() - gSlice.wallStart;
    if (wall >= cap)
        return true;
    if (wall < gSlice.length && !gTestCpu) {
        DueIn(gSlice.length - wall);
        return false;
    }
    const int64_t cpu = CpuNow() - gSlice.cpuStart;
    if (cpu >= gSlice.length)
        return true;
    DueIn(std::max(std::min(gSlice.length - cpu, cap - wall), kCheckEvery));
    return false;
}

// Main context only: runs f until it yields, waits or ends.
void Resume(Fiber* f) {
    int64_t mainDue = Detail::gNextDue;
    gCurrent = f;
    f->started = true;
    if (f->state == FiberState::Waiting)
        f->state = FiberState::Ready;
    StartSlice(*f);
#ifdef ORV_FIBER_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, static_cast<char*>(f->stack.sp) - f->stack.size,
                                   f->stack.size);
#endif
    auto back = boost::context::detail::jump_fcontext(f->context, f);
#ifdef ORV_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    gCurrent = nullptr;
    Detail::gNextDue = mainDue;
    f->context = back.fctx;
    if (f->state == FiberState::Done)
        Fiber::Finish(f);
}

// The main thread's yield point: an event-loop turn, or a scheduler turn
// where there is no event loop.
void MainYield() {
    if (!QCoreApplication::instance()) {
        Detail::gNextDue = Detail::gEveryYieldDue ? INT64_MIN : Detail::CoarseNow() + kMainSlice;
        RunThreadsTurn();
        return;
    }
    if (!gEventWatch) {
        // The first yield only starts the clock (see WatchEvents).
        WatchEvents();
        Detail::gNextDue = Detail::gEveryYieldDue ? INT64_MIN : Detail::CoarseNow() + kMainSlice;
        if (!Detail::gEveryYieldDue)
            return;
    }
    Detail::gNextDue = Detail::gEveryYieldDue ? INT64_MIN : Detail::CoarseNow() + kMainSlice;
    if (Detail::gNoTurns > 0 || gTurning)
        return;
    struct Turning {
        Turning() { gTurning = true; }
        ~Turning() { gTurning = false; }
    } turning;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Detail::gNextDue = Detail::gEveryYieldDue ? INT64_MIN : Detail::CoarseNow() + kMainSlice;
}

void OnPump() {
    // A loop turned from inside a fiber (which the platform never does)
    // must not resume fibers.
    if (gCurrent)
        return;
    RunThreadsTurn();
}
} // namespace

void Fiber::Entry(boost::context::detail::transfer_t from) {
    Fiber* f = static_cast<Fiber*>(from.data);
    f->mainContext = from.fctx;
#ifdef ORV_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &f->mainBottom, &f->mainSize);
#endif
    try {
        f->owner->Event_Run();
    } catch (const ThreadEndException&) {
    } catch (...) {
        f->error = std::current_exception();
    }
    f->state = FiberState::Done;
#ifdef ORV_FIBER_ASAN
    __sanitizer_start_switch_fiber(nullptr, f->mainBottom, f->mainSize);
#endif
    boost::context::detail::jump_fcontext(f->mainContext, nullptr);
    // Never resumed: the main context frees this stack.
}

void Fiber::SwitchOut() {
#ifdef ORV_FIBER_ASAN
    __sanitizer_start_switch_fiber(&fakeStack, mainBottom, mainSize);
#endif
    auto back = boost::context::detail::jump_fcontext(mainContext, nullptr);
#ifdef ORV_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, &mainBottom, &mainSize);
#endif
    mainContext = back.fctx;
}

namespace Detail {
void YieldDue() {
    Fiber* f = gCurrent;
    if (!f) {
        MainYield();
        return;
    }
    if (f->killed)
        throw ThreadEndException();
    if (!SliceOver())
        return;
    f->SwitchOut();
    if (f->killed)
        throw ThreadEndException();
}

uint64_t CurrentContextId() {
    return gCurrent ? gCurrent->id : 0;
}

bool ContextAlive(uint64_t id) {
    if (id == 0)
        return true;
    Fiber* f = FindFiber(id);
    return f && f->state != FiberState::Done;
}

bool CurrentKilled() {
    return gCurrent && gCurrent->killed;
}

void Park() {
    Fiber* f = gCurrent;
    if (!f)
        return;
    f->state = FiberState::Waiting;
    f->SwitchOut();
    f->state = FiberState::Ready;
}

void WakeContext(uint64_t id) {
    Fiber* f = FindFiber(id);
    if (f && f->state == FiberState::Waiting) {
        f->state = FiberState::Ready;
        UpdatePump();
    }
}

bool ResumeReadyOnce() {
    if (gCurrent)
        return false;
    // Each fiber that is ready when the round begins runs once; fibers
    // started or woken during the round wait for the next one.
    uint64_t round = ++gRound;
    for (Fiber* f : gFibers)
        f->round = f->state == FiberState::Ready ? round : 0;
    const int64_t wallStart = WallNow(), cpuStart = CpuNow();
    bool any = false;
    for (;;) {
        auto next = std::find_if(gFibers.begin(), gFibers.end(), [round](Fiber* f) {
            return f->round == round && f->state == FiberState::Ready;
        });
        if (next == gFibers.end())
            break;
        Fiber* f = *next;
        f->round = 0;
        // The one just served goes to the back of the round robin.
        gFibers.erase(next);
        gFibers.push_back(f);
        any = true;
        Resume(f);
        // The turn's budget, by CPU time as the slices (with the same cap).
        const int64_t wall = WallNow() - wallStart;
        if (wall >= kTurnBudget * kWallCapFactor ||
            ((wall >= kTurnBudget || gTestCpu) && CpuNow() - cpuStart >= kTurnBudget))
            break;
    }
    return any;
}
} // namespace Detail

bool RunThreadsTurn() {
    if (gCurrent)
        return false;
    if (!gInTurn) {
        gInTurn = true;
        Detail::ResumeReadyOnce();
        gInTurn = false;
        FlushErrors();
    }
    UpdatePump();
    return AnyReady();
}

void SetSliceClocksForTesting(std::function<int64_t()> wall, std::function<int64_t()> cpu) {
    gTestWall = std::move(wall);
    gTestCpu = std::move(cpu);
}

bool HasReadyThreads() {
    return AnyReady();
}

void RunThreadsUntilIdle(int maxTurns) {
    for (int i = 0; i < maxTurns && AnyReady(); ++i)
        RunThreadsTurn();
    if (!gCurrent)
        FlushErrors();
}
} // namespace Cooperative

using Cooperative::Fiber;
using Cooperative::FiberState;

Thread::Thread() = default;

Thread::~Thread() {
    if (!mFiber)
        return;
    if (!Cooperative::gCurrent) {
        // Unwinds the fiber's stack through its guards.
        Kill();
        return;
    }
    // Only the main context can unwind a fiber; from a fiber the stack is
    // abandoned unrun.
    std::fprintf(stderr, "a running thread was destroyed by another thread; its stack is lost\n");
    Fiber* f = mFiber.release();
    auto& list = Cooperative::gFibers;
    list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

void Thread::Run() {
    if (mFiber)
        return;
    auto f = std::make_unique<Fiber>();
    f->owner = this;
    f->id = Cooperative::gNextId++;
    f->stack = bctx::protected_fixedsize_stack(Cooperative::kStackSize).allocate();
    f->context = boost::context::detail::make_fcontext(f->stack.sp, f->stack.size, &Fiber::Entry);
    f->keepAlive = weak_from_this().lock();
    Cooperative::gFibers.push_back(f.get());
    mFiber = std::move(f);
    Cooperative::UpdatePump();
}

void Thread::Kill() {
    Fiber* f = mFiber.get();
    if (!f)
        return;
    f->killed = true;
    if (f == Cooperative::gCurrent) {
        Cooperative::Detail::gNextDue = INT64_MIN;
        return;
    }
    if (Cooperative::gCurrent) {
        // Another fiber: the killed one unwinds when it next runs.
        if (f->state == FiberState::Waiting)
            f->state = FiberState::Ready;
        Cooperative::UpdatePump();
        return;
    }
    std::shared_ptr<Object> self = weak_from_this().lock();
    if (!f->started) {
        // Nothing of the body has run: there is nothing to unwind.
        f->state = FiberState::Done;
        Fiber::Finish(f);
        return;
    }
    while (mFiber.get() == f)
        Cooperative::Resume(f);
    if (!QCoreApplication::instance())
        Cooperative::FlushErrors();
    else
        Cooperative::UpdatePump();
}

Thread::ThreadStates Thread::State() const {
    if (!mFiber)
        return ThreadStates::NotRunning;
    return mFiber->state == FiberState::Waiting ? ThreadStates::Waiting : ThreadStates::Running;
}

Thread* Thread::Current() {
    return Cooperative::gCurrent ? Cooperative::gCurrent->owner : nullptr;
}
