// The edit funnel, the document's watcher, undo steps and the commands the
// controllers carry out that are not caret moves, indentation or blocks.
#include "editor/control/EditorEditing.h"

#include "editor/control/CodeEditField.h"
#include "editor/text/DataRange.h"
#include "editor/text/LineEnds.h"
#include "editor/text/UndoManager.h"
#include "platform/Text.h"

#include <algorithm>

namespace {
// True for exactly one bracket character. Inserting "()" in one go does not count, so it starts no
// partner search.
bool IsBracket(const std::string& text) {
    return text.size() == 1 && std::string("([{)]}").find(text[0]) != std::string::npos;
}
} // namespace

// mSel refers to the document's own selection and is no copy: after an edit or a ChangeSelection,
// mSel already shows the new state. Methods that need the earlier value must save it first, as
// StepHistory does.
EditorEditing::EditorEditing(CodeEditField& editor)
    : mEditor(editor), mDoc(*editor.Document()), mSel(editor.Document()->selection) {}

// Registers this object as watcher on first use and not in the constructor, because
// shared_from_this needs a shared_ptr that already owns the object.
TextDocument& EditorEditing::Doc() {
    // The line table is the control's to make: it hears the table's notices.
    mEditor.lines();
    // The flag is set only when AddWatcher succeeds, so a failed registration is tried again on
    // the next call.
    if (!mWatching && mDoc.AddWatcher(shared_from_this())) {
        mWatching = true;
        // Where the caret lands when a selection step skips folded lines:
        // the column it aims at. Nothing is skipped with folding off.
        mDoc.SetFoldLanding([weak = weak_from_this()](const TextLinePtr& line) -> int64_t {
            // The document keeps this callback, so it holds the object weakly and answers -1 once
            // the object is gone.
            const std::shared_ptr<EditorEditing> e = weak.lock();
            if (!e || !e->mEditor.EnableLineFoldings())
                return -1;
            return e->mEditor.offsetForXPos(line, int(e->CaretDesiredColumn()));
        });
    }
    return mDoc;
}

void EditorEditing::Replace(int64_t offset, int64_t length, const std::string& text,
                            const EditOptions& options) {
    if (mEditor.ReadOnly())
        return;
    Doc().Replace(offset, length, text, options);
}

void EditorEditing::Remove(int64_t offset, int64_t length, bool moveCaret) {
    LinesLock lock(&mEditor);
    if (mEditor.ReadOnly()) {
        // A refused removal beeps, while a refused Replace or ReplaceRaw returns silently.
        mEditor.SystemBeep();
        return;
    }
    Doc().Remove(offset, length, moveCaret);
}

void EditorEditing::ReplaceRaw(int64_t offset, int64_t length, const std::string& text) {
    LinesLock lock(&mEditor);
    if (mEditor.ReadOnly())
        return;
    // Goes straight to mDoc, not through Doc(), as this path reports nothing to the watcher.
    mDoc.ReplaceRaw(offset, length, text);
}

void EditorEditing::ChangeSelection(int64_t start, int64_t length, bool fromDoubleClick) {
    Doc().ChangeSelection(start, length, fromDoubleClick);
}

void EditorEditing::PlaceCaret(int64_t offset) {
    if (offset != mSel.caret)
        ChangeSelection(offset, 0, false);
}

void EditorEditing::SelectAndRepaint(int64_t start, int64_t length) {
    ChangeSelection(start, length, false);
    mEditor.Redraw(false);
}

void EditorEditing::TextChanged() {
    if (mEditor.Options().ClearHighlightedRangesOnTextChange)
        if (CharSelectionManager* ranges = mDoc.Markers().MadeRanges())
            ranges->Clear();
    mEditor.TextChanged.Raise();
}

