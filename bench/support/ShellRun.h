#pragma once
// Runs a shell command as a benchmark's iteration (the benchmark uses manual
// time): its wall time, and the CPU time it took (user and system time of
// the children) as the counter cpu_ms, per iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

inline double ChildrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

inline void ShellRun(benchmark::State& state, const std::string& command) {
    double cpuMs = 0;
    for (auto _ : state) {
        const double cpu = ChildrenCpuMs();
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the command failed");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpuMs += ChildrenCpuMs() - cpu;
    }
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
}
