/*
 * Keeps the rows and the choice in a Qt combo box and turns its index signal into Event_Change,
 * run under Guard. Nothing is cached here, so count, texts and index are read back from the
 * widget. The methods that rebuild the list silence the box meanwhile, so that Qt's own index
 * moves do not reach handlers.
 */
#include "platform/gui/PopupMenu.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QComboBox>

namespace {
// The unchecked cast relies on the constructor having given Control a QComboBox.
QComboBox* Popup(const Control& c) {
    return static_cast<QComboBox*>(c.NativeWidget());
}
} // namespace

PopupMenu::PopupMenu() : Control(new QComboBox) {
    Popup(*this)->setEditable(false);
    QObject::connect(Popup(*this), &QComboBox::currentIndexChanged, Popup(*this),
                     [this] { Guard::RunGuarded([this] { Event_Change(); }); });
}

void PopupMenu::AddRow(const std::string& text) {
    // Adding the first item must not choose it.
    QComboBox* box = Popup(*this);
    // This is -1 while nothing is chosen; Qt would move an empty box to item 0 on the first
    // insertion, and the saved index undoes that.
    int chosen = box->currentIndex();
    box->blockSignals(true);
    box->addItem(QtSupport::ToQ(text));
    box->setCurrentIndex(chosen);
    box->blockSignals(false);
}

void PopupMenu::DeleteAllRows() {
    // Read before clear(), which drops the index to -1.
    bool had = Popup(*this)->currentIndex() >= 0;
    Popup(*this)->blockSignals(true);
    Popup(*this)->clear();
    Popup(*this)->blockSignals(false);
    // Raised only after the box is empty, so a handler already sees ListIndex -1.
    if (had)
        Guard::RunGuarded([this] { Event_Change(); });
}

int PopupMenu::ListCount() const {
    return Popup(*this)->count();
}

std::string PopupMenu::List(int index) const {
    return QtSupport::FromQ(Popup(*this)->itemText(index));
}

int PopupMenu::ListIndex() const {
    return Popup(*this)->currentIndex();
}

void PopupMenu::SetListIndex(int index) {
    if (index < -1 || index >= ListCount())
        index = -1;
    // Signals stay on here: a real change raises Change through the constructor's connection, the
    // same index again raises nothing.
    Popup(*this)->setCurrentIndex(index);
}

std::string PopupMenu::Text() const {
    return ListIndex() < 0 ? std::string() : QtSupport::FromQ(Popup(*this)->currentText());
}

bool PopupMenu::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "InitialValue")) {
        for (const std::string& item : Text::Split(Layout::AsString(value), "\n"))
            if (!item.empty())
                AddRow(item);
    } else if (Text::EqualsIgnoreCase(name, "ListIndex")) {
        // An index past the rows present becomes -1, so InitialValue has to be applied before
        // ListIndex.
        SetListIndex(int(Layout::AsInt(value)));
    } else if (ControlFont::Apply(NativeWidget(), name, value)) {
        return true;
    } else {
        return Control::ApplySetting(name, value);
    }
    return true;
}
