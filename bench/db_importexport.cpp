// CSV import and SQL dump of the 1,000,000-row table t (id, name, price,
// qty, note) that make_rows.py of the shared benchmark inputs makes, beside the
// sqlite3 shell's .import and .dump of the same data on the same machine.
// Goals: each at most 1.2 times the shell's wall time, and the process's
// peak memory during either less than 50 MB above where it started.
//
// The imports, ours and the shell's, each run in a process of their own
// (ours is bench_import_csv, child/import_csv.cpp), as they would side by
// side: wall time (the benchmark's time), the child's CPU time
// (cpu_s) and its peak resident size (peak_rss_MB) as the kernel accounts
// them; for ours also the peak's growth during the import itself
// (import_growth_MB), apart from what the program holds before it starts
// (start_rss_MB: the libraries it links). BM_ShellStartOnly is the shell's
// own floor, BM_ShellInsertSelect the engine's limit for the same rows.
// The dumps run the shell as a child process (child_cpu_s) and ours in this
// process; peak_growth_MB is the peak resident size during the run less the
// resident size before it (the peak is reset first).
#include "db/CsvImporter.h"
#include "db/DataExport.h"
#include "platform/SQLiteDatabase.h"

#include "support/BenchProgram.h"
#include "support/ProcStatus.h"
#include "support/ShellRun.h"
#include "support/Smoke.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const int kRows = Smoke::Size(1000000, 2000);

// The shared inputs' folder (ORVANE_BENCH_INPUTS overrides it). Where its
// script is missing, the same table is made here with the script's own SQL.
std::string MakeRowsScript() {
    const char* dir = std::getenv("ORVANE_BENCH_INPUTS");
    return std::string(dir ? dir : "/work/shared/bench-inputs") + "/make_rows.py";
}

bool MakeRowsHere(const std::string& path, int rows) {
    SQLiteDatabase db;
    db.DatabaseFile = FolderItem(path);
    if (!db.CreateDatabaseFile())
        return false;
    const std::string n = std::to_string(rows);
    db.SQLExecute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INTEGER, "
                  "note TEXT);"
                  "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" +
                  n +
                  ") INSERT INTO t SELECT x, 'name ' || x, x * 1.25, x % 1000, "
                  "'note for row ' || (x*7919 % 100000) FROM c;");
    const bool ok = !db.Error();
    db.Commit();
    return ok;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The table's database and the same rows as a CSV file (with a header row,
// written by the shell), made once and removed when the program ends.
struct Inputs {
    std::filesystem::path Folder = std::filesystem::temp_directory_path() /
                                   ("orvane-bench-importexport-" + std::to_string(getpid()));
    std::string Database = (Folder / "rows.sqlite").string();
    std::string Csv = (Folder / "rows.csv").string();
    bool Ready = false;
    Inputs() {
        std::filesystem::create_directories(Folder);
        const std::string script = MakeRowsScript();
        const std::string make =
            "python3 " + Quoted(script) + " " + Quoted(Database) + " " + std::to_string(kRows);
        const bool made = std::filesystem::exists(script) ? std::system(make.c_str()) == 0
                                                          : MakeRowsHere(Database, kRows);
        const std::string csv =
            "sqlite3 -csv -header " + Quoted(Database) + " 'SELECT * FROM t' > " + Quoted(Csv);
        Ready = made && std::system(csv.c_str()) == 0;
    }
    ~Inputs() {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    std::string Fresh(const std::string& name) {
        std::string path = (Folder / name).string();
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-journal");
        return path;
    }
};

Inputs& TheInputs() {
    static Inputs inputs;
    return inputs;
}

using ProcStatus::ResetPeak;
using ProcStatus::StatusKB;

double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void RunShell(benchmark::State& state, const std::string& command) {
    double cpu = 0;
    for (auto _ : state) {
        double before = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
        cpu += ChildCpuSeconds() - before;
    }
    state.counters["child_cpu_s"] = benchmark::Counter(cpu / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The import program (child/import_csv.cpp), beside this one.
std::string ImportProgram() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_import_csv")
        .string();
}

// Runs argv as the iterations' child and reports its figures.
void RunChildren(benchmark::State& state, const std::function<std::vector<std::string>()>& argv,
                 bool ours) {
    double cpu = 0, peak = 0, growth = 0, start = 0;
    for (auto _ : state) {
        const std::vector<std::string> args = argv();
        const ChildFigures f = RunChild(args);
        if (!f.ok) {
            state.SkipWithError(("the program failed: " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(f.wallS);
        cpu += f.cpuS;
        peak = std::max(peak, f.peakMB);
        long long before = 0, hwm = 0;
        if (ours && std::sscanf(f.output.c_str(), "%lld %lld", &before, &hwm) == 2) {
            growth = std::max(growth, double(hwm - before) / 1024.0);
            start = double(before) / 1024.0;
        }
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu / double(state.iterations()));
    state.counters["peak_rss_MB"] = benchmark::Counter(peak);
    if (ours) {
        state.counters["import_growth_MB"] = benchmark::Counter(growth);
        state.counters["start_rss_MB"] = benchmark::Counter(start);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportCsv(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    RunChildren(
        state,
        [&] {
            return std::vector<std::string>{ImportProgram(), in.Csv, in.Fresh("ours.sqlite"),
                                            std::to_string(kRows)};
        },
        true);
}

void BM_ShellImport(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    RunChildren(
        state,
        [&] {
            return std::vector<std::string>{"sqlite3", in.Fresh("shell.sqlite"),
                                            ".import --csv " + Quoted(in.Csv) + " t"};
        },
        false);
}

// What the shell needs to start with no import (its peak memory is the
// floor under its import's), and the limit the engine sets: the same rows
// into the same typed table by one INSERT ... SELECT from the rows' own
// database, in the shell as a child.
void BM_ShellStartOnly(benchmark::State& state) {
    RunChildren(
        state,
        [] {
            return std::vector<std::string>{"sqlite3", ":memory:", "SELECT 1"};
        },
        false);
}

void BM_ShellInsertSelect(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    RunChildren(
        state,
        [&] {
            return std::vector<std::string>{
                "sqlite3", in.Fresh("select.sqlite"),
                "ATTACH " + Quoted(in.Database) +
                    " AS rows; CREATE TABLE t (id INTEGER, name TEXT, price REAL, qty INTEGER, "
                    "note TEXT); INSERT INTO t SELECT * FROM rows.t"};
        },
        false);
}

void BM_SqlDump(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    SQLiteDatabase db;
    db.DatabaseFile = FolderItem(in.Database);
    db.Connect();
    double growth = 0;
    for (auto _ : state) {
        ResetPeak();
        const int64_t rss = StatusKB("VmRSS");
        ExportResult r = DataExport::SqlDump(db, {}, FolderItem(in.Fresh("ours.sql")));
        growth = std::max(growth, double(StatusKB("VmHWM") - rss) / 1024.0);
        if (!r.Done || r.Rows != kRows) {
            state.SkipWithError(("the dump failed: " + r.Error).c_str());
            return;
        }
    }
    state.counters["peak_growth_MB"] = benchmark::Counter(growth);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ShellDump(benchmark::State& state) {
    Inputs& in = TheInputs();
    if (!in.Ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    RunShell(state, "sqlite3 " + Quoted(in.Database) + " .dump > " + Quoted(in.Fresh("shell.sql")));
}

} // namespace

ORVANE_BENCHMARK(BM_ImportCsv)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_ShellImport)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_ShellStartOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_ShellInsertSelect)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_SqlDump)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_ShellDump)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(Smoke::Iterations(3));

ORVANE_BENCHMARK_MAIN();
