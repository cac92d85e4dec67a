// The line tokenizer with the shipped SQL definition over the generated SQL
// script of 200,000 lines (about 10 MB, the editor benchmarks' generator), against a bare baseline
// that runs the same compiled patterns over the same lines with PCRE2 and nothing else: the
// combined expression over each line and, for each match of a context with sub-contexts, that
// context's scanner over the match. The tokenizer must stay within three times the baseline.
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "support/SqlScriptGenerator.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::u32string>& Script() {
    static const std::vector<std::u32string> lines = [] {
        std::vector<std::u32string> out;
        for (const std::string& line :
             Text::Split(SqlScriptGenerator::Generate(SqlScriptGenerator::kLines10MB), "\n"))
            out.push_back(Text::Utf8ToUtf32(line + "\n\r"));
        return out;
    }();
    return lines;
}

HighlightDefinition& Sql() {
    static std::unique_ptr<HighlightDefinition> definition = [] {
        auto d = std::make_unique<HighlightDefinition>();
        std::string text;
        Files::ReadAll(FolderItem::FromPath(std::string(ORVANE_RESOURCE_DIR) + "/SQL.xmldata"),
                       text);
        if (!d->LoadFromXml(text))
            std::abort();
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
BENCHMARK(BM_TokenizeScript)->Unit(benchmark::kMillisecond);

// ---- The bare baseline ----

struct Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    explicit Compiled(const std::string& pattern, bool caseless) {
        const std::u32string p = Text::Utf8ToUtf32(pattern);
        int err = 0;
        PCRE2_SIZE off = 0;
        uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL;
        if (caseless)
            flags |= PCRE2_CASELESS;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), flags, &err, &off,
                             nullptr);
        if (!code)
            std::abort();
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        data = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

// Every match of the pattern over the text; calls back with the group that
// matched at the match's place.
template <typename F>
void AllMatches(const Compiled& c, const char32_t* text, size_t length, F&& onMatch) {
    size_t start = 0;
    uint32_t options = 0;
    while (start <= length) {
        const int rc = pcre2_match(c.code, reinterpret_cast<PCRE2_SPTR>(text), length, start,
                                   options, c.data, nullptr);
        if (rc <= 0)
            return;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.data);
        onMatch(rc, ov);
        options = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
        start = ov[1];
    }
}

void BM_BareBaseline(benchmark::State& state) {
    HighlightDefinition& def = Sql();
    const auto& lines = Script();
    Compiled top(def.ContextRegex().SearchPattern(), !def.ContextRegex().CaseSensitive());
    // Each top-level context's scanner, by the number of its wrapping group.
    std::map<int64_t, std::unique_ptr<Compiled>> scanners;
    for (size_t i = 0; i < def.SubContexts().size(); ++i) {
        const auto& c = def.SubContexts()[i];
        if (!c->SearchPattern().empty() && def.SubExpressionIndex()[i] > 0)
            scanners[def.SubExpressionIndex()[i]] =
                std::make_unique<Compiled>(c->SearchPattern(), !c->Scanner().CaseSensitive());
    }
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const auto& line : lines) {
            AllMatches(top, line.data(), line.size(), [&](int rc, const PCRE2_SIZE* ov) {
                ++matches;
                for (int g = 1; g < rc; ++g) {
                    if (ov[2 * g] != ov[0] || ov[2 * g + 1] != ov[1])
                        continue;
                    auto it = scanners.find(g);
                    if (it != scanners.end())
                        AllMatches(*it->second, line.data() + ov[0], ov[1] - ov[0],
                                   [&](int, const PCRE2_SIZE*) { ++matches; });
                    break;
                }
            });
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_BareBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
