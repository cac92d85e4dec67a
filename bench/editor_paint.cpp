// Layout and painting of the editor control: the cost of a paint, of a
// keystroke until its repaint, of scrolling and of long lines should follow
// what is visible, not the size of the text. Each figure comes in pairs:
// the shared 10 MB script of 200,000 lines (highlighted) at line 100,000 against a
// 100-line text at line 10, and a 100,000-character line against a
// 100-character one. The first keystroke after a load has a figure of its
// own. The editor is 1000 x 800 with line numbers.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/NamedResources.h"
#include "platform/Thread.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Window.h"
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"
#include "support/SqlScriptGenerator.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"

#include "support/Smoke.h"
#include "support/SqlDefinition.h"
#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const int64_t kBigLine = ScriptInput::kKeystrokeBigTop,
              kSmallLine = ScriptInput::kKeystrokeSmallTop;

// An opened, highlighted editor holding text, scrolled to line `top`.
struct Editor {
    CodeEditFieldPtr editor = std::make_shared<CodeEditField>();
    PicturePtr screen = std::make_shared<Picture>(1000, 800);

    Editor(const std::string& text, int64_t top) {
        editor->SetBounds(0, 0, 1000, 800);
        editor->SetIgnoreRepaint(false);
        editor->SetBackColor(Color::FromRGB(0xFFFFFF));
        editor->SetTextFont("Monospace");
        editor->SetTextSize(12);
        editor->SetDisplayLineNumbers(true);
        editor->SetLeftMarginOffset(4);
        editor->Event_Open();
        editor->SetSyntaxDefinition(Sql());
        editor->SetText(text);
        editor->Event_GotFocus();
        Cooperative::RunThreadsUntilIdle(100000000);
        editor->changeScrollValues(0, top);
        Paint(true);
    }
    ~Editor() { editor->Event_Close(); }
    void Paint(bool everything) {
        if (everything)
            editor->InvalidateAllLines();
        editor->drawContents(screen->GetGraphics());
    }
    // Highlighting what the last edit changed.
    static void Highlight() { Cooperative::RunThreadsUntilIdle(100000000); }
};

const std::string& TextFor(int64_t big) {
    return ScriptInput::KeystrokeText(big != 0);
}

void BM_FullPaint(benchmark::State& state) {
    Editor e(TextFor(state.range(0)), state.range(0) ? kBigLine : kSmallLine);
    for (auto _ : state)
        e.Paint(true);
    state.counters["lines"] = double(e.editor->LineCount());
}

// One character typed, then taken back, near the top of the screen: the
// edit funnel, highlighting of the changed line, and the repaint. With
// range(1) below 2 the figure stops early, to show where the time goes:
// 0 the edit alone, 1 the edit and its highlighting.
void BM_KeystrokeUntilRepaint(benchmark::State& state) {
    Editor e(TextFor(state.range(0)), state.range(0) ? kBigLine : kSmallLine);
    const int64_t at = e.editor->CharPosAtLineNum(e.editor->ScrollPosition() + 3) + 5;
    int64_t painted = 0;
    e.editor->PaintBelowLine = [&](int64_t, Graphics&, int, int, int, int) { ++painted; };
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            e.editor->private_remove(at, 1, true);
        else
            e.editor->Insert(at, "x");
        typed = !typed;
        if (state.range(1) < 1)
            continue;
        Editor::Highlight();
        if (state.range(1) < 2)
            continue;
        e.Paint(false);
    }
    state.counters["linesPainted"] =
        benchmark::Counter(double(painted), benchmark::Counter::kAvgIterations);
}

