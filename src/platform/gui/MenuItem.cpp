/*
 * Keeps a tree of menu entries and runs pop-ups from it. Parents own their children through shared
 * pointers and children point back with a raw one, so the code that changes a child list also sets
 * or clears that back pointer. For a pop-up, MenuBridge::Fill turns the tree into a native menu,
 * the chosen entry comes back as an index, and MenuBar::Dispatch runs it. A clone carries no
 * handlers of its own at first but sends its Action back to its original.
 */
#include "platform/gui/MenuItem.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/Guard.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuBridge.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

#include <QCursor>
#include <QKeySequence>
#include <QMenu>

#include <cctype>
#include <set>

namespace {
MenuItem::PopUpChooser gChooser;
}

MenuItem::MenuItem(const std::string& text, const Variant& tag) : Text(text), Tag(tag) {}

MenuItemPtr MenuItem::Item(size_t index) const {
    if (index >= mChildren.size())
        throw OutOfBoundsException();
    return mChildren[index];
}

void MenuItem::AddMenu(const MenuItemPtr& child) {
    if (!child)
        throw NilObjectException();
    child->mParent = this;
    mChildren.push_back(child);
}

// The index may equal the child count, which appends: with three children, 3 is accepted and 4
// throws.
void MenuItem::Insert(size_t index, const MenuItemPtr& child) {
    if (!child)
        throw NilObjectException();
    if (index > mChildren.size())
        throw OutOfBoundsException();
    child->mParent = this;
    mChildren.insert(mChildren.begin() + ptrdiff_t(index), child);
}

void MenuItem::Remove(size_t index) {
    if (index >= mChildren.size())
        throw OutOfBoundsException();
    // The back pointer is cleared first, because after the erase this slot is gone or holds the
    // next sibling.
    mChildren[index]->mParent = nullptr;
    mChildren.erase(mChildren.begin() + ptrdiff_t(index));
}

void MenuItem::RemoveAll() {
    for (auto& c : mChildren)
        c->mParent = nullptr;
    mChildren.clear();
}

MenuItemPtr MenuItem::Child(const std::string& name) const {
    for (auto& c : mChildren)
        if (Text::EqualsIgnoreCase(c->Name, name))
            return c;
    return nullptr;
}

// Searches depth first: the whole subtree of one child comes before the next child. With duplicate
// names, a match nested under the first child therefore wins over a direct second child.
MenuItemPtr MenuItem::FindItem(const std::string& name) {
    for (auto& c : mChildren) {
        if (Text::EqualsIgnoreCase(c->Name, name))
            return c;
        if (MenuItemPtr found = c->FindItem(name))
            return found;
    }
    return nullptr;
}

void MenuItem::CopyPropertiesTo(MenuItem& o) const {
    o.Name = Name;
    o.Text = Text;
    o.Tag = Tag;
    o.KeyboardShortcut = KeyboardShortcut;
    o.AutoEnable = AutoEnable;
    o.Enabled = Enabled;
    o.Visible = Visible;
    o.Checked = Checked;
}

MenuItemPtr MenuItem::Clone() const {
    auto copy = std::make_shared<MenuItem>();
    CopyPropertiesTo(*copy);
    // A weak pointer keeps the copy from holding the original alive; once the original is gone,
    // choosing the copy reports unhandled. The call goes through the virtual Event_Action, so a
    // subclass's behaviour still runs although the copy is a plain MenuItem. The item must be held
    // by a shared pointer for shared_from_this to work.
    std::weak_ptr<const MenuItem> original =
        std::static_pointer_cast<const MenuItem>(shared_from_this());
    copy->Action = [original]() {
        auto o = original.lock();
        return o ? const_cast<MenuItem&>(*o).Event_Action() : false;
    };
    for (auto& c : mChildren)
        copy->AddMenu(c->Clone());
    return copy;
}

void MenuItem::SetPopUpChooserForTesting(PopUpChooser chooser) {
    gChooser = std::move(chooser);
}

MenuItemPtr MenuItem::PopUp(int x, int y) {
    MenuItemPtr chosen;
    if (gChooser) {
        chosen = gChooser(*this, x, y);
    } else {
        QMenu menu;
        std::vector<MenuItemPtr> actions;
        MenuBridge::Fill(&menu, *this, nullptr, &actions);
        QAction* a = menu.exec(QPoint(x, y));
        // With no window given, Fill stores in each entry its index in the actions list. A null
        // action (menu dismissed) or one without data leaves nothing chosen.
        if (a && a->data().isValid()) {
            size_t i = size_t(a->data().toLongLong());
            if (i < actions.size())
                chosen = actions[i];
        }
    }
    if (chosen) {
        // By now exec has returned, so the handler runs with the pop-up closed. The test chooser's
        // answer takes the same way.
        Window* front = Window::FrontWindow();
        Guard::RunGuarded([&] { MenuBar::Dispatch(chosen, front); });
    }
    return chosen;
}

MenuItemPtr MenuItem::PopUp() {
    QPoint p = QCursor::pos();
    return PopUp(p.x(), p.y());
}

namespace {

// The access letter of a caption (lower case), or 0: the character after
// the first "&" that is not a doubled one ("&&" shows a literal "&").
char CaptionAccessLetter(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return char(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        // Steps over the second "&" of a pair, so "&&&A" is read as a literal "&" followed by the
        // access letter "a".
        ++i;
    }
    return 0;
}

} // namespace

// Only siblings before this item count, so captions must be given from the top down. With "&Open"
// above, the text "Old & new" becomes "O&ld && new": "o" is taken, "l" is free. If no character is
// free, the caption has no access key.
std::string MenuItem::CaptionWithFreeAccessKey(const std::string& text) const {
    std::set<char> taken;
    if (mParent)
        for (const MenuItemPtr& sibling : mParent->mChildren) {
            if (sibling.get() == this)
                break;
            if (char letter = CaptionAccessLetter(sibling->Text))
                taken.insert(letter);
        }
    std::string caption;
    bool keyed = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The test for ASCII keeps the "&" from being put inside a multi-byte UTF-8 character.
        if (!keyed && u < 0x80 && std::isalnum(u) && !taken.count(char(std::tolower(u)))) {
            caption += '&';
            keyed = true;
        }
        caption += c;
        if (c == '&')
            caption += '&';
    }
    return caption;
}
