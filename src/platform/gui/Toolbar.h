#pragma once
// Toolbar: a row of tool items along the top of a window, above its content
// area. The toolbar raises Action with the item the user clicked.
//
// Item styles: 0 a push button (picture over caption); 5 a separator
// between groups; 6 a flexible space that pushes the items after it to the
// far end. Other styles show as push buttons.
#include "platform/gui/Control.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Picture.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class ToolItem;
using ToolItemPtr = std::shared_ptr<ToolItem>;

class ToolItem : public Object {
public:
    ToolItem();
    ~ToolItem() override;
    const char* ClassName() const override { return "ToolItem"; }

    std::string Name;
    Variant Tag;
    // The menu a drop-down style shows; none here.
    MenuItemPtr DropDownMenu;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Enabled() const;
    void SetEnabled(bool v);
    int Style() const { return mStyle; }
    void SetStyle(int style) { mStyle = style; }
    // The text shown while the pointer rests on the item.
    std::string HelpTag() const;
    void SetHelpTag(const std::string& text);
    PicturePtr Icon() const { return mIcon; }
    void SetIcon(const PicturePtr& picture);
    bool Pushed() const;
    void SetPushed(bool v);

    // For the platform's implementation only.
    QAction* NativeAction() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    int mStyle = 0;
    std::string mHelpTag;
    PicturePtr mIcon;
};

// A tool item with a picture and a style.
class ToolButton : public ToolItem {
public:
    ToolButton() = default;
    const char* ClassName() const override { return "ToolButton"; }
};

class Toolbar : public Control {
public:
    Toolbar();
    const char* ClassName() const override { return "Toolbar"; }

    // Appends the item after those already there.
    void Append(const ToolItemPtr& item);
    size_t Count() const { return mItems.size(); }
    ToolItemPtr Item(size_t index) const; // out of range: OutOfBoundsException

    // Raised with the clicked item.
    Event<void(const ToolItemPtr& item)> Action;
    virtual void Event_Action(const ToolItemPtr& item) { Action.Raise(item); }

private:
    std::vector<ToolItemPtr> mItems;
};
