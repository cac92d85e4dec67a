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
// Repaint requests: Redraw asks for a paint of the control unless repaints
// are suppressed (a counter: every SetIgnoreRepaint(true) is matched by a
// false), RedrawCaret for the caret only while its line is in view. A
// request made on another thread reaches the window through a one-shot
// timer on the main thread.
//
// The view reads the style the control owns and the lines and text of the
// document it is attached to; it changes neither, but for the selection a
// fold landing needs (none) and the lines it reveals or scrolls to. It
// reaches its control through EditorViewHost. Main thread only, but for the
// repaint requests and MaxVisibleLines.
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/TextDocument.h"
#include "editor/view/EditorPainter.h"
#include "editor/view/EditorStyle.h"
#include "editor/view/LineMapping.h"
#include "platform/Dictionary.h"
#include "platform/Timer.h"
#include "platform/gui/Picture.h"
#include "platform/gui/Rect.h"
#include "platform/gui/ScrollBar.h"

#include <cstdint>
#include <memory>
#include <vector>

class CaretBlinker;
class DataRange;
class Window;

// What the view needs of its control.
class EditorViewHost {
public:
    virtual ~EditorViewHost() = default;
    // The line table and the text, made on first use.
    virtual LineManagerPtr ViewLines() = 0;
    virtual GapBufferPtr ViewStorage() = 0;
    // The control's size in pixels.
    virtual int ViewWidth() = 0;
    virtual int ViewHeight() = 0;
    // A scroll position changed (each axis as it is set, then Done once
    // for the call): the owner hears it.
    enum class Scroll { Horizontal, Vertical, Done };
    virtual void ViewScrolled(Scroll what) = 0;
    // Asks for a paint of the whole control, or of the areas given (in the
    // control's pixels; none: the whole control).
    virtual void ViewRefresh() = 0;
    virtual void ViewRefreshAreas(const std::vector<Rect>& areas) = 0;
    // A selecting drag is under way (a placeholder then maps to its nearer end).
    virtual bool ViewDragSelecting() = 0;
};

// What the control adds to a paint pass: its focus, the trailing
// suggestion, its owner's drawing and where the caret goes.
struct EditorPassInput {
    bool hasFocus = false;
    std::string_view trailingSuggestion;
    double suggestionX = 0;
    // The matching bracket's oval is shown (else it is dropped unseen).
    bool bracketOval = true;
    // Where the caret is drawn; a text drag in progress shows it (at the
    // drop place) without the focus and over the dragged selection.
    int64_t caretPos = 0;
    bool textDragSource = false;
    bool caretOverSelection = false;
    // The owner's drawing (the view adds its mapping to them).
    EditorPaintHooks hooks;
    std::function<void(Graphics& g, int gutterWidth)> paintOver;
    // The areas of the screen the pass is to bring up to date; none: all of
    // it. Lines drawn into the buffer outside them are asked for again.
    const std::vector<Rect>* areas = nullptr;
};

class EditorView;

// One level of repaint suppression, given back however the scope ends
// unless Release gave it back first: the edits, caret moves and selection
// changes of one key or gesture end in a single repaint.
class RepaintSuppression {
public:
    explicit RepaintSuppression(EditorView& view);
    ~RepaintSuppression() { Release(); }
    void Release();
    RepaintSuppression(const RepaintSuppression&) = delete;
    RepaintSuppression& operator=(const RepaintSuppression&) = delete;

private:
    EditorView& mView;
    bool mReleased = false;
};

class EditorView {
public:
    explicit EditorView(const EditorStyle& style) : mStyle(style), mPainter(style) {}
    ~EditorView();
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    // The document shown and the control around the view; the scrolling,
    // mapping, repaint and paint methods below need both.
    void Attach(TextDocument& document, EditorViewHost& host) {
        mDocument = &document;
        mHost = &host;
    }

    const EditorStyle& Style() const { return mStyle; }
    EditorPainter& Painter() { return mPainter; }

