// The SQL page's Chart tab over the 1,000,000 rows of make_rows.py
// (SELECT id, price, qty FROM t, loaded into the result grid by a real
// run): drawing the chart of one series of a million points whole, layout
// and decimation per pixel column included, for each kind (goal: at most
// 200 ms), the layout alone, and reading the grid's rows into the chart's
// values (which the tab does on its thread, yielding).
#include "chart/ChartData.h"
#include "chart/ChartScene.h"
#include "db/DatabaseController.h"
#include "pages/ListboxBase.h"
#include "pages/SQLEditorScreen.h"
#include "pages/SqlResultChart.h"
#include "pages/SqlResultTabs.h"
#include "platform/GridModel.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/Window.h"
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

const int kRows = Smoke::Size(1000000, 1000);
constexpr int kWidth = 1000, kHeight = 600;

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

void Loop(const std::function<bool()>& busy) {
    while (busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A page with the rows run into its grid and its chart read, made once.
struct Shown {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<SQLEditorScreen> page = std::make_shared<SQLEditorScreen>();
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();

    Shown() {
        controller->ConnectToSQLite(DatabaseFile());
        window->SetBounds(20, 20, kWidth, kHeight + 300);
        window->AddControl(page);
        page->SetBounds(0, 0, kWidth, kHeight + 300);
        window->Show();
        page->Constructor(controller);
        page->SetSQLCommand("SELECT id, price, qty FROM t");
        page->ProcessCommand("RunSQL");
        Loop([this] { return page->IsRunning(); });
        page->ResultTabs().Panel().ClickTab(1);
        Loop([this] { return page->Chart().IsReading(); });
        page->Chart().SetYColumns({1});
        Loop([this] { return page->Chart().IsReading(); });
    }
};

Shown& Page() {
    static Shown* shown = new Shown();
    return *shown;
}

void BM_ChartDraw(benchmark::State& state) {
    SqlResultChart& chart = Page().page->Chart();
    chart.SetKind(Chart::Kind(state.range(0)));
    Loop([&] { return chart.IsReading(); });
    if (chart.Data().Points() != size_t(kRows))
        state.SkipWithError("the chart does not hold every row");
    double cpu = 0;
    for (auto _ : state) {
        const double started = HoldMeter::CpuMs();
        benchmark::DoNotOptimize(chart.ChartPicture(kWidth, kHeight).get());
        cpu += HoldMeter::CpuMs() - started;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["points"] = double(chart.Data().Points());
}

void BM_ChartLayout(benchmark::State& state) {
    SqlResultChart& chart = Page().page->Chart();
    chart.SetKind(Chart::Kind(state.range(0)));
    Loop([&] { return chart.IsReading(); });
    const auto width = [](const std::string& text) { return 7.0 * double(text.size()); };
    size_t marks = 0;
    for (auto _ : state)
        marks = Chart::Lay(chart.Data(), chart.Kind(), kWidth, kHeight, width).marks.size();
    state.counters["marks"] = double(marks);
}

void BM_ChartReadRows(benchmark::State& state) {
    const GridModel& grid = Page().page->ResultList()->Model();
    Chart::Data data;
    double cpu = 0;
    for (auto _ : state) {
        const double started = HoldMeter::CpuMs();
        Chart::Read(grid, {0, {1}, Chart::XAs::Automatic, false}, data, true);
        cpu += HoldMeter::CpuMs() - started;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}

} // namespace

// Line, Bar, Stacked Bar, Scatter, Histogram.
ORVANE_BENCHMARK(BM_ChartDraw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_ChartLayout)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_ChartReadRows)->Unit(benchmark::kMillisecond);

ORVANE_BENCHMARK_GUI_MAIN();
