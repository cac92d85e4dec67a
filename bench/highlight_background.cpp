// The background highlighter on a real line table holding the 200,000-line
// SQL script (about 10 MB; the shared input file, see support/ScriptInput.h):
// - BM_BackgroundWholeScript colours every line on the highlighter's thread,
//   the main thread giving it turns as the event loop does; it reports the
//   longest turn (the longest the main thread is held) and the 95th
//   percentile of the turns, in milliseconds of wall and of thread CPU time.
//   BM_BaselineWholeScript runs the same compiled patterns over the same
//   lines with PCRE2 and nothing else; the highlighter must stay within
//   1.25 times it by CPU time, its turns under 16 ms at the 95th percentile
//   on a loaded machine.
// - BM_EditOneLine colours one edited line on the main thread, as the editor
//   does for a keystroke before the next paint.
// - BM_CarryDown opens a block comment at line 100,000 that closes N lines
//   further down and colours until the queue is empty: the time must follow
//   N, not the size of the text, and it reports the longest turn as well.
#include "editor/highlight/LineHighlighter.h"
#include "platform/Text.h"
#include "support/BenchProgram.h"
#include "support/PcreBaseline.h"
#include "support/ScriptInput.h"
#include "support/SqlScriptGenerator.h"

#include "support/Smoke.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const size_t kLines = SqlScriptGenerator::kLines10MB;
// The line the edit benchmarks change, in the middle of the script.
const int64_t kMiddle = int64_t(kLines / 2);

HighlightDefinitionPtr Sql() {
    static HighlightDefinitionPtr definition = [] {
        auto d = std::make_shared<HighlightDefinition>();
        PcreBaseline::LoadSqlDefinition(*d);
        return d;
    }();
    return definition;
}

const std::string& ScriptText() {
    return ScriptInput::Text();
}

class BenchEditor : public LineHighlighterOwner {
public:
    explicit BenchEditor(const std::string& text = ScriptText()) {
        storage = std::make_shared<GapBuffer>();
        storage->setText(text);
        table = std::make_shared<LineManager>(storage, 4);
        table->setText(storage->Length());
        queue = std::make_shared<ModifiedLineRangeManager>();
        range = std::make_shared<DataRange>(0, 0);
    }
    LineManagerPtr private_lines() override { return table; }
    bool EnableLineFoldings() override { return false; }
    bool IndentVisually() override { return false; }
    int64_t MaxVisibleLines() override { return 40; }
    DataRangePtr VisibleLineRange() override { return range; }
    void InvalidateLine(int64_t) override {}

    GapBufferPtr storage;
    LineManagerPtr table;
    ModifiedLineRangeManagerPtr queue;
    DataRangePtr range;
};

int64_t CpuNow() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Gives the highlighter turns until its run ends. The longest turn, as wall
// time and as the processor time the program itself spent in it (on a busy
// machine the wall time also holds the time other programs ran).
struct Turns {
    std::vector<double> WallMs;
    std::vector<double> CpuMs;
    void Add(const Turns& other) {
        WallMs.insert(WallMs.end(), other.WallMs.begin(), other.WallMs.end());
        CpuMs.insert(CpuMs.end(), other.CpuMs.begin(), other.CpuMs.end());
    }
    static double Percentile(std::vector<double> v, double p) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
    void Report(benchmark::State& state) const {
        state.counters["longest_turn_ms"] = Percentile(WallMs, 1.0);
        state.counters["longest_turn_cpu_ms"] = Percentile(CpuMs, 1.0);
        state.counters["p95_turn_ms"] = Percentile(WallMs, 0.95);
        state.counters["p95_turn_cpu_ms"] = Percentile(CpuMs, 0.95);
        state.counters["turns"] = double(WallMs.size());
    }
};
Turns RunUntilDone(LineHighlighter& h) {
    Turns t;
    while (h.State() != Thread::ThreadStates::NotRunning) {
        const auto began = std::chrono::steady_clock::now();
        const int64_t cpu = CpuNow();
        Cooperative::RunThreadsTurn();
        t.CpuMs.push_back(double(CpuNow() - cpu) / 1e6);
        t.WallMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
    }
    return t;
}

void BM_BackgroundWholeScript(benchmark::State& state) {
    Turns longest;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_shared<BenchEditor>();
        auto h = std::make_shared<LineHighlighter>(editor, Sql(), editor->queue, editor->storage,
                                                   editor->table);
        editor->queue->AddRange(0, editor->table->Count());
        state.ResumeTiming();
        h->Run();
        longest.Add(RunUntilDone(*h));
        state.PauseTiming();
        h.reset();
        editor.reset();
        state.ResumeTiming();
    }
    longest.Report(state);
}
ORVANE_BENCHMARK(BM_BackgroundWholeScript)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(2));

