// The editor control on the shared 10 MB SQL script (200,000 lines; see
// support/ScriptInput.h) and its first 20,000 lines (1 MB):
// - setting Text until the first paint of the visible lines (with the SQL
//   definition, so the highlighter is started too), against the text
//   storage and line table alone doing the same load, and against the
//   limit: copying the script's bytes into memory already there;
// - closing an editor while its highlighter is in the middle of a run.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "platform/NamedResources.h"
#include "platform/Thread.h"
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"
#include "support/SqlScriptGenerator.h"
#include "testkit/GuiTestSupport.h"

#include "support/Smoke.h"
#include "support/SqlDefinition.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

CodeEditFieldPtr NewEditor() {
    auto editor = std::make_shared<CodeEditField>();
    editor->SetBounds(0, 0, 800, 600);
    editor->SetIgnoreRepaint(false);
    editor->SetBackColor(Color::FromRGB(0xFFFFFF));
    editor->SetDisplayLineNumbers(true);
    editor->Event_Open();
    editor->SetSyntaxDefinition(Sql());
    return editor;
}

void BM_EditorSetTextUntilFirstPaint(benchmark::State& state) {
    const std::string& text = ScriptInput::Lines(size_t(state.range(0)));
    CodeEditFieldPtr editor = NewEditor();
    auto picture = std::make_shared<Picture>(800, 600);
    for (auto _ : state) {
        editor->SetText(text);
        editor->drawContents(picture->GetGraphics());
        benchmark::DoNotOptimize(editor->VisibleLineRange()->Length());
    }
    state.counters["lines"] = double(editor->LineCount());
    state.counters["MB"] = double(text.size()) / 1e6;
    editor->Event_Close();
}

// The same load into the bare storage and line table.
void BM_StorageSetText(benchmark::State& state) {
    const std::string& text = ScriptInput::Lines(size_t(state.range(0)));
    auto storage = std::make_shared<GapBuffer>();
    auto table = std::make_shared<LineManager>(storage, 4);
    for (auto _ : state) {
        storage->setText(text);
        table->setText(storage->Length());
        benchmark::DoNotOptimize(table->Count());
    }
    state.counters["lines"] = double(table->Count());
}

// The limit of a load: the script's bytes copied into room already there.
void BM_CopyScript(benchmark::State& state) {
    const std::string& text = ScriptInput::Lines(size_t(state.range(0)));
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["MB"] = double(text.size()) / 1e6;
}

// Close while a run is under way. With range(1) set, the line table is
// kept by the benchmark and freed outside the figure, which leaves the
// stopping of the highlighter and the detaching alone.
void BM_CloseWhileHighlighting(benchmark::State& state) {
    const std::string& text = ScriptInput::Lines(size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        CodeEditFieldPtr editor = NewEditor();
        editor->SetText(text);
        Cooperative::RunThreadsTurn(); // the run is under way
        // (The smoke pass's small text may be coloured in that one turn.)
        if (!editor->HighLighterTaskBusy() && !Smoke::On()) {
            state.SkipWithError("the highlighter was not running");
            break;
        }
        LineManagerPtr table = state.range(1) ? editor->lines() : nullptr;
        state.ResumeTiming();
        editor->Event_Close();
        state.PauseTiming();
        table.reset();
        editor.reset(); // the text goes with the editor, outside the figure
        state.ResumeTiming();
    }
}

} // namespace

ORVANE_BENCHMARK(BM_EditorSetTextUntilFirstPaint)
    ->Arg(SqlScriptGenerator::kLines1MB)
    ->Arg(SqlScriptGenerator::kLines10MB)
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_StorageSetText)
    ->Arg(SqlScriptGenerator::kLines1MB)
    ->Arg(SqlScriptGenerator::kLines10MB)
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_CopyScript)->Arg(SqlScriptGenerator::kLines10MB)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_CloseWhileHighlighting)
    ->Args({int64_t(SqlScriptGenerator::kLines1MB), 0})
    ->Args({int64_t(SqlScriptGenerator::kLines10MB), 0})
    ->Args({int64_t(SqlScriptGenerator::kLines10MB), 1})
    ->Iterations(Smoke::Iterations(5))
    ->Unit(benchmark::kMicrosecond);

ORVANE_BENCHMARK_GUI_MAIN();