// Reports a replacement as a removal followed by an insertion at the same offset: putting "x" over
// "ab" at 5 announces "ab" removed at 5, then "x" inserted at 5. Listeners that track offsets
// depend on that order.
void EditorEditing::Inserted(const EditChange& change, const EditOptions& options) {
    mEditor.Highlight();
    if (!change.replaced.empty())
        mEditor.AnnounceTextChange(false, change.offset, change.replaced);
    mEditor.AnnounceTextChange(true, change.offset, change.inserted);
    // A replayed record of the history stops after the announcements: StepHistory raises
    // TextChanged itself once the step is done, and no bracket partner is shown.
    if (change.replay)
        return;
    TextChanged();
    if (!change.replaced.empty())
        mEditor.TextRemoved.Raise(change.offset, change.replaced);
    mEditor.TextInserted.Raise(change.offset, change.inserted);
    const std::string& inserted = change.inserted;
    if (!options.matchBrackets || !mEditor.Options().HighlightMatchingBrackets ||
        !IsBracket(inserted))
        return;
    // The bracket now stands at change.offset, so the search starts there: backwards for a closing
    // bracket, forwards for an opening one.
    if (std::string(")]}").find(inserted[0]) != std::string::npos)
        HighlightOpeningBlock(inserted, change.offset);
    else
        HighlightClosingBlock(inserted, change.offset);
}

// Handles a removal on its own; the removed half of a replacement is reported by Inserted.
// TextChanged comes last, after the specific event and the highlighting.
void EditorEditing::Removed(const EditChange& change) {
    LinesLock lock(&mEditor);
    mEditor.TextRemoved.Raise(change.offset, change.replaced);
    mEditor.AnnounceTextChange(false, change.offset, change.replaced);
    mEditor.Highlight();
    TextChanged();
}

void EditorEditing::EditRefused() {
    mEditor.SystemBeep();
}

void EditorEditing::SelectionChanged(const SelectionChange& change) {
    // The caret is drawn over the kept buffer for one pass; the painter
    // redraws the caret line it left and the one it reached itself.
    // While a step of the history replays (many records, for a Replace
    // All), the view follows the caret once, at its end (StepHistory).
    if (change.caretMoved && !mEditor.IsUndoing())
        mEditor.ViewToCharPos(mSel.caretLine, mSel.caret);
    const TextLinePtr& line = change.line;
    // The caret blinks only while nothing is selected and the editor has the focus.
    mEditor.enableBlinker(mSel.length == 0 && mEditor.HasFocus());
    mEditor.AnnounceSelection();

    // Held back during undo and redo, where many records may each move the selection; StepHistory
    // raises SelChanged once at the end.
    if (!mEditor.IsUndoing()) {
        if (line && mEditor.SelChanged.IsHandled())
            mEditor.SelChanged.Raise(change.lineIndex + 1, mSel.start - line->Offset(),
                                     mSel.length);
        const TextPlaceholderPtr& selected = change.placeholder;
        if (selected && line && mEditor.PlaceholderSelected.IsHandled()) {
            // The placeholder's range is relative to its line, so the line's offset is added. A
            // placeholder without a range gets an empty label.
            const std::string label =
                selected->textRange
                    ? mEditor.TextStorage()->getText(line->Offset() + selected->textRange->Offset(),
                                                     selected->textRange->Length())
                    : std::string();
            mEditor.PlaceholderSelected.Raise(label, change.lineIndex, line, selected,
                                              change.fromDoubleClick);
        }
    }

    // The old suggestion is dropped on every such move, and a new one is asked for only when the
    // caret is at the end of the line's text. The line is repainted in both cases, so that a
    // dropped suggestion vanishes too.
    if (mSel.length == 0 && mEditor.Options().EnableAutocomplete) {
        mEditor.ClearTrailingSuggestion();
        if (line && mSel.caret == LineTextEnd(line))
            mEditor.AutocompleteEOL();
        mEditor.InvalidateLine(mSel.caretLine);
    }
}

