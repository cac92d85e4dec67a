#include "platform/gui/TextField.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
QLineEdit* Q(const Control& c) {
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
        if (key.empty())
            return false;
        bool taken = false;
        Guard::RunGuarded([&] { taken = mOwner->Event_KeyDown(key); });
        return taken;
    }

private:
    TextField* mOwner;
};
} // namespace

TextField::TextField() : Control(new QLineEdit) {
    Q(*this)->installEventFilter(new KeyFilter(this, Q(*this)));
    QObject::connect(Q(*this), &QLineEdit::textChanged, Q(*this),
                     [this] { Guard::RunGuarded([this] { Event_TextChanged(); }); });
}

std::string TextField::Text() const {
    return QtSupport::FromQ(Q(*this)->text());
}
void TextField::SetText(const std::string& text) {
    Q(*this)->setText(QtSupport::ToQ(text));
}
bool TextField::ReadOnly() const {
    return Q(*this)->isReadOnly();
}
void TextField::SetReadOnly(bool v) {
    Q(*this)->setReadOnly(v);
}

void TextField::TypeText(const std::string& text) {
    Q(*this)->selectAll();
    Q(*this)->insert(QtSupport::ToQ(text));
}

int TextField::SelStart() const {
    QLineEdit* e = Q(*this);
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
void TextField::SetSelStart(int start) {
    Q(*this)->setCursorPosition(start);
}
int TextField::SelLength() const {
    return int(Q(*this)->selectedText().size());
}
void TextField::SetSelLength(int length) {
    QLineEdit* e = Q(*this);
    e->setSelection(SelStart(), length);
}

bool TextField::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Text"))
        SetText(Layout::AsString(value));
    else if (is("ReadOnly"))
        SetReadOnly(Layout::AsBool(value));
    else if (is("Border"))
        Q(*this)->setFrame(Layout::AsBool(value));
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
