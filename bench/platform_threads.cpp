// The cost of the cooperative yield point when no switch is due (on the main
// thread and inside a thread), and of one switch into a thread and back.
#include "platform/Thread.h"
#include "platform/Yield.h"
#include "support/BenchProgram.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
void BM_YieldPointMainThread(benchmark::State& state) {
    for (auto _ : state)
        Cooperative::YieldPoint();
}
ORVANE_BENCHMARK(BM_YieldPointMainThread);

// Inside a thread, within its slice: the loop runs in the thread's body and
// reports its own timing.
void BM_YieldPointInThread(benchmark::State& state) {
    auto t = std::make_shared<Thread>();
    t->Priority = 100; // a long slice, so that few yields switch
    t->RunEvent = [&state] {
        for (auto _ : state)
            Cooperative::YieldPoint();
    };
    t->Run();
    Cooperative::RunThreadsUntilIdle(1 << 30);
}
ORVANE_BENCHMARK(BM_YieldPointInThread);

// One round trip: the main thread resumes the thread, which switches back
// at its next yield point (every yield is due).
void BM_ThreadSwitchRoundTrip(benchmark::State& state) {
    Cooperative::SetEveryYieldDueForTesting(true);
    bool stop = false;
    auto t = std::make_shared<Thread>();
    t->RunEvent = [&stop] {
        while (!stop)
            Cooperative::YieldPoint();
    };
    t->Run();
    for (auto _ : state)
        Cooperative::RunThreadsTurn();
    stop = true;
    Cooperative::RunThreadsUntilIdle();
    Cooperative::SetEveryYieldDueForTesting(false);
}
ORVANE_BENCHMARK(BM_ThreadSwitchRoundTrip);

// Starting a thread and running its empty body to the end.
void BM_ThreadStartAndEnd(benchmark::State& state) {
    auto t = std::make_shared<Thread>();
    for (auto _ : state) {
        t->Run();
        Cooperative::RunThreadsTurn();
    }
}
ORVANE_BENCHMARK(BM_ThreadStartAndEnd);
} // namespace

ORVANE_BENCHMARK_MAIN();
