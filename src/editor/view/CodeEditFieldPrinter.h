#pragma once
// CodeEditFieldPrinter: draws a run of an editor's lines onto a graphics
// context (a printer page or a picture), as the editor colours them, with
// optional line numbers and wrapping, one page at a time. It shares the
// editor's storage and line table; DrawBlock keeps no state, so one
// printer serves every page: the caller passes what is still to draw.
#include "editor/text/DataRange.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "platform/gui/Graphics.h"

#include <memory>

class CodeEditFieldPrinter {
public:
    CodeEditFieldPrinter(Graphics* g, const GapBufferPtr& storage, const LineManagerPtr& lines,
                         Color defaultColor, bool displayInvisible, bool indentVisually);
    virtual ~CodeEditFieldPrinter() = default;

    // Draws lines into (x, y, width, height) from the block's first line (all
    // lines without one) until the page is full. Returns the last line drawn
    // (the block's last index when all fit), or -1 without a context.
    virtual int64_t DrawBlock(int64_t x, int64_t y, int64_t width, int64_t height,
                              const DataRangePtr& block, bool wrap, bool numbers);

protected:
    Color defaultColor;
    bool displayInvisible = false;
    Graphics* g = nullptr;
    bool indentVisually = false;
    LineManagerPtr lines;
    GapBufferPtr TextStorage;
};
using CodeEditFieldPrinterPtr = std::shared_ptr<CodeEditFieldPrinter>;
