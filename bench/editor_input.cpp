// Keyboard-side editing on the generated SQL script of 1 MB (20,000 lines)
// and 10 MB (200,000 lines):
// - ReindentText of the whole script (the figures for 1 MB and 10 MB show
//   whether the pass is linear);
// - Select All + Copy, and a paste of the whole script into an empty
//   editor, against setting the same text;
// - undoing that paste.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/NamedResources.h"
#include "platform/gui/Clipboard.h"
#include "support/BenchProgram.h"
#include "support/SqlScriptGenerator.h"
#include "testkit/GuiTestSupport.h"

#include "support/Smoke.h"
#include "support/SqlDefinition.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times whole-script editing operations on an editor that is opened but never put in a window or
// painted. The benchmarks that take this editor keep one for all their iterations, so whatever an
// operation changes has to be put back between passes, with the timer paused. Only the reindent
// run asks for the SQL definition; the others go without, which keeps highlighting out of their
// figures. The paste and undo runs take their text from the clipboard, which must be filled before
// their loops start.
CodeEditFieldPtr NewEditor(bool withDefinition) {
    auto editor = std::make_shared<CodeEditField>();
    editor->SetBounds(0, 0, 800, 600);
    editor->SetIgnoreRepaint(false);
    editor->SetBackColor(Color::FromRGB(0xFFFFFF));
    editor->Event_Open();
    if (withDefinition)
        editor->SetSyntaxDefinition(Sql());
    return editor;
}

void BM_ReindentText(benchmark::State& state) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)));
    CodeEditFieldPtr editor = NewEditor(true);
    for (auto _ : state) {
        state.PauseTiming();
        // Loaded anew for each pass, because the pass before left reindented text behind and a
        // second run over that would be different work.
        editor->SetText(text);
        state.ResumeTiming();
        editor->ReindentText();
        benchmark::DoNotOptimize(editor->TextLength());
    }
    state.counters["lines"] = double(editor->LineCount());
    editor->Event_Close();
}

// The reference: the same text set into an editor without highlighting.
void BM_SetText(benchmark::State& state) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)));
    CodeEditFieldPtr editor = NewEditor(false);
    for (auto _ : state) {
        // From the second iteration on, this replaces a script already loaded, while the paste
        // below starts from an empty editor.
        editor->SetText(text);
        benchmark::DoNotOptimize(editor->LineCount());
    }
    editor->Event_Close();
}

void BM_SelectAllCopy(benchmark::State& state) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)));
    CodeEditFieldPtr editor = NewEditor(false);
    editor->SetText(text);
    for (auto _ : state) {
        // The previous pass ended with the whole script selected, so the selection is moved first;
        // this is timed along with the copy.
        editor->SetSelStart(0);
        editor->_EditSelectAll_Action();
        editor->Copy();
    }
    editor->Event_Close();
}

void BM_PasteIntoEmpty(benchmark::State& state) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)));
    Clipboard::SetText(text);
    CodeEditFieldPtr editor = NewEditor(false);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the second paste would go into a text that already holds the script, and
        // the work would grow with each iteration.
        editor->SetText("");
        state.ResumeTiming();
        editor->Paste();
        benchmark::DoNotOptimize(editor->LineCount());
    }
    editor->Event_Close();
}

void BM_UndoPaste(benchmark::State& state) {
    const std::string& text = SqlScriptGenerator::Cached(size_t(state.range(0)));
    Clipboard::SetText(text);
    CodeEditFieldPtr editor = NewEditor(false);
    for (auto _ : state) {
        state.PauseTiming();
        editor->SetText("");
        // Pasted again for each iteration, untimed, since every Undo uses up the paste it takes
        // back.
        editor->Paste();
        state.ResumeTiming();
        editor->Undo();
        benchmark::DoNotOptimize(editor->LineCount());
    }
    editor->Event_Close();
}

} // namespace

// From 20,000 to 200,000 lines, a linear pass takes about ten times as long and a quadratic one
// about a hundred times.
ORVANE_BENCHMARK(BM_ReindentText)
    ->Arg(SqlScriptGenerator::kLines1MB)
    ->Arg(SqlScriptGenerator::kLines10MB)
    ->Iterations(Smoke::Iterations(3))
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_SetText)->Arg(SqlScriptGenerator::kLines10MB)->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_SelectAllCopy)
    ->Arg(SqlScriptGenerator::kLines10MB)
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_PasteIntoEmpty)
    ->Arg(SqlScriptGenerator::kLines10MB)
    ->Unit(benchmark::kMillisecond);
ORVANE_BENCHMARK(BM_UndoPaste)->Arg(SqlScriptGenerator::kLines10MB)->Unit(benchmark::kMillisecond);

ORVANE_BENCHMARK_GUI_MAIN();
