// The whole text, stretches of it, the selected text, lines and offsets,
// and saving the text to a file.
#include "editor/control/CodeEditField.h"
#include "editor/text/UndoManager.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/Ticks.h"

std::string CodeEditField::Text() {
    GapBufferPtr storage = TextStorage();
    return storage->getText(0, storage->Length());
}

void CodeEditField::ClearDirtyLines() {
    lines()->clearDirtyLines();
    InvalidateAllLines();
    Redraw(false);
}

std::string CodeEditField::Text(int64_t start, int64_t length) {
    // A negative start or a length of 0 or less gives an empty string; the upper end isn't checked
    // here but left to getText.
    if (start < 0 || length <= 0)
        return std::string();
    return TextStorage()->getText(start, length);
}

std::string CodeEditField::SelText() {
    if (mSel.length <= 0)
        return std::string();
    return TextStorage()->getText(mSel.start, mSel.length);
}

void CodeEditField::SetSelText(const std::string& text) {
    // A new event ID keeps this replacement out of the preceding edit's undo group. With no
    // selection the length is 0 and the text is inserted.
    mDocument->CurrentEventID = mDocument->NewEventID();
    private_replace(mSel.start, mSel.length, text);
}

std::string CodeEditField::GetLine(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    // A missing line and an empty one both answer an empty string.
    if (!l)
        return std::string();
    return TextStorage()->getText(l->Offset(), l->Length());
}

int64_t CodeEditField::CharPosAtLineNum(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    return l ? l->Offset() : -1;
}

int64_t CodeEditField::LineOffset(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    // Here a missing line gives 0, the same answer as the first line.
    return l ? l->Offset() : 0;
}
