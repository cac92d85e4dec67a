/*
 * Wraps a QLineEdit as a one-line text control and turns its key presses and text changes into the
 * control's events. A key press passes through the filter to Event_KeyDown before the line edit
 * sees it, and a change comes back through textChanged to Event_TextChanged. Both handlers run
 * inside Guard::RunGuarded.
 */
#include "platform/gui/TextField.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
QLineEdit* Edit(const Control& c) {
    return static_cast<QLineEdit*>(c.NativeWidget());
}

// Hands each key press to the field's KeyDown before the engine's editing.
class KeyFilter : public QObject {
public:
    KeyFilter(TextField* owner, QObject* parent) : QObject(parent), mOwner(owner) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        std::string key = KeyTranslation::KeyString(*static_cast<QKeyEvent*>(e));
        // A key press without a key string goes straight on to the line edit, and KeyDown is not
        // asked.
        if (key.empty())
            return false;
        bool taken = false;
        Guard::RunGuarded([&] { taken = mOwner->Event_KeyDown(key); });
        // True ends the event here, so the line edit never receives the key.
        return taken;
    }

private:
    TextField* mOwner;
};
} // namespace

TextField::TextField() : Control(new QLineEdit) {
    // The line edit is the filter's parent and deletes it, so no pointer to it is kept.
    Edit(*this)->installEventFilter(new KeyFilter(this, Edit(*this)));
    QObject::connect(Edit(*this), &QLineEdit::textChanged, Edit(*this),
                     [this] { Guard::RunGuarded([this] { Event_TextChanged(); }); });
}

std::string TextField::Text() const {
    return QtSupport::FromQ(Edit(*this)->text());
}
void TextField::SetText(const std::string& text) {
    Edit(*this)->setText(QtSupport::ToQ(text));
}
bool TextField::ReadOnly() const {
    return Edit(*this)->isReadOnly();
}
void TextField::SetReadOnly(bool v) {
    Edit(*this)->setReadOnly(v);
}

void TextField::SetPlaceholder(const std::string& text) {
    Edit(*this)->setPlaceholderText(QtSupport::ToQ(text));
}

void TextField::TypeText(const std::string& text) {
    // insert() replaces the selection, so with everything selected the new text takes the place of
    // the old, and an empty text clears the field.
    Edit(*this)->selectAll();
    Edit(*this)->insert(QtSupport::ToQ(text));
}

int TextField::SelStart() const {
    QLineEdit* e = Edit(*this);
    // selectionStart() is -1 without a selection, hence the caret position then.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
void TextField::SetSelStart(int start) {
    // Moving the caret drops the selection, so set the start before the length: in "hello",
    // SetSelStart(1) and then SetSelLength(3) select "ell".
    Edit(*this)->setCursorPosition(start);
}
int TextField::SelLength() const {
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    return int(Edit(*this)->selectedText().size());
}
void TextField::SetSelLength(int length) {
    QLineEdit* e = Edit(*this);
    e->setSelection(SelStart(), length);
}

bool TextField::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Text"))
        SetText(Layout::AsString(value));
    else if (is("ReadOnly"))
        SetReadOnly(Layout::AsBool(value));
    else if (is("Border"))
        Edit(*this)->setFrame(Layout::AsBool(value));
    else if (is("Mask") || is("LimitText") || is("Format") || is("UseFocusRing") ||
             is("Password") || is("AutomaticallyCheckSpelling") || is("BackColor") ||
             is("HasBackColor") || is("Alignment") || is("CueText"))
        return true; // accepted; a plain field either way
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}