// The same lines as the line table holds them (with the carriage return the
// line model appends), the same patterns and options, the matching the
// tokenizer must do (PcreBaseline::Scanner).
void BM_BaselineWholeScript(benchmark::State& state) {
    HighlightDefinitionPtr def = Sql();
    std::vector<std::u32string> lines;
    for (const std::string& line : Text::Split(ScriptText(), "\n"))
        lines.push_back(Text::Utf8ToUtf32(line + "\n\r"));
    const PcreBaseline::Scanner scanner(*def);
    for (auto _ : state) {
        int64_t matches = 0;
        int open = -1;
        for (const auto& line : lines)
            scanner.CountMatches(line, matches, open);
        benchmark::DoNotOptimize(matches);
    }
}
ORVANE_BENCHMARK(BM_BaselineWholeScript)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Smoke::Iterations(2));

// One highlighted document, kept for the edit benchmarks.
struct Highlighted {
    std::shared_ptr<BenchEditor> editor;
    LineHighlighterPtr h;
    explicit Highlighted(const std::string& text = ScriptText())
        : editor(std::make_shared<BenchEditor>(text)),
          h(std::make_shared<LineHighlighter>(editor, Sql(), editor->queue, editor->storage,
                                              editor->table)) {
        editor->queue->AddRange(0, editor->table->Count());
        h->Run();
        RunUntilDone(*h);
    }
};

Highlighted& Document() {
    static Highlighted doc;
    return doc;
}

// 200,000 lines with no comment of their own, so a comment opened at line
// 100,000 runs exactly to the end marker the benchmark puts N lines below.
Highlighted& PlainDocument() {
    static Highlighted doc([] {
        std::string text;
        for (size_t i = 0; i < kLines; ++i)
            text += "select a, b from t where c = " + std::to_string(i) + ";\n";
        return text;
    }());
    return doc;
}

void BM_EditOneLine(benchmark::State& state) {
    Highlighted& doc = Document();
    const int64_t line = kMiddle;
    bool insert = true;
    // The line table's first edit after a load settles its offsets once
    // (tens of milliseconds); that is not what this measures.
    auto edit = [&] {
        LinesLock lock(doc.editor.get());
        const int64_t at = doc.editor->table->getLine(line)->Offset();
        doc.editor->storage->replace(at, insert ? 0 : 1, insert ? "x" : "");
        doc.editor->table->replace(at, insert ? 0 : 1, insert ? "x" : "", true);
        insert = !insert;
    };
    edit();
    edit();
    doc.h->HighlightLine(line);
    // A character typed, then taken back: the line keeps its size.
    for (auto _ : state) {
        edit();
        doc.h->HighlightLine(line);
    }
}
ORVANE_BENCHMARK(BM_EditOneLine)->Unit(benchmark::kMicrosecond);

void BM_CarryDown(benchmark::State& state) {
    Highlighted& doc = PlainDocument();
    const int64_t open = kMiddle, close = open + state.range(0);
    auto edit = [&](int64_t line, const std::string& text, int64_t remove) {
        LinesLock lock(doc.editor.get());
        const int64_t at = doc.editor->table->getLine(line)->Offset();
        doc.editor->storage->replace(at, remove, text);
        doc.editor->table->replace(at, remove, text, true);
        doc.editor->queue->AddRange(line, 1);
    };
    edit(close, "*/ ", 0);
    doc.h->Run();
    RunUntilDone(*doc.h);
    Turns longest;
    for (auto _ : state) {
        edit(open, "/* ", 0);
        doc.h->Run();
        longest.Add(RunUntilDone(*doc.h));
        state.PauseTiming();
        edit(open, "", 3);
        doc.h->Run();
        RunUntilDone(*doc.h);
        state.ResumeTiming();
    }
    edit(close, "", 3);
    doc.h->Run();
    RunUntilDone(*doc.h);
    longest.Report(state);
}
// A run that finds nothing queued: the fixed cost of starting one.
void BM_EmptyRun(benchmark::State& state) {
    Highlighted& doc = Document();
    for (auto _ : state) {
        doc.h->Run();
        RunUntilDone(*doc.h);
    }
}
ORVANE_BENCHMARK(BM_EmptyRun)->Unit(benchmark::kMillisecond);

// The line table's part of the carry-down benchmark's edits, without
// highlighting, for comparison.
void BM_EditOnly(benchmark::State& state) {
    Highlighted& doc = PlainDocument();
    auto edit = [&](int64_t remove, const std::string& text) {
        LinesLock lock(doc.editor.get());
        const int64_t at = doc.editor->table->getLine(kMiddle)->Offset();
        doc.editor->storage->replace(at, remove, text);
        doc.editor->table->replace(at, remove, text, true);
    };
    for (auto _ : state) {
        edit(0, "/* ");
        state.PauseTiming();
        edit(3, "");
        state.ResumeTiming();
    }
    // The text is as it was; its line is coloured again.
    doc.editor->queue->Clear();
    doc.editor->queue->AddRange(kMiddle, 1);
    doc.h->Run();
    RunUntilDone(*doc.h);
}
ORVANE_BENCHMARK(BM_EditOnly)->Unit(benchmark::kMillisecond);

ORVANE_BENCHMARK(BM_CarryDown)
    ->ArgsProduct({Smoke::Sizes({10, 100, 1000, 10000}, 10)})
    ->Unit(benchmark::kMillisecond);

} // namespace

ORVANE_BENCHMARK_MAIN();
