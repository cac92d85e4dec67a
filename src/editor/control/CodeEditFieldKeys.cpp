// Keyboard editing: keys, caret movement, indentation and the clipboard.
#include "editor/control/CodeEditField.h"

bool CodeEditField::HandleKeyDown(const std::string& key) {
    (void)key;
    return false;
}

int64_t CodeEditField::CaretColumn() {
    const TextLinePtr line = lines()->getLine(mCaretline);
    return line ? mCaretPos - line->Offset() : 0;
}

bool CodeEditField::private_indentline(int64_t line, bool flag, Variant& state) {
    (void)line;
    (void)flag;
    (void)state;
    return false;
}

std::string CodeEditField::indentStr(int64_t n) {
    if (mIndentString.empty())
        mIndentString.assign(256, '\t');
    return mIndentString.substr(0, size_t(std::clamp<int64_t>(n, 0, 256)));
}

void CodeEditField::Copy() {}

void CodeEditField::Paste() {}
