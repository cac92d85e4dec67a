#pragma once
// CodeEditField: the source-code editor control. A canvas that draws its
// text itself and owns, on demand, its text storage, line table, caret
// blinker, undo history, range lists and background highlighter.
//
// The class is split by concern over several files:
//   CodeEditFieldLifecycle.cpp   construction, Open, Close, companions
//   CodeEditFieldProperties.cpp  property setters and their side effects
//   CodeEditFieldText.cpp        whole text, selected text, lines, Save
//   CodeEditFieldMessages.cpp    the highlighter and the bus messages
//   CodeEditFieldEditing.cpp     the edit path the core relies on
//   CodeEditFieldDrawing.cpp     repaint requests, scrolling and the scroll bars
//   CodeEditFieldPainting.cpp    the paint pass over the view's painter
//   CodeEditFieldMapping.cpp     characters to pixels and back, scrolling into view
//   CodeEditFieldMatching.cpp    brackets, blocks and folding
//   CodeEditFieldKeys.cpp        keys, the controllers' commands, Edit menu, clipboard
//   CodeEditFieldCaret.cpp       caret movement by keys
//   CodeEditFieldIndentation.cpp indentation by the block rules
//   CodeEditFieldFind.cpp        scans, find and placeholder navigation
//   CodeEditFieldMouse.cpp       focus, clicks, drags, drag and drop
//   CodeEditFieldAutocomplete.cpp  the completion controller's host
//
// The look is the EditorStyle (Style()), the behaviour the EditorOptions
// (Options()), what is shown where the EditorView (View()).
//
// Events: each is an Event member; an event nobody handles costs nothing
// and gives its default. Open, Close, EnableMenuItems (from Control) and
// GotFocus, LostFocus, KeyDown, MouseDown, MouseExit, MouseMove, MouseUp
// (from Canvas) are the editor's events of those names: the editor handles
// the canvas's own occasions itself and raises them to its owner.
//
// Lifetime: an editor is always held by a shared_ptr (its companions hold
// it weakly). Close unregisters it from the bus and stops its highlighter
// and timers, so nothing fires into a closed editor.
//
// Positions are characters (code points); lines count from 0.
#include "editor/control/EditorOptions.h"
#include "editor/highlight/HighlightDefinition.h"
#include "editor/highlight/LineHighlighter.h"
#include "editor/text/AutocompleteOptions.h"
#include "editor/text/CharSelection.h"
#include "editor/text/CharacterClasses.h"
#include "editor/text/DataRange.h"
#include "editor/text/DocumentSymbol.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/LinesLock.h"
#include "editor/text/MessageBus.h"
#include "editor/text/ModifiedLineRangeManager.h"
#include "editor/text/TextDocument.h"
#include "editor/text/TextSegment.h"
#include "editor/view/EditorStyle.h"
#include "editor/view/EditorView.h"
#include "platform/FolderItem.h"
#include "platform/Timer.h"
#include "platform/Variant.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/ScrollBar.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CaretBlinker;
class EditorKeyController;
class EditorMouseController;
class CodeEditFieldPrinter;
class SuggestionWindow;
class EditorCompletionController;
class EditorCommands;
class CodeEditField;
using CodeEditFieldPtr = std::shared_ptr<CodeEditField>;

