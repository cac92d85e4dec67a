#pragma once
// CodeEditField: the source-code editor control. A canvas that draws its
// text itself and owns, on demand, its text storage, line table, caret
// blinker, undo history, range lists and background highlighter.
//
// The control keeps its Canvas overrides, its events and its public
// methods, most of them short forwarders to the classes that do the work:
//   EditorStyle (Style())      colours, fonts, margins, the line layout
//   EditorOptions (Options())  how it behaves while edited
//   EditorView (View())        scrolling, repaints, mapping, blink, painting
//   EditorEditing (Editing())  edits, caret moves, indentation, brackets,
//                              folding, Find, marks, the clipboard, loading
//   EditorHighlighting         the syntax colouring and the bus messages
//   EditorKeyController, EditorMouseController, EditorCompletionController
//                              what keys, gestures and completion mean
// Its own files: CodeEditFieldLifecycle.cpp (construction, Open, Close),
// ...Properties.cpp, ...Text.cpp, ...View.cpp (the view's host, the paint
// pass's hooks), ...Keys.cpp (keys, the Edit menu), ...Mouse.cpp (focus,
// the mouse, drag and drop), ...Autocomplete.cpp.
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
#include "editor/control/EditorEditing.h"
#include "editor/control/EditorHighlighting.h"
#include "editor/control/EditorOptions.h"
#include "editor/highlight/HighlightDefinition.h"
#include "editor/highlight/LineHighlighter.h"
#include "editor/text/AutocompleteOptions.h"
#include "editor/text/BracketMatcher.h"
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
#include "platform/Variant.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/ScrollBar.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CaretBlinker;
class DataRange;
class EditorKeyController;
class EditorMouseController;
class CodeEditFieldPrinter;
class SuggestionWindow;
class EditorCompletionController;
class EditorCompletionHost;
class EditorCommands;
class CodeEditField;
using CodeEditFieldPtr = std::shared_ptr<CodeEditField>;

