// The tab strip's operations at 10, 50 and 200 tabs: appending, selecting
// and closing. Each reports its cost per operation; none may grow faster
// than the number of tabs. The removal slide's tick waits are replaced by a
// clock that advances at once, so only the work (layout and seven
// synchronous repaints) is measured.
#include "platform/gui/Ticks.h"
#include "platform/gui/Window.h"
#include "support/BenchProgram.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"
#include "widgets/CustomTabPanelTabs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
struct ShownStrip {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<CustomTabPanelTabs> strip = std::make_shared<CustomTabPanelTabs>();
    std::shared_ptr<PagePanel> panel = std::make_shared<PagePanel>();
    ShownStrip() {
        window->SetBounds(20, 20, 900, 300);
        strip->Open = [this] { strip->attachPanel(panel); };
        window->AddControl(strip);
        window->AddControl(panel);
        strip->SetBounds(0, 0, 880, 30);
        panel->SetBounds(0, 30, 880, 250);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ShownStrip() { window->CloseWindow(); }
    void Fill(int n) {
        strip->appendTab("Database", nullptr, false, "Database");
        for (int i = 1; i < n; ++i)
            strip->appendTab("SQL Editor " + std::to_string(i), nullptr, true, "SQLEditor");
    }
};

int64_t gClock = 0;
void FastTicks() {
    Ticks::SetClockForTesting([] { return gClock; });
    Ticks::SetWaitHookForTesting([] { ++gClock; });
}

void PerOperation(benchmark::State& state, int operations) {
    state.counters["per_op"] = benchmark::Counter(
        operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TabStripAppend(benchmark::State& state) {
    int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<ShownStrip>();
        state.ResumeTiming();
        s->Fill(n);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    PerOperation(state, n);
}

void BM_TabStripSelect(benchmark::State& state) {
    int n = int(state.range(0));
    ShownStrip s;
    s.Fill(n);
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            s.strip->SetValue(i);
    PerOperation(state, n);
}

void BM_TabStripClose(benchmark::State& state) {
    FastTicks();
    int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<ShownStrip>();
        s->Fill(n);
        state.ResumeTiming();
        // Closing the second tab each time slides every tab behind it.
        while (s->strip->tabCount() > 1)
            s->strip->removeTab(1);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    PerOperation(state, n - 1);
}
} // namespace

ORVANE_BENCHMARK(BM_TabStripAppend)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_TabStripSelect)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_TabStripClose)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

ORVANE_BENCHMARK_GUI_MAIN();
