// The editor as assistive technology reads it: editable text (read-only
// when the editor is), with its caret, its selection and its edits.
#include "editor/control/CodeEditField.h"

#include <algorithm>

void CodeEditField::AccessibleDescribe(const void* key, AccessibleInfo& info) {
    if (key)
        return;
    info.role = AccessibleRole::EditableText;
    // Every editor of the program holds SQL; an owner names it otherwise
    // with its accessible name.
    info.name = "SQL Editor";
    info.state.focusable = AcceptFocus();
    info.state.readOnly = mReadOnly;
    info.state.multiLine = true;
}

int64_t CodeEditField::AccessibleTextLength() {
    return TextLength();
}

std::string CodeEditField::AccessibleText(int64_t start, int64_t length) {
    const int64_t total = TextLength();
    start = std::clamp<int64_t>(start, 0, total);
    length = std::clamp<int64_t>(length, 0, total - start);
    return length > 0 ? Text(start, length) : std::string();
}

int64_t CodeEditField::AccessibleCaret() {
    return mSel.caret;
}

void CodeEditField::AccessibleSelection(int64_t& start, int64_t& length) {
    start = mSel.start;
    length = mSel.length;
}

void CodeEditField::AccessibleSelect(int64_t start, int64_t length) {
    const int64_t total = TextLength();
    start = std::clamp<int64_t>(start, 0, total);
    length = std::clamp<int64_t>(length, 0, total - start);
    mEditing->SelectAndRepaint(start, length);
}

Rect CodeEditField::AccessibleCharacterBounds(int64_t offset) {
    const int64_t total = TextLength();
    offset = std::clamp<int64_t>(offset, 0, total);
    double x = 0, y = 0;
    XYAtCharPos(offset, x, y);
    const double height = TextHeight();
    double width = 1;
    if (offset < total) {
        double nextX = 0, nextY = 0;
        XYAtCharPos(offset + 1, nextX, nextY);
        if (nextY == y && nextX > x)
            width = nextX - x;
    }
    return Rect{x, std::max(0.0, y - height), width, height};
}

int64_t CodeEditField::AccessibleOffsetAt(int x, int y) {
    return CharPosAtXY(x, y);
}

void CodeEditField::AnnounceTextChange(bool inserted, int64_t offset, const std::string& text) {
    if (!AccessibilityActive() || text.empty())
        return;
    NotifyAccessibleText(inserted ? AccessibleTextChange::Inserted : AccessibleTextChange::Removed,
                         offset, 0, text);
}

void CodeEditField::AnnounceSelection() {
    if (!AccessibilityActive())
        return;
    NotifyAccessibleText(AccessibleTextChange::Selection, mSel.start, mSel.length);
    NotifyAccessibleText(AccessibleTextChange::Caret, mSel.caret);
}
