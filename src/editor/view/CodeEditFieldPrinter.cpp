/*
 * Prints a range of editor lines down a Graphics surface, with optional line numbers. DrawBlock
 * has PrinterPaintTextLine paint each line, uses the row count it returns to move the baseline
 * down, and stops when the area is full. Its result is the index of the last line handled, from
 * which a caller can work out where to go on.
 */
#include "editor/view/CodeEditFieldPrinter.h"
#include "editor/view/TextLinePaint.h"

#include "platform/Yield.h"

#include <string>

CodeEditFieldPrinter::CodeEditFieldPrinter(Graphics* g_, const GapBufferPtr& storage,
                                           const LineManagerPtr& lines_, Color defaultColor_,
                                           bool displayInvisible_, bool indentVisually_)
    : defaultColor(defaultColor_), displayInvisible(displayInvisible_), g(g_),
      indentVisually(indentVisually_), lines(lines_), TextStorage(storage) {}

int64_t CodeEditFieldPrinter::DrawBlock(int64_t x, int64_t y, int64_t width, int64_t height,
                                        const DataRangePtr& block, bool wrap, bool numbers) {
    if (!g)
        return -1;
    const int64_t count = lines ? lines->Count() : 0;
    const int64_t first = block ? block->Offset() : 0;
    const int64_t last = block ? block->Offset() + block->Length() - 1 : count - 1;
    const double rowHeight = g->TextHeight();
    const double ascent = g->TextAscent();
    int64_t baseline = int64_t(double(y) + ascent);
    int64_t gutter = 0;
    // Sized for the largest number printed, so the text starts at the same x on every line; a last
    // index of 99 reserves room for "100." plus 4.
    if (numbers)
        gutter = int64_t(g->StringWidth(std::to_string(last + 1) + ".") + 4);
    for (int64_t i = first; i <= last; ++i) {
        TextLinePtr line = lines ? lines->getLine(i) : nullptr;
        if (!line)
            continue;
        const int64_t rows = PrinterPaintTextLine(*line, TextStorage.get(), *g, double(x + gutter),
                                                  double(baseline), width - gutter, defaultColor,
                                                  displayInvisible, wrap, indentVisually);
        if (numbers) {
            const std::string label = std::to_string(i + 1);
            g->ForeColor = Color::FromRGB(0x888888);
            g->DrawString(label, double(x + gutter) - g->StringWidth(label + ".") - 2,
                          double(baseline));
            g->ForeColor = Color::FromRGB(0xCCCCCC);
            const int sepX = int(x + gutter - 2);
            const int top = int(double(baseline) - ascent);
            // Spans all rows of a wrapped line, so the separator has no gaps.
            g->DrawLine(sepX, top, sepX, int(double(top) + rowHeight * double(rows)));
        }
        const int64_t next = int64_t(rowHeight * double(rows) + double(baseline));
        // Line i is already painted; the test is whether the next baseline still fits. With y 0,
        // ascent 12, row height 15 and height 40, the baselines are 12, 27 and 42, so printing
        // stops after the second line.
        if (double(y + height) < double(next) || double(next) > g->Height())
            return i;
        baseline = next;
        Cooperative::YieldPoint();
    }
    return last;
}
