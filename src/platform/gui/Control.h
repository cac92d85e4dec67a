#pragma once
// Control: the base of every control and window. A control owns its GUI
// engine widget; program code never touches that widget. Positions are in
// pixels relative to the containing control (or the window's content area).
//
// Children: a control that contains others (a window, a page panel, a
// container) holds them as shared references, in the order they were added.
// When the container is resized, each child keeps its distance to the edges
// its Lock flags name.
#include "platform/Event.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"
#include "platform/gui/Layout.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class Window;
struct Rect;
class Control;
using ControlPtr = std::shared_ptr<Control>;

enum class MouseCursor {
    Standard,
    Arrow,
    IBeam,
    SplitterEastWest,
    SplitterNorthSouth,
    Finger,
    Wait
};

class Control : public Object {
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    const char* ClassName() const override { return "Control"; }

    std::string Name;

    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return mVisible; }
    void SetVisible(bool v);
    bool Enabled() const;
    void SetEnabled(bool v);

    bool LockLeft = true;
    bool LockTop = true;
    bool LockRight = false;
    bool LockBottom = false;

    // Keyboard focus order and whether the control takes part in it.
    int TabIndex() const { return mTabIndex; }
    void SetTabIndex(int index) { mTabIndex = index; }
    bool TabStop() const { return mTabStop; }
    void SetTabStop(bool v);
    // Layout bookkeeping: the containing control's name (empty when placed
    // directly on its owner) and the tab-panel page (0: on no page).
    std::string InitialParent;
    int TabPanelIndex = 0;

    // Applies one stored layout setting; false when the class does not know
    // the name. A subclass handles its own names and passes the rest on.
    virtual bool ApplySetting(const std::string& name, const Layout::Value& value);

    // Where a part that the control draws itself shows (an item of a list,
    // a button of a bar), in the control's own pixels; false when it has no
    // part of that name. ControlLocator answers with it.
    virtual bool PartBounds(const std::string& part, Rect& bounds);

    // Tooltip text.
    std::string HelpTag() const;
    void SetHelpTag(const std::string& text);
    // The name assistive technology (a screen reader) says for the control.
    // Unset, a control that shows no caption of its own is named by its help
    // tag; the others by their caption.
    std::string AccessibleName() const;
    void SetAccessibleName(const std::string& name);
    // The control this one labels, its buddy (a label before a field, a
    // check box that switches the field after it). A control that shows no
    // text of its own is named for assistive technology by the caption of
    // the control whose buddy it is, and by no other.
    void SetBuddy(const ControlPtr& labelled);
    ControlPtr Buddy() const;
    // The cursor shown while the mouse is over the control.
    void SetMouseCursor(MouseCursor c);

    // Schedules a repaint of the whole control or a part of it.
    virtual void Refresh(bool eraseBackground = true);
    virtual void RefreshRect(int x, int y, int width, int height, bool eraseBackground = true);
    // Repaints what is due at once, before returning.
    void UpdateNow();

    void SetFocus();
    bool HasFocus() const;

    // The top-level window holding the control (itself for a window).
    virtual Window* TrueWindow() const;
    Control* Parent() const { return mParent; }

    // Embeds a child control; it shows inside this one.
    void AddControl(const ControlPtr& child);
    void RemoveControl(const ControlPtr& child);
    const std::vector<ControlPtr>& Controls() const { return mChildren; }
    // This control or any below it with that name (without regard to case).
    ControlPtr FindControl(const std::string& name) const;
    // The same, as the class T; raises when there is none or it is of another class.
    template <class T> std::shared_ptr<T> ControlNamed(const char* name) const {
        auto typed = std::dynamic_pointer_cast<T>(FindControl(name));
        if (!typed)
            throw TypeMismatchException(std::string("Control ") + name +
                                        " is missing or of another class");
        return typed;
    }

    // Menu commands handled by name ("FileOpen" for the item FileOpen): the
    // handler returns whether it handled the command.
    void BindMenuHandler(const std::string& itemName, std::function<bool()> handler);
    // Runs this control's handler for the item, if it has one.
    bool HandleMenuAction(const std::string& itemName);
    bool HasMenuHandler(const std::string& itemName) const;

    Event<void()> Open;
    Event<void()> Close;
    // Raised before menus are used, to enable the items this control serves.
    Event<void()> EnableMenuItems;

    // The events as virtual methods: a subclass overrides to handle its
    // base's event; the default raises it to the owner.
    virtual void Event_Open() { Open.Raise(); }
    virtual void Event_Close() { Close.Raise(); }
    virtual void Event_EnableMenuItems() { EnableMenuItems.Raise(); }

    // Raises Open on the children (in order), then on this control.
    void RaiseOpen();
    // Raises EnableMenuItems on this control and every control inside it.
    void RaiseEnableMenuItems();

    // For the platform's implementation only.
    QWidget* NativeWidget() const;
    // The control that owns the widget or the nearest widget containing it.
    static Control* FromNativeWidget(QWidget* widget);
    // The control that holds the keyboard focus, or none.
    static Control* FocusedControl();
    // Where children's widgets go (the content area for a window).
    virtual QWidget* ContainerWidget() const;
    // Called whenever the area that holds the children may have a new size
    // (the container widget was resized, or the control was sized while not
    // shown): each child follows its edge locks from the size the children
    // were last laid out at to this one. The children's bounds are always
    // relative to that size, however many resizes the engine reports late,
    // together or not at all (a window sized while hidden, then shown).
    void ChildrenFollowSize(int width, int height);

protected:
    // Takes ownership of the widget.
    explicit Control(QWidget* widget);
    // The platform's step before this control's Open is raised (a class
    // that must be ready before its subclass's Open handling runs).
    virtual void BeforeOpen() {}

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    Control* mParent = nullptr;
    std::vector<ControlPtr> mChildren;
    std::map<std::string, std::function<bool()>> mMenuHandlers;
    // The size the children's bounds were last laid out at.
    int mLaidOutWidth = 0, mLaidOutHeight = 0;
    bool mVisible = true;
    int mTabIndex = 0;
    bool mTabStop = true;
};

// A plain control that only contains others (a group of controls).
class ContainerControl : public Control {
public:
    ContainerControl();
    const char* ClassName() const override { return "ContainerControl"; }
};
