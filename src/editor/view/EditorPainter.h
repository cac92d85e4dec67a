#pragma once
// EditorPainter: the drawing of the editor's paint pass, into a back buffer
// kept between passes, and of its gutter, a picture of its own composed into
// the buffer.
//
// Only the lines marked invalid (all of them on a full refresh), the
// lines of the current and the previous selection, and, when the caret has
// gone to another line, the caret line as drawn last and the new one (the
// gutter and the owner's line background mark the caret line) are
// redrawn; every other pixel comes from the buffer. Each redrawn line gets, in order, its
// background, its coloured bands (highlighted ranges, the line's own
// background words, the selection, the one-shot bracket highlight), the
// owner's drawing below the line, its text, the owner's drawing above it,
// the closing line of a folded block, the trailing suggestion and its gutter
// cell.
//
// The painter reads the control's EditorStyle (colours, fonts, what is
// shown) directly; the control fills an EditorPaintState for the pass (the
// text, the scroll position, the selection and the marks) and
// EditorPaintHooks (its owner's events and its mapping). The painter changes
// none of them. Main thread only.
#include "editor/text/CharSelection.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/TextLine.h"
#include "editor/view/EditorStyle.h"
#include "platform/Variant.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/gui/Rect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Window;

// What a pass shows besides the style: the text, where it stands and what
// marks it. Filled by the control for one pass; the style is read from the
// EditorStyle the painter was made with.
struct EditorPaintState {
    LineManagerPtr lines;
    GapBufferPtr storage;
    int gutterWidth = 0;  // the whole gutter, folding column included
    int foldingWidth = 0; // the folding column
    int64_t textLeft = 0; // the x of a line's text
    double lineHeight = 0;
    int64_t scrollTop = 0; // the first line shown, counted in shown lines with folding
    int64_t maxVisibleLines = 0;
    bool fullRefresh = false;
    DictionaryPtr invalidLines;
    bool hasFocus = false;
    bool foldings = false;
    bool indentVisually = false;
    int64_t selStart = 0, selLength = 0, caretLine = -1;
    std::string_view trailingSuggestion;
    double suggestionX = 0;
    CharSelectionManager* highlightedRanges = nullptr;
    CharSelectionPtr matchingBlock;
    DictionaryPtr bookmarks;
    // The gutter's pictures, asked for only when a cell shows one.
    using PictureSource = PicturePtr (*)();
    PictureSource blockStartImage = nullptr, blockEndImage = nullptr, blockFoldedImage = nullptr,
                  bookmarkImage = nullptr;
};

// The control's side of a pass. An empty hook is an event nobody handles.
struct EditorPaintHooks {
    // The owner's background for a line; true when it gives one.
    std::function<bool(int64_t line, Color& color)> lineBackground;
    std::function<void(int64_t line, Graphics& g, int x, int y, int width, int height)> belowLine;
    std::function<void(int64_t line, Graphics& g, int x, int y, int width, int height)> aboveLine;
    // The owner's bookmark picture for a line; none for the standard one.
    std::function<PicturePtr(int64_t line)> bookmarkIcon;
    // The control's mapping: the x and y of an offset on a line.
    std::function<void(int64_t offset, int64_t line, double& x, double& y)> xyAtCharPos;
};

class EditorPainter {
public:
    // The painter reads the style as it is at each pass; it must outlive it.
    explicit EditorPainter(const EditorStyle& style) : mStyle(style) {}

    // Makes the back buffer width by height unless it has that size; true
    // when it was made (the control then recomputes and invalidates).
    bool EnsureBackBuffer(const Window* window, int width, int height);
    const PicturePtr& BackBuffer() const { return mBackBuffer; }

    // The lines of the text that need it, into the back buffer, then the
    // gutter and the frame over it. Sets the text font on the buffer and on
    // the screen g. Gives the first line looked at and the count looked at.
    struct Lines {
        int64_t first = 0;
        int64_t count = 0;
        std::vector<int64_t> drawn; // the lines drawn anew, in order
    };
    Lines PaintLines(Graphics& g, const Window* window, const EditorPaintState& s,
                     const EditorPaintHooks& hooks);

    // Makes the gutter picture of G's height and, when it was made, the
    // view scrolled or everything is to be redrawn, clears it.
    void PrepareGutter(Graphics& G, const Window* window, const EditorPaintState& s);

    // The selection the last pass drew (its lines are drawn again by the
    // next pass, to take it away).
    const CharSelectionPtr& PreviouslyDrawnSelection() const { return mPreviouslyDrawnSelection; }
    // The caret line as the last pass drew it (-1 before the first).
    int64_t DrawnCaretLine() const { return mDrawnCaretLine; }

    // The back buffer onto the screen as it is: all of it, or the areas.
    void Copy(Graphics& g, const std::vector<Rect>* areas = nullptr);
    // The back buffer onto the screen with the text area dimmed but for the
    // block at x, y, w, h (text-area coordinates); width and height are the
    // control's.
    void CopyWithBlockOutline(Graphics& g, int width, int height, int gutterWidth, int x, int y,
                              int w, int h);

    // The transient overlays, drawn straight on the screen.
    static void PaintBracketOval(Graphics& g, double x, double y);
    static void PaintCaretLine(Graphics& g, double x, double y, double height, Color color,
                               bool thick);

private:
    void PaintBand(Graphics& G, const CharSelection& r, TextLine& line, int64_t i, double top,
                   const EditorPaintState& s, const EditorPaintHooks& hooks);
    void PaintGutterCell(TextLine& line, int64_t i, double y, double gHeight,
                         const EditorPaintState& s, const EditorPaintHooks& hooks);

    const EditorStyle& mStyle;
    PicturePtr mBackBuffer;
    PicturePtr mGutter;
    CharSelectionPtr mPreviouslyDrawnSelection;
    int64_t mDrawnCaretLine = -1;
    int64_t mLastDrawnTopLine = -1;
};
