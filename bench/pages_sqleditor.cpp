// The SQL editor page running SELECT * over the table of make_rows.py
// (1,000,000 rows and 5 columns: integers, texts, reals):
// - from Run until every row is in the grid and the status says
//   "1000000 rows found", against a baseline that steps the same statement
//   with the SQLite C API and formats every value for display, and against
//   the sqlite3 shell writing the same rows to /dev/null;
// - the grid's memory (resident memory before and after the run) against
//   the total length of the display texts;
// - the event loop's holds while the run loads (the longest and the 95th
//   percentile, wall and CPU), and the time from Run until the grid first
//   paints a row (the first screen), and the CPU time of the first run
//   against the later ones;
// - the gaps between event-loop turns (the longest and the 95th percentile,
//   wall and CPU) while a single long statement
//   (an INSERT of 50,000,000 random blobs) runs, with the time from closing
//   its page until the statement has stopped and its writing is undone;
// - exporting the result as tab-separated text, against writing the same
//   text in one buffered write loop.
#include "db/DatabaseController.h"
#include "db/GlobalHelpers.h"
#include "pages/SQLEditorScreen.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Timer.h"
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
const char* const kQuery = "SELECT * FROM t";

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

class LastStatus : public StatusTextSink {
public:
    void SetText(const std::string& text) override { Text = text; }
    std::string Text;
};

struct Fixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<SQLEditorScreen> page = std::make_shared<SQLEditorScreen>();
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    std::shared_ptr<LastStatus> status = std::make_shared<LastStatus>();

    Fixture() {
        controller->ConnectToSQLite(DatabaseFile());
        window->SetBounds(20, 20, 800, 600);
        window->AddControl(page);
        page->SetBounds(0, 0, 800, 600);
        window->Show();
        page->Constructor(controller);
        page->StatusText = status;
        page->SetSQLCommand(kQuery);
        SimulatedInput::ProcessEvents();
    }
    ~Fixture() {
        window->CloseWindow();
        controller->Close();
    }
    // The run goes on on the page's thread, which the event loop drives.
    void WaitForRun() {
        while (page && page->IsRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    void Run(benchmark::State& state) {
        page->ProcessCommand("RunSQL");
        WaitForRun();
        if (status->Text != std::to_string(kRows) + " rows found")
            state.SkipWithError(("unexpected status: " + status->Text).c_str());
    }
    void Empty() {
        page->ResultList()->DeleteAllRows();
        SimulatedInput::ProcessEvents();
    }
};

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
        bytes = StepAndFormat(db, kQuery, 0);
    sqlite3_close(db);
    state.counters["text_MB"] = double(bytes) / 1e6;
}

