#pragma once
// EditorView: what the editor shows of its document and where, apart from
// the text itself: the scroll position, the lines to repaint and the
// repaint requests, the caret's blink phase and the one-pass overlays, the
// metrics picture every measure is made on, the mapping of characters to
// pixels and back, and the painter with its back buffer.
//
// Layout: every line's text starts at textLeft = LeftMarginOffset +
// gutter width - ScrollX (plus its visual indent); the line of shown index v
// fills the band from (v - ScrollY) * LineHeight to that plus LineHeight.
// ScrollY counts shown lines (hidden lines of a fold take none), ScrollX
// pixels.
//
// Invalidation: a line marked invalid is redrawn at the next pass, every
// line after InvalidateLine(-1) (a full refresh); a pass ends with
// PassPainted, which starts a fresh table.
//
// The view reads the style the control owns and the lines and text it is
// handed; it changes neither. Main thread only.
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/view/EditorPainter.h"
#include "editor/view/EditorStyle.h"
#include "editor/view/LineMapping.h"
#include "platform/Dictionary.h"
#include "platform/gui/Picture.h"

#include <cstdint>

class EditorView {
public:
    explicit EditorView(const EditorStyle& style) : mStyle(style), mPainter(style) {}
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    const EditorStyle& Style() const { return mStyle; }
    EditorPainter& Painter() { return mPainter; }

    // ---- Scrolling: the first shown line and the pixels scrolled sideways.
    int64_t ScrollY() const { return mScrollY; }
    int64_t ScrollX() const { return mScrollX; }
    void SetScrollY(int64_t v) { mScrollY = v; }
    void SetScrollX(int64_t v) { mScrollX = v; }

    // ---- Invalidation and repaint requests.
    // Marks the line for the next pass; a negative index stands for every
    // line (its key is kept all the same).
    void InvalidateLine(int64_t line);
    bool FullRefresh() const { return mFullRefresh; }
    void SetFullRefresh(bool v) { mFullRefresh = v; }
    // The lines marked since the last pass (made on first use).
    const DictionaryPtr& InvalidLines();
    // The pass is done: no line is marked any more. A fresh table rather than
    // a cleared one: a table that once held every line of a large text
    // would keep its size, and clearing it would cost that much each pass.
    void PassPainted();
    // Whether a repaint of everything, or of the caret only, was asked for
    // since the last pass.
    bool RepaintAsked() const { return mRepaintAsked; }
    void SetRepaintAsked(bool v) { mRepaintAsked = v; }
    bool CaretRepaintAsked() const { return mCaretRepaintAsked; }
    void SetCaretRepaintAsked(bool v) { mCaretRepaintAsked = v; }

    // ---- The caret's blink phase: true while the caret is hidden. Each
    // pass flips it and draws the caret when it turned false.
    bool CaretPhase() const { return mCaretPhase; }
    void SetCaretPhase(bool hidden) { mCaretPhase = hidden; }
    bool FlipCaretPhase() { return mCaretPhase = !mCaretPhase; }

    // ---- The oval around a matching bracket, drawn for one pass (x < 0:
    // none).
    double BracketOvalX() const { return mOvalX; }
    double BracketOvalY() const { return mOvalY; }
    void SetBracketOval(double x, double y) {
        mOvalX = x;
        mOvalY = y;
    }

    // ---- The longest line, which sets the horizontal scroll range: its
    // length when last measured and its width in pixels.
    int64_t LongestLineLength() const { return mLongestLength; }
    double LongestLinePixels() const { return mLongestPixels; }
    void SetLongestLine(int64_t length, double pixels) {
        mLongestLength = length;
        mLongestPixels = pixels;
    }
    void SetLongestLinePixels(double pixels) { mLongestPixels = pixels; }

    // ---- Metrics.
    // The metrics picture, its graphics set to the text font and size, plain.
    const PicturePtr& MetricsPicture();
    Graphics& Metrics() { return MetricsPicture()->GetGraphics(); }
    // The height of a line band: the text font's height plus one. The font's
    // height is measured when it is 0 (SetTextHeight(0) asks for that).
    double LineHeight();
    void SetTextHeight(int64_t height) { mTextHeight = height; }
    // The gutter's width as last measured (0: to be measured).
    int64_t GutterWidth() const { return mGutterWidth; }
    void ResetGutterWidth() { mGutterWidth = 0; }
    // Measures and keeps the gutter's width for a text of lineCount lines:
    // the widest line number in bold plus 10, plus the fold strip (its
    // marker and 2) when a fold marker is given.
    int64_t MeasureGutterWidth(int64_t lineCount, const PicturePtr& foldMarker, bool foldings);

    // ---- Mapping.
    LineMapping& Mapping() { return mMapping; }
    // The x of the offset from textLeft (the line's visual indent included).
    double XForOffset(const TextLinePtr& line, const GapBuffer& storage, int64_t offset,
                      const LineMapping::Setting& setting);
    // The offset on the line nearest to x (from textLeft).
    int64_t OffsetForX(const TextLinePtr& line, const GapBuffer& storage, int x,
                       const LineMapping::Setting& setting, bool nearerEnd);
    // The top of the band of shown row v, in the control's pixels.
    double RowTop(int64_t row) { return double(row - mScrollY) * LineHeight(); }
    // The shown row at the control's y (not clamped).
    int64_t RowAt(int y);

private:
    const EditorStyle& mStyle;
    EditorPainter mPainter;
    LineMapping mMapping;
    PicturePtr mMetrics;
    int64_t mScrollY = 0;
    int64_t mScrollX = 0;
    bool mFullRefresh = false;
    DictionaryPtr mInvalidLines;
    bool mRepaintAsked = false;
    bool mCaretRepaintAsked = false;
    bool mCaretPhase = false;
    double mOvalX = 0;
    double mOvalY = -1;
    int64_t mLongestLength = 0;
    double mLongestPixels = 0;
    int64_t mTextHeight = 0;
    int64_t mGutterWidth = 0;
};
