// The edit path the core relies on: replacing and removing text with their
// undo records and events, placing the selection, the caret blinker switch,
// and undo and redo. The keyboard, mouse, clipboard
// and completion handling build on these.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "editor/text/LineEnds.h"
#include "editor/text/UndoManager.h"
#include "platform/Text.h"

#include <algorithm>

namespace {
// Gives back one level of repaint suppression however the scope ends.
class RepaintSuppression {
public:
    explicit RepaintSuppression(CodeEditField& e) : mEditor(e) { mEditor.SetIgnoreRepaint(true); }
    ~RepaintSuppression() { mEditor.SetIgnoreRepaint(false); }
    RepaintSuppression(const RepaintSuppression&) = delete;
    RepaintSuppression& operator=(const RepaintSuppression&) = delete;

private:
    CodeEditField& mEditor;
};
} // namespace

namespace {
bool IsBracket(const std::string& text) {
    return text.size() == 1 && std::string("([{)]}").find(text[0]) != std::string::npos;
}
} // namespace

bool CodeEditField::IsValidRange(int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && offset + length <= TextLength();
}

TextDocument& CodeEditField::EditDocument() {
    // The line table is the control's to make: it hears the table's notices.
    lines();
    if (mDocument->AddWatcher(std::static_pointer_cast<TextDocumentWatcher>(Self()))) {
        // Where the caret lands when a selection step skips folded lines:
        // the column it aims at. Nothing is skipped with folding off.
        mDocument->SetFoldLanding(
            [weak = std::weak_ptr<CodeEditField>(Self())](const TextLinePtr& line) -> int64_t {
                const CodeEditFieldPtr e = weak.lock();
                if (!e || !e->EnableLineFoldings())
                    return -1;
                return e->offsetForXPos(line, int(e->caretDesiredColumn()));
            });
    }
    return *mDocument;
}

void CodeEditField::private_replace(int64_t offset, int64_t length, const std::string& text,
                                    const EditOptions& options) {
    if (mReadOnly)
        return;
    // A range outside the text changes nothing and leaves no record.
    EditDocument().Replace(offset, length, text, options);
}

void CodeEditField::Inserted(const EditChange& change, const EditOptions& options) {
    Highlight();
    if (change.replay)
        return;
    HandleTextChanged();
    if (!change.replaced.empty())
        TextRemoved.Raise(change.offset, change.replaced);
    TextInserted.Raise(change.offset, change.inserted);
    const std::string& inserted = change.inserted;
    if (!options.matchBrackets || !mOptions.HighlightMatchingBrackets || !IsBracket(inserted))
        return;
    if (std::string(")]}").find(inserted[0]) != std::string::npos)
        HighlightOpeningBlock(inserted, change.offset);
    else
        HighlightClosingBlock(inserted, change.offset);
}

void CodeEditField::private_remove(int64_t offset, int64_t length, bool moveCaret) {
    LinesLock lock(this);
    if (mReadOnly) {
        SystemBeep();
        return;
    }
    EditDocument().Remove(offset, length, moveCaret);
}

void CodeEditField::Removed(const EditChange& change) {
    LinesLock lock(this);
    TextRemoved.Raise(change.offset, change.replaced);
    Highlight();
    HandleTextChanged();
}

void CodeEditField::internalReplace(int64_t offset, int64_t length, const std::string& text) {
    LinesLock lock(this);
    if (mReadOnly)
        return;
    mDocument->ReplaceRaw(offset, length, text);
}

void CodeEditField::Insert(int64_t offset, const std::string& text) {
    private_replace(offset, 0, text);
}

void CodeEditField::Replace(int64_t offset, int64_t length, const std::string& text,
                            bool markChanged) {
    private_replace(offset, length, text, {.markLinesChanged = markChanged});
}

void CodeEditField::HandleTextChanged() {
    if (mOptions.ClearHighlightedRangesOnTextChange)
        if (CharSelectionManager* ranges = mDocument->Markers().MadeRanges())
            ranges->Clear();
    TextChanged.Raise();
}

void CodeEditField::changeSelection(int64_t start, int64_t length, bool fromDoubleClick) {
    EditDocument().ChangeSelection(start, length, fromDoubleClick);
}

void CodeEditField::SelectionChanged(const SelectionChange& change) {
    // The caret is drawn over the kept buffer for one pass, so the old
    // caret line needs no repaint of its own.
    // While a step of the history replays (many records, for a Replace
    // All), the view follows the caret once, at its end (StepHistory).
    if (change.caretMoved && !IsUndoing())
        ViewToCharPos(mSel.caretLine, mSel.caret);
    const TextLinePtr& line = change.line;
    enableBlinker(mSel.length == 0 && hasFocus);

    if (!IsUndoing()) {
        if (line && SelChanged.IsHandled())
            SelChanged.Raise(change.lineIndex + 1, mSel.start - line->Offset(), mSel.length);
        const TextPlaceholderPtr& selected = change.placeholder;
        if (selected && line && PlaceholderSelected.IsHandled()) {
            const std::string label =
                selected->textRange
                    ? TextStorage()->getText(line->Offset() + selected->textRange->Offset(),
                                             selected->textRange->Length())
                    : std::string();
            PlaceholderSelected.Raise(label, change.lineIndex, line, selected,
                                      change.fromDoubleClick);
        }
    }

    if (mSel.length == 0 && mOptions.EnableAutocomplete) {
        ClearTrailingSuggestion();
        if (line && mSel.caret == LineTextEnd(line))
            AutocompleteEOL();
        InvalidateLine(mSel.caretLine);
    }
}

void CodeEditField::SelectAll() {
    changeSelection(0, TextLength(), false);
}

void CodeEditField::enableBlinker(bool on) {
    if (!mCaretBlinker)
        return;
    if (on && !mReadOnly) {
        mCaretBlinker->SetMode(Timer::kModeMultiple);
        mView.SetCaretPhase(true);
    } else {
        mCaretBlinker->SetMode(Timer::kModeOff);
        mView.SetCaretPhase(false);
    }
}

// ---- Undo.

void CodeEditField::Undo() {
    StepHistory(false);
}

void CodeEditField::Redo() {
    StepHistory(true);
}

void CodeEditField::StepHistory(bool redo) {
    {
        LinesLock lock(this);
        RepaintSuppression quiet(*this);
        const int64_t caretBefore = mSel.caret;
        if (redo)
            UndoMgr()->Redo();
        else
            UndoMgr()->Undo();
        if (mSel.caret != caretBefore)
            ViewToCharPos(mSel.caretLine, mSel.caret);
        TextLinePtr line = lines()->getLine(mSel.caretLine);
        if (line && SelChanged.IsHandled())
            SelChanged.Raise(mSel.caretLine + 1, mSel.start - line->Offset(), mSel.length);
        HandleTextChanged();
        if (!UndoMgr()->IsDirty())
            ClearDirtyLines();
    }
    Redraw(false);
}

bool CodeEditField::CanUndo() {
    return UndoMgr()->CanUndo();
}
bool CodeEditField::CanRedo() {
    return UndoMgr()->CanRedo();
}
bool CodeEditField::IsDirty() {
    return UndoMgr()->IsDirty();
}
bool CodeEditField::IsUndoing() {
    return UndoMgr()->IsUndoing();
}
void CodeEditField::ResetUndo() {
    UndoMgr()->Reset();
    ClearDirtyLines();
}
void CodeEditField::ResetUndoDirtyFlag() {
    UndoMgr()->ResetDirtyFlag();
}
void CodeEditField::DisableUndoHandling() {
    UndoMgr()->SetEnabled(false);
}
