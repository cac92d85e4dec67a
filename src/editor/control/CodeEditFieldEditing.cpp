// The edit path the core relies on: replacing and removing text with their
// undo records and events, placing the selection, the caret blinker switch,
// and undo and redo. The keyboard, mouse, clipboard
// and completion handling build on these.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/UndoManager.h"
#include "platform/Text.h"

#include <algorithm>

namespace {
// Every line end (CR LF, CR, LF) and every character of code 3 in text
// becomes delimiter.
std::string ConvertLineEnds(const std::string& text, const std::string& delimiter) {
    if (text.find_first_of("\r\n\x03") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += delimiter;
        } else if (c == '\n' || c == '\x03') {
            out += delimiter;
        } else {
            out += c;
        }
    }
    return out;
}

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

void CodeEditField::private_replace(int64_t offset, int64_t length, const std::string& text,
                                    bool lineFlag, int64_t eventID, bool keepSelection,
                                    bool noBracketMatch) {
    (void)noBracketMatch;
    if (mReadOnly)
        return;
    const bool replaying = IsUndoing();
    std::string replaced, inserted;
    {
        LinesLock lock(this);
        LineManagerPtr table = lines();
        GapBufferPtr storage = TextStorage();
        // A replay puts back exactly what was recorded.
        inserted = replaying ? text : ConvertLineEnds(text, table->lineEnding);
        replaced = storage->getText(offset, length);
        const int64_t replacedLength = int64_t(Text::Length(replaced));
        UndoMgr()->Push(std::make_shared<UndoableReplace>(
            Self(), offset, replacedLength, replaced, inserted,
            table->getAttributesOfLinesInRange(offset, replacedLength), mCaretPos,
            eventID < 0 ? CurrentEventID : eventID));
        storage->replace(offset, replacedLength, inserted);
        table->replace(offset, replacedLength, inserted, lineFlag);
        const int64_t insertedLength = int64_t(Text::Length(inserted));
        if (!keepSelection) {
            changeSelection(offset + insertedLength, 0, false);
        } else if (mSelStart >= offset + replacedLength) {
            changeSelection(mSelStart + insertedLength - replacedLength, mSelLength, false);
        }
    }
    Highlight();
    if (replaying)
        return;
    HandleTextChanged();
    if (!replaced.empty())
        TextRemoved.Raise(offset, replaced);
    TextInserted.Raise(offset, inserted);
}

void CodeEditField::private_remove(int64_t offset, int64_t length, bool moveCaret) {
    if (mReadOnly || length == 0)
        return;
    LinesLock lock(this);
    LineManagerPtr table = lines();
    GapBufferPtr storage = TextStorage();
    const std::string removed = storage->getText(offset, length);
    const int64_t removedLength = int64_t(Text::Length(removed));
    auto attrs = table->getAttributesOfLinesInRange(offset, removedLength);
    const int64_t caretBefore = mCaretPos;
    if (!storage->remove(offset, removedLength))
        return;
    TextRemoved.Raise(offset, removed);
    UndoMgr()->Push(std::make_shared<UndoableDelete>(
        Self(), offset, removedLength, removed, std::move(attrs), caretBefore, CurrentEventID));
    table->remove(offset, removedLength);
    if (moveCaret)
        changeSelection(mSelStart - removedLength, 0, false);
    Highlight();
    HandleTextChanged();
}

void CodeEditField::Insert(int64_t offset, const std::string& text) {
    private_replace(offset, 0, text, true, -1, false, false);
}

void CodeEditField::Replace(int64_t offset, int64_t length, const std::string& text,
                            bool keepSelection) {
    private_replace(offset, length, text, true, -1, keepSelection, false);
}

void CodeEditField::HandleTextChanged() {
    if (ClearHighlightedRangesOnTextChange && mHighlightedRanges)
        mHighlightedRanges->Clear();
    TextChanged.Raise();
}

void CodeEditField::changeSelection(int64_t start, int64_t length, bool fromDoubleClick) {
    (void)fromDoubleClick;
    const int64_t textLength = TextLength();
    start = std::clamp<int64_t>(start, 0, textLength);
    length = std::clamp<int64_t>(length, 0, textLength - start);
    if (start == mSelStart && length == mSelLength && mCaretPos == start + length)
        return;
    mSelStart = start;
    mSelLength = length;
    mCaretPos = start + length;
    mCaretline = std::max<int64_t>(0, LineNumAtCharPos(mCaretPos));
    enableBlinker(length == 0 && hasFocus);
    if (IsUndoing() || !SelChanged.IsHandled())
        return;
    const int64_t startLine = std::max<int64_t>(0, LineNumAtCharPos(start));
    SelChanged.Raise(startLine + 1, start - LineOffset(startLine), length);
}

void CodeEditField::SelectAll() {
    changeSelection(0, TextLength(), false);
}

void CodeEditField::enableBlinker(bool on) {
    if (!caretBlinker)
        return;
    if (on && !mReadOnly) {
        caretBlinker->SetMode(Timer::kModeMultiple);
        CaretState = true;
    } else {
        caretBlinker->SetMode(Timer::kModeOff);
        CaretState = false;
    }
}

void CodeEditField::updateDesiredColumn(int64_t offset) {
    if (lines()->Count() >= 1)
        desiredColumnCharPos = offset < 0 ? mCaretPos : offset;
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
        TextLinePtr line = lines()->getLine(mCaretline);
        if (line && SelChanged.IsHandled())
            SelChanged.Raise(mCaretline + 1, mSelStart - line->Offset(), mSelLength);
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
