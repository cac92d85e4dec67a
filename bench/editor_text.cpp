// The editor's text storage and line table on a generated SQL script of
// 10 MB (200,000 lines) and 1 MB (20,000 lines), all of it below U+0100 so
// that the storage keeps one byte a character (the runs named .../wide/...
// take a script with characters above U+0100, stored four bytes each):
// - setting the whole text and splitting it into lines, against a bare
//   baseline that decodes the UTF-8 to code points and finds the line ends;
// - one character typed (and deleted again) at line 100,000 of the large
//   text, against the same at line 10 of a 100-line text, with the change
//   messages delivered to a receiver;
// - pasting 1,000 and 10,000 lines in the middle of the large text;
// - offset to line and line to offset at line 100,000 against line 10.
#include "editor/text/CodePoints.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/MessageBus.h"
#include "support/BenchProgram.h"
#include "support/SqlScriptGenerator.h"
#include "testkit/TestSupport.h"

#include "support/Smoke.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Counter : public MessageReceiver {
public:
    void receiveMessage(const MessagePtr&) override { ++count; }
    int64_t count = 0;
};

struct Editor {
    explicit Editor(const std::string& text) {
        storage = std::make_shared<GapBuffer>();
        table = std::make_shared<LineManager>(storage, 4);
        receiver = std::make_shared<Counter>();
        MessageBus::RegisterReceiver(receiver, Variant(table));
        storage->setText(text);
        table->setText(storage->Length());
    }
    ~Editor() { MessageBus::UnregisterReceiverFromAll(receiver.get()); }
    void Replace(int64_t offset, int64_t length, const std::string& text) {
        storage->replace(offset, length, text);
        table->replace(offset, length, text, true);
    }
    GapBufferPtr storage;
    LineManagerPtr table;
    std::shared_ptr<Counter> receiver;
};

void BM_SetTextAndSplit(benchmark::State& state, SqlScriptGenerator::Width width) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)), width);
    auto storage = std::make_shared<GapBuffer>();
    auto table = std::make_shared<LineManager>(storage, 4);
    for (auto _ : state) {
        storage->setText(text);
        table->setText(storage->Length());
        benchmark::DoNotOptimize(table->Count());
    }
    state.counters["lines"] = double(table->Count());
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["wide_blocks"] = double(storage->WideBlockCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The bare minimum of the same job: decode to code points, find line ends.
void BM_DecodeAndFindLineEndsBaseline(benchmark::State& state) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)));
    std::u32string chars;
    std::vector<int64_t> starts;
    for (auto _ : state) {
        chars.resize(text.size());
        chars.resize(CodePoints::Decode(text, chars.data()));
        starts.clear();
        starts.push_back(0);
        for (size_t i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            if (c == U'\n' || (c == U'\r' && (i + 1 == chars.size() || chars[i + 1] != U'\n')))
                starts.push_back(int64_t(i + 1));
        }
        benchmark::DoNotOptimize(starts.data());
    }
    state.counters["lines"] = double(starts.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Arguments: line count of the text, line to type in.
void BM_TypeOneCharacter(benchmark::State& state, SqlScriptGenerator::Width width) {
    Editor editor(SqlScriptGenerator::Cached(size_t(state.range(0)), width));
    const int64_t offset = editor.table->getLine(state.range(1))->Offset() + 3;
    for (auto _ : state) {
        editor.Replace(offset, 0, "x");
        editor.Replace(offset, 1, "");
    }
    state.counters["messages_per_edit"] =
        double(editor.receiver->count) / double(2 * state.iterations());
    state.counters["wide_blocks"] = double(editor.storage->WideBlockCount());
}

// Argument: pasted lines.
void BM_PasteLinesInTheMiddle(benchmark::State& state) {
    Editor editor(SqlScriptGenerator::Cached(SqlScriptGenerator::kLines10MB));
    const std::string paste = SqlScriptGenerator::Generate(size_t(state.range(0)), 7) + "\n";
    const int64_t pasteLength = int64_t(CodePoints::Decode(paste).size());
    const int64_t offset = editor.table->getLine(editor.table->Count() / 2)->Offset();
    for (auto _ : state) {
        editor.Replace(offset, 0, paste);
        state.PauseTiming();
        editor.Replace(offset, pasteLength, "");
        state.ResumeTiming();
    }
    state.counters["pasted_lines"] = double(state.range(0));
}

// Arguments: line count of the text, line looked up.
void BM_OffsetToLineAndBack(benchmark::State& state) {
    Editor editor(SqlScriptGenerator::Cached(size_t(state.range(0))));
    // An edit near the top leaves a pending offset shift for the lines below.
    editor.Replace(editor.table->getLine(1)->Offset(), 0, "x");
    const int64_t line = state.range(1);
    const int64_t offset = editor.table->getLine(line)->Offset() + 2;
    for (auto _ : state) {
        int64_t found = editor.table->findLineNumberForOffset(offset);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(editor.table->getLine(found)->Offset());
    }
}

} // namespace

// The narrow runs keep the plain names; the wide ones are named .../wide/....
static void RegisterWidths() {
    using SqlScriptGenerator::Width;
    for (Width width : {Width::kNarrow, Width::kWide}) {
        const std::string suffix = width == Width::kWide ? "/wide" : "";
        benchmark::RegisterBenchmark(("BM_SetTextAndSplit" + suffix).c_str(), BM_SetTextAndSplit,
                                     width)
            ->Arg(int64_t(SqlScriptGenerator::kLines1MB))
            ->Arg(int64_t(SqlScriptGenerator::kLines10MB))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_TypeOneCharacter" + suffix).c_str(), BM_TypeOneCharacter,
                                     width)
            ->Args({100, 10})
            ->Args({int64_t(SqlScriptGenerator::kLines10MB),
                    int64_t(SqlScriptGenerator::kLines10MB / 2)});
    }
}

ORVANE_BENCHMARK(BM_DecodeAndFindLineEndsBaseline)
    ->Arg(SqlScriptGenerator::kLines1MB)
    ->Arg(SqlScriptGenerator::kLines10MB)
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_PasteLinesInTheMiddle)
    ->ArgsProduct({Smoke::Sizes({1000, 10000}, 100)})
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_OffsetToLineAndBack)
    ->Args({int64_t(SqlScriptGenerator::kLines10MB), 10})
    ->Args({int64_t(SqlScriptGenerator::kLines10MB), int64_t(SqlScriptGenerator::kLines10MB / 2)});

ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) {
    TestSupport::InitForTests(argc, argv);
    RegisterWidths();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
