/*
 * Wraps an editable Qt combo box in which the field's text and the list of choices are kept apart:
 * adding or clearing rows leaves the text as it was. Key presses go through one KeyFilter to
 * Event_KeyDown before Qt edits the field, and text changes come back as Event_TextChanged. Layout
 * settings end up in the same methods that code calls.
 */
#include "platform/gui/ComboBox.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The cast holds because the constructor hands Control a QComboBox.
QComboBox* Q(const Control& c) {
    return static_cast<QComboBox*>(c.NativeWidget());
}

// Hands each key press to the box's KeyDown before the engine's editing. A
// key typed in the field reaches the field first; one the field does not
// take goes on to the box, which must not hand it over a second time.
class KeyFilter : public QObject {
public:
    KeyFilter(ComboBox* owner, QObject* field, QObject* parent)
        : QObject(parent), mOwner(owner), mField(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        // The field's unhandled event arrives at the box as the same object, so its address is
        // enough to recognise it. It is let through once and then forgotten.
        if (watched != mField && e == mPassedOn) {
            mPassedOn = nullptr;
            return false;
        }
        mPassedOn = nullptr;
        std::string key = KeyTranslation::KeyString(*static_cast<QKeyEvent*>(e));
        if (key.empty())
            return false;
        bool taken = false;
        Guard::RunGuarded([&] { taken = mOwner->Event_KeyDown(key); });
        if (!taken && watched == mField)
            mPassedOn = e;
        // True stops the key here, so Qt neither types it nor passes it on.
        return taken;
    }

private:
    ComboBox* mOwner;
    QObject* mField;
    const QEvent* mPassedOn = nullptr;
};
} // namespace

ComboBox::ComboBox() : Control(new QComboBox) {
    QComboBox* box = Q(*this);
    box->setEditable(true);
    box->setCompleter(nullptr);
    // Return in the field must not append the typed text as a new choice.
    box->setInsertPolicy(QComboBox::NoInsert);
    // One filter watches both objects because mPassedOn has to be shared between them; the box
    // owns it.
    auto* filter = new KeyFilter(this, box->lineEdit(), box);
    box->lineEdit()->installEventFilter(filter);
    box->installEventFilter(filter);
    QObject::connect(box, &QComboBox::editTextChanged, box,
                     [this] { Guard::RunGuarded([this] { Event_TextChanged(); }); });
}

void ComboBox::AddRow(const std::string& text) {
    // Adding a choice must not replace what the field shows.
    QComboBox* box = Q(*this);
    QString shown = box->currentText();
    int index = box->currentIndex();
    box->addItem(QtSupport::ToQ(text));
    // Qt selects the first row added to an empty box and copies it into the field. Clearing the
    // index empties the field as well, so the text is put back last.
    if (index < 0 || box->count() == 1) {
        box->setCurrentIndex(-1);
        box->setEditText(shown);
    }
}
void ComboBox::DeleteAllRows() {
    // Clearing the box also empties its field, hence the saved text.
    QString shown = Q(*this)->currentText();
    Q(*this)->clear();
    Q(*this)->setEditText(shown);
}
int ComboBox::ListCount() const {
    return Q(*this)->count();
}
std::string ComboBox::List(int index) const {
    return QtSupport::FromQ(Q(*this)->itemText(index));
}
int ComboBox::ListIndex() const {
    QComboBox* box = Q(*this);
    int i = box->currentIndex();
    // After "Red" is picked and edited to "Re", Qt still has the row as current, but the answer
    // here is -1.
    return i >= 0 && box->itemText(i) == box->currentText() ? i : -1;
}
void ComboBox::SetListIndex(int index) {
    QComboBox* box = Q(*this);
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        box->setEditText(box->itemText(index));
    } else {
        box->setCurrentIndex(-1);
    }
}
std::string ComboBox::Text() const {
    return QtSupport::FromQ(Q(*this)->currentText());
}
void ComboBox::SetText(const std::string& text) {
    Q(*this)->setEditText(QtSupport::ToQ(text));
}
void ComboBox::TypeText(const std::string& text) {
    QLineEdit* e = Q(*this)->lineEdit();
    // Inserting over the selection replaces the whole text as typing would, and unlike setText it
    // keeps the field's undo history.
    e->selectAll();
    e->insert(QtSupport::ToQ(text));
}

bool ComboBox::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("InitialValue")) {
        DeleteAllRows();
        std::string all = Layout::AsString(value);
        size_t start = 0;
        // Splits at either line-end character. "A\r\nB" gives "A", an empty piece and "B"; empty
        // pieces are dropped, so blank lines add no rows. An empty value just leaves the list
        // cleared.
        while (start <= all.size() && !all.empty()) {
            size_t end = all.find_first_of("\r\n", start);
            std::string item = all.substr(start, end == std::string::npos ? end : end - start);
            if (!item.empty())
                AddRow(item);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    } else if (is("ListIndex")) {
        SetListIndex(int(Layout::AsInt(value)));
    } else if (is("Text")) {
        SetText(Layout::AsString(value));
    } else if (is("AutoComplete") || is("UseFocusRing")) {
        return true; // accepted; typed text is never completed
    } else if (!ControlFont::Apply(NativeWidget(), name, value)) {
        return Control::ApplySetting(name, value);
    }
    return true;
}