// The text, its lines, the undo history and the selection live in the
// document (editor/text/TextDocument.h), which places the selection by its
// rules and replays its own undo; the editor's EditorEditing watches it and
// answers each edit and selection change on screen and with its events.
//
// Assistive technology reads the editor as editable text
// (CodeEditFieldAccessible.cpp): its text, caret and selection, with each
// edit, caret move and selection announced.
class CodeEditField : public Canvas,
                      public LineHighlighterOwner,
                      public MessageReceiver,
                      private EditorViewHost,
                      private AccessibleProvider,
                      private AccessibleTextSource {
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

    // ---- Properties (CodeEditFieldProperties.cpp): a style field set, then
    // every line invalidated (unless only the overlays change) and repainted.
    template <class T> void Restyle(T EditorStyle::*field, T value, bool allLines = true) {
        mStyle.*field = value;
        if (allLines)
            InvalidateAllLines();
        Redraw(false);
    }
    // The style the setters below change and the painter reads.
    const EditorStyle& Style() const { return mStyle; }
    // How the editor behaves while edited (brackets, indentation, completion).
    EditorOptions& Options() { return mOptions; }
    const EditorOptions& Options() const { return mOptions; }
    // What is shown where: scrolling, repaint state, metrics and mapping.
    EditorView& View() { return mView; }
    Color BackColor() const { return mStyle.BackColor; }
    void SetBackColor(Color c) { Restyle(&EditorStyle::BackColor, c); }
    bool Border() const { return mStyle.Border; }
    void SetBorder(bool v) { Restyle(&EditorStyle::Border, v); }
    Color BorderColor() const { return mStyle.BorderColor; }
    void SetBorderColor(Color c) { Restyle(&EditorStyle::BorderColor, c, false); }
    Color CaretColor() const { return mStyle.CaretColor; }
    void SetCaretColor(Color c) { Restyle(&EditorStyle::CaretColor, c, false); }
    Color DirtyLinesColor() const { return mStyle.DirtyLinesColor; }
    void SetDirtyLinesColor(Color c) { Restyle(&EditorStyle::DirtyLinesColor, c); }
    Color GutterBackgroundColor() const { return mStyle.GutterBackgroundColor; }
    void SetGutterBackgroundColor(Color c) { Restyle(&EditorStyle::GutterBackgroundColor, c); }
    Color GutterSeparationLineColor() const { return mStyle.GutterSeparationLineColor; }
    void SetGutterSeparationLineColor(Color c) {
        Restyle(&EditorStyle::GutterSeparationLineColor, c);
    }
    Color LineNumbersColor() const { return mStyle.LineNumbersColor; }
    void SetLineNumbersColor(Color c) { Restyle(&EditorStyle::LineNumbersColor, c); }
    Color TextColor() const { return mStyle.TextColor; }
    void SetTextColor(Color c) { Restyle(&EditorStyle::TextColor, c); }
    Color TextSelectionColor() const { return mStyle.TextSelectionColor; }
    void SetTextSelectionColor(Color c);
    Color BracketHighlightColor() const { return mStyle.BracketHighlightColor; }
    void SetBracketHighlightColor(Color c) { mStyle.BracketHighlightColor = c; }

    const std::string& TextFont() const { return mStyle.TextFont; }
    void SetTextFont(const std::string& name);
    int64_t TextSize() const { return mStyle.TextSize; }
    void SetTextSize(int64_t size);
    double TextHeight() { return mView.LineHeight(); }
    void SetTextHeight(double value) { mView.SetTextHeight(int64_t(value)); }
    const std::string& LineNumbersTextFont() const { return mStyle.LineNumbersTextFont; }
    void SetLineNumbersTextFont(const std::string& name);
    int64_t LineNumbersTextSize() const { return mStyle.LineNumbersTextSize; }
    void SetLineNumbersTextSize(int64_t size);
    int64_t LineNumOffset() { return mView.LineNumOffset(); }
    void SetLineNumOffset(int64_t) { mView.ResetGutterWidth(); }
    int64_t GutterWidth() { return LineNumOffset(); }
    int64_t MaxVisibleLines() override { return mView.MaxVisibleLines(); }
    int64_t TabWidth() const { return mStyle.TabWidth; }
    // The spaces a Tab typed at the caret makes with TabInsertsSpaces.
    int64_t SpacesToNextTabStop();
    void SetTabWidth(int64_t value);

    bool DisplayLineNumbers() const { return mStyle.DisplayLineNumbers; }
    void SetDisplayLineNumbers(bool v);
    bool DisplayDirtyLines() const { return mStyle.DisplayDirtyLines; }
    void SetDisplayDirtyLines(bool v) { Restyle(&EditorStyle::DisplayDirtyLines, v); }
    bool DisplayInvisibleCharacters() const { return mStyle.DisplayInvisibleCharacters; }
    void SetDisplayInvisibleCharacters(bool v);
    bool DisplayRightMarginMarker() const { return mStyle.DisplayRightMarginMarker; }
    void SetDisplayRightMarginMarker(bool v) {
        Restyle(&EditorStyle::DisplayRightMarginMarker, v, false);
    }
    int64_t RightMarginAtPixel() const { return mStyle.RightMarginAtPixel; }
    void SetRightMarginAtPixel(int64_t v) { Restyle(&EditorStyle::RightMarginAtPixel, v, false); }
    int64_t LeftMarginOffset() const { return mStyle.LeftMarginOffset; }
    void SetLeftMarginOffset(int64_t v) { Restyle(&EditorStyle::LeftMarginOffset, v); }
    int64_t RightScrollMargin() const { return mStyle.RightScrollMargin; }
    void SetRightScrollMargin(int64_t v) { mStyle.RightScrollMargin = v; }
    bool ThickInsertionPoint() const { return mStyle.ThickInsertionPoint; }
    void SetThickInsertionPoint(bool v) { mStyle.ThickInsertionPoint = v; }

    bool EnableLineFoldings() override { return mStyle.EnableLineFoldings; }
    void SetEnableLineFoldings(bool v);
    int64_t IndentPixels() const { return mStyle.IndentPixels; }
    void SetIndentPixels(int64_t v) { mStyle.IndentPixels = v; }
    bool IndentVisually() override { return mStyle.IndentVisually; }
    void SetIndentVisually(bool v);
    bool KeepEntireTextIndented() const { return mKeepEntireTextIndented; }
    void SetKeepEntireTextIndented(bool v);
    bool ReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool v);
    bool IgnoreRepaint() const { return mView.IgnoreRepaint(); }
    void SetIgnoreRepaint(bool v) { mView.SetIgnoreRepaint(v); }
    int64_t IgnoreRepaintCount() const { return mView.IgnoreRepaintCount(); }

    int64_t CaretLine() const { return mSel.caretLine; }
    int64_t CaretPos() const { return mSel.caret; }
    void SetCaretPos(int64_t v) { mEditing->PlaceCaret(v); }
    int64_t SelStart() const { return mSel.start; }
    void SetSelStart(int64_t v) { mEditing->SelectAndRepaint(v, 0); }
    int64_t SelLength() const { return mSel.length; }
    void SetSelLength(int64_t v) { mEditing->SelectAndRepaint(mSel.start, v); }
    int64_t ScrollPosition() const { return mView.ScrollY(); }
    void SetScrollPosition(int64_t v) { mView.ScrollTo(mView.ScrollX(), v); }
    int64_t ScrollPositionX() const { return mView.ScrollX(); }
    void SetScrollPositionX(int64_t v) { mView.ScrollTo(v, mView.ScrollY()); }
    DataRangePtr VisibleLineRange() override { return mView.VisibleLineRange(); }
    void SetVisibleLineRange(const DataRangePtr& r) { mView.SetVisibleLineRange(r); }
    // The caret's blink phase (true while shown).
    bool CaretState() const { return mView.CaretShown(); }
    // The block box the fold strip's hover outlines (none: no hover).
    const DictionaryPtr& MouseOverBlock() const { return mView.MouseOverBlock(); }
    void ClearMouseOverBlock() {
        if (mView.ClearMouseOverBlock())
            Redraw(false);
    }

    UndoManagerPtr UndoMgr() { return mDocument->History(); }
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
    ModifiedLineRangeManagerPtr modifiedLines() { return mDocument->ModifiedLines(); }
    std::shared_ptr<CharSelectionManager> HighlightedRanges() {
        return mDocument->Markers().Ranges();
    }
    DictionaryPtr BookmarkTable() { return mDocument->Markers().BookmarkTable(); }
    DictionaryPtr invalidLines() { return mView.InvalidLines(); }
    const std::shared_ptr<CaretBlinker>& caretBlinker() const { return mView.Blinker(); }
    LineManagerPtr private_lines() override { return lines(); }

    // The gutter's standard bookmark picture (the view's).
    static PicturePtr BookmarkImage() { return EditorView::BookmarkImage(); }

    // ---- Text and line access (CodeEditFieldText.cpp).
    std::string Text();
    void SetText(const std::string& text, TextEncoding encoding = TextEncoding::UTF8) {
        mEditing->LoadText(text, encoding);
    }
    std::string Text(int64_t start, int64_t length);
    std::string SelText();
    void SetSelText(const std::string& text);
    int64_t TextLength() { return TextStorage()->Length(); }
    void AppendText(const std::string& text) { Insert(TextLength(), text); }
    int64_t LineCount() { return lines()->Count(); }
    std::string LineDelimiter() { return lines()->lineEnding; }
    std::string GetLine(int64_t line);
    int64_t CharPosAtLineNum(int64_t line);
    int64_t LineOffset(int64_t line);
    int64_t LineNumAtCharPos(int64_t offset) { return lines()->getLineNumberForOffset(offset, 0); }
    // Writes the text to file (UTF-8, or converted to encoding) through a
    // temporary file renamed over the target. False without a file;
    // IOException when the text cannot be encoded or the file written.
    bool Save(const FolderItem& file, TextEncoding encoding = TextEncoding::UTF8) {
        return mEditing->Save(file, encoding);
    }
    bool Save(const FolderItem& file, const std::string&, TextEncoding encoding) {
        return mEditing->Save(file, encoding);
    }

    // ---- Highlighting and the bus messages (the editor's EditorHighlighting).
    EditorHighlighting& Highlighting() { return mHighlighting; }
    HighlightDefinitionPtr SyntaxDefinition() const { return mHighlighting.Definition(); }
    void SetSyntaxDefinition(const HighlightDefinitionPtr& d) { mHighlighting.SetDefinition(d); }
    virtual void Highlight() { HighlightNow(); }
    virtual LineHighlighterPtr highLighterTask(bool create) { return mHighlighting.Task(create); }
    bool HighLighterTaskBusy() const { return mHighlighting.Busy(); }
    void ReHighlight() { mHighlighting.Rehighlight(); }
    void ClearDirtyLines();
    void receiveMessage(const MessagePtr& m) override { mHighlighting.Receive(m); }
    virtual void LinesHighlighted(int64_t first, int64_t count) {
        mHighlighting.LinesHighlighted(first, count);
    }

    // ---- Document symbols (DocumentSymbolStore.h).
    // Null (no array) before any line with symbols was highlighted.
    std::shared_ptr<std::vector<DocumentSymbolPtr>> DocumentSymbols() const {
        return mDocument->Symbols().Symbols(mDocument->MadeLines().get());
    }
    int64_t SymbolCount() const {
        return mDocument->Symbols().LineCount(mDocument->MadeLines().get());
    }
    DocumentSymbolPtr SymbolAtLine(int64_t line) {
        return DocumentSymbolStore::SymbolAtLine(*lines(), line);
    }
    DocumentSymbolPtr CaretSymbol() { return SymbolAtLine(mSel.caretLine); }
    int64_t OpeningBlockLineForLine(int64_t line) {
        return DocumentSymbolStore::OpeningBlockLine(*lines(), line);
    }

    // ---- Undo (with UndoManager.h).
    void Undo() { mEditing->StepHistory(false); }
    void Redo() { mEditing->StepHistory(true); }
    bool CanUndo() { return UndoMgr()->CanUndo(); }
    bool CanRedo() { return UndoMgr()->CanRedo(); }
    bool IsDirty() { return UndoMgr()->IsDirty(); }
    bool IsUndoing() { return UndoMgr()->IsUndoing(); }
    void ResetUndo();
    void ResetUndoDirtyFlag() { UndoMgr()->ResetDirtyFlag(); }
    void DisableUndoHandling() { UndoMgr()->SetEnabled(false); }
    // The document's current undo group.
    int64_t CurrentUndoEventID() const { return mDocument->CurrentEventID; }

    // ---- Editing, caret moves, indentation, brackets and folding, Find
    // (the editor's EditorEditing; see EditorEditing.h).
    EditorEditing& Editing() { return *mEditing; }
    void private_replace(int64_t offset, int64_t length, const std::string& text,
                         const EditOptions& options = {}) {
        mEditing->Replace(offset, length, text, options);
    }
    void private_remove(int64_t offset, int64_t length, bool moveCaret) {
        mEditing->Remove(offset, length, moveCaret);
    }
    void Insert(int64_t offset, const std::string& text) { private_replace(offset, 0, text); }
    void Replace(int64_t offset, int64_t length, const std::string& text, bool markChanged) {
        private_replace(offset, length, text, {.markLinesChanged = markChanged});
    }
    void internalReplace(int64_t offset, int64_t length, const std::string& text) {
        mEditing->ReplaceRaw(offset, length, text);
    }
    void SelectAll() { mEditing->SelectAll(); }
    void enableBlinker(bool on) { mView.EnableBlinker(on && !mReadOnly); }
    void DeleteChars(bool forward) { mEditing->DeleteChars(forward); }
    // A bracket scan reads at most this many characters past its bracket.
    static constexpr int64_t kMaxBracketScan = BracketMatcher::kMaxScan;
    // Whether the text is one of ()[]{}.
    bool IsBlockChar(const std::string& text) { return BracketMatcher::IsBracket(text); }
    int64_t NextBlockChar(const std::string& bracket, int64_t offset, std::string& partner) {
        return mEditing->NextBlockChar(bracket, offset, partner);
    }
    int64_t PreviousBlockChar(const std::string& bracket, int64_t offset, std::string& partner) {
        return mEditing->PreviousBlockChar(bracket, offset, partner);
    }
    void HighlightOpeningBlock(const std::string& bracket, int64_t offset) {
        mEditing->HighlightOpeningBlock(bracket, offset);
    }
    void HighlightClosingBlock(const std::string& bracket, int64_t offset) {
        mEditing->HighlightClosingBlock(bracket, offset);
    }
    void ToggleLineFold(int64_t line) { mEditing->ToggleLineFold(line); }
    void FoldBlockAtCaretPos() { mEditing->FoldBlockAtCaretPos(); }
    void FoldAllLines() { mEditing->FoldAllLines(); }
    void UnfoldAllLines() { mEditing->UnfoldAllLines(); }
    // The box around the block holding the line, for the fold strip's hover.
    void CreateMouseOverBlockHighlight(int64_t line) { mView.HoverBlock(line); }
    // The partner bracket to paint in a colour for one pass (mode other than 0).
    const CharSelectionPtr& MatchingBlockHighlight() const { return mView.MatchingBlock(); }
    bool RefreshBlockState(int64_t line) { return mEditing->RefreshBlockState(line); }
    int64_t BlockStartOf(int64_t line) { return mEditing->BlockStartOf(line); }
    int64_t ActualIndent(const TextLinePtr& line) { return mEditing->ActualIndent(line); }
    std::string indentStr(int64_t n) { return mEditing->IndentString(n); }
    // Adds (indent true) or removes one level on each line of the range.
    void IndentLines(int64_t firstLine, int64_t lastLine, bool indent) {
        mEditing->IndentLines(firstLine, lastLine, indent);
    }
    // The commands on the selected lines (EditorEditing.h): the lines the
    // selection covers, line comments on or off, one level more or less.
    EditorEditing::LineRange SelectedLineRange() { return mEditing->SelectedLineRange(); }
    void ToggleLineComments(const std::string& mark) { mEditing->ToggleLineComments(mark); }
    void ShiftSelectedLines(bool indent) { mEditing->ShiftSelectedLines(indent); }
    bool RewriteSelectionOrText(const std::function<std::string(const std::string&)>& rewrite) {
        return mEditing->RewriteSelectionOrText(rewrite);
    }
    void ReindentText() { ReindentText(0, LineCount() - 1); }
    void ReindentText(int64_t firstLine, int64_t lastLine) {
        mEditing->ReindentText(firstLine, lastLine);
    }
    void Copy() { mEditing->CopySelection(); }
    void Paste() { mEditing->PasteClipboard(); }
    int64_t Find(const std::string& text, bool ignoreCase, bool wrapAround, bool redraw,
                 int64_t startOffset) {
        return mEditing->Find(text, ignoreCase, wrapAround, redraw, startOffset);
    }
    void SelectNextPlaceholder() { mEditing->SelectNextPlaceholder(); }
    void SelectLine(int64_t line, bool repaint) { mEditing->SelectLine(line, repaint); }

    // ---- Layout and mapping (the view's; see EditorView.h).
    int64_t CharPosAtXY(int x, int y) { return mView.CharPosAtXY(x, y); }
    int64_t offsetForXPos(const TextLinePtr& line, int x) { return mView.OffsetForXPos(line, x); }
    double XposForOffset(const TextLinePtr& line, int64_t offset) {
        return mView.XposForOffset(line, offset);
    }
    void XYAtCharPos(int64_t offset, int64_t line, double& x, double& y) {
        mView.XYAtCharPos(offset, line, x, y);
    }
    void XYAtCharPos(int64_t offset, double& x, double& y) { mView.XYAtCharPos(offset, x, y); }
    void ViewToCharPos(int64_t line, int64_t offset) { mView.ViewToCharPos(line, offset); }
    void ViewToCharPos(int64_t offset) { ViewToCharPos(LineNumAtCharPos(offset), offset); }
    // The screen position of the editor's top-left corner.
    void getFieldXY(double& x, double& y);
    // The caret's band, where an input method places its candidate window.
    Rect InputCaretRect() override;
    // Assistive technology's view of the editor.
    AccessibleProvider* Accessibility() override { return this; }
    int64_t FoldingOffset() { return mView.FoldingOffset(); }
    // The prefix widths of lines, kept until a line changes.
    LineGeometry& lineGeometry() { return mView.Mapping().Geometry(); }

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
    // The system beep, counted per editor for tests.
    void SystemBeep();
    int64_t BeepCount() const { return mBeepCount; }
    bool HasFocus() const { return hasFocus; }

    // Character classes and scans over the text (CharacterClasses.h).
    CharacterClasses Scans() {
        lines(); // the control's line table, heard on the bus
        return CharacterClasses(*mDocument);
    }
    static bool matchesRegex(const std::string& pattern, const std::string& text) {
        return CharacterClasses::Matches(pattern, text);
    }
    static bool IsAlpha(const std::string& c) { return CharacterClasses::IsAlpha(c); }
    int64_t nextAlpha(int64_t position) { return Scans().NextAlpha(position); }
    int64_t nextNonAlpha(int64_t position) { return Scans().NextNonAlpha(position); }
    int64_t nextNonWhitespace(int64_t position, int64_t limit) {
        return Scans().NextNonWhitespace(position, limit);
    }
    int64_t previousAlpha(int64_t position) { return Scans().PreviousAlpha(position); }
    int64_t previousNonAlpha(int64_t position) { return Scans().PreviousNonAlpha(position); }
    int64_t previousLineDelimiter(int64_t position) {
        return Scans().PreviousLineDelimiter(position);
    }
    static std::string Reverse(const std::string& s) { return CharacterClasses::Reverse(s); }
    static std::string LTrimLines(const std::string& s) { return CharacterClasses::LTrimLines(s); }

    // ---- Mouse, focus and drag and drop (CodeEditFieldMouse.cpp).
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

    // ---- Autocompletion (CodeEditFieldAutocomplete.cpp), carried out by the
    // completion controller (EditorCompletionController).
    bool fetchAutocompleteOptions();
    AutocompleteOptionsPtr CurrentAutocompleteOptions() const;
    // The word around the caret (never null).
    TextSegmentPtr CurrentWord();
    virtual void AutocompleteEOL();
    virtual void AutocompleteManual();
    // Ctrl+Space: the pop-up with the candidates at the caret.
    void AutocompleteOnRequest();
    // A full stop typed behind a name starts the pause after which the
    // pop-up opens by itself (AutocompleteAfterDot); any key, a press or
    // the focus leaving ends it.
    bool AutocompletePausing() const;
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
    // The edit operations and caret moves, and the commands the key and
    // mouse controllers carry out through (made with the control).
    std::shared_ptr<EditorEditing> mEditing;
    // The completion controller and the editor's side of it, made on first
    // use (withText: the text storage too, which the flow reads).
    std::shared_ptr<EditorCompletionHost> mCompletion;
    EditorCompletionController& completion(bool withText = true);
    // Mouse helpers (CodeEditFieldMouse.cpp).
    int64_t LineAtPoint(int x, int y);
    // Starts the platform's drag of the selected text.
    void HandleTextDrag(int x, int y);
    // Ends a text drag out of this editor (the drag's state and its caret).
    void EndTextDrag();

