#pragma once
// The main thread's CPU time per load of a repeated grid load, the first
// apart from the later ones: the first load touches fresh memory (the
// kernel supplies its pages), the later ones reuse what the allocator kept
// from the load before. Reported as first_load_cpu_ms and
// later_loads_cpu_ms (their mean; 0 with one load only).
#include "support/Holds.h"

#include <benchmark/benchmark.h>

class LoadCpu {
public:
    void Begin() { mStart = HoldMeter::CpuMs(); }
    void End() {
        const double ms = HoldMeter::CpuMs() - mStart;
        if (mLoads++ == 0)
            mFirst = ms;
        else
            mLater += ms;
    }
    void Report(benchmark::State& state) const {
        state.counters["first_load_cpu_ms"] = mFirst;
        state.counters["later_loads_cpu_ms"] = mLoads > 1 ? mLater / double(mLoads - 1) : 0;
    }

private:
    double mStart = 0, mFirst = 0, mLater = 0;
    int mLoads = 0;
};
