// Comparing two copies of the table that make_rows.py of the shared
// benchmark inputs makes (1,000,000 rows and 5 columns), 1,000 of whose
// rows differ in the second copy (changed, deleted and added), with
// DatabaseCompare::Compare against SQLite's own sqldiff on the same pair.
// The goal: at most 1.5 times sqldiff's CPU time, and memory that does not
// grow with the table (peak_growth_MB: only the differing rows are kept).
#include "db/DatabaseCompare.h"
#include "platform/SQLiteDatabase.h"

#include "support/BenchProgram.h"
#include "support/ProcStatus.h"
#include "support/ShellRun.h"
#include "support/Smoke.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The two constants must divide evenly and kChanged must be a multiple of ten, or the split made
// in Inputs is not exact: 1000000 / 1000 gives a step of 1000, and 2000 / 20 one of 100.
const int kRows = Smoke::Size(1000000, 2000);
const int kChanged = Smoke::Size(1000, 20);

// Keeps a path with spaces one word in the shell commands below; the path itself must hold no
// single quote.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The two files, made once and removed when the program ends.
struct Inputs {
    // The process id keeps runs side by side out of each other's files. Folder has to stay
    // declared before Here and There, whose initialisers read it.
    std::filesystem::path Folder = std::filesystem::temp_directory_path() /
                                   ("orvane-bench-compare-" + std::to_string(getpid()));
    std::string Here = (Folder / "here.sqlite").string();
    std::string There = (Folder / "there.sqlite").string();
    // Stays false on every early return of the constructor, which is how the benchmarks learn that
    // they have to skip.
    bool Ready = false;
    Inputs() {
        std::filesystem::create_directories(Folder);
        const char* dir = std::getenv("ORVANE_BENCH_INPUTS");
        const std::string script =
            std::string(dir ? dir : "/work/shared/bench-inputs") + "/make_rows.py";
        std::string make =
            "python3 " + Quoted(script) + " " + Quoted(Here) + " " + std::to_string(kRows);
        if (!std::filesystem::exists(script))
            make = "sqlite3 " + Quoted(Here) +
                   " \"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL, qty "
                   "INTEGER, note TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                   "FROM c WHERE x<" +
                   std::to_string(kRows) +
                   ") INSERT INTO t SELECT x, 'name ' || x, x * 1.25, x % 1000, 'note for row ' "
                   "|| (x*7919 % 100000) FROM c;\"";
        if (std::system(make.c_str()) != 0)
            return;
        // Copied before any edit, so that the statements below are the only source of differences.
        std::filesystem::copy_file(Here, There);
        // Of the rows that differ, 80% are changed, 10% deleted, 10% added.
        SQLiteDatabase db;
        db.DatabaseFile = FolderItem(There);
        if (!db.Connect())
            return;
        // With a step of 1000 the ids 1000, 2000, ... 1000000 are picked, and id / 1000 runs from
        // 1 to 1000. Its last digit chooses the fate: 0 to 7 changes 800 rows, 8 deletes 100, and
        // 9 leaves the row alone but adds a copy under id + kRows (9000 gives 1009000), past every
        // existing key, so no insertion collides.
        const int step = kRows / kChanged;
        const std::string n = std::to_string(kChanged), s = std::to_string(step);
        db.SQLExecute("UPDATE t SET price = price + 1, note = 'changed' WHERE id % " + s +
                      " = 0 AND id / " + s +
                      " % 10 < 8;"
                      "DELETE FROM t WHERE id % " +
                      s + " = 0 AND id / " + s +
                      " % 10 = 8;"
                      "INSERT INTO t SELECT id + " +
                      std::to_string(kRows) + ", name, price, qty, note FROM t WHERE id % " + s +
                      " = 0 AND id / " + s + " % 10 = 9;");
        db.Commit();
        Ready = !db.Error();
    }
    ~Inputs() {
        std::error_code ec;
        // The error_code overload reports a failure instead of throwing, which a destructor must
        // not do.
        std::filesystem::remove_all(Folder, ec);
    }
};

// Made at the first call and shared by both benchmarks, which call it ahead of their timing loops
// so that the making is not measured.
Inputs& TheInputs() {
    static Inputs made;
    return made;
}

// CPU time of the whole process, all its threads included, but not of child processes.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_Compare(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    double growth = 0, cpuMs = 0;
    int64_t differing = 0;
    for (auto _ : state) {
        // Without the reset, VmHWM would still show the peak of an earlier iteration or of making
        // the inputs.
        ProcStatus::ResetPeak();
        const int64_t rss = ProcStatus::StatusKB("VmRSS");
        const double cpu = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        DatabaseCompare::Comparison c =
            DatabaseCompare::Compare(FolderItem(in.Here), FolderItem(in.There));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpuMs += CpuMs() - cpu;
        growth = std::max(growth, double(ProcStatus::StatusKB("VmHWM") - rss) / 1024.0);
        if (!c.Ok || c.Tables.size() != 1) {
            state.SkipWithError(("the comparison failed: " + c.Error).c_str());
            return;
        }
        const auto& t = c.Tables[0];
        // For the full size this is 100 + 100 + 800 = 1000, which the check after the loop holds
        // against kChanged.
        differing = t.OnlyHere + t.OnlyThere + t.Changed;
    }
    if (differing != kChanged)
        state.SkipWithError("the comparison found another number of differing rows");
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    state.counters["peak_growth_MB"] = benchmark::Counter(growth);
    state.counters["rows_differing"] = benchmark::Counter(double(differing));
}

void BM_Sqldiff(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    if (std::system("command -v sqldiff > /dev/null") != 0) {
        state.SkipWithError("sqldiff is not installed (Debian package sqlite3-tools)");
        return;
    }
    // The differences are discarded, so that no terminal or file output weighs on the time.
    ShellRun(state,
             "sqldiff --primarykey " + Quoted(in.Here) + " " + Quoted(in.There) + " > /dev/null");
}

} // namespace

// Manual time is needed because the loop reports its own seconds, leaving out the peak reset and
// the status reads.
ORVANE_BENCHMARK(BM_Compare)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_Sqldiff)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK_MAIN();
