// The peer's figures on the shared 10 MB script (support/ScriptInput.h):
// QScintilla's SQL lexer over the whole text (BM_QsciColouriseScript, to set
// beside highlight_background's BM_BackgroundWholeScript), and the growth of
// the resident set after its text is set and after it is coloured, per byte
// of text (beside editor_memory's BM_ResidentGrowth). Empty where the
// library was not found.
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"

// After the script generator, which names a lambda "emit": the peer's
// headers bring Qt's keyword macros.
#include "support/QsciPeer.h"

#include <benchmark/benchmark.h>

#if ORVANE_HAVE_QSCINTILLA
#include <QApplication>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

double ResidentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void BM_QsciColouriseScript(benchmark::State& state) {
    const std::string& text = ScriptInput::Text();
    int64_t styled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<QsciPeer::Editor>();
        editor->SetText(text);
        state.ResumeTiming();
        editor->ColouriseAll();
        styled = editor->StyledEnd();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["styled_MB"] = double(styled) / 1e6;
    state.counters["shared_input"] = ScriptInput::Shared() ? 1 : 0;
}
ORVANE_BENCHMARK(BM_QsciColouriseScript)->Unit(benchmark::kMillisecond);

void BM_QsciResidentGrowth(benchmark::State& state) {
    const std::string& text = ScriptInput::Text();
    double afterText = 0, afterColouring = 0;
    for (auto _ : state) {
        auto editor = std::make_unique<QsciPeer::Editor>();
        editor->View().show();
        editor->SetText("SELECT 1;\n");
        editor->ColouriseAll();
        QApplication::processEvents();
        const double before = ResidentBytes();
        editor->SetText(text);
        afterText = ResidentBytes() - before;
        editor->ColouriseAll();
        QApplication::processEvents();
        afterColouring = ResidentBytes() - before;
    }
    const double size = double(text.size());
    state.counters["shared_input"] = ScriptInput::Shared() ? 1 : 0;
    state.counters["set_text_bytes_per_byte"] = afterText / size;
    state.counters["highlighted_bytes_per_byte"] = afterColouring / size;
}
ORVANE_BENCHMARK(BM_QsciResidentGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
#endif

ORVANE_BENCHMARK_GUI_MAIN();