void BM_RunIntoGrid(benchmark::State& state) {
    Fixture f;
    HoldMeter holds;
    // The first paint of a row after Run.
    using Clock = std::chrono::steady_clock;
    Clock::time_point started;
    double firstScreenMs = 0;
    bool waiting = false, missed = false;
    f.page->ResultList()->CellBackgroundPaint = [&](Graphics&, int64_t, int) {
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
        state.PauseTiming();
        f.Empty();
        state.ResumeTiming();
        started = Clock::now();
        waiting = true;
        const double system = HoldMeter::SystemCpuMs();
        cpu.Begin();
        holds.Start();
        f.Run(state);
        holds.Stop();
        cpu.End();
        systemMs += HoldMeter::SystemCpuMs() - system;
        state.PauseTiming();
        SimulatedInput::ProcessEvents(); // a paint still due
        missed = missed || waiting;
        waiting = false;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(f.page->ResultList()->RowCount());
    // Of the CPU time, what the kernel spent (mostly supplying fresh pages).
    state.counters["system_cpu_ms"] = systemMs / double(state.iterations());
    cpu.Report(state);
    holds.Report(state);
    // -1: a load ended without painting a row.
    state.counters["first_screen_ms"] = missed ? -1 : firstScreenMs;
}

// The sqlite3 shell writing the statement's rows to /dev/null: its wall
// time, and its CPU time (the child's user and system time) as cpu_ms.
void BM_Sqlite3ShellToDevNull(benchmark::State& state) {
    ShellRun(state, "sqlite3 '" + DatabaseFile().NativePath() + "' '" + kQuery + "' > /dev/null");
}

void BM_LongStatementGap(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double stopMs = 0;
    HoldMeter holds;
    int64_t rowsLeft = -1;
    for (auto _ : state) {
        auto f = std::make_unique<Fixture>();
        f->page->SetSQLCommand(
            "CREATE TABLE IF NOT EXISTS blobs(x);"
            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
            "WHERE i < 50000000) INSERT INTO blobs SELECT randomblob(200) FROM s");
        holds.Start();
        f->page->ProcessCommand("RunSQL");
        // Two seconds of the statement (a tenth in the smoke pass), then its
        // tab closes.
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(Smoke::Size(2000, 100));
        while (Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        holds.Stop();
        Clock::time_point closing = Clock::now();
        f->window->RemoveControl(f->page);
        f->page.reset();
        stopMs = std::chrono::duration<double, std::milli>(Clock::now() - closing).count();
        SQLiteDatabasePtr db = f->controller->ConnectionForTesting();
        // The interrupted INSERT undoes its whole transaction, the table's
        // creation included.
        rowsLeft = 0;
        if (RecordSetPtr t = db->SQLSelect("SELECT 1 FROM sqlite_master WHERE name = 'blobs'"))
            if (!t->IsEOF())
                if (RecordSetPtr rs = db->SQLSelect("SELECT count(*) FROM blobs"))
                    rowsLeft = rs->IdxField(1).Int64Value();
        db->SQLExecute("DROP TABLE IF EXISTS blobs");
        db->Commit();
    }
    // The gaps between event-loop turns while the statement runs.
    holds.Report(state, "gap");
    state.counters["stop_after_close_ms"] = stopMs;
    state.counters["rows_left"] = double(rowsLeft);
}

void BM_GridMemory(benchmark::State& state) {
    Fixture f;
    double ratio = 0, grid = 0, text = 0;
    for (auto _ : state) {
        f.Empty();
        size_t before = ResidentBytes();
        f.Run(state);
        SimulatedInput::ProcessEvents();
        size_t after = ResidentBytes();
        text = double(TextBytes(*f.page->ResultList()));
        grid = double(after - before);
        ratio = grid / text;
    }
    state.counters["resident_growth_MB"] = grid / 1e6;
    state.counters["display_text_MB"] = text / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["store_MB"] = double(f.page->ResultList()->MemoryUsed()) / 1e6;
}

Fixture& Loaded() {
    static Fixture* f = [] {
        auto* fx = new Fixture(); // kept for both export benchmarks
        fx->page->ProcessCommand("RunSQL");
        fx->WaitForRun();
        SimulatedInput::ProcessEvents();
        return fx;
    }();
    return *f;
}

void BM_ExportGrid(benchmark::State& state) {
    Fixture& f = Loaded();
    FolderItem file = TestSupport::NewTempFolder("export").Child("data.txt");
    for (auto _ : state)
        f.page->ResultList()->ExportData(file);
    state.counters["file_MB"] = double(file.Length()) / 1e6;
}

void BM_ExportBaselineWriteLoop(benchmark::State& state) {
    Fixture& f = Loaded();
    ListboxBase& grid = *f.page->ResultList();
    std::vector<std::string> lines;
    std::string heading;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (c)
            heading += '\t';
        heading += grid.Heading(c);
    }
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
ORVANE_BENCHMARK(BM_RunIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_Sqlite3ShellToDevNull)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_LongStatementGap)->Unit(benchmark::kMillisecond)->Iterations(1);
ORVANE_BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(Smoke::Iterations(3));
ORVANE_BENCHMARK(BM_ExportBaselineWriteLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(3));

ORVANE_BENCHMARK_GUI_MAIN();
