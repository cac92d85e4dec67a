// The line tokenizer with the shipped SQL definition over the 10 MB SQL script of 200,000 lines
// (the shared input file, see support/ScriptInput.h), against a bare baseline that does the
// matching the tokenizer must do with the same patterns over the same lines with PCRE2 and
// nothing else (support/PcreBaseline.h). The tokenizer must stay within three times the baseline.
#include "editor/highlight/HighlightDefinition.h"
#include "platform/Text.h"
#include "support/BenchProgram.h"
#include "support/PcreBaseline.h"
#include "support/ScriptInput.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::u32string>& Script() {
    static const std::vector<std::u32string> lines = [] {
        std::vector<std::u32string> out;
        for (const std::string& line : Text::Split(ScriptInput::Text(), "\n"))
            out.push_back(Text::Utf8ToUtf32(line + "\n\r"));
        return out;
    }();
    return lines;
}

HighlightDefinition& Sql() {
    static std::unique_ptr<HighlightDefinition> definition = [] {
        auto d = std::make_unique<HighlightDefinition>();
        PcreBaseline::LoadSqlDefinition(*d);
        return d;
    }();
    return *definition;
}

class CountingSink : public HighlightSink {
public:
    int64_t Runs = 0;
    void AddSegment(const HighlightRun&) override { ++Runs; }
    void AddPlaceholder(const HighlightRun&) override { ++Runs; }
};

void BM_TokenizeScript(benchmark::State& state) {
    HighlightDefinition& def = Sql();
    const auto& lines = Script();
    int64_t runs = 0;
    for (auto _ : state) {
        CountingSink sink;
        HighlightContextPtr open;
        for (const auto& line : lines)
            open = def.Highlight(line, sink, open);
        runs = sink.Runs;
        benchmark::DoNotOptimize(open);
    }
    state.counters["runs"] = double(runs);
    state.counters["lines/s"] =
        benchmark::Counter(double(lines.size()), benchmark::Counter::kIsIterationInvariantRate);
}
ORVANE_BENCHMARK(BM_TokenizeScript)->Unit(benchmark::kMillisecond);

// The quick look for the text a symbol starts with, which the highlighter
// makes over every line before its symbol search: most lines hold none.
void BM_SymbolPreCheck(benchmark::State& state) {
    HighlightDefinition& def = Sql();
    const auto& lines = Script();
    int64_t candidates = 0;
    for (auto _ : state) {
        candidates = 0;
        for (const auto& line : lines)
            candidates += def.MayHoldSymbol(line) ? 1 : 0;
        benchmark::DoNotOptimize(candidates);
    }
    state.counters["candidates"] = double(candidates);
}
ORVANE_BENCHMARK(BM_SymbolPreCheck)->Unit(benchmark::kMillisecond);

// ---- The bare baseline ----

void BM_BareBaseline(benchmark::State& state) {
    HighlightDefinition& def = Sql();
    const auto& lines = Script();
    const PcreBaseline::Scanner scanner(def);
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        int open = -1;
        for (const auto& line : lines)
            scanner.CountMatches(line, matches, open);
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(matches);
}
ORVANE_BENCHMARK(BM_BareBaseline)->Unit(benchmark::kMillisecond);

} // namespace

ORVANE_BENCHMARK_MAIN();
