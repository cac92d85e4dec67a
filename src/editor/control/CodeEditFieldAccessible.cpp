// The editor as assistive technology reads it: editable text (read-only
// when the editor is), with its caret, its selection and its edits.
#include "editor/control/CodeEditField.h"

#include "platform/Text.h"

#include <algorithm>

namespace {
// A line of the text ends with a line feed whatever the editor's line ends
// are, so a screen reader reads its lines: a lone CR reads as LF; in CR LF
// the LF ends the line. One character for another, so offsets stay the
// editor's. followedByLF: the character after the text is LF.
void LineEndsAsRead(std::string& t, bool followedByLF) {
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\r' && !(i + 1 < t.size() ? t[i + 1] == '\n' : followedByLF))
            t[i] = '\n';
}
} // namespace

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
    if (length <= 0)
        return std::string();
    std::string t = Text(start, length);
    LineEndsAsRead(t, start + length < total && Text(start + length, 1) == "\n");
    return t;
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
    std::string asRead = text;
    const int64_t after = inserted ? offset + int64_t(::Text::Length(text)) : offset;
    LineEndsAsRead(asRead, after < TextLength() && Text(after, 1) == "\n");
    NotifyAccessibleText(inserted ? AccessibleTextChange::Inserted : AccessibleTextChange::Removed,
                         offset, 0, asRead);
}

void CodeEditField::AnnounceSelection() {
    if (!AccessibilityActive())
        return;
    NotifyAccessibleText(AccessibleTextChange::Selection, mSel.start, mSel.length);
    NotifyAccessibleText(AccessibleTextChange::Caret, mSel.caret);
}