// Does the whole step with repainting suppressed, then repaints once. The inner block matters: it
// ends the lock and the suppression before the final Redraw.
void EditorEditing::StepHistory(bool redo) {
    {
        LinesLock lock(&mEditor);
        RepaintSuppression quiet(mEditor.View());
        const UndoManagerPtr history = mEditor.UndoMgr();
        const int64_t caretBefore = mSel.caret;
        if (redo)
            history->Redo();
        else
            history->Undo();
        // SelectionChanged does not scroll during a replay, so the view is brought to the caret
        // here, and only if the step moved it.
        if (mSel.caret != caretBefore)
            mEditor.ViewToCharPos(mSel.caretLine, mSel.caret);
        TextLinePtr line = mEditor.lines()->getLine(mSel.caretLine);
        if (line && mEditor.SelChanged.IsHandled())
            mEditor.SelChanged.Raise(mSel.caretLine + 1, mSel.start - line->Offset(), mSel.length);
        TextChanged();
        // A step that brings the history back to its clean state also takes away the marks of
        // changed lines.
        if (!history->IsDirty())
            mEditor.ClearDirtyLines();
    }
    mEditor.Redraw(false);
}

// ---- The controllers' commands.

int64_t EditorEditing::SelectionStart() {
    return mSel.start;
}
int64_t EditorEditing::SelectionLength() {
    return mSel.length;
}
int64_t EditorEditing::CaretPos() {
    return mSel.caret;
}

void EditorEditing::Undo() {
    if (!mEditor.ReadOnly() && mEditor.CanUndo())
        StepHistory(false);
}

void EditorEditing::Redo() {
    if (!mEditor.ReadOnly() && mEditor.CanRedo())
        StepHistory(true);
}

void EditorEditing::Cut() {
    if (!mEditor.ReadOnly() && mSel.length > 0)
        CutSelection();
}

void EditorEditing::Paste() {
    if (!mEditor.ReadOnly())
        PasteClipboard();
}

void EditorEditing::SelectAll() {
    ChangeSelection(0, mEditor.TextLength(), false);
}

// Returns true only when completion was started. The options are fetched before the owner is
// asked, because its handler is told whether there are any.
bool EditorEditing::CompleteOnKey(const std::string& key) {
    if (!mEditor.Options().EnableAutocomplete || !mEditor.ShouldTriggerAutocomplete.IsHandled())
        return false;
    const bool hasOptions = mEditor.fetchAutocompleteOptions();
    if (!mEditor.ShouldTriggerAutocomplete.Raise(key, hasOptions))
        return false;
    mEditor.AutocompleteManual();
    return true;
}

bool EditorEditing::CompleteOnRequest() {
    if (!mEditor.Options().EnableAutocomplete)
        return false;
    mEditor.AutocompleteOnRequest();
    return true;
}

void EditorEditing::ReplaceSelection(const std::string& text) {
    Replace(mSel.start, mSel.length, text);
}

// Inserts at the selection's start with length 0, so selected text is not replaced. caretBack then
// counts back from the end of the insertion: "()" inserted at 10 leaves the caret at 12, and a
// caretBack of 1 puts it at 11, between the brackets.
void EditorEditing::InsertAtCaret(const std::string& text, int64_t caretBack) {
    Replace(mSel.start, 0, text);
    if (caretBack > 0)
        ChangeSelection(mSel.caret - caretBack, 0, false);
}

void EditorEditing::IndentSelectedLines(bool indent) {
    const LineManagerPtr table = mEditor.lines();
    const int64_t start = mSel.start;
    IndentLines(table->getLineNumberForOffset(start, 0),
                table->getLineNumberForOffset(start + mSel.length, 0), indent);
}

