#pragma once
// Menu items: a tree of named items shared by the menu bar, pop-up menus and
// context menus. An item has one identity wherever it is shown; the menu bar
// and pop-ups map the tree onto the GUI engine's menus when they are shown.
#include "platform/Event.h"
#include "platform/Variant.h"

#include <memory>
#include <string>
#include <vector>

class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;

class MenuItem : public Object {
public:
    MenuItem() = default;
    explicit MenuItem(const std::string& text, const Variant& tag = Variant());
    ~MenuItem() override = default;
    const char* ClassName() const override { return "MenuItem"; }
    static MenuItemPtr Create(const std::string& text = "", const Variant& tag = Variant()) {
        return std::make_shared<MenuItem>(text, tag);
    }

    std::string Name;
    // The caption; "&" marks the mnemonic, "-" makes a separator.
    std::string Text;
    Variant Tag;
    // Modifier names and key joined by "+", as "Ctrl+Shift+O"; empty: none.
    std::string KeyboardShortcut;
    bool AutoEnable = true;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;

    bool IsSeparator() const { return Text == "-"; }
    // A plain text (a file name, a window title) as this entry's caption:
    // its own "&"s doubled, so they show as they are, and an access key on
    // its first letter or digit that no entry above it in its menu uses.
    std::string CaptionWithFreeAccessKey(const std::string& text) const;

    // Children, in order.
    size_t Count() const { return mChildren.size(); }
    MenuItemPtr Item(size_t index) const; // out of range: OutOfBoundsException
    void AddMenu(const MenuItemPtr& child);
    void Append(const MenuItemPtr& child) { AddMenu(child); }
    void Insert(size_t index, const MenuItemPtr& child);
    void Remove(size_t index);
    void RemoveAll();
    // The direct child of that name (without regard to case), or none.
    MenuItemPtr Child(const std::string& name) const;
    // This item or any item below it with that name, or none.
    MenuItemPtr FindItem(const std::string& name);
    MenuItem* ParentItem() const { return mParent; }

    // A copy of the item and its children; the copies raise their own
    // Action, which by default forwards to the original's.
    virtual MenuItemPtr Clone() const;

    // Shows the item's children as a pop-up menu at a screen position and
    // returns the chosen entry, or none. The chosen entry is dispatched as a
    // menu-bar choice is: its own Action, then the handlers named after it.
    MenuItemPtr PopUp(int screenX, int screenY);
    MenuItemPtr PopUp(); // at the mouse position

    // Raised when the item is chosen; returns whether it was handled.
    Event<bool()> Action;
    // Raised before the item's menu is shown, so it can update itself.
    Event<void()> EnableMenu;

    // What the item does when chosen: its Action, then the item's subclass
    // behaviour. The menu bar and pop-ups call it.
    virtual bool Event_Action() { return Action.Raise(); }
    virtual void Event_EnableMenu() { EnableMenu.Raise(); }
    // Whether choosing the item does something by itself (a handler of its
    // Action, or an item kind that acts on its own); the enabling pass uses it.
    virtual bool HasOwnAction() const { return Action.IsHandled(); }

    // Test seam for pop-ups: while set, PopUp shows nothing and asks the
    // chooser, which gets the menu and returns the entry to choose (or none).
    using PopUpChooser = std::function<MenuItemPtr(MenuItem& menu, int x, int y)>;
    static void SetPopUpChooserForTesting(PopUpChooser chooser);

protected:
    void CopyPropertiesTo(MenuItem& other) const;

private:
    std::vector<MenuItemPtr> mChildren;
    MenuItem* mParent = nullptr;
};

// The item kind of the "About" entry; it adds nothing of its own.
class AppleMenuItem : public MenuItem {
public:
    AppleMenuItem() = default;
    const char* ClassName() const override { return "AppleMenuItem"; }
};
