// One SQL script of many INSERT statements through SQLExecute: 40,000 and
// ten times that. The cost per statement must not grow with the script: the
// larger run may take at most 11 times the smaller one.
#include "platform/SQLiteDatabase.h"

#include "support/BenchProgram.h"
#include "support/Smoke.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One INSERT per line, as a dumped table looks.
std::string InsertScript(int statements) {
    std::string script;
    script.reserve(size_t(statements) * 64);
    for (int i = 0; i < statements; ++i) {
        const std::string n = std::to_string(i);
        script.append("INSERT INTO items(id, name, price) VALUES (").append(n);
        script.append(", 'item ").append(n).append("', ").append(std::to_string(i % 1000));
        script.append(".25);\n");
    }
    return script;
}

// Runs the script once per round on a fresh table, through SQLExecute or,
// for comparison, SQLite's own sqlite3_exec on the same connection.
void RunInsertScript(benchmark::State& state, bool throughSQLExecute) {
    const int statements = int(state.range(0));
    const std::string script = InsertScript(statements);
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("orvane-bench-script-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SQLiteDatabase db;
    db.DatabaseFile = FolderItem(folder / "script.sqlite");
    db.CreateDatabaseFile();
    // The whole transaction fits in the page cache, so the figures measure
    // the statements and not the disk.
    db.SQLExecute("PRAGMA cache_size = -131072");
    db.SQLExecute("CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, price REAL)");
    db.Commit();
    for (auto _ : state) {
        if (throughSQLExecute) {
            db.SQLExecute(script);
        } else {
            sqlite3_exec(db.Handle(), "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_exec(db.Handle(), script.c_str(), nullptr, nullptr, nullptr);
        }
        if (db.Error()) {
            state.SkipWithError(db.ErrorMessage().c_str());
            break;
        }
        // The script's rows go again so that every round inserts the same.
        state.PauseTiming();
        db.Rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * statements);
    state.SetComplexityN(statements);
    db.Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void BM_SQLExecuteInsertScript(benchmark::State& state) {
    RunInsertScript(state, true);
}
void BM_SqliteExecInsertScript(benchmark::State& state) {
    RunInsertScript(state, false);
}
ORVANE_BENCHMARK(BM_SQLExecuteInsertScript)
    ->ArgsProduct({Smoke::Sizes({40000, 400000}, 100)})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Smoke::Size(3, 1))
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
ORVANE_BENCHMARK(BM_SqliteExecInsertScript)
    ->ArgsProduct({Smoke::Sizes({40000, 400000}, 100)})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Smoke::Size(3, 1))
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

} // namespace

ORVANE_BENCHMARK_MAIN();
