// The change history's cost on 1,000,000 rows: an insertion of the rows and
// an UPDATE of every row, each as one entry, with recording off (Arg 0) and
// on (Arg 1); and the undo of that UPDATE, also on a cooperative thread as
// the window runs a big one, with the event loop's holds meanwhile. Goals:
// recording adds at most 15% to the insertion and to the UPDATE (CPU), the
// undo takes at most 1.5 times the UPDATE's own time, and the event loop's
// holds stay under 50 ms at the 95th percentile.
#include "db/ChangeHistory.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Thread.h"

#include "support/BenchProgram.h"
#include "support/Holds.h"
#include "support/Smoke.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const int kRows = Smoke::Size(1000000, 2000);

const std::string& Folder() {
    static const std::string dir = [] {
        std::string d = std::filesystem::temp_directory_path() /
                        ("orvane_bench_history_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Fill() {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
           std::to_string(kRows) +
           ") INSERT INTO t(name, price, qty) SELECT 'name ' || x, x * 1.25, x % 1000 FROM c";
}

// A fresh file with the table t (empty or filled), and its history.
struct File {
    std::shared_ptr<SQLiteDatabase> db = std::make_shared<SQLiteDatabase>();
    std::unique_ptr<ChangeHistory> history;
    File(bool filled, bool recording) {
        const std::string path = Folder() + "/t.db";
        std::filesystem::remove(path);
        db->DatabaseFile = FolderItem(path);
        db->CreateDatabaseFile();
        db->SQLExecute("CREATE TABLE t(name TEXT, price REAL, qty INTEGER)");
        if (filled)
            db->SQLExecute(Fill());
        db->Commit();
        history = std::make_unique<ChangeHistory>(db);
        history->Recording = recording;
    }
    void Entry(const std::string& sql) {
        history->Begin(ChangeKind::SqlRun, sql);
        db->SQLExecute(sql);
        history->End();
        db->Commit();
    }
};

void BM_Insert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        File f(false, state.range(0) != 0);
        state.ResumeTiming();
        f.Entry(Fill());
    }
}

void BM_Update(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        File f(true, state.range(0) != 0);
        state.ResumeTiming();
        f.Entry("UPDATE t SET qty = qty + 1, price = price * 2");
    }
}

void BM_UndoUpdate(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        File f(true, true);
        f.Entry("UPDATE t SET qty = qty + 1, price = price * 2");
        state.ResumeTiming();
        if (!f.history->Undo().applied)
            state.SkipWithError("the undo failed");
        f.db->Commit();
    }
}

void BM_UndoUpdateOnThread(benchmark::State& state) {
    HoldMeter holds;
    for (auto _ : state) {
        state.PauseTiming();
        File f(true, true);
        f.Entry("UPDATE t SET qty = qty + 1, price = price * 2");
        state.ResumeTiming();
        bool applied = false;
        auto thread = std::make_shared<Thread>();
        thread->RunEvent = [&] { applied = f.history->Undo().applied; };
        holds.Start();
        thread->Run();
        // The event loop's turns run the thread's slices and the meter's
        // timer.
        while (thread->State() != Thread::ThreadStates::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        holds.Stop();
        if (!applied)
            state.SkipWithError("the undo failed");
        f.db->Commit();
    }
    holds.Report(state);
}

} // namespace

ORVANE_BENCHMARK(BM_Insert)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_UndoUpdate)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_UndoUpdateOnThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));

// The GUI set-up: the event loop that runs the threads and the timer.
ORVANE_BENCHMARK_GUI_MAIN();
