/*
 * Wraps a QPlainTextEdit as a multi-line text control. The widget itself holds the text, the
 * selection and the read-only state, so the getters ask it each time, and text is converted
 * through QtSupport on its way in and out. The constructor binds the edit commands by name to the
 * action methods, which work on that same widget.
 */
#include "platform/gui/TextArea.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/QtSupport.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {
QPlainTextEdit* Area(const Control& c) {
    return static_cast<QPlainTextEdit*>(c.NativeWidget());
}
} // namespace

TextArea::TextArea() : Control(new QPlainTextEdit) {
    Area(*this)->setLineWrapMode(QPlainTextEdit::NoWrap);
    BindMenuHandler("EditClear", [this] { return _EditClear_Action(); });
    BindMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    BindMenuHandler("EditCut", [this] { return _EditCut_Action(); });
    BindMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
    BindMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

std::string TextArea::Text() const {
    return QtSupport::FromQ(Area(*this)->toPlainText());
}
void TextArea::SetText(const std::string& text) {
    Area(*this)->setPlainText(QtSupport::ToQ(text));
}
bool TextArea::ReadOnly() const {
    return Area(*this)->isReadOnly();
}
void TextArea::SetReadOnly(bool v) {
    Area(*this)->setReadOnly(v);
}

// A selection running from "ab" into "cd" on the next line comes back as "ab", one LF, "cd".
std::string TextArea::SelText() const {
    // The engine separates selected lines with U+2029; the program uses LF.
    QString s = Area(*this)->textCursor().selectedText();
    s.replace(QChar(0x2029), QChar('\n'));
    return QtSupport::FromQ(s);
}

void TextArea::SelectAll() {
    Area(*this)->selectAll();
}

bool TextArea::_EditClear_Action() {
    // textCursor() returns a copy, but removing through it edits the shared document, so the
    // cursor need not be set back.
    if (!ReadOnly())
        Area(*this)->textCursor().removeSelectedText();
    return true;
}

bool TextArea::_EditCopy_Action() {
    Area(*this)->copy();
    return true;
}

bool TextArea::_EditCut_Action() {
    // A read-only area still puts the selection on the clipboard, but its text stays.
    if (ReadOnly())
        Area(*this)->copy();
    else
        Area(*this)->cut();
    return true;
}

bool TextArea::_EditPaste_Action() {
    if (!ReadOnly())
        Area(*this)->paste();
    return true;
}

bool TextArea::_EditSelectAll_Action() {
    SelectAll();
    return true;
}

bool TextArea::ApplySetting(const std::string& name, const Layout::Value& value) {
    // The area's own names are tried first, then the font settings, and the base class last.
    if (Text::EqualsIgnoreCase(name, "Text"))
        SetText(Layout::AsString(value));
    else if (Text::EqualsIgnoreCase(name, "ReadOnly"))
        SetReadOnly(Layout::AsBool(value));
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}
