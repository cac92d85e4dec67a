// The edit path the core relies on: replacing and removing text with their
// undo records and events, placing the selection, the caret blinker switch,
// and undo and redo. The keyboard, mouse, clipboard
// and completion handling build on these.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/LineEnds.h"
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

void CodeEditField::private_replace(int64_t offset, int64_t length, const std::string& text,
                                    const EditOptions& options) {
    if (mReadOnly)
        return;
    const bool replaying = IsUndoing();
    EditChange change;
    {
        LinesLock lock(this);
        change = EditDocument().Replace(offset, length, text, options);
        // A range outside the text changes nothing and leaves no record.
        if (!change.applied)
            return;
    }
    Highlight();
    if (replaying)
        return;
    HandleTextChanged();
    if (!change.replaced.empty())
        TextRemoved.Raise(offset, change.replaced);
    TextInserted.Raise(offset, change.inserted);
    const std::string& inserted = change.inserted;
    if (!options.matchBrackets || !mOptions.HighlightMatchingBrackets || !IsBracket(inserted))
        return;
    if (std::string(")]}").find(inserted[0]) != std::string::npos)
        HighlightOpeningBlock(inserted, offset);
    else
        HighlightClosingBlock(inserted, offset);
}

void CodeEditField::private_remove(int64_t offset, int64_t length, bool moveCaret) {
    LinesLock lock(this);
    if (mReadOnly) {
        SystemBeep();
        return;
    }
    // What the document removes: the range cut at the text's end.
    length = std::min(length, TextLength() - offset);
    const EditChange change = EditDocument().Remove(offset, length);
    if (!change.applied)
        return;
    TextRemoved.Raise(offset, change.replaced);
    if (moveCaret)
        changeSelection(mSel.start - length, 0, false);
    ClampSelection();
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
    if (mOptions.ClearHighlightedRangesOnTextChange && mHighlightedRanges)
        mHighlightedRanges->Clear();
    TextChanged.Raise();
}

void CodeEditField::changeSelection(int64_t start, int64_t length, bool fromDoubleClick) {
    const int64_t oldStart = mSel.start;
    const int64_t oldLength = mSel.length;
    if (start == oldStart && length == oldLength)
        return;
    if (length < 0) {
        start += length;
        length = -length;
    }
    LineManagerPtr table = lines();
    const int64_t textLength = TextLength();
    start = std::clamp<int64_t>(start, 0, textLength);
    if (start + length > textLength)
        length = textLength - start;

    int64_t index = table->getLineNumberForOffset(start, 0);
    TextLinePtr line = table->getLine(index);

    // Off lines hidden in folded blocks.
    if (mEnablelinefoldings) {
        if (start != oldStart && index != mSel.caretLine && line && !line->visible) {
            const int64_t to = start > oldStart ? table->nextVisibleLine(index)
                                                : table->previousVisibleLine(index);
            if (TextLinePtr target = table->getLine(to)) {
                start = offsetForXPos(target, int(caretDesiredColumn()));
                index = to;
                line = target;
                if (length > 0)
                    length = oldStart + oldLength - start;
            }
        } else if (length > 0 && length != oldLength) {
            int64_t endIndex = table->getLineNumberForOffset(start + length, 0);
            TextLinePtr endLine = table->getLine(endIndex);
            if (endLine && !endLine->visible) {
                endIndex = length > oldLength ? table->nextVisibleLine(endIndex)
                                              : table->previousVisibleLine(endIndex);
                if (TextLinePtr target = table->getLine(endIndex))
                    length = offsetForXPos(target, int(caretDesiredColumn())) - start;
            }
        }
    }

    // Neither end lies between the two characters of a CR LF: an end that
    // moved there goes on the way it moved, and the other end stays.
    if (line && start > LineTextEnd(line)) {
        const int64_t end = start + length;
        start = start > oldStart ? line->Offset() + line->Length() : LineTextEnd(line);
        if (length > 0)
            length = std::max<int64_t>(0, end - start);
        index = table->getLineNumberForOffset(start, 0);
        line = table->getLine(index);
    }
    if (length > 0) {
        const int64_t end = start + length;
        const TextLinePtr endLine = table->getLine(table->getLineNumberForOffset(end, 0));
        if (endLine && end > LineTextEnd(endLine) && end < endLine->Offset() + endLine->Length())
            length = (end > oldStart + oldLength ? endLine->Offset() + endLine->Length()
                                                 : LineTextEnd(endLine)) -
                     start;
    }

    // One end that stepped into a placeholder goes to its far side.
    auto lineStart = [&](const TextLinePtr& l) { return l ? l->Offset() : 0; };
    TextPlaceholderPtr selected;
    if (start != oldStart && line) {
        if (TextPlaceholderPtr p = line->PlaceholderForOffset(start)) {
            const int64_t pStart = lineStart(line) + p->Offset();
            if (length == 0) {
                start = pStart;
                length = p->Length();
                selected = p;
            } else if (start > oldStart) {
                start = pStart + p->Length();
                length = length - p->Length() + 1;
            } else {
                start = pStart;
                length = length + p->Length() - 1;
            }
        }
    } else if (start == oldStart && length != oldLength) {
        const int64_t end = start + length;
        TextLinePtr endLine = table->getLine(table->getLineNumberForOffset(end, 0));
        if (TextPlaceholderPtr p = endLine ? endLine->PlaceholderForOffset(end) : nullptr) {
            if (length < oldLength)
                length = std::max<int64_t>(length - p->Length() + 1, 0);
            else
                length = length + p->Length() - 1;
        }
    }

    // The rules above are made for steps of one character or line; a larger
    // jump can overshoot, so the invariants are enforced once more.
    if (length < 0) {
        start += length;
        length = -length;
    }
    start = std::clamp<int64_t>(start, 0, textLength);
    length = std::clamp<int64_t>(length, 0, textLength - start);
    if (index != table->getLineNumberForOffset(start, 0)) {
        index = table->getLineNumberForOffset(start, 0);
        line = table->getLine(index);
    }

    mSel.start = start;
    mSel.length = length;
    if (length == 0 || mSel.caret < start || mSel.caret > start + length) {
        // The caret is drawn over the kept buffer for one pass, so the old
        // caret line needs no repaint of its own.
        mSel.caretLine = std::max<int64_t>(0, index);
        mSel.caret = start;
        ViewToCharPos(mSel.caretLine, mSel.caret);
    }
    enableBlinker(length == 0 && hasFocus);

    if (!IsUndoing()) {
        if (line && SelChanged.IsHandled())
            SelChanged.Raise(index + 1, start - line->Offset(), length);
        if (selected && line && PlaceholderSelected.IsHandled()) {
            const std::string label =
                selected->textRange
                    ? TextStorage()->getText(line->Offset() + selected->textRange->Offset(),
                                             selected->textRange->Length())
                    : std::string();
            PlaceholderSelected.Raise(label, index, line, selected, fromDoubleClick);
        }
    }

    if (length == 0 && mOptions.EnableAutocomplete) {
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
        if (redo)
            UndoMgr()->Redo();
        else
            UndoMgr()->Undo();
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