// The text, its lines, the undo history and the selection live in the
// document (editor/text/TextDocument.h), which places the selection by its
// rules and replays its own undo; the control watches it and answers each
// edit and selection change on screen and with its events.
class CodeEditField : public Canvas,
                      public LineHighlighterOwner,
                      public MessageReceiver,
                      public TextDocumentWatcher {
    // First, so that the references into it below are made after it.
    TextDocumentPtr mDocument;
    DocumentSelection& mSel;

public:
    CodeEditField();
    ~CodeEditField() override;
    const char* ClassName() const override { return "CodeEditField"; }
    CodeEditFieldPtr Self() { return std::static_pointer_cast<CodeEditField>(shared_from_this()); }

    // ---- Events to the owner (besides the inherited ones named above).
    Event<AutocompleteOptionsPtr(const std::string& prefix)> AutocompleteOptionsForPrefix;
    Event<void(const std::string& bracket, int64_t bracketOffset, const std::string& partner,
               int64_t partnerOffset)>
        BlockCharsMatched;
    Event<bool(const MenuItemPtr& base, int x, int y)> ConstructContextualMenu;
    Event<void(int64_t lineIndex, int x, int y)> GutterClicked;
    Event<void()> HighlightingComplete;
    Event<void()> HorizontalScrollValueChanged;
    Event<void(int64_t lineCount)> LineCountChanged;
    Event<void(double longestLineWidth)> MaxLineLengthChanged;
    Event<void(int64_t lineIndex, Graphics& g, int x, int y, int width, int height)> PaintAboveLine;
    Event<void(int64_t lineIndex, Graphics& g, int x, int y, int width, int height)> PaintBelowLine;
    Event<void(Graphics& g, int gutterWidth)> PaintOver;
    Event<void(const std::string& label, int64_t lineIndex, const TextLinePtr& line,
               const TextPlaceholderPtr& placeholder, bool fromDoubleClick)>
        PlaceholderSelected;
    Event<void()> ScrollValuesChanged;
    Event<void(int64_t lineNumber, int64_t column, int64_t length)> SelChanged;
    Event<bool(int& x, int& y)> ShouldDisplaySuggestionWindowAtPos;
    Event<bool(const std::string& key, bool hasOptions)> ShouldTriggerAutocomplete;
    Event<void()> TextChanged;
    Event<void(int64_t offset, const std::string& text)> TextInserted;
    Event<void(int64_t offset, const std::string& text)> TextRemoved;
    Event<bool(int64_t lineIndex, Color& lineBackgroundColor)> UseBackgroundColorForLine;
    Event<PicturePtr(int64_t lineIndex)> UseBookmarkIconForLine;
    Event<void()> VerticalScrollValueChanged;

    // Whether the owner handles the event of that name (case-insensitive).
    bool IsEventImplemented(const std::string& name) const;

    // ---- Canvas events the editor consumes.
    void Event_Open() override;
    void Event_Close() override;
    void Event_Paint(Graphics& g, const std::vector<Rect>& areas) override;
    void Event_GotFocus() override;
    void Event_LostFocus() override;

    // ---- Properties (CodeEditFieldProperties.cpp).
    // The style the setters below change and the painter reads.
    const EditorStyle& Style() const { return mStyle; }
    // How the editor behaves while edited (brackets, indentation, completion).
    EditorOptions& Options() { return mOptions; }
    const EditorOptions& Options() const { return mOptions; }
    // What is shown where: scrolling, repaint state, metrics and mapping.
    EditorView& View() { return mView; }
    Color BackColor() const { return mStyle.BackColor; }
    void SetBackColor(Color c);
    bool Border() const { return mStyle.Border; }
    void SetBorder(bool v);
    Color BorderColor() const { return mStyle.BorderColor; }
    void SetBorderColor(Color c);
    Color CaretColor() const { return mStyle.CaretColor; }
    void SetCaretColor(Color c);
    Color DirtyLinesColor() const { return mStyle.DirtyLinesColor; }
    void SetDirtyLinesColor(Color c);
    Color GutterBackgroundColor() const { return mStyle.GutterBackgroundColor; }
    void SetGutterBackgroundColor(Color c);
    Color GutterSeparationLineColor() const { return mStyle.GutterSeparationLineColor; }
    void SetGutterSeparationLineColor(Color c);
    Color LineNumbersColor() const { return mStyle.LineNumbersColor; }
    void SetLineNumbersColor(Color c);
    Color TextColor() const { return mStyle.TextColor; }
    void SetTextColor(Color c);
    Color TextSelectionColor() const { return mStyle.TextSelectionColor; }
    void SetTextSelectionColor(Color c);
    Color BracketHighlightColor() const { return mStyle.BracketHighlightColor; }
    void SetBracketHighlightColor(Color c) { mStyle.BracketHighlightColor = c; }

    const std::string& TextFont() const { return mStyle.TextFont; }
    void SetTextFont(const std::string& name);
    int64_t TextSize() const { return mStyle.TextSize; }
    void SetTextSize(int64_t size);
    double TextHeight();
    void SetTextHeight(double value);
    const std::string& LineNumbersTextFont() const { return mStyle.LineNumbersTextFont; }
    void SetLineNumbersTextFont(const std::string& name);
    int64_t LineNumbersTextSize() const { return mStyle.LineNumbersTextSize; }
    void SetLineNumbersTextSize(int64_t size);
    int64_t LineNumOffset();
    void SetLineNumOffset(int64_t ignored);
    int64_t GutterWidth() { return LineNumOffset(); }
    int64_t MaxVisibleLines() override;
    int64_t TabWidth() const { return mTabwidth; }
    void SetTabWidth(int64_t value);

    bool DisplayLineNumbers() const { return mStyle.DisplayLineNumbers; }
    void SetDisplayLineNumbers(bool v);
    bool DisplayDirtyLines() const { return mStyle.DisplayDirtyLines; }
    void SetDisplayDirtyLines(bool v);
    bool DisplayInvisibleCharacters() const { return mStyle.DisplayInvisibleCharacters; }
    void SetDisplayInvisibleCharacters(bool v);
    bool DisplayRightMarginMarker() const { return mStyle.DisplayRightMarginMarker; }
    void SetDisplayRightMarginMarker(bool v);
    int64_t RightMarginAtPixel() const { return mStyle.RightMarginAtPixel; }
    void SetRightMarginAtPixel(int64_t v);
    int64_t LeftMarginOffset() const { return mStyle.LeftMarginOffset; }
    void SetLeftMarginOffset(int64_t v);
    int64_t RightScrollMargin() const { return mStyle.RightScrollMargin; }
    void SetRightScrollMargin(int64_t v) { mStyle.RightScrollMargin = v; }
    bool ThickInsertionPoint() const { return mStyle.ThickInsertionPoint; }
    void SetThickInsertionPoint(bool v) { mStyle.ThickInsertionPoint = v; }

    bool EnableLineFoldings() override { return mEnablelinefoldings; }
    void SetEnableLineFoldings(bool v);
    int64_t IndentPixels() const { return mStyle.IndentPixels; }
    void SetIndentPixels(int64_t v) { mStyle.IndentPixels = v; }
    bool IndentVisually() override { return mIndentVisually; }
    void SetIndentVisually(bool v);
    bool KeepEntireTextIndented() const { return mKeepEntireTextIndented; }
    void SetKeepEntireTextIndented(bool v);
    bool ReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool v);
    bool IgnoreRepaint() const { return mIgnoreRepaintCount > 0; }
    void SetIgnoreRepaint(bool v);
    int64_t IgnoreRepaintCount() const { return mIgnoreRepaintCount; }

    int64_t CaretLine() const { return mSel.caretLine; }
    int64_t CaretPos() const { return mSel.caret; }
    void SetCaretPos(int64_t v);
    int64_t SelStart() const { return mSel.start; }
    void SetSelStart(int64_t v);
    int64_t SelLength() const { return mSel.length; }
    void SetSelLength(int64_t v);
    int64_t ScrollPosition() const { return mView.ScrollY(); }
    void SetScrollPosition(int64_t v);
    int64_t ScrollPositionX() const { return mView.ScrollX(); }
    void SetScrollPositionX(int64_t v);
    DataRangePtr VisibleLineRange() override;
    void SetVisibleLineRange(const DataRangePtr& r) { mVisibleLineRange = r; }
    // The caret's blink phase (true while hidden).
    bool CaretState() const { return mView.CaretPhase(); }
    // The block box the fold strip's hover outlines (none: no hover).
    const DictionaryPtr& MouseOverBlock() const { return mMouseOverBlock; }
    void ClearMouseOverBlock();

    UndoManagerPtr UndoMgr();
    void SetUndoMgr(const UndoManagerPtr& m) { mDocument->SetHistory(m); }
    static CodeEditField* CurrentFocusedField() { return sCurrentFocusedField; }
    // The editor whose text is being dragged, if any.
    static CodeEditField* DragSource() { return sDragSource; }

    // Companions, made on first read.
    LineManagerPtr lines();
    void SetLines(const LineManagerPtr& table) { mDocument->SetLines(table); }
    GapBufferPtr TextStorage();
    void SetTextStorage(const GapBufferPtr& s) { mDocument->SetStorage(s); }
    // The document under the control (text, lines, undo, selection).
    const TextDocumentPtr& Document() const { return mDocument; }
    ModifiedLineRangeManagerPtr modifiedLines();
    std::shared_ptr<CharSelectionManager> HighlightedRanges() {
        return mDocument->Markers().Ranges();
    }
    DictionaryPtr BookmarkTable() { return mDocument->Markers().BookmarkTable(); }
    DictionaryPtr invalidLines();
    const std::shared_ptr<CaretBlinker>& caretBlinker() const { return mCaretBlinker; }
    LineManagerPtr private_lines() override { return lines(); }

    // Class-wide pictures, made on first use (none while a resource is missing).
    static PicturePtr BlockStartImage();
    static PicturePtr BlockEndImage();
    static PicturePtr BlockFoldedImage();
    static PicturePtr BookmarkImage();
    static PicturePtr RightMarginLineImage();

    // ---- Text and line access (CodeEditFieldText.cpp).
    std::string Text();
    void SetText(const std::string& text, TextEncoding encoding = TextEncoding::UTF8);
    std::string Text(int64_t start, int64_t length);
    std::string SelText();
    void SetSelText(const std::string& text);
    int64_t TextLength();
    void AppendText(const std::string& text);
    int64_t LineCount();
    std::string LineDelimiter();
    std::string GetLine(int64_t line);
    int64_t CharPosAtLineNum(int64_t line);
    int64_t LineOffset(int64_t line);
    int64_t LineNumAtCharPos(int64_t offset);
    // Writes the text to file (UTF-8, or converted to encoding) through a
    // temporary file renamed over the target. False without a file;
    // IOException when the text cannot be encoded or the file written.
    bool Save(const FolderItem& file, TextEncoding encoding = TextEncoding::UTF8);
    bool Save(const FolderItem& file, const std::string& text, TextEncoding encoding);

    // ---- Highlighting (CodeEditFieldMessages.cpp).
    HighlightDefinitionPtr SyntaxDefinition() const { return mSyntaxDefinition; }
    void SetSyntaxDefinition(const HighlightDefinitionPtr& definition);
    virtual void Highlight();
    virtual LineHighlighterPtr highLighterTask(bool create);
    bool HighLighterTaskBusy() const;
    void ReHighlight();
    void ClearDirtyLines();
    void receiveMessage(const MessagePtr& m) override;
    virtual void LineHighlighted(int64_t line);
    void LineSymbolsRemoved(const DictionaryPtr& removed) {
        mDocument->Symbols().LinesRemoved(mDocument->MadeLines().get(), removed);
    }

    // ---- Document symbols (DocumentSymbolStore.h).
    // Null (no array) before any line with symbols was highlighted.
    std::shared_ptr<std::vector<DocumentSymbolPtr>> DocumentSymbols() const {
        return mDocument->Symbols().Symbols();
    }
    int64_t SymbolCount() const { return mDocument->Symbols().LineCount(); }
    DocumentSymbolPtr SymbolAtLine(int64_t line) {
        return DocumentSymbolStore::SymbolAtLine(*lines(), line);
    }
    DocumentSymbolPtr CaretSymbol() { return SymbolAtLine(mSel.caretLine); }
    int64_t OpeningBlockLineForLine(int64_t line) {
        return DocumentSymbolStore::OpeningBlockLine(*lines(), line);
    }

    // ---- Undo (with UndoManager.h).
    void Undo();
    void Redo();
    bool CanUndo();
    bool CanRedo();
    bool IsDirty();
    bool IsUndoing();
    void ResetUndo();
    void ResetUndoDirtyFlag();
    void DisableUndoHandling();
    // The document's current undo group.
    int64_t CurrentUndoEventID() const { return mDocument->CurrentEventID; }

    // ---- The edit path (CodeEditFieldEditing.cpp).
    void private_replace(int64_t offset, int64_t length, const std::string& text,
                         const EditOptions& options = {});
    void private_remove(int64_t offset, int64_t length, bool moveCaret);
    void Insert(int64_t offset, const std::string& text);
    void Replace(int64_t offset, int64_t length, const std::string& text, bool markChanged);
    // Replaces the range in storage and line table only: no record, no
    // selection change, no event.
    void internalReplace(int64_t offset, int64_t length, const std::string& text);
    void HandleTextChanged();
    void SelectAll();
    void enableBlinker(bool on);
    void updateDesiredColumn(int64_t offset);
    // Whether offset and length name a range inside the text.
    bool IsValidRange(int64_t offset, int64_t length);

    // ---- Layout and mapping (CodeEditFieldMapping.cpp).
    // The character offset nearest to a point of the control (a point above
    // or below the lines maps to the lines there, clamped to the text); -1
    // without lines.
    int64_t CharPosAtXY(int x, int y);
    // The absolute offset in the line at the text-coordinate pixel x (from
    // textLeft), the boundary nearest to x, never past the line's text.
    int64_t offsetForXPos(const TextLinePtr& line, int x);
    // The x of the offset from textLeft (the line's visual indent included).
    double XposForOffset(const TextLinePtr& line, int64_t offset);
    // x: the offset's left edge in the control; y: the bottom of its line's
    // band. A line outside the table leaves both unchanged.
    void XYAtCharPos(int64_t offset, int64_t line, double& x, double& y);
    // Scrolls so that the line and the character at the offset are visible.
    void ViewToCharPos(int64_t line, int64_t offset);
    void ViewToCharPos(int64_t offset);
    // The screen position of the editor's top-left corner.
    void getFieldXY(double& x, double& y);
    // The caret's band, where an input method places its candidate window.
    Rect InputCaretRect() override;
    // MaxVisibleLines, plus the hidden lines with folding on.
    int64_t visibleAndHiddenLines();
    // The width of the gutter's fold strip (0 with folding off).
    int64_t FoldingOffset();
    // The x at which every line's text starts (before its visual indent).
    int64_t textLeft();
    // The prefix widths of lines, kept until a line changes.
    LineGeometry& lineGeometry();
    // Characters to pixels and back within a line (over lineGeometry).
    LineMapping& lineMapping();

    // ---- Bracket matching, folding, block highlight (CodeEditFieldMatching.cpp).
    // A bracket scan reads at most this many characters past its bracket.
    static constexpr int64_t kMaxBracketScan = 100000;
    // Whether the text holds one of ()[]{}.
    bool IsBlockChar(const std::string& text);
    // The partner of the opening (closing) bracket at offset, nesting
    // counted among that pair; -1 when none lies within the scan's reach or
    // bracket is no bracket of that side. partner gets the partner character
    // (empty for no bracket).
    int64_t NextBlockChar(const std::string& bracket, int64_t offset, std::string& partner);
    int64_t PreviousBlockChar(const std::string& bracket, int64_t offset, std::string& partner);
    // Shows the partner for one pass (an oval in mode 0, else a coloured
    // band) and raises BlockCharsMatched; a closing bracket without partner
    // beeps.
    void HighlightOpeningBlock(const std::string& bracket, int64_t offset);
    void HighlightClosingBlock(const std::string& bracket, int64_t offset);
    // Folds or unfolds the block the line opens or closes; a caret hidden by
    // the fold moves to the block's first line. Marks lines, no repaint.
    void ToggleLineFold(int64_t line);
    void FoldBlockAtCaretPos();
    // Folds every closed block; the caret leaves a block that hides it.
    void FoldAllLines();
    void UnfoldAllLines();
    // The box around the block holding the line, for the fold strip's hover.
    void CreateMouseOverBlockHighlight(int64_t line);
    // The partner bracket to paint in a colour for one pass (mode other than 0).
    const CharSelectionPtr& MatchingBlockHighlight() const { return mMatchingBlockHighlight; }

    // ---- Keyboard editing (CodeEditFieldKeys.cpp).
    // The owner's KeyDown first; a key it does not take goes to HandleKeyDown.
    bool Event_KeyDown(const std::string& key) override;
    // Enables the Edit menu's items while the editor has the focus.
    void Event_EnableMenuItems() override;
    // The owner's ConstructContextualMenu first; then Cut, Copy, Paste,
    // Delete and Select All, copied from the menu bar.
    bool Event_ConstructContextualMenu(const MenuItemPtr& base, int x, int y) override;
    // The Edit-menu commands (bound by item name when the editor is made).
    bool _EditUndo_Action();
    bool _EditClear_Action();
    bool _EditCopy_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditSelectAll_Action();
    // The menu bar's item of that name, or none.
    MenuItemPtr EditMenuItem(const std::string& name) const;
    // Carries out one key's action; false leaves the key to the framework.
    bool HandleKeyDown(const std::string& key);
    // The editing keys that work in every editor, with or without a menu
    // bar that holds them: Ctrl+X, C, V, A and Z, and the redo keys
    // Ctrl+Shift+Z and Ctrl+Y. The key as HandleKeyDown gets it with Ctrl
    // held; false for any other key.
    bool HandleEditingShortcut(const std::string& key);
    // Backspace (forward false) or Delete at the caret or over the selection.
    void DeleteChars(bool forward);
    // CaretPos minus the caret line's offset (0 without a caret line).
    int64_t CaretColumn();
    // The system beep, counted per editor for tests.
    void SystemBeep();
    int64_t BeepCount() const { return mBeepCount; }
    // Binds the Edit-menu commands to their item names (the constructor).
    void BindEditMenuHandlers();
    // Brings the line's block and indentation state up to date with its
    // text; true when the line now ends a block.
    bool RefreshBlockState(int64_t line);
    // The line of the block start that the block end on `line` closes, or -1.
    // Lines before it that never had their block state (a loaded text, one
    // put back by undo) get it on the way.
    int64_t BlockStartOf(int64_t line);
    // The indent the line really has: in stored mode worked out from its
    // leading white space (a tab is a level, so are TabWidth spaces) and kept
    // on the line, since a loaded line was never indented here; in visual
    // mode the indent that painting adds.
    int64_t ActualIndent(const TextLinePtr& line);

    // Caret movement; Shift (and Alt for the horizontal moves) is read from
    // the keyboard state.
    void moveCaretLeft(bool toLineStart);
    void moveCaretRight(bool toLineEnd);
    void moveCaretUp(bool byPage, bool toTextStart);
    void moveCaretDown(bool byPage, bool toTextEnd);
    // The pixel x, in the text's own coordinates, that vertical moves aim at.
    int64_t caretDesiredColumn();
    // Shows the partner of the bracket right of the caret.
    void BracketCheck();

    // Character classes and scans over the text (CharacterClasses.h).
    CharacterClasses Scans();
    static bool matchesRegex(const std::string& pattern, const std::string& text) {
        return CharacterClasses::Matches(pattern, text);
    }
    static bool IsAlpha(const std::string& c) { return CharacterClasses::IsAlpha(c); }
    static bool IsWhitespace(const std::string& c) { return CharacterClasses::IsWhitespace(c); }
    int64_t nextAlpha(int64_t position) { return Scans().NextAlpha(position); }
    int64_t nextNonAlpha(int64_t position) { return Scans().NextNonAlpha(position); }
    int64_t nextCharInSet(int64_t position, const std::string& pattern) {
        return Scans().NextCharInSet(position, pattern);
    }
    int64_t nextNonWhitespace(int64_t position, int64_t limit) {
        return Scans().NextNonWhitespace(position, limit);
    }
    int64_t previousAlpha(int64_t position) { return Scans().PreviousAlpha(position); }
    int64_t previousNonAlpha(int64_t position) { return Scans().PreviousNonAlpha(position); }
    int64_t previousNonWhitespace(int64_t position) {
        return Scans().PreviousNonWhitespace(position);
    }
    int64_t previousCharInSet(int64_t position, const std::string& pattern) {
        return Scans().PreviousCharInSet(position, pattern);
    }
    int64_t previousLineDelimiter(int64_t position) {
        return Scans().PreviousLineDelimiter(position);
    }
    static std::string Reverse(const std::string& s) { return CharacterClasses::Reverse(s); }
    static std::string LTrimLines(const std::string& s) { return CharacterClasses::LTrimLines(s); }

    // Indentation.
    // Re-indents one line by the syntax definition's block rules; true when
    // the line changed.
    bool private_indentline(int64_t line, bool flag, Variant& state);
    std::string indentStr(int64_t n);
    void ReindentText();
    void ReindentText(int64_t firstLine, int64_t lastLine);
    // Re-indents the lines edits marked, while KeepEntireTextIndented is on.
    void updateIndentation();
    // Adds (indent true) or removes one leading tab on each line of the range.
    void IndentLines(int64_t firstLine, int64_t lastLine, bool indent);

    // Clipboard.
    void Copy();
    void Paste();

    // Find: the match of text (taken literally) at or after startOffset
    // (negative: the selection's end) is selected; its offset, or -1.
    int64_t Find(const std::string& text, bool ignoreCase, bool wrapAround, bool redraw,
                 int64_t startOffset);
    // Selects the next placeholder after the caret, wrapping to the top.
    void SelectNextPlaceholder();

    // ---- Mouse, focus and drag and drop (CodeEditFieldMouse.cpp).
    void SelectLine(int64_t line, bool repaint);
    // The steps of a focus loss (Event_LostFocus runs them too).
    void loseFocus();
    // The gesture's state (the mouse controller's): a drag selects, the
    // dragged text's range, a press inside the selection.
    bool Dragging() const;
    const DataRangePtr& DragTextSelection() const;
    bool DragTextOnDrag() const;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    void Event_MouseMove(int x, int y) override;
    void Event_MouseExit() override;
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) override;
    bool Event_DragEnter(DragItem& item, int action) override;
    bool Event_DragOver(int x, int y, DragItem& item, int action) override;
    void Event_DropObject(DragItem& item, int action) override;
    // Double and triple clicks, from the releases over the text.
    bool checkDoubleClick(int x, int y);
    bool checkTripleClick(int x, int y);
    void handleDoubleClick();
    void handleTripleClick();
    // The selection follows a drag: whole lines from selectedLine while a
    // press in the gutter is dragged over the gutter, else from the caret.
    void HandleDragOnGutter(int x, int y);
    // Scrolling while a drag is beyond the control's edges.
    void HandleVerticalMouseDrag(int x, int y);
    void HandleHorizontalMouseDrag(int x, int y);
    // Starts the platform's drag of the selected text.
    void HandleTextDrag(int x, int y);
    // The picture that sizes a text drag: the selection's first 200
    // characters as drawn.
    PicturePtr SelectedTextDragImage();

    // ---- Autocompletion (CodeEditFieldAutocomplete.cpp), carried out by the
    // completion controller (EditorCompletionController).
    bool fetchAutocompleteOptions();
    AutocompleteOptionsPtr CurrentAutocompleteOptions() const;
    // The word around the caret (never null).
    TextSegmentPtr CurrentWord();
    virtual void AutocompleteEOL();
    virtual void AutocompleteManual();
    virtual void AutocompleteOptionSelected(const std::string& option);
    virtual void AutocompleteCancelled(bool refocus);
    // The greyed completion drawn after the caret line's text, and where.
    const std::string& trailingSuggestion();
    double AutocompleteSuggestionInsertionX();
    void SetTrailingSuggestion(const std::string& text, double x);
    void ClearTrailingSuggestion();
    // The open completion pop-up, if any; the editor is registered on the
    // bus for its messages exactly while it is open.
    std::shared_ptr<SuggestionWindow> currentSuggestionWindow() const;
    // The pop-up never takes the keyboard focus: the key-down handler hands
    // it each key first. True when an open pop-up took the key.
    bool PassKeyToSuggestionWindow(const std::string& key);
    // Closes an open pop-up without a message (the editor is closing).
    void DropSuggestionWindow();
    // The editor lost the focus or was pressed: an open pop-up cancels.
    void SuggestionFocusLeft();