    // ---- The paint pass (EditorViewPaint.cpp): the lines that need it into
    // the back buffer, the buffer onto g (dimmed but for a hovered block),
    // then the one-pass overlays on g: the bracket oval, the right margin,
    // the caret (while the blink phase shows it) and the owner's
    // drawing over everything. The window serves only to make pictures
    // suited to it.
    void Paint(Graphics& g, Window* window, EditorPassInput& in);
    // The gutter's and the margin's pictures, class-wide, made on first use
    // (none while a resource is missing).
    static PicturePtr BlockStartImage();
    static PicturePtr BlockEndImage();
    static PicturePtr BlockFoldedImage();
    static PicturePtr BookmarkImage();
    static PicturePtr RightMarginLineImage();
    // The picture that sizes a text drag: the text's first 200 characters
    // as drawn, at most maxWidth wide.
    PicturePtr TextDragImage(const std::string& text, int maxWidth);
    int64_t PaintCount() const { return mPaintCount; }
    // The first line drawn last and the number of line indices walked.
    const std::shared_ptr<DataRange>& VisibleLineRange();
    void SetVisibleLineRange(const std::shared_ptr<DataRange>& r) { mVisibleLineRange = r; }

    // ---- Repaint requests.
    // What a request asks to repaint: the bands of the lines the next pass
    // draws into its buffer and the places of the caret and of the bracket
    // oval before and after it. Empty when the whole control is to be
    // repainted: after a scroll, a resize or a full refresh, with folding on,
    // while a block is hovered or the owner draws over everything, and
    // before the first pass.
    std::vector<Rect> RepaintAreas();
    bool IgnoreRepaint() const { return mIgnoreRepaintCount > 0; }
    void SetIgnoreRepaint(bool v);
    int64_t IgnoreRepaintCount() const { return mIgnoreRepaintCount; }
    void ForceHonorRepaint() { mIgnoreRepaintCount = 0; }
    void Redraw(bool force);
    void RedrawCaret();
    // Both scroll positions set (clamped), then a repaint.
    void ScrollTo(int64_t x, int64_t y) {
        ChangeScrollValues(x, y);
        Redraw(false);
    }
    // Closed: no repaint is asked for and the timers are off.
    void Close();
    bool IsClosed() const { return mClosed; }

    // ---- The caret blinker, made with the text (holds the view weakly).
    void MakeBlinker(const std::weak_ptr<EditorView>& self);
    const std::shared_ptr<CaretBlinker>& Blinker() const { return mBlinker; }
    // Blinking on (the caret shown, then hidden and shown at each firing)
    // or off (the caret hidden).
    void EnableBlinker(bool on);
    // After a key, a move or a scroll: the caret shown solid for a whole
    // period while it blinks.
    void ResetBlinker();