public:
    // ---- Repainting and scrolling (the view's; see EditorView.h).
    void InvalidateLine(int64_t line) override { mView.InvalidateLine(line); }
    void InvalidateAllLines() { InvalidateLine(-1); }
    void Redraw(bool force) { mView.Redraw(force); }
    void RedrawCaret() { mView.RedrawCaret(); }
    void ForceHonorRepaint() { mView.ForceHonorRepaint(); }
    void SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                       const std::shared_ptr<ScrollBar>& vertical) {
        mView.SetScrollbars(horizontal, vertical);
    }
    void CalculateMaxHorizontalSB() { mView.CalculateMaxHorizontalSB(); }
    void CalculateMaxVerticalSB() { mView.CalculateMaxVerticalSB(); }
    void changeScrollValues(int64_t x, int64_t y) { mView.ChangeScrollValues(x, y); }
    int64_t maxScrollX() { return mView.MaxScrollX(); }
    int64_t maxScrollY() { return mView.MaxScrollY(); }
    // Scroll the view only; caret and selection stay.
    void PageUp() { SetScrollPosition(std::max<int64_t>(ScrollPosition() - MaxVisibleLines(), 0)); }
    void PageDown() {
        SetScrollPosition(std::min<int64_t>(LineCount(), ScrollPosition() + MaxVisibleLines()));
    }
    void ScrollHome() { SetScrollPosition(0); }
    void ScrollEnd() { SetScrollPosition(LineCount()); }
    // The metrics picture: every text measure of the editor is made on it.
    PicturePtr tmpPicture() { return mView.MetricsPicture(); }
    // Sets the editor's font on g (plain style) and returns a printer over
    // the editor's own storage and lines.
    std::shared_ptr<CodeEditFieldPrinter> MakePrinter(Graphics& g);
    // Repaints a rectangle of the control at once.
    void private_redraw(int left, int top, int right, int bottom) {
        RepaintRectNow(left, top, right - left, bottom - top);
    }

    // ---- Bookmarks, line icons, highlighted ranges (the document's
    // LineMarkers; EditorEditing repaints the lines they mark).
    void AddBookmark(int64_t line) { mEditing->AddBookmark(line); }
    void ClearBookmark(int64_t line) { mEditing->ClearBookmark(line); }
    void ClearBookmarks() { mEditing->ClearBookmarks(); }
    bool LineHasBookmark(int64_t line) { return mDocument->Markers().HasBookmark(line); }
    std::vector<int64_t> BookmarkList() { return mDocument->Markers().Bookmarks(); }
    PicturePtr LineIcon(int64_t line) { return LineMarkers::Icon(*lines(), line); }
    void SetLineIcon(int64_t line, const PicturePtr& p) { mEditing->SetLineIcon(line, p); }
    void ClearLineIcons() { mEditing->ClearLineIcons(); }
    void HighlightCharacterRange(int64_t offset, int64_t length, Color colour, bool rounded) {
        mEditing->HighlightCharacterRange(offset, length, colour, rounded);
    }
    void ClearHighlightedCharacterRanges() { mEditing->ClearHighlightedCharacterRanges(); }

    // ---- The paint pass (the view's, with the owner's events as its hooks).
    // areas: those of the screen to bring up to date (none: all of it).
    void drawContents(Graphics& g, Window* window, const std::vector<Rect>* areas = nullptr);
    void drawContents(Graphics& g) { drawContents(g, TrueWindow()); }
    bool cursorIsIbeam() const { return mCursorIsIbeam; }
    // Closed: nothing is painted or registered any more.
    bool IsClosing() const { return mView.IsClosed(); }
    // Repaints requested by the platform (for tests and benchmarks).
    int64_t PaintCount() const { return mView.PaintCount(); }