private:
    // The editor's side of the key and mouse controllers (EditorCommands),
    // made on first use.
    class Commands;
    std::shared_ptr<Commands> mCommands;
    EditorCommands& commands();
    // The completion controller and the editor's side of it, made on first
    // use (withText: the text storage too, which the flow reads).
    class Completion;
    std::shared_ptr<Completion> mCompletion;
    EditorCompletionController& completion(bool withText = true);
    // Mouse helpers (CodeEditFieldMouse.cpp).
    bool InFoldStrip(int x);
    int64_t LineAtPoint(int x, int y);
    // Ends a text drag out of this editor (the drag's state and its caret).
    void EndTextDrag();

public:
    // ---- Repainting and geometry (CodeEditFieldDrawing.cpp).
    void InvalidateLine(int64_t line) override;
    void InvalidateAllLines() { InvalidateLine(-1); }
    void Redraw(bool force);
    void RedrawCaret();
    void ForceHonorRepaint() { mIgnoreRepaintCount = 0; }
    void SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                       const std::shared_ptr<ScrollBar>& vertical);
    void CalculateMaxHorizontalSB();
    void CalculateMaxVerticalSB();
    // Sets both scroll positions, each clamped to its range.
    void changeScrollValues(int64_t x, int64_t y);
    // The largest scroll positions: pixels sideways, visible lines down.
    int64_t maxScrollX();
    int64_t maxScrollY();
    // Scroll the view only; caret and selection stay.
    void PageUp();
    void PageDown();
    void ScrollHome();
    void ScrollEnd();
    // The line table's notices (the events of the same names go to the owner).
    void HandleLineCountChanged(int64_t count);
    void HandleMaxLineLengthChanged(int64_t lineIndex);
    void XYAtCharPos(int64_t offset, double& x, double& y);
    // The metrics picture: every text measure of the editor is made on it.
    PicturePtr tmpPicture();
    // Sets the editor's font on g (plain style) and returns a printer over
    // the editor's own storage and lines.
    std::shared_ptr<CodeEditFieldPrinter> MakePrinter(Graphics& g);
    // Repaints a rectangle of the control at once.
    void private_redraw(int left, int top, int right, int bottom);

    // ---- Bookmarks, line icons, highlighted ranges (CodeEditFieldMarks.cpp,
    // over the document's LineMarkers): the store, and the lines repainted.
    void AddBookmark(int64_t line);
    void ClearBookmark(int64_t line);
    void ClearBookmarks();
    bool LineHasBookmark(int64_t line) { return mDocument->Markers().HasBookmark(line); }
    std::vector<int64_t> BookmarkList() { return mDocument->Markers().Bookmarks(); }
    PicturePtr LineIcon(int64_t line) { return LineMarkers::Icon(*lines(), line); }
    void SetLineIcon(int64_t line, const PicturePtr& picture);
    void ClearLineIcons();
    void HighlightCharacterRange(int64_t offset, int64_t length, Color colour, bool rounded);
    void ClearHighlightedCharacterRanges();

    // ---- The paint pass, gutter and overlays (CodeEditFieldPainting.cpp),
    // drawn by the view's EditorPainter.
    // The pass into the kept back buffer; the window serves only to make
    // pictures suited to it.
    void drawContents(Graphics& g, Window* window);
    void drawContents(Graphics& g);
    // The oval around the matching bracket where the view placed it.
    void PaintHighlightedBlock(Graphics& g);
    // The caret at pos, drawn on every second pass (the blink phase).
    void PaintCaret(int64_t pos, Graphics& g, int gutterWidth);
    bool cursorIsIbeam() const { return mCursorIsIbeam; }
    // Closed: nothing is painted or registered any more.
    bool IsClosing() const { return mWindowIsClosing; }
    // Repaints requested by the platform (for tests and benchmarks).
    int64_t PaintCount() const { return mPaintCount; }

