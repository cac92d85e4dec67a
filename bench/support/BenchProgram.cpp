/*
 * Keeps a registry that maps each program name to its main and its benchmarks, and runs one entry
 * of it. Static initialisers in the benchmark files fill the registry through AddMain and Hold
 * before main starts. Then main picks a name, passes that entry's benchmarks to the library and
 * calls the entry's main with a rebuilt argument list.
 */
#include "support/BenchProgram.h"

#include "testkit/GuiTestSupport.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BenchProgram {
namespace {

struct Program {
    Main main = nullptr;
    std::vector<std::unique_ptr<benchmark::internal::Benchmark>> held;
};

// By program name. Filled while the files' statics are made, before main.
std::map<std::string, Program>& Programs() {
    // Built on the first call, so static initialisers of other files can add to it whatever order
    // they run in.
    static std::map<std::string, Program> programs;
    return programs;
}

// "bench/pages_grid.cpp" -> "pages_grid".
std::string ProgramName(const char* file) {
    std::string name = file;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first dot, so "a.b.cpp" gives "a".
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

// "…/bench_pages_grid" -> "pages_grid"; "" when not started under such a name.
std::string NameStartedUnder(const char* argv0) {
    std::string name = ProgramName(argv0);
    const std::string prefix = "bench_";
    // "orvane_bench" lacks the prefix at its start and gives "", so main then reads the name from
    // the first argument.
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : "";
}

int ListPrograms(const char* self) {
    std::fprintf(stderr, "usage: %s <program> [benchmark options]\nprograms:\n", self);
    for (const auto& [name, program] : Programs())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

} // namespace

bool AddMain(const char* file, Main main) {
    // Either AddMain or Hold may come first for a file, as operator[] creates the entry; main
    // stays null until AddMain runs.
    Programs()[ProgramName(file)].main = main;
    return true;
}

benchmark::internal::Benchmark* Hold(const char* file, benchmark::internal::Benchmark* held) {
    Programs()[ProgramName(file)].held.emplace_back(held);
    return held;
}

int DefaultMain(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int GuiMain(int argc, char** argv) {
    GuiTest::InitForTests(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchProgram

int main(int argc, char** argv) {
    using namespace BenchProgram;
    std::string name = NameStartedUnder(argv[0]);
    int first = 0; // the chosen program's argv[0]
    if (name.empty()) {
        if (argc < 2)
            return ListPrograms(argv[0]);
        name = argv[1];
        first = 1;
    }
    auto found = Programs().find(name);
    if (found == Programs().end() || !found->second.main) {
        std::fprintf(stderr, "no benchmark program \"%s\"\n", name.c_str());
        return ListPrograms(argv[0]);
    }
    // The chosen program's benchmarks go to the library, which owns them
    // from then on; the others' are dropped with the map at exit.
    for (auto& held : found->second.held)
        benchmark::internal::RegisterBenchmarkInternal(held.release());
    // Must outlive the call below, since args[0] points into its buffer.
    std::string programName = "bench_" + name;
    std::vector<char*> args(argv + first, argv + argc);
    args[0] = programName.data();
    // Keeps argv null-terminated; the null is not counted. "orvane_bench sql_format --x" has argc
    // 3 and first 1, so args holds two entries plus the null and 2 is passed.
    args.push_back(nullptr);
    return found->second.main(static_cast<int>(args.size()) - 1, args.data());
}
