// Sorting the grids, on the table of make_rows.py (t: id, name, price, qty,
// note; 1,000,000 rows):
// - the SQL page's sort of the 1,000,000 rows it holds by a heading click,
//   off the handler: the time until the rows are in order (wall and the
//   main thread's CPU) and the event loop's holds meanwhile, the longest
//   and the 95th percentile (goal: at most 1 s, holds under 50 ms);
// - the table page's sort with a row limit of 50 by a column no index
//   covers (note): the time until the first rows show, against the sqlite3
//   shell running the same ORDER BY ... LIMIT on the same file (goal: at
//   most 1.5 times the shell's).
#include "db/SchemaHelpers.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include "support/BenchProgram.h"
#include "support/Holds.h"
#include "support/Smoke.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int kRows = Smoke::Size(1000000, 2000);

// The shared input maker writes the table with the sqlite3 shell.
FolderItem DatabaseFile() {
    static FolderItem file = [] {
        FolderItem f = TestSupport::NewTempFolder("bench").Child("rows.sqlite");
        const std::string command = "python3 /work/shared/bench-inputs/make_rows.py '" +
                                    f.NativePath() + "' " + std::to_string(kRows);
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "make_rows.py failed\n");
        return f;
    }();
    return file;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A page of the kind in a shown window, on its own connection to the file.
template <class Page> struct Shown {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Page> page = std::make_shared<Page>();
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();

    Shown() {
        controller->ConnectToSQLite(DatabaseFile());
        window->SetBounds(20, 20, 800, 600);
        window->AddControl(page);
        page->SetBounds(0, 0, 800, 600);
        window->Show();
        page->Constructor(controller);
    }
    ~Shown() {
        window->CloseWindow();
        controller->Close();
    }
    // Turns the event loop (which runs the page's threads) while busy holds.
    template <class Busy> void Await(Busy busy) {
        while (busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

void BM_SQLPageSortsHeldRows(benchmark::State& state) {
    Shown<SQLEditorScreen> s;
    s.page->SetSQLCommand("SELECT * FROM t");
    s.page->ProcessCommand("RunSQL");
    s.Await([&] { return s.page->IsRunning(); });
    SimulatedInput::ProcessEvents();
    ListboxBase& grid = *s.page->ResultList();
    const int column = 4; // note: texts in no order of their own
    HoldMeter holds;
    double sortMs = 0, cpuMs = 0;
    for (auto _ : state) {
        // Ascending, descending, back: each click is a sort of its own.
        const Clock::time_point start = Clock::now();
        const double cpu = HoldMeter::CpuMs();
        holds.Start();
        ListboxTest::ClickHeading(grid, column);
        s.Await([&] { return s.page->IsSorting(); });
        holds.Stop();
        sortMs = Ms(Clock::now() - start);
        cpuMs += HoldMeter::CpuMs() - cpu;
        state.SetIterationTime(sortMs / 1000);
    }
    state.counters["rows"] = double(grid.RowCount());
    state.counters["last_sort_ms"] = sortMs;
    state.counters["sort_cpu_ms"] = cpuMs / double(state.iterations());
    holds.Report(state);
}

void BM_TablePageSortWithLimit(benchmark::State& state) {
    Shown<TableDetailsScreen> s;
    s.page->DetailsTab()->SetValue(1);
    auto objects =
        SchemaHelpers::GetSchemaObjects(s.controller->ConnectionForTesting(), TextEncoding::UTF8)
            .value_or(std::vector<DBObjectPtr>());
    for (auto& o : objects)
        if (o->Name == "t")
            s.page->Load(o, objects);
    s.Await([&] { return s.page->IsLoading(); });
    SimulatedInput::ProcessEvents();
    ListboxBase& grid = *s.page->TableDataList();
    auto click = [&] {
        ListboxTest::ClickHeading(grid, 4);
        s.Await([&] { return s.page->IsLoading(); });
    };
    double cpuMs = 0;
    for (auto _ : state) {
        // The ascending sort is timed; descending and back to the table's
        // order bring the next one round.
        const Clock::time_point start = Clock::now();
        const double cpu = HoldMeter::CpuMs();
        click();
        cpuMs += HoldMeter::CpuMs() - cpu;
        state.SetIterationTime(Ms(Clock::now() - start) / 1000);
        click();
        click();
    }
    state.counters["rows_shown"] = double(grid.RowCount());
    state.counters["sort_cpu_ms"] = cpuMs / double(state.iterations());
}

// The sqlite3 shell on the same file and query (the page's own query reads
// the rowid and every column, then sorts by the column and the rowid).
void BM_Sqlite3ShellSortWithLimit(benchmark::State& state) {
    const std::string command =
        "sqlite3 '" + DatabaseFile().NativePath() +
        "' 'SELECT rowid, * FROM t ORDER BY note, rowid LIMIT 50' > /dev/null";
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the sqlite3 shell failed");
        state.SetIterationTime(Ms(Clock::now() - start) / 1000);
    }
}

} // namespace

ORVANE_BENCHMARK(BM_SQLPageSortsHeldRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_TablePageSortWithLimit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(6));
ORVANE_BENCHMARK(BM_Sqlite3ShellSortWithLimit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(6));

ORVANE_BENCHMARK_GUI_MAIN();