// A key pressed in the editor shown in a window, until the event loop has
// painted it: the key goes through the window as a user's does, and the
// loop runs until the highlighter is idle and no paint is pending. Counts
// the paints per keystroke.
void BM_KeyInWindowUntilRepainted(benchmark::State& state) {
    auto window = std::make_shared<Window>();
    Editor e(TextFor(state.range(0)), state.range(0) ? kBigLine : kSmallLine);
    window->SetBounds(40, 40, 1000, 800);
    window->AddControl(e.editor);
    window->Show();
    e.editor->SetFocus();
    e.editor->SetCaretPos(e.editor->CharPosAtLineNum(e.editor->ScrollPosition() + 3) + 5);
    auto settle = [&] {
        int64_t painted = e.editor->PaintCount();
        // Until a pass of the loop finds nothing more to do.
        for (int i = 0; i < 1000; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents);
            if (e.editor->HighLighterTaskBusy())
                continue;
            if (e.editor->PaintCount() == painted && i > 0)
                break;
            painted = e.editor->PaintCount();
        }
    };
    settle();
    const int64_t before = e.editor->PaintCount();
    bool typed = false;
    for (auto _ : state) {
        SimulatedInput::Key(*e.editor, typed ? std::string(1, Keys::Backspace) : "x");
        typed = !typed;
        settle();
    }
    state.counters["paints"] = benchmark::Counter(double(e.editor->PaintCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// The first keystroke after Text, until repainted: each iteration loads the
// text anew (untimed, highlighting and a paint included), then types one
// character. range(1) 0 types at the caret, where a load leaves it (the
// start); 1 scrolls to the benchmark's line first (untimed) and types there,
// as the keystroke benchmark does.
void BM_FirstKeystrokeAfterText(benchmark::State& state) {
    const bool big = state.range(0) != 0;
    const int64_t top = big ? kBigLine : kSmallLine;
    Editor e(TextFor(state.range(0)), top);
    // One keystroke drawn before, so that the figure holds no first-time
    // cost of the process (such as the typed glyph's first drawing).
    e.editor->Insert(0, "x");
    Editor::Highlight();
    e.Paint(false);
    int64_t painted = 0;
    e.editor->PaintBelowLine = [&](int64_t, Graphics&, int, int, int, int) { ++painted; };
    for (auto _ : state) {
        state.PauseTiming();
        e.editor->SetText(TextFor(state.range(0)));
        Editor::Highlight();
        int64_t at = 0;
        if (state.range(1)) {
            e.editor->changeScrollValues(0, top);
            at = e.editor->CharPosAtLineNum(top + 3) + 5;
        }
        e.Paint(true);
        // Before a key arrives, the event loop has handled what the load
        // left for it (a yield point of the edit would do it otherwise,
        // which one inside a key handler never does).
        QApplication::processEvents(QEventLoop::AllEvents);
        painted = 0;
        state.ResumeTiming();
        e.editor->Insert(at, "x");
        Editor::Highlight();
        e.Paint(false);
    }
    state.counters["linesPainted"] = double(painted);
}

// Down by a page (range 1) or a line, and back, each followed by its paint.
void BM_Scroll(benchmark::State& state) {
    Editor e(TextFor(state.range(0)), state.range(0) ? kBigLine : kSmallLine);
    const int64_t top = e.editor->ScrollPosition();
    const int64_t step = state.range(1) ? e.editor->MaxVisibleLines() : 1;
    bool down = true;
    for (auto _ : state) {
        e.editor->SetScrollPosition(down ? top + step : top);
        down = !down;
        e.Paint(false);
    }
}

std::string LongLineText(int64_t length) {
    std::string line;
    while (int64_t(line.size()) < length)
        line += "SELECT a, 'b' ";
    line.resize(size_t(length));
    return "-- a long line\n" + line + "\nSELECT 1;\n";
}

// A paint with a long line across the view, scrolled into its middle.
void BM_LongLinePaint(benchmark::State& state) {
    Editor e(LongLineText(state.range(0)), 0);
    e.editor->changeScrollValues(int64_t(e.editor->maxScrollX() / 2), 0);
    e.Paint(true);
    for (auto _ : state)
        e.Paint(true);
    state.counters["scrolledX"] = double(e.editor->ScrollPositionX());
}

// A click on the long line turned into a caret position (two places taken
// in turn, so that the caret moves each time).
void BM_LongLineClickToCaret(benchmark::State& state) {
    Editor e(LongLineText(state.range(0)), 0);
    e.editor->changeScrollValues(int64_t(e.editor->maxScrollX() / 2), 0);
    e.Paint(true);
    const int y = int(e.editor->TextHeight() * 1.5);
    bool left = true;
    for (auto _ : state) {
        const int64_t pos = e.editor->CharPosAtXY(left ? 300 : 700, y);
        e.editor->SetCaretPos(pos);
        left = !left;
        benchmark::DoNotOptimize(pos);
    }
}

} // namespace

ORVANE_BENCHMARK(BM_FullPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_KeystrokeUntilRepaint)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_KeyInWindowUntilRepainted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_FirstKeystrokeAfterText)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_Scroll)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(
    benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_LongLinePaint)
    ->Arg(100)
    ->Arg(Smoke::Size(100000, 1000))
    ->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_LongLineClickToCaret)
    ->Arg(100)
    ->Arg(Smoke::Size(100000, 1000))
    ->Unit(benchmark::kMicrosecond);

ORVANE_BENCHMARK_GUI_MAIN();