protected:
    void changeSelection(int64_t start, int64_t length, bool fromDoubleClick) {
        mEditing->ChangeSelection(start, length, fromDoubleClick);
    }
    void StopHighlighter() { mHighlighting.Stop(); }
    void HighlightNow() { mHighlighting.HighlightNow(); }

private:
    // Backing fields.
    // Colours, fonts, margins and what is shown besides the text.
    EditorStyle mStyle;
    EditorOptions mOptions;
    // The scroll position, the repaint state, the metrics, the mapping and
    // the painter (made after the style, which it reads).
    EditorView mView{mStyle};
    bool mKeepEntireTextIndented = false;
    bool mReadOnly = false;

    // AccessibleProvider and AccessibleTextSource (CodeEditFieldAccessible.cpp).
    void AccessibleDescribe(const void* key, AccessibleInfo& info) override;
    AccessibleTextSource* AccessibleTextOf() override { return this; }
    int64_t AccessibleTextLength() override;
    std::string AccessibleText(int64_t start, int64_t length) override;
    int64_t AccessibleCaret() override;
    void AccessibleSelection(int64_t& start, int64_t& length) override;
    void AccessibleSelect(int64_t start, int64_t length) override;
    Rect AccessibleCharacterBounds(int64_t offset) override;
    int64_t AccessibleOffsetAt(int x, int y) override;