protected:
    void changeSelection(int64_t start, int64_t length, bool fromDoubleClick);
    void StopHighlighter();
    void HighlightNow();
    void redrawNow();

private:
    friend class CodeEditFieldTestAccess;

    // Takes one step back (or forward) in the edit history, then reports the
    // selection and the change and repaints.
    void StepHistory(bool redo);
    // Brings the stored selection and caret back inside the text after an
    // edit that shortened it under them.
    void ClampSelection() { mDocument->ClampSelection(); }
    // The document, with this control among its watchers.
    TextDocument& EditDocument();

public:
    // ---- The document's watcher (CodeEditFieldEditing.cpp).
    void Inserted(const EditChange& change, const EditOptions& options) override;
    void Removed(const EditChange& change) override;
    void SelectionChanged(const SelectionChange& change) override;
    void EditRefused() override { SystemBeep(); }

private:
    // Backing fields.
    // Colours, fonts, margins and what is shown besides the text.
    EditorStyle mStyle;
    EditorOptions mOptions;
    // The scroll position, the repaint state, the metrics, the mapping and
    // the painter (made after the style, which it reads).
    EditorView mView{mStyle};
    int64_t mMaxVisibleLines = 0;
    int64_t mTabwidth = 4;
    std::string mIndentString;
    bool mEnablelinefoldings = false;
    bool mIndentVisually = false;
    bool mKeepEntireTextIndented = false;
    bool mReadOnly = false;
    int64_t mIgnoreRepaintCount = 0;
    DataRangePtr mVisibleLineRange;
    DictionaryPtr mInvalidLines;
    HighlightDefinitionPtr mSyntaxDefinition;
    LineHighlighterPtr mHighlighter;
    std::shared_ptr<Timer> mRedrawTimer;
    std::shared_ptr<ScrollBar> horizontalSB;
    std::shared_ptr<ScrollBar> verticalSB;
    bool loadingDocument = false;
    int64_t mPaintCount = 0;
    int64_t mBeepCount = 0;

    static CodeEditField* sCurrentFocusedField;
    static CodeEditField* sDragSource;
    bool hasFocus = false;
    bool mWindowIsClosing = false;
    bool mCursorIsIbeam = false;
    std::shared_ptr<CaretBlinker> mCaretBlinker;
    DictionaryPtr mMouseOverBlock;
    int64_t desiredColumnCharPos = 0;
    CharSelectionPtr mMatchingBlockHighlight;
    std::string blockCharsPattern;

    // The key and mouse controllers: what a key means and how typed keys
    // group for undo; the mouse gesture between events.
    std::unique_ptr<EditorKeyController> mKeys;
    std::unique_ptr<EditorMouseController> mMouse;

    // ---- Painting and mapping state (CodeEditFieldDrawing.cpp, CodeEditFieldMapping.cpp).
    LineMapping::Setting mappingSetting() const {
        return {{mStyle.DisplayInvisibleCharacters, mTabwidth}, mIndentVisually};
    }
    void redrawThreadSafe();
    // The back buffer, the gutter picture and what the last pass drew.
    EditorPainter& painter();
    // What the painter reads for a pass.
    EditorPaintState paintState();
    void copyWithBlockOutline(Graphics& g);
    void showBracketPartner(int64_t pos);
    void moveCaretOutOfHiddenLines(int64_t start);
};
