// The table page's grid on the table of make_rows.py (1,000,000 rows and 5
// columns), with the row limit off:
// - loading every row into the grid, against a baseline that steps the same
//   query with the SQLite C API and formats every value for display, against
//   the bare step loop that reads each value by its type (the limit), and
//   against the sqlite3 shell writing the same rows to /dev/null;
// - the grid's memory (resident memory before and after the load) against
//   the total length of the display texts;
// - the event loop's holds while the load runs (the longest and the 95th
//   percentile, wall and CPU), and the time from Load until the grid first
//   paints a row (the first screen), and the CPU time of the first load
//   against the later ones;
// - painting one screen of rows scrolled to the middle, against the top;
// - exporting the loaded rows, against writing the same text in one
//   buffered write loop.
#include "db/GlobalHelpers.h"
#include "db/SchemaHelpers.h"
#include "pages/TableDetailsScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include "support/BenchProgram.h"
#include "support/Holds.h"
#include "support/LoadCpu.h"
#include "support/ShellRun.h"
#include "support/Smoke.h"
#include "support/StepAndFormat.h"
#include "testkit/ListboxDrivers.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRows = Smoke::Size(1000000, 1000);

// The shared input maker writes the table (t: id, name, price, qty, note)
// with the sqlite3 shell, so these figures and the other programs' are
// taken on the same file.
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

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

struct Fixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableDetailsScreen> page = std::make_shared<TableDetailsScreen>();
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr db;
    std::vector<DBObjectPtr> objects;

    Fixture() {
        controller->ConnectToSQLite(DatabaseFile());
        db = controller->ConnectionForTesting();
        window->SetBounds(20, 20, 800, 600);
        window->AddControl(page);
        page->SetBounds(0, 0, 800, 600);
        window->Show();
        page->Constructor(controller);
        objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8).value_or(objects);
        for (auto& o : objects)
            if (o->Name == "t")
                page->Load(o, objects);
        WaitForLoad();
        page->DetailsTab()->SetValue(1);
        page->LimitRowsCheck()->SetValue(false);
        SimulatedInput::ProcessEvents();
    }
    ~Fixture() {
        window->CloseWindow();
        db->Close();
    }
    // The load goes on on the page's thread, which the event loop drives.
    void WaitForLoad() {
        while (page && page->IsLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    void LoadAll() {
        page->ProcessCommand("Load");
        WaitForLoad();
        SimulatedInput::ProcessEvents();
    }
};

// The grid's display texts, in bytes.
size_t TextBytes(ListboxBase& grid) {
    size_t n = 0;
    for (int64_t r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c)
            n += grid.CellView(r, c).size();
    return n;
}

void BM_StepAndFormatBaseline(benchmark::State& state) {
    std::string path = DatabaseFile().NativePath();
    sqlite3* db = nullptr;
    // Opened as the program opens its connections: without the engine's
    // mutex.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = StepAndFormat(db, "SELECT rowid, * FROM [t]", 1);
    sqlite3_close(db);
    state.counters["text_MB"] = double(bytes) / 1e6;
}

// The limit under a load: the same query stepped with the SQLite C API,
// each value read by its own type and nothing made of it.
void BM_BareStepLoop(benchmark::State& state) {
    std::string path = DatabaseFile().NativePath();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, * FROM [t]", -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < columns; ++i)
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, i);
                    break;
                case SQLITE_FLOAT:
                    sum += int64_t(sqlite3_column_double(st, i));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                    sum += sqlite3_column_bytes(st, i);
                }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

