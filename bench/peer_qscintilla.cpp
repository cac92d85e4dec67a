// The peer's figures on the shared 10 MB script (support/ScriptInput.h):
// QScintilla's SQL lexer over the whole text (BM_QsciColouriseScript, to set
// beside highlight_background's BM_BackgroundWholeScript), and the growth of
// the resident set after its text is set and after it is coloured, per byte
// of text (beside editor_memory's BM_ResidentGrowth), and a key pressed in
// its window until the event loop has painted it (beside editor_paint's
// BM_KeyInWindowUntilRepainted, on the same texts). Empty where the library
// was not found.
#include "support/BenchProgram.h"
#include "support/ScriptInput.h"

// After the script generator, which names a lambda "emit": the peer's
// headers bring Qt's keyword macros.
#include "support/QsciPeer.h"

#include <benchmark/benchmark.h>

#if ORVANE_HAVE_QSCINTILLA
#include <QApplication>
#include <QKeyEvent>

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

// Counts the paints of the peer's text area.
class PaintCounter : public QObject {
public:
    int64_t paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_QsciKeyInWindowUntilRepainted(benchmark::State& state) {
    const bool big = state.range(0) != 0;
    QsciPeer::Editor editor;
    QsciScintilla& view = editor.View();
    view.move(40, 40);
    editor.SetText(ScriptInput::KeystrokeText(big));
    const int64_t top = big ? ScriptInput::kKeystrokeBigTop : ScriptInput::kKeystrokeSmallTop;
    view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, (unsigned long)top);
    const long at = long(view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                            (unsigned long)(top + 3))) +
                    5;
    view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, (unsigned long)at);
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    view.show();
    view.setFocus();
    auto settle = [&] {
        int64_t painted = counter.paints;
        // Until a pass of the loop finds nothing more to do.
        for (int i = 0; i < 1000; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents);
            if (counter.paints == painted && i > 0)
                break;
            painted = counter.paints;
        }
    };
    settle();
    const int64_t before = counter.paints;
    bool typed = false;
    for (auto _ : state) {
        const int key = typed ? Qt::Key_Backspace : Qt::Key_X;
        const QString text = typed ? QString(QChar(8)) : QStringLiteral("x");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &press);
        QApplication::sendEvent(&view, &release);
        typed = !typed;
        settle();
    }
    state.counters["paints"] =
        benchmark::Counter(double(counter.paints - before), benchmark::Counter::kAvgIterations);
    state.counters["shared_input"] = ScriptInput::Shared() ? 1 : 0;
}
ORVANE_BENCHMARK(BM_QsciKeyInWindowUntilRepainted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
#endif

ORVANE_BENCHMARK_GUI_MAIN();
