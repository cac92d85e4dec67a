// Query insight and the space of a file:
// - the plan, the row counts and the index advice of a join of 20 tables
//   (each of 1,000 rows, joined in a chain, filtered on the first and
//   sorted by the last), as Explain Query Plan works them out (goal: at most
//   200 ms in all);
// - the database page's space section of a 1 GB file, read on the page's
//   thread: the time until it shows, and the event loop's holds meanwhile,
//   the longest and the 95th percentile (goal: holds under 50 ms).
#include "db/DatabaseController.h"
#include "db/QueryInsight.h"
#include "pages/DatabaseInfoScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/Window.h"
#include "testkit/TestSupport.h"

#include "support/BenchProgram.h"
#include "support/Holds.h"
#include "support/Smoke.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

constexpr int kTables = 20;

FolderItem MakeDatabase(const std::string& name, const std::string& script) {
    FolderItem f = TestSupport::NewTempFolder("bench").Child(name);
    SQLiteDatabase db;
    db.DatabaseFile = f;
    if (!db.CreateDatabaseFile())
        std::fprintf(stderr, "%s could not be made\n", name.c_str());
    db.SQLExecute(script);
    if (db.Error())
        std::fprintf(stderr, "%s: %s\n", name.c_str(), db.ErrorMessage().c_str());
    db.Commit();
    db.Close();
    return f;
}

std::string JoinOf20() {
    std::string sql = "SELECT t0.v, t19.v FROM t0";
    for (int i = 1; i < kTables; ++i)
        sql += " JOIN t" + std::to_string(i) + " ON t" + std::to_string(i) + ".k = t" +
               std::to_string(i - 1) + ".id";
    return sql + " WHERE t0.w = 5 ORDER BY t19.v";
}

void BM_PlanAndAdviceOf20TableJoin(benchmark::State& state) {
    std::string script;
    for (int i = 0; i < kTables; ++i) {
        const std::string t = "t" + std::to_string(i);
        script += "CREATE TABLE " + t + "(id INTEGER PRIMARY KEY, k INTEGER, v TEXT, w INTEGER);" +
                  "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000) "
                  "INSERT INTO " +
                  t + " SELECT n, n % 97, 'v' || n, n % 13 FROM r;";
    }
    static const FolderItem file = MakeDatabase("join20.sqlite", script);
    DatabaseController c;
    c.ConnectToSQLite(file);
    const std::string sql = JoinOf20();
    size_t proposals = 0, nodes = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpu = HoldMeter::CpuMs();
        QueryInsight::Plan plan = QueryInsight::Explain(c, sql);
        QueryInsight::RowCounts(c, plan);
        QueryInsight::Advice advice = QueryInsight::Advise(c, sql);
        cpuMs += HoldMeter::CpuMs() - cpu;
        state.SetIterationTime(Ms(Clock::now() - start) / 1000);
        if (!plan.ok || !advice.ok)
            state.SkipWithError((plan.error + advice.error).c_str());
        proposals = advice.indexes.size();
        nodes = plan.nodes.size();
    }
    state.counters["plan_nodes"] = double(nodes);
    state.counters["proposals"] = double(proposals);
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    c.Close();
}

void BM_SpaceOfABigFileOnThePagesThread(benchmark::State& state) {
    // 1 GB of rows of 4,000 bytes (2 MB in the smoke pass), with an index.
    const int rows = Smoke::Size(262144, 512);
    static const FolderItem file = MakeDatabase(
        "big.sqlite", "CREATE TABLE blobs(id INTEGER PRIMARY KEY, tag INTEGER, body BLOB);"
                      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                          std::to_string(rows) +
                          ") INSERT INTO blobs SELECT n, n % 1000, randomblob(4000) FROM r;"
                          "CREATE INDEX blobs_tag ON blobs(tag);");
    auto window = std::make_shared<Window>();
    auto page = std::make_shared<DatabaseInfoScreen>();
    window->SetBounds(20, 20, 600, 500);
    window->AddControl(page);
    page->SetBounds(0, 0, 600, 500);
    window->Show();
    page->DBController = std::make_shared<DatabaseController>();
    page->DBController->ConnectToSQLite(file);
    page->LoadProperties();
    // The window's first paint is not the read's.
    for (int i = 0; i < 20000000 && !window->HasPainted(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    HoldMeter holds;
    double cpuMs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpu = HoldMeter::CpuMs();
        holds.Start();
        page->ReadSpace();
        while (page->IsReadingSpace() || page->DBController->IsHeld())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        holds.Stop();
        cpuMs += HoldMeter::CpuMs() - cpu;
        state.SetIterationTime(Ms(Clock::now() - start) / 1000);
    }
    state.counters["file_MB"] = double(file.Length()) / 1048576.0;
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    holds.Report(state);
    window->CloseWindow();
    page->DBController->Close();
}

} // namespace

ORVANE_BENCHMARK(BM_PlanAndAdviceOf20TableJoin)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(10));
ORVANE_BENCHMARK(BM_SpaceOfABigFileOnThePagesThread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));

ORVANE_BENCHMARK_GUI_MAIN();
