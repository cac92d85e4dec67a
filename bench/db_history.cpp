// The change history's cost on 1,000,000 rows: an insertion of the rows and
// an UPDATE of every row, each as one entry, with recording off (Arg 0) and
// on (Arg 1); and the undo of that UPDATE, also on a cooperative thread as
// the window runs a big one, with the event loop's holds meanwhile. Goals:
// recording adds at most 15% to the insertion and to the UPDATE (CPU), the
// undo takes at most 1.5 times the UPDATE's own time, and the event loop's
// holds stay under 50 ms at the 95th percentile.
//
// The floor under the recording: the same insertion and UPDATE with no
// history, with a pre-update hook that does nothing (Arg 1) and with one
// that only asks the engine for every column's old and new value (Arg 2),
// so that what the engine's hand-over costs can be told from what the
// history adds to it.
//
// The engine declares its pre-update interface only when asked, before its
// header is read first.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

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
    File(bool filled, bool recording, bool withHistory = true) {
        const std::string path = Folder() + "/t.db";
        std::filesystem::remove(path);
        db->DatabaseFile = FolderItem(path);
        db->CreateDatabaseFile();
        db->SQLExecute("CREATE TABLE t(name TEXT, price REAL, qty INTEGER)");
        if (filled)
            db->SQLExecute(Fill());
        db->Commit();
        if (!withHistory)
            return;
        history = std::make_unique<ChangeHistory>(db);
        history->Recording = recording;
    }
    void Entry(const std::string& sql) {
        if (history)
            history->Begin(ChangeKind::SqlRun, sql);
        db->SQLExecute(sql);
        if (history)
            history->End();
        db->Commit();
    }
};

// The floor's hooks: one that does nothing, one that takes every value the
// engine hands over (an UPDATE's old and new row, a deletion's old one, an
// insertion's new one) and looks at its storage class and bytes, as any
// recorder must.
int64_t gHandedOver = 0;
void EmptyHook(void*, sqlite3*, int, const char*, const char*, sqlite3_int64, sqlite3_int64) {}
void ReadingHook(void*, sqlite3* h, int op, const char*, const char*, sqlite3_int64,
                 sqlite3_int64) {
    // The length of a number is not asked for: the engine would make it
    // a text to tell it.
    auto take = [](sqlite3_value* v) {
        const int type = sqlite3_value_type(v);
        gHandedOver += type;
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            gHandedOver += sqlite3_value_bytes(v);
    };
    const int n = sqlite3_preupdate_count(h);
    for (int i = 0; i < n; ++i) {
        sqlite3_value* v = nullptr;
        if (op != SQLITE_INSERT && sqlite3_preupdate_old(h, i, &v) == SQLITE_OK && v)
            take(v);
        if (op != SQLITE_DELETE && sqlite3_preupdate_new(h, i, &v) == SQLITE_OK && v)
            take(v);
    }
}

void SetFloorHook(File& f, int64_t kind) {
    if (kind)
        sqlite3_preupdate_hook(f.db->Handle(), kind == 1 ? EmptyHook : ReadingHook, nullptr);
}

void BM_InsertFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        File f(false, false, false);
        SetFloorHook(f, state.range(0));
        state.ResumeTiming();
        f.Entry(Fill());
    }
    benchmark::DoNotOptimize(gHandedOver);
}

void BM_UpdateFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        File f(true, false, false);
        SetFloorHook(f, state.range(0));
        state.ResumeTiming();
        f.Entry("UPDATE t SET qty = qty + 1, price = price * 2");
    }
    benchmark::DoNotOptimize(gHandedOver);
}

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
ORVANE_BENCHMARK(BM_InsertFloor)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_UpdateFloor)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_UndoUpdate)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_UndoUpdateOnThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));

// The GUI set-up: the event loop that runs the threads and the timer.
ORVANE_BENCHMARK_GUI_MAIN();
