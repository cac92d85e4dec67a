#pragma once
// Runs a shell command as a benchmark's iteration (the benchmark uses manual
// time): its wall time, and the CPU time it took (user and system time of
// the children) as the counter cpu_ms, per iteration. RunChild runs one
// program without a shell and reports its own figures, peak memory included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A program run as a child process without a shell between (argv[0] is
// looked up on PATH), its figures taken from the kernel's account of it
// when it ends: wall time, CPU time (user and system) and peak resident
// size, with what it wrote to its standard output.
struct ChildFigures {
    bool ok = false; // it ran and exited with 0
    double wallS = 0;
    double cpuS = 0;
    double peakMB = 0;
    std::string output;
};

inline ChildFigures RunChild(const std::vector<std::string>& argv) {
    ChildFigures f;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return f;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    for (ssize_t n; pid > 0 && (n = read(out[0], buf, sizeof buf)) > 0;)
        f.output.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid)
        return f;
    f.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    f.cpuS = s(u.ru_utime) + s(u.ru_stime);
    f.peakMB = double(u.ru_maxrss) / 1024.0; // kB on Linux
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}