    // ---- Scrolling: the first shown line and the pixels scrolled sideways.
    int64_t ScrollY() const { return mScrollY; }
    int64_t ScrollX() const { return mScrollX; }
    void SetScrollY(int64_t v) { mScrollY = v; }
    void SetScrollX(int64_t v) { mScrollX = v; }
    void SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                       const std::shared_ptr<ScrollBar>& vertical) {
        mHorizontalBar = horizontal;
        mVerticalBar = vertical;
    }
    // The bars' ranges from the longest line and the line count.
    void CalculateMaxHorizontalSB();
    void CalculateMaxVerticalSB();
    // Sets both scroll positions, each clamped to its range.
    void ChangeScrollValues(int64_t x, int64_t y);
    // The largest scroll positions: pixels sideways, visible lines down.
    int64_t MaxScrollX();
    int64_t MaxScrollY();
    // Whole lines that fit the control, at most the line count (on another
    // thread: the value computed last on the main thread).
    int64_t MaxVisibleLines();
    // MaxVisibleLines, plus the hidden lines with folding on.
    int64_t VisibleAndHiddenLines();
    // Scrolls so that the line and the character at the offset are visible.
    void ViewToCharPos(int64_t line, int64_t offset);
    // The line table's notices: a new line count, a line whose length may
    // make it the longest (true when the longest width changed: *width).
    void LineCountChanged();
    bool MaxLineLengthChanged(int64_t lineIndex, double& width);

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

    // ---- The caret's blink phase: true while the caret is shown. Only the
    // blinker's firing flips it; a pass draws the caret while it is shown,
    // so a repaint for any other reason never hides it.
    bool CaretShown() const { return mCaretShown; }
    void SetCaretShown(bool shown) { mCaretShown = shown; }
    bool FlipCaretShown() { return mCaretShown = !mCaretShown; }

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

    // The gutter's width, measured when unknown (0 without line numbers).
    int64_t LineNumOffset();
    // The width of the gutter's fold strip (0 with folding off), and whether
    // x lies in it.
    int64_t FoldingOffset();
    bool InFoldStrip(int x);
    // The x at which every line's text starts (before its visual indent).
    int64_t TextLeft();

    // ---- The block under the mouse in the fold strip (none: no hover),
    // its box in the control's pixels (startLine, x, y, w, h).
    const DictionaryPtr& MouseOverBlock() const { return mMouseOverBlock; }
    // The box around the block holding the line; repaints when it changed.
    void HoverBlock(int64_t line);
    // True when there was one.
    bool ClearMouseOverBlock();
    // The partner bracket shown for one pass: the oval (mode 0) at its
    // place, else a band of colour over it.
    void ShowBracketPartner(int64_t pos, int64_t mode, Color colour);
    const CharSelectionPtr& MatchingBlock() const { return mMatchingBlock; }

    // ---- Mapping.
    LineMapping& Mapping() { return mMapping; }
    LineMapping::Setting MappingSetting() const {
        return {{mStyle.DisplayInvisibleCharacters, mStyle.TabWidth}, mStyle.IndentVisually};
    }
    // x: the offset's left edge in the control; y: the bottom of its line's
    // band. A line outside the table leaves both unchanged.
    void XYAtCharPos(int64_t offset, int64_t line, double& x, double& y);
    void XYAtCharPos(int64_t offset, double& x, double& y);
    // The character offset nearest to a point of the control (a point above
    // or below the lines maps to the lines there, clamped to the text); -1
    // without lines.
    int64_t CharPosAtXY(int x, int y);
    // The x of the offset from textLeft, and the offset nearest to x from
    // textLeft, on a line of the attached document.
    double XposForOffset(const TextLinePtr& line, int64_t offset);
    int64_t OffsetForXPos(const TextLinePtr& line, int x);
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
    void RedrawThreadSafe();
    // The host asked to repaint what RepaintAreas gives (all when none).
    void AskHostToRepaint();
    EditorPaintState PaintState(const EditorPassInput& in);
    void PaintCaret(Graphics& g, const EditorPassInput& in, int gutterWidth);
    // Asks again for the bands of the lines drawn outside the pass's areas.
    void AskForLinesOutside(const std::vector<Rect>& areas, const std::vector<int64_t>& drawn);
    Rect RowBand(int64_t row);
    Rect OvalBox(double x, double y);

    // What the last pass left on the screen, which a partial repaint must
    // match or take away.
    struct ShownPass {
        bool valid = false;
        int64_t scrollX = 0, scrollY = 0;
        int width = 0, height = 0, gutterWidth = 0;
        double lineHeight = 0;
        bool overAll = false; // a hovered block or the owner's drawing
        Rect caret, oval;     // zero size: none drawn
    };
    ShownPass mShown;

    const EditorStyle& mStyle;
    TextDocument* mDocument = nullptr;
    EditorViewHost* mHost = nullptr;
    EditorPainter mPainter;
    std::shared_ptr<ScrollBar> mHorizontalBar;
    std::shared_ptr<ScrollBar> mVerticalBar;
    std::shared_ptr<CaretBlinker> mBlinker;
    std::shared_ptr<Timer> mRedrawTimer;
    std::weak_ptr<EditorView> mSelf;
    std::shared_ptr<DataRange> mVisibleLineRange;
    DictionaryPtr mMouseOverBlock;
    CharSelectionPtr mMatchingBlock;
    int64_t mIgnoreRepaintCount = 0;
    int64_t mMaxVisibleLines = 0;
    int64_t mPaintCount = 0;
    bool mClosed = false;
    LineMapping mMapping;
    PicturePtr mMetrics;
    int64_t mScrollY = 0;
    int64_t mScrollX = 0;
    bool mFullRefresh = false;
    DictionaryPtr mInvalidLines;
    bool mRepaintAsked = false;
    bool mCaretRepaintAsked = false;
    bool mCaretShown = false;
    double mOvalX = 0;
    double mOvalY = -1;
    int64_t mLongestLength = 0;
    double mLongestPixels = 0;
    int64_t mTextHeight = 0;
    int64_t mGutterWidth = 0;
};
