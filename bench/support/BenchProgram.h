#pragma once
// Every benchmark file is a program of its own, and all of them are linked
// into one executable, `orvane_bench`, so that a build links the libraries
// once rather than once per file. The program to run is named by the name
// the executable was started under (`bench_<file>`, a link the build makes
// for each file) or by the first argument (`orvane_bench <file> ...`).
//
// A file registers its benchmarks with ORVANE_BENCHMARK instead of
// BENCHMARK: they are held aside for the file, by its name, and only the
// chosen program's reach the library, so each program lists, runs and
// names exactly the benchmarks it did as an executable of its own (two
// files may have benchmarks of the same name). A file ends with
// ORVANE_BENCHMARK_MAIN() for the library's usual main,
// ORVANE_BENCHMARK_GUI_MAIN() for the same over the GUI test set-up, or with
// ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) { ... } for a main of its
// own, which calls benchmark::Initialize and RunSpecifiedBenchmarks itself.
#include <benchmark/benchmark.h>

namespace BenchProgram {

using Main = int (*)(int, char**);

// Adds the main of the program of the file `file` (its __FILE__).
bool AddMain(const char* file, Main main);

// Holds a benchmark of the file `file` for its program; returns it, so that
// its settings can be chained as after BENCHMARK.
benchmark::internal::Benchmark* Hold(const char* file, benchmark::internal::Benchmark* held);

// The library's usual main: initialise, run what the arguments ask, shut down.
int DefaultMain(int argc, char** argv);

// The same over the GUI test set-up (an application object on the
// offscreen platform), for benchmarks of windows and controls.
int GuiMain(int argc, char** argv);

} // namespace BenchProgram

#define ORVANE_BENCHMARK(...)                                                                      \
    BENCHMARK_PRIVATE_DECLARE(_benchmark_) = ::BenchProgram::Hold(                                 \
        __FILE__, new ::benchmark::internal::FunctionBenchmark(#__VA_ARGS__, &__VA_ARGS__))

#define ORVANE_BENCHMARK_MAIN()                                                                    \
    [[maybe_unused]] static const bool orvane_bench_main_added =                                   \
        ::BenchProgram::AddMain(__FILE__, ::BenchProgram::DefaultMain)

#define ORVANE_BENCHMARK_GUI_MAIN()                                                                \
    [[maybe_unused]] static const bool orvane_bench_main_added =                                   \
        ::BenchProgram::AddMain(__FILE__, ::BenchProgram::GuiMain)

#define ORVANE_BENCHMARK_PROGRAM(...)                                                              \
    static int OrvaneBenchProgramMain(__VA_ARGS__);                                                \
    [[maybe_unused]] static const bool orvane_bench_main_added =                                   \
        ::BenchProgram::AddMain(__FILE__, OrvaneBenchProgramMain);                                 \
    static int OrvaneBenchProgramMain(__VA_ARGS__)
