// SQL > Format on the 10 MB script (support/ScriptInput.h: the shared
// script-10mb.sql.gz, or the generated script of the same size when that
// file is not there and in the smoke pass): the whole script laid out at
// once, keywords upper case. The goal: at most 1 s.
#include "sql/SqlFormat.h"
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_FormatWholeScript(benchmark::State& state) {
    const std::string& sql = ScriptInput::Text();
    size_t bytes = 0;
    for (auto _ : state) {
        SqlFormat::Result r = SqlFormat::Format(sql);
        bytes = r.text.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["MB"] = double(sql.size()) / 1e6;
    state.counters["out_MB"] = double(bytes) / 1e6;
    state.counters["shared"] = ScriptInput::Shared() ? 1 : 0;
}
ORVANE_BENCHMARK(BM_FormatWholeScript)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ORVANE_BENCHMARK_MAIN();
