#pragma once
// The event loop's holds while work runs: the gaps between two turns of the
// main thread's event loop, seen by a timer of period zero, which fires at
// every turn. Each gap is measured by the wall clock (what a user waits) and
// by the main thread's CPU time (what the program spent in it; on a loaded
// machine the wall figure also holds the time the thread was preempted).
// The benchmarks report the longest and the 95th percentile of each.
#include "platform/Timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include <sys/resource.h>

class HoldMeter {
public:
    HoldMeter() {
        mTicker.SetPeriod(0);
        mTicker.Action = [this] { Tick(); };
        mTicker.SetMode(Timer::kModeMultiple);
    }
    ~HoldMeter() { mTicker.SetMode(Timer::kModeOff); }
    HoldMeter(const HoldMeter&) = delete;
    HoldMeter& operator=(const HoldMeter&) = delete;

    // Gaps count from here until Stop.
    void Start() {
        mOn = true;
        mLastWall = WallMs();
        mLastCpu = CpuMs();
    }
    // The gap up to now counts too.
    void Stop() {
        if (!mOn)
            return;
        Tick();
        mOn = false;
    }

    double LongestWall() const { return Longest(mWall); }
    double LongestCpu() const { return Longest(mCpu); }
    double P95Wall() const { return Percentile(mWall, 0.95); }
    double P95Cpu() const { return Percentile(mCpu, 0.95); }
    size_t Count() const { return mWall.size(); }

    // hold_max_ms, hold_p95_ms and their CPU figures, prefixed.
    void Report(benchmark::State& state, const std::string& prefix = "hold") const {
        state.counters[prefix + "_max_ms"] = LongestWall();
        state.counters[prefix + "_p95_ms"] = P95Wall();
        state.counters[prefix + "_max_cpu_ms"] = LongestCpu();
        state.counters[prefix + "_p95_cpu_ms"] = P95Cpu();
    }

    // The main thread's CPU time in milliseconds.
    static double CpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    // The main thread's CPU time in the kernel in milliseconds (page faults
    // on fresh memory, reads).
    static double SystemCpuMs() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3;
    }
    static double WallMs() {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    void Tick() {
        if (!mOn)
            return;
        const double wall = WallMs(), cpu = CpuMs();
        mWall.push_back(wall - mLastWall);
        mCpu.push_back(cpu - mLastCpu);
        mLastWall = wall;
        mLastCpu = cpu;
    }
    static double Longest(const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }
    static double Percentile(std::vector<double> v, double p) {
        if (v.empty())
            return 0;
        const size_t at = std::min(v.size() - 1, size_t(p * double(v.size())));
        std::nth_element(v.begin(), v.begin() + long(at), v.end());
        return v[at];
    }

    Timer mTicker;
    bool mOn = false;
    double mLastWall = 0, mLastCpu = 0;
    std::vector<double> mWall, mCpu;
};
