// A status-bar text change repaints the status bar and nothing else: the
// benchmark counts the paints of the bar and of a canvas beside it per text
// change, and the time of a change with its repaint.
#include "platform/gui/Canvas.h"
#include "platform/gui/Window.h"
#include "support/BenchProgram.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"
#include "widgets/StatusBar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
void BM_StatusBarTextChange(benchmark::State& state) {
    auto window = std::make_shared<Window>();
    auto neighbour = std::make_shared<Canvas>();
    auto bar = std::make_shared<StatusBar>();
    window->SetBounds(20, 20, 800, 500);
    window->AddControl(neighbour);
    window->AddControl(bar);
    neighbour->SetBounds(0, 0, 800, 470);
    bar->SetBounds(0, 480, 800, 20);
    int64_t barPaints = 0, neighbourPaints = 0;
    bar->Paint = [&](Graphics&, const std::vector<Rect>&) { ++barPaints; };
    neighbour->Paint = [&](Graphics&, const std::vector<Rect>&) { ++neighbourPaints; };
    window->Show();
    SimulatedInput::ProcessEvents();
    barPaints = neighbourPaints = 0;
    int64_t changes = 0;
    for (auto _ : state) {
        bar->SetText("Command completed successfully " + std::to_string(changes++));
        SimulatedInput::ProcessEvents();
    }
    state.counters["bar_paints_per_change"] = double(barPaints) / double(changes);
    state.counters["other_paints_per_change"] = double(neighbourPaints) / double(changes);
    window->CloseWindow();
}
} // namespace

ORVANE_BENCHMARK(BM_StatusBarTextChange)->Unit(benchmark::kMicrosecond);

ORVANE_BENCHMARK_GUI_MAIN();
