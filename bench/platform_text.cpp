// One editor-like frame: 60 lines of 20 coloured runs each, drawn through
// Graphics with prepared text runs, through Graphics with plain strings, and
// with a raw QPainter and QStaticText, the baseline the first must stay
// within 1.5 times of. Also the cost of all caret positions of one line.
#include "platform/gui/Fonts.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "support/BenchProgram.h"
#include "testkit/GuiTestSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// A frame is 60 * 20 = 1,200 runs on a picture of 1400 by 900 pixels, the height being 60 lines of
// 15.
constexpr int kLines = 60, kRuns = 20, kLineHeight = 15, kWidth = 1400;
// RunText() and the colour choice index these tables modulo a literal 20 and 5, so a change in
// either table's length needs the same change there.
const char* const kWords[] = {"SELECT", "name", ",",      "count(*)", "FROM", "customers", "WHERE",
                              "city",   "=",    "'Lyon'", "AND",      "id",   ">",         "42",
                              "GROUP",  "BY",   "ORDER",  "LIMIT",    "100",  ";"};
const Color kColours[] = {Color(0, 0, 160), Color(0, 0, 0), Color(128, 0, 128), Color(0, 128, 0),
                          Color(160, 80, 0)};

std::string RunText(int line, int run) {
    return kWords[(line * 7 + run) % 20];
}

void BM_EditorFrameTextRuns(benchmark::State& state) {
    auto pic = std::make_shared<Picture>(kWidth, kLines * kLineHeight);
    Graphics g = pic->GetGraphics();
    g.TextFont = Fonts::kMonospace;
    g.TextSize = 10;
    // Built once, outside the timed loop, and stored line by line, so that run r of line l is
    // found at l * kRuns + r in every frame.
    std::vector<TextRun> runs;
    for (int l = 0; l < kLines; ++l)
        for (int r = 0; r < kRuns; ++r)
            runs.emplace_back(RunText(l, r));
    double space = g.StringWidth(" ");
    for (auto _ : state) {
        g.ForeColor = Color(255, 255, 255);
        g.FillRect(0, 0, kWidth, kLines * kLineHeight);
        for (int l = 0; l < kLines; ++l) {
            // y is the text's baseline, 3 pixels above the bottom of its row: 12 for the first
            // line, 897 for the last.
            double x = 4, y = (l + 1) * kLineHeight - 3;
            for (int r = 0; r < kRuns; ++r) {
                const TextRun& run = runs[size_t(l * kRuns + r)];
                g.ForeColor = kColours[(l + r) % 5];
                g.DrawTextRun(run, x, y);
                // The width is asked for inside the loop, so a frame's time covers measuring as
                // well as drawing.
                x += g.TextRunWidth(run) + space;
            }
        }
        benchmark::DoNotOptimize(pic.get());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kRuns);
}

void BM_EditorFrameStrings(benchmark::State& state) {
    auto pic = std::make_shared<Picture>(kWidth, kLines * kLineHeight);
    Graphics g = pic->GetGraphics();
    g.TextFont = Fonts::kMonospace;
    g.TextSize = 10;
    double space = g.StringWidth(" ");
    for (auto _ : state) {
        g.ForeColor = Color(255, 255, 255);
        g.FillRect(0, 0, kWidth, kLines * kLineHeight);
        for (int l = 0; l < kLines; ++l) {
            double x = 4, y = (l + 1) * kLineHeight - 3;
            for (int r = 0; r < kRuns; ++r) {
                // The string is made anew for each run, so this figure includes building it,
                // drawing it and measuring it.
                std::string text = RunText(l, r);
                g.ForeColor = kColours[(l + r) % 5];
                g.DrawString(text, x, y);
                x += g.StringWidth(text) + space;
            }
        }
        benchmark::DoNotOptimize(pic.get());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kRuns);
}

void BM_EditorFrameRawQPainter(benchmark::State& state) {
    // The same picture format and font as the Graphics runs.
    auto pic = std::make_shared<Picture>(kWidth, kLines * kLineHeight);
    QImage image(kWidth, kLines * kLineHeight, pic->Image().format());
    QFont font(QString::fromStdString(Fonts::MonospaceFamily()));
    font.setPixelSize(Fonts::PixelSize(Fonts::kMonospace, 10));
    font.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF fm(font);
    std::vector<QStaticText> runs;
    std::vector<double> widths;
    for (int l = 0; l < kLines; ++l)
        for (int r = 0; r < kRuns; ++r) {
            QString text = QString::fromStdString(RunText(l, r));
            QStaticText st(text);
            // Plain text spares QStaticText the check for rich text that its default format makes.
            st.setTextFormat(Qt::PlainText);
            // Lays the text out now, with the font and the untransformed state the painter uses
            // below; otherwise the first frame would pay for the layout.
            st.prepare(QTransform(), font);
            runs.push_back(st);
            // Measured ahead, so unlike the two Graphics benchmarks the baseline's frames only add
            // up stored widths.
            widths.push_back(fm.horizontalAdvance(text));
        }
    QColor colours[5];
    for (int i = 0; i < 5; ++i)
        colours[i] = QColor(kColours[i].Red, kColours[i].Green, kColours[i].Blue);
    double space = fm.horizontalAdvance(' '), ascent = fm.ascent();
    QPainter p(&image);
    p.setFont(font);
    for (auto _ : state) {
        p.fillRect(QRect(0, 0, kWidth, kLines * kLineHeight), Qt::white);
        for (int l = 0; l < kLines; ++l) {
            double x = 4, y = (l + 1) * kLineHeight - 3;
            for (int r = 0; r < kRuns; ++r) {
                size_t i = size_t(l * kRuns + r);
                p.setPen(colours[(l + r) % 5]);
                // drawStaticText takes the top left corner of the text, not its baseline, hence
                // the ascent is subtracted.
                p.drawStaticText(QPointF(x, y - ascent), runs[i]);
                x += widths[i] + space;
            }
        }
        benchmark::DoNotOptimize(&image);
    }
    state.SetItemsProcessed(state.iterations() * kLines * kRuns);
}

void BM_CaretPositionsOfALine(benchmark::State& state) {
    // Nothing is drawn here; the tiny picture only supplies a Graphics to measure with.
    auto pic = std::make_shared<Picture>(4, 4);
    Graphics g = pic->GetGraphics();
    g.TextFont = Fonts::kMonospace;
    g.TextSize = 10;
    std::string line;
    for (int r = 0; r < kRuns; ++r)
        line += RunText(3, r) + " ";
    for (auto _ : state)
        benchmark::DoNotOptimize(g.CaretPositions(line));
    state.counters["chars"] = double(line.size());
}
} // namespace

ORVANE_BENCHMARK(BM_EditorFrameRawQPainter)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_EditorFrameTextRuns)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_EditorFrameStrings)->Unit(benchmark::kMicrosecond);
ORVANE_BENCHMARK(BM_CaretPositionsOfALine)->Unit(benchmark::kMicrosecond);

// The GUI set-up and the font mode come before the benchmarks run, since these create pictures and
// fonts as soon as they start.
ORVANE_BENCHMARK_PROGRAM(int argc, char** argv) {
    GuiTest::InitForTests(argc, argv);
    Fonts::SetTestMode(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
