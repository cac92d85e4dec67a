#pragma once
// The smoke pass of the benchmarks: with ORVANE_BENCH_SMOKE set in the
// environment every benchmark runs once on small inputs, so that the test
// run proves that each one still starts, runs and ends without fault. Its
// figures mean nothing; the full sizes and iteration counts apply otherwise.
// (The test run also passes --benchmark_min_time=0, which makes every
// benchmark without a count of its own stop after one iteration.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace Smoke {

inline bool On() {
    static const bool on = std::getenv("ORVANE_BENCH_SMOKE") != nullptr;
    return on;
}

// `full` normally, `small` in the smoke pass.
template <class T> T Size(T full, T small) {
    return On() ? small : full;
}

// An iteration count for Iterations(): one in the smoke pass.
inline benchmark::IterationCount Iterations(benchmark::IterationCount n) {
    return On() ? 1 : n;
}

// A minimum time for MinTime(): one that the first iteration meets in the
// smoke pass.
inline double MinTime(double seconds) {
    return On() ? 1e-9 : seconds;
}

// A list of arguments for ArgsProduct(): `full` normally, the single
// `small` in the smoke pass.
inline std::vector<int64_t> Sizes(std::initializer_list<int64_t> full, int64_t small) {
    return On() ? std::vector<int64_t>{small} : std::vector<int64_t>(full);
}

} // namespace Smoke
