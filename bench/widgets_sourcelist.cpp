// The source list with one title of N items: filling it (hidden, shown, and
// shown inside a DeferredRefresh), one paint, one click, one wheel step and one
// arrow key. A paint lays out every row but draws only those on the canvas,
// so paint, click and wheel at 10,000 rows should stay within 3x of 100.
#include "platform/gui/Canvas.h"
#include "platform/gui/Ticks.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/SourceListTitle.h"

#include "support/BenchProgram.h"
#include "support/Smoke.h"
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {
// A window holding one source list and its scroller, built anew for each benchmark run or
// iteration. `title` stays null until Fill, so code that reads its children must call Fill first.
// The list is 460 high with rows of 20, so about 23 rows fit and even the 100-item case overflows
// it.
struct Fixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    SourceListPtr list = std::make_shared<SourceList>();
    std::shared_ptr<SourceListScroller> bar = std::make_shared<SourceListScroller>();
    SourceListTitlePtr title;

    // With `show` false the window is opened but not shown. Otherwise the events of the first
    // showing are handled here, so they don't fall into a caller's timed part.
    explicit Fixture(bool show) {
        window->SetBounds(50, 50, 260, 500);
        window->AddControl(list);
        list->SetBounds(10, 10, 200, 460);
        list->SetRowHeight(20);
        list->AddControl(bar);
        bar->SetBounds(0, 0, 16, 100);
        window->OpenOnce();
        if (show) {
            window->Show();
            SimulatedInput::ProcessEvents();
        }
    }
    // The body runs before the members are destroyed, so events left over from closing are handled
    // while the window and its controls still exist.
    ~Fixture() {
        window->CloseWindow();
        SimulatedInput::ProcessEvents();
    }
    void Fill(int64_t n) {
        title = std::make_shared<SourceListTitle>(list, "Tables", true);
        title->SetExpanded(true);
        for (int64_t i = 0; i < n; ++i)
            title->AddItem("table_" + std::to_string(i), nullptr, Variant());
        list->AddTitle(title);
    }
};

// Times Fill alone: each iteration gets an empty list, and building and destroying the fixture
// happen with the timer paused. Hence the explicit reset, as leaving it to the end of the scope
// would put the destruction into the timed part.
void BM_FillHidden(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(false);
        state.ResumeTiming();
        f->Fill(state.range(0));
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    // Makes the sizes comparable as items per second: 5 iterations of 1000 items count as 5000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Shown and without a batch: every item repaints the list once (the list
// shows no rows yet: the title is appended last, as the main window does).
void BM_FillShown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(true);
        state.ResumeTiming();
        f->Fill(state.range(0));
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FillShownDeferred(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(true);
        state.ResumeTiming();
        {
            // The inner block ends the batch before the timer pauses, so the work done at its end
            // is counted, and before the reset below lets go of the list.
            SourceList::DeferredRefresh batch(*f->list);
            f->Fill(state.range(0));
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Paint(benchmark::State& state) {
    Fixture f(true);
    {
        // The batch ends before the loop starts, so neither the fill nor its closing refresh is
        // measured.
        SourceList::DeferredRefresh batch(*f.list);
        f.Fill(state.range(0));
    }
    for (auto _ : state)
        f.list->Refresh(true);
}

void BM_Click(benchmark::State& state) {
    Fixture f(true);
    {
        SourceList::DeferredRefresh batch(*f.list);
        f.Fill(state.range(0));
    }
    // Alternates between children 0 and 1, so each click lands on a different row from the one
    // before.
    int which = 0;
    int64_t now = 0;
    Ticks::SetClockForTesting([&] { return now; });
    for (auto _ : state) {
        now += 100; // never a double click
        auto row = f.title->Child(which);
        // The row's position is read anew for each click; adding 10 aims at the middle of a row 20
        // high.
        SimulatedInput::Click(*f.list, 100, int(row->rowTop + 10));
        which = 1 - which;
    }
    // The test clock refers to the local `now`, so it must be removed before this function
    // returns.
    Ticks::SetClockForTesting(nullptr);
}

void BM_WheelStep(benchmark::State& state) {
    Fixture f(true);
    {
        SourceList::DeferredRefresh batch(*f.list);
        f.Fill(state.range(0));
    }
    // The direction flips after each step, so the list stays near its starting position however
    // many iterations run. A fixed sign would reach an end and then time steps that move nothing.
    int step = 1;
    for (auto _ : state) {
        SimulatedInput::Wheel(*f.list, 50, 50, 0, step);
        step = -step;
    }
}

void BM_ArrowKey(benchmark::State& state) {
    Fixture f(true);
    {
        SourceList::DeferredRefresh batch(*f.list);
        f.Fill(state.range(0));
    }
    // The unchecked cast relies on Fill adding children only through AddItem. The item's selected
    // state and the list's selectedRow are both set, so that the keys start from the first item:
    // Down, then Up back again.
    std::static_pointer_cast<SourceListItem>(f.title->Child(0))->SetSelected(true);
    f.list->selectedRow = f.title->Child(0);
    bool down = true;
    for (auto _ : state) {
        SimulatedInput::Key(*f.list, std::string(1, down ? Keys::Down : Keys::Up));
        down = !down;
    }
}
} // namespace

ORVANE_BENCHMARK(BM_FillHidden)
    ->ArgsProduct({Smoke::Sizes({100, 1000, 10000}, 100)})
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_FillShown)
    ->ArgsProduct({Smoke::Sizes({100, 1000, 10000}, 100)})
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_FillShownDeferred)
    ->ArgsProduct({Smoke::Sizes({100, 1000, 10000}, 100)})
    ->Unit(benchmark::kMillisecond);
// Only the two ends of the range are run from here on, as the comparison is between 100 rows and
// 10,000.
ORVANE_BENCHMARK(BM_Paint)
    ->ArgsProduct({Smoke::Sizes({100, 10000}, 100)})
    ->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_Click)
    ->ArgsProduct({Smoke::Sizes({100, 10000}, 100)})
    ->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_WheelStep)
    ->ArgsProduct({Smoke::Sizes({100, 10000}, 100)})
    ->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_ArrowKey)
    ->ArgsProduct({Smoke::Sizes({100, 10000}, 100)})
    ->Unit(benchmark::kMicrosecond);

ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) {
    // Must precede the QApplication, which chooses its platform plugin when constructed. The final
    // 0 keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
