#pragma once
// The main thread's CPU time per load of a repeated grid load, the first
// apart from the later ones: the first load touches fresh memory (the
// kernel supplies its pages), the later ones reuse what the allocator kept
// from the load before. Reported as first_load_cpu_ms and
// later_loads_cpu_ms (their mean; 0 with one load only), with the page
// faults the main thread took (first_load_faults, later_loads_faults): each
// fault on fresh memory costs the kernel a page to supply and clear.
#include "support/Holds.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

class LoadCpu {
public:
    void Begin() {
        mStart = HoldMeter::CpuMs();
        mStartFaults = Faults();
    }
    void End() {
        const double ms = HoldMeter::CpuMs() - mStart;
        const double faults = Faults() - mStartFaults;
        if (mLoads++ == 0) {
            mFirst = ms;
            mFirstFaults = faults;
        } else {
            mLater += ms;
            mLaterFaults += faults;
        }
    }
    void Report(benchmark::State& state) const {
        state.counters["first_load_cpu_ms"] = mFirst;
        state.counters["later_loads_cpu_ms"] = mLoads > 1 ? mLater / double(mLoads - 1) : 0;
        state.counters["first_load_faults"] = mFirstFaults;
        state.counters["later_loads_faults"] = mLoads > 1 ? mLaterFaults / double(mLoads - 1) : 0;
    }

private:
    // The main thread's page faults so far (those served without a read).
    static double Faults() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return double(u.ru_minflt);
    }
    double mStart = 0, mFirst = 0, mLater = 0;
    double mStartFaults = 0, mFirstFaults = 0, mLaterFaults = 0;
    int mLoads = 0;
};
