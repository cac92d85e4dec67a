// The memory an editor control holding the 10 MB SQL script (200,000 lines,
// the shared input file; see support/ScriptInput.h) takes: the growth of the resident set after
// Text is set, and after the highlighter has coloured every line, per byte of the script's UTF-8
// text. The editor is made, shown and painted with a short text first, so fonts and pictures are
// not counted.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/NamedResources.h"
#include "platform/Thread.h"
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"
#include "testkit/GuiTestSupport.h"

#include "support/SqlDefinition.h"
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The resident set of the process in bytes, after handing freed heap back.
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

void BM_ResidentGrowth(benchmark::State& state) {
    const std::string& text = ScriptInput::Text();
    auto screen = std::make_shared<Picture>(1000, 800);
    double afterText = 0, afterHighlighting = 0;
    int64_t highlighted = 0;
    for (auto _ : state) {
        auto editor = std::make_shared<CodeEditField>();
        editor->SetBounds(0, 0, 1000, 800);
        editor->SetIgnoreRepaint(false);
        editor->SetBackColor(Color::FromRGB(0xFFFFFF));
        editor->SetDisplayLineNumbers(true);
        editor->Event_Open();
        editor->SetSyntaxDefinition(Sql());
        editor->SetText("SELECT 1;\n");
        Cooperative::RunThreadsUntilIdle(100000000);
        editor->drawContents(screen->GetGraphics());
        const double before = ResidentBytes();
        editor->SetText(text);
        afterText = ResidentBytes() - before;
        Cooperative::RunThreadsUntilIdle(100000000);
        editor->drawContents(screen->GetGraphics());
        afterHighlighting = ResidentBytes() - before;
        // Measured first: asking for a line makes its object.
        const TextLinePtr last = editor->lines()->getLine(editor->LineCount() - 2);
        highlighted = last && last->highlighted && !last->words.empty() ? 1 : 0;
        editor->Event_Close();
    }
    const double size = double(text.size());
    state.counters["MB"] = size / 1e6;
    state.counters["shared_input"] = ScriptInput::Shared() ? 1 : 0;
    state.counters["set_text_bytes_per_byte"] = afterText / size;
    state.counters["highlighted_bytes_per_byte"] = afterHighlighting / size;
    state.counters["set_text_MB"] = afterText / 1e6;
    state.counters["highlighted_MB"] = afterHighlighting / 1e6;
    state.counters["last_lines_highlighted"] = double(highlighted);
}
ORVANE_BENCHMARK(BM_ResidentGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

ORVANE_BENCHMARK_GUI_MAIN();