void BM_LoadIntoGrid(benchmark::State& state) {
    Fixture f;
    HoldMeter holds;
    // The first paint of a row after Load.
    using Clock = std::chrono::steady_clock;
    Clock::time_point started;
    double firstScreenMs = 0;
    bool loading = false, waiting = false, missed = false;
    double cellsPainted = 0;
    f.page->TableDataList()->CellBackgroundPaint = [&](Graphics&, int64_t, int) {
        if (loading)
            ++cellsPainted;
        if (waiting) {
            waiting = false;
            firstScreenMs =
                std::max(firstScreenMs,
                         std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
        return false;
    };
    double systemMs = 0;
    LoadCpu cpu;
    for (auto _ : state) {
        f.page->TableDataList()->DeleteAllRows();
        SimulatedInput::ProcessEvents();
        started = Clock::now();
        waiting = loading = true;
        const double system = HoldMeter::SystemCpuMs();
        cpu.Begin();
        holds.Start();
        f.page->ProcessCommand("Load");
        f.WaitForLoad();
        holds.Stop();
        cpu.End();
        systemMs += HoldMeter::SystemCpuMs() - system;
        loading = false;
        SimulatedInput::ProcessEvents();
        missed = missed || waiting;
        waiting = false;
    }
    state.counters["rows"] = double(f.page->TableDataList()->RowCount());
    // Of the CPU time, what the kernel spent (mostly supplying fresh pages).
    state.counters["system_cpu_ms"] = systemMs / double(state.iterations());
    cpu.Report(state);
    holds.Report(state);
    // -1: a load ended without painting a row.
    state.counters["first_screen_ms"] = missed ? -1 : firstScreenMs;
    state.counters["cells_painted"] =
        benchmark::Counter(cellsPainted, benchmark::Counter::kAvgIterations);
}

// The sqlite3 shell writing the rows the page reads to /dev/null: its wall
// time, and its CPU time (the child's user and system time) as cpu_ms.
void BM_Sqlite3ShellToDevNull(benchmark::State& state) {
    const std::string command =
        "sqlite3 '" + DatabaseFile().NativePath() + "' 'SELECT rowid, * FROM t' > /dev/null";
    ShellRun(state, command);
}

void BM_GridMemory(benchmark::State& state) {
    Fixture f;
    double ratio = 0, grid = 0, text = 0;
    for (auto _ : state) {
        f.page->TableDataList()->DeleteAllRows();
        SimulatedInput::ProcessEvents();
        size_t before = ResidentBytes();
        f.LoadAll();
        size_t after = ResidentBytes();
        text = double(TextBytes(*f.page->TableDataList()));
        grid = double(after - before);
        ratio = grid / text;
    }
    state.counters["resident_growth_MB"] = grid / 1e6;
    state.counters["display_text_MB"] = text / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["store_MB"] = double(f.page->TableDataList()->MemoryUsed()) / 1e6;
}

void PaintAt(benchmark::State& state, bool middle) {
    static Fixture* f = nullptr;
    if (!f) {
        f = new Fixture(); // kept for both paint benchmarks
        f->LoadAll();
    }
    ListboxBase& grid = *f->page->TableDataList();
    grid.SetScrollPosition(middle ? kRows / 2 : 0);
    SimulatedInput::ProcessEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListboxTest::Render(grid));
    state.counters["first_row"] = double(grid.ScrollPosition());
}
void BM_PaintTop(benchmark::State& state) {
    PaintAt(state, false);
}
void BM_PaintMiddle(benchmark::State& state) {
    PaintAt(state, true);
}

Fixture& Loaded() {
    static Fixture* f = [] {
        auto* fx = new Fixture();
        fx->LoadAll();
        return fx;
    }();
    return *f;
}

void BM_ExportGrid(benchmark::State& state) {
    Fixture& f = Loaded();
    FolderItem file = TestSupport::NewTempFolder("export").Child("data.txt");
    for (auto _ : state)
        f.page->TableDataList()->ExportData(file);
    state.counters["file_MB"] = double(file.Length()) / 1e6;
}

void BM_ExportBaselineWriteLoop(benchmark::State& state) {
    Fixture& f = Loaded();
    ListboxBase& grid = *f.page->TableDataList();
    std::vector<std::string> lines;
    std::string heading;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        heading += (c ? "\t" : "") + grid.Heading(c);
    lines.push_back(heading);
    for (int64_t r = 0; r < grid.RowCount(); ++r) {
        std::string line;
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            if (c)
                line += '\t';
            line += grid.CellView(r, c);
        }
        lines.push_back(std::move(line));
    }
    std::string path = TestSupport::NewTempFolder("export").Child("plain.txt").NativePath();
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::setvbuf(out, nullptr, _IOFBF, size_t(1) << 20);
        for (const std::string& line : lines) {
            std::fwrite(line.data(), 1, line.size(), out);
            std::fputc('\n', out);
        }
        std::fclose(out);
    }
}

} // namespace

// Memory first: later runs leave freed memory in the allocator, which a new
// load reuses without growing the resident size.
ORVANE_BENCHMARK(BM_GridMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
ORVANE_BENCHMARK(BM_StepAndFormatBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_LoadIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_Sqlite3ShellToDevNull)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_PaintTop)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_PaintMiddle)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_ExportBaselineWriteLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));

ORVANE_BENCHMARK_GUI_MAIN();
