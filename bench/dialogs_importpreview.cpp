// The import dialog on a CSV file whose second record holds one field of
// 60 MB (quoted, between short fields): the time from making the dialog to
// its preview painted, and the process's peak memory meanwhile.
// Goals: the dialog answers at once (well under a second, most of it the
// one read through the file) and its peak stays under 20 MB above where it
// started, whatever the field's size.
// peak_growth_MB is the peak resident size during the run less the
// resident size before it (the peak is reset first).
#include "dialogs/ImportCSVWindow.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/SimulatedInput.h"
#include "testkit/TestSupport.h"

#include "support/BenchProgram.h"
#include "support/ProcStatus.h"
#include "support/Smoke.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

FolderItem HugeFieldCsv() {
    static FolderItem file = [] {
        FolderItem f = TestSupport::NewTempFolder("bench").Child("huge field.csv");
        std::ofstream out(f.NativePath(), std::ios::binary);
        out << "id,body,tail\n1,\"";
        const size_t bytes = Smoke::Size<size_t>(60u << 20, 1u << 20);
        const std::string line = std::string(62, 'x') + "\r\n";
        for (size_t n = 0; n < bytes; n += line.size())
            out << line;
        out << "\",end\n2,short,x\n";
        return f;
    }();
    return file;
}

using ProcStatus::ResetPeak;
using ProcStatus::StatusKB;

void BM_ImportDialogOnAHugeField(benchmark::State& state) {
    const FolderItem file = HugeFieldCsv();
    double growth = 0;
    size_t shown = 0;
    for (auto _ : state) {
        ResetPeak();
        const int64_t rss = StatusKB("VmRSS");
        auto w = Window::New<ImportCSVWindow>(file, std::vector<std::string>{});
        w->Show();
        SimulatedInput::ProcessEvents();
        benchmark::DoNotOptimize(ListboxTest::Render(*w->PreviewList()));
        shown = w->PreviewList()->RowCount() > 0 ? w->PreviewList()->RowTexts(0)[1].size() : 0;
        w->CloseWindow();
        SimulatedInput::ProcessEvents();
        growth = std::max(growth, double(StatusKB("VmHWM") - rss) / 1024.0);
    }
    state.counters["peak_growth_MB"] = benchmark::Counter(growth);
    state.counters["shown_bytes"] = double(shown);
}

} // namespace

ORVANE_BENCHMARK(BM_ImportDialogOnAHugeField)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(Smoke::Iterations(3));

ORVANE_BENCHMARK_GUI_MAIN();