public:
    // Tells assistive technology of an edit and of the selection after a
    // change (EditorEditing calls them).
    void AnnounceTextChange(bool inserted, int64_t offset, const std::string& text);
    void AnnounceSelection();

private:
    // The syntax colouring and the bus messages.
    EditorHighlighting mHighlighting{*this};
    int64_t mBeepCount = 0;

    static CodeEditField* sCurrentFocusedField;
    static CodeEditField* sDragSource;
    bool hasFocus = false;
    bool mCursorIsIbeam = false;

    // The key and mouse controllers: what a key means and how typed keys
    // group for undo; the mouse gesture between events.
    std::unique_ptr<EditorKeyController> mKeys;
    std::unique_ptr<EditorMouseController> mMouse;

    // ---- The view's host (CodeEditFieldView.cpp).
    LineManagerPtr ViewLines() override { return lines(); }
    GapBufferPtr ViewStorage() override { return TextStorage(); }
    int ViewWidth() override { return int(Width()); }
    int ViewHeight() override { return int(Height()); }
    void ViewScrolled(Scroll what) override;
    void ViewRefresh() override { Refresh(false); }
    void ViewRefreshAreas(const std::vector<Rect>& areas) override;
    bool ViewDragSelecting() override;
    // Binds the Edit-menu commands to their item names (the constructor).
    void BindEditMenuHandlers();
};