void EditorEditing::IndentTypedLine(bool lineBreak) {
    // Stored indentation follows the syntax definition's block rules, so without a definition
    // there is nothing to go by; in visual mode no white space is written into the text.
    if (!mEditor.Options().AutoIndentNewLines || mEditor.IndentVisually() ||
        !mEditor.SyntaxDefinition())
        return;
    const int64_t line = mSel.caretLine;
    if (lineBreak) {
        // The line the break was typed on may have become a block start
        // since it was last indented: its state is brought up to date
        // first, so that the new line is indented under it.
        RefreshBlockState(line - 1);
        Variant carry;
        if (IndentLine(line, false, carry))
            mEditor.InvalidateLine(line);
    } else if (RefreshBlockState(line)) {
        // A block end typed on the line: its leading white space is
        // replaced by the block's indentation (it never piles up over
        // further keys).
        Variant carry;
        if (IndentLine(line, true, carry))
            mEditor.InvalidateLine(line);
    }
}

int64_t EditorEditing::OffsetAt(int x, int y) {
    // A negative answer becomes 0, so callers can use the result as an offset without checking it.
    return std::max<int64_t>(0, mEditor.CharPosAtXY(x, y));
}

int64_t EditorEditing::LineOfOffset(int64_t offset) {
    return mEditor.lines()->getLineNumberForOffset(offset, 0);
}

bool EditorEditing::InGutter(int x) {
    return x < mEditor.LineNumOffset();
}

bool EditorEditing::InFoldStrip(int x) {
    return mEditor.View().InFoldStrip(x);
}

void EditorEditing::Select(int64_t start, int64_t length) {
    ChangeSelection(start, length, false);
}

// Accepts the lines in either order, so a drag upwards works like one downwards. The last line's
// delimiter is left out: with lines at 0 (length 6) and 6 (length 5), each with a delimiter of 1,
// the length is 6 + 5 - 0 - 1 = 10.
void EditorEditing::SelectLines(int64_t from, int64_t to) {
    const LineManagerPtr table = mEditor.lines();
    const TextLinePtr first = table->getLine(std::min(from, to));
    const TextLinePtr last = table->getLine(std::max(from, to));
    if (!first || !last)
        return;
    ChangeSelection(first->Offset(),
                    last->Offset() + last->Length() - first->Offset() - last->delimiterLength,
                    false);
}

void EditorEditing::ToggleFold(int64_t line) {
    ToggleLineFold(line);
    mEditor.View().HoverBlock(line);
}

void EditorEditing::GutterLineClicked(int64_t line, int x, int y) {
    // Selects before raising the event, so the owner's handler already finds the line selected.
    SelectLine(line, false);
    mEditor.GutterClicked.Raise(line, x, y);
}

void EditorEditing::ScrollBy(int64_t pixels, int64_t lines) {
    EditorView& view = mEditor.View();
    // Horizontal scrolling counts pixels and vertical scrolling counts lines.
    view.ChangeScrollValues(view.ScrollX() + pixels, view.ScrollY() + lines);
}

EditorCommands::Area EditorEditing::ViewArea() {
    return {int(mEditor.Width()), int(mEditor.Height()), mEditor.LineNumOffset(),
            mEditor.TextHeight()};
}

bool EditorEditing::DropText(const std::string& text, const DataRange* moved, int64_t at) {
    // The removal and the insertion below share this new event ID, which makes the move one undo
    // step of its own.
    mDoc.CurrentEventID = mDoc.NewEventID();
    const int64_t length = int64_t(Text::Length(text));
    if (moved) {
        const int64_t from = moved->Offset(), count = moved->Length();
        // Both edges count as inside: for a range of 5 at 10, a drop anywhere from 10 to 15 would
        // leave the text as it is.
        if (from <= at && at <= from + count)
            return false; // onto itself: nothing changes
        Remove(from, count, false);
        // A target behind the range has moved forward by the removed length: moving 5 characters
        // from 10 to 20 inserts at 15, while a drop at 4 stays at 4.
        Replace(at < from ? at : at - count, 0, text);
    } else {
        Replace(std::min(at, mEditor.TextLength()), 0, text);
    }
    // The inserted text is selected, back from where the insertion left the
    // caret (a read-only editor inserted nothing and keeps its selection).
    if (!mEditor.ReadOnly())
        ChangeSelection(mSel.start, -length, false);
    return true;
}
