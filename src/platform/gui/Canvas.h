#pragma once
// Canvas: a control that its subclass or owner draws itself, in the Paint
// event, and that reports the mouse and the keyboard.
//
// The framework's conventions, which the program's controls are written to:
// - A press goes to MouseDown; a True result claims it, and only a claimed
//   press gets its MouseDrag steps and its MouseUp. A declined press gets
//   neither. Moves with no button held go to MouseMove. A claimed press
//   whose release another window took (a pop-up menu that MouseDown
//   showed) gets its MouseUp once the button is found up: when MouseDown
//   returns, or at the next press of that button.
// - A second press within the double-click interval is a MouseDown like any
//   other, followed by DoubleClick.
// - The wheel reports whole steps: deltaY > 0 moves toward the end (down),
//   deltaX > 0 to the right. KeyDown and MouseWheel return True to consume.
// - Keys reach KeyDown as one-character strings: the typed character, or
//   for the special keys the control codes of Keys (Keys.h); with Ctrl held
//   the key's own character. Text that an input method commits reaches
//   KeyDown whole. KeyUp follows each released key (not the repeats of a
//   held one).
// - Refresh schedules a repaint; RefreshRect one of a rectangle, whose Paint
//   brings that rectangle among its areas (the engine may join areas asked
//   for together), so a caret blink redraws its band only. RepaintNow paints
//   at once, before it returns. A repaint asked for while the control paints is done once,
//   right after that paint: painting never re-enters itself.
// - Drops: a canvas that accepts dropped text (AcceptTextDrop) or raw data
//   of a type (AcceptRawDataDrop) gets DragEnter when a drag carrying such
//   data comes over it, DragOver at every move over it, DragExit when the
//   drag leaves without a drop, and DropObject when the item is dropped
//   (the item's DropLeft and DropTop give the point). DragEnter and
//   DragOver return True to refuse the drag (there, or at that point).
//   A press that starts a drag (DragItem::Drag) gets no MouseUp.
// Every handler runs guarded: an exception goes to the application's
// unhandled-exception handler, never into the GUI engine.
#include "platform/gui/Accessible.h"
#include "platform/gui/Control.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Picture.h"
#include "platform/gui/Rect.h"

#include <string>
#include <vector>

class QAccessibleEvent;

class Canvas : public Control {
public:
    Canvas();
    ~Canvas() override;
    const char* ClassName() const override { return "Canvas"; }

    // Fill the control with the window colour before Paint.
    bool EraseBackground = true;
    // Never fill: what lies behind the control shows through.
    bool Transparent = false;
    // The Paint handler covers every pixel of its areas: nothing behind the
    // control is drawn first (off by default).
    void SetOpaquePaint(bool opaque);
    // Take the keyboard focus when clicked; take the Tab key as input.
    void SetAcceptFocus(bool accept);
    bool AcceptFocus() const { return mAcceptFocus; }
    bool AcceptTabs = false;

    // Paint brings the areas to repaint (in the control's pixels): the
    // context is clipped to them, and drawing may skip what lies outside.
    Event<void(Graphics& g, const std::vector<Rect>& areas)> Paint;
    Event<bool(int x, int y)> MouseDown;
    Event<void(int x, int y)> MouseDrag;
    Event<void(int x, int y)> MouseUp;
    Event<void(int x, int y)> MouseMove;
    Event<void()> MouseEnter;
    Event<void()> MouseExit;
    Event<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    Event<void(int x, int y)> DoubleClick;
    Event<bool(const std::string& key)> KeyDown;
    Event<void(const std::string& key)> KeyUp;
    Event<void()> GotFocus;
    Event<void()> LostFocus;
    Event<bool(DragItem& item, int action)> DragEnter;
    Event<bool(int x, int y, DragItem& item, int action)> DragOver;
    Event<void(DragItem& item, int action)> DragExit;
    Event<void(DragItem& item, int action)> DropObject;

    virtual void Event_Paint(Graphics& g, const std::vector<Rect>& areas) { Paint.Raise(g, areas); }
    virtual bool Event_MouseDown(int x, int y) { return MouseDown.Raise(x, y); }
    virtual void Event_MouseDrag(int x, int y) { MouseDrag.Raise(x, y); }
    virtual void Event_MouseUp(int x, int y) { MouseUp.Raise(x, y); }
    virtual void Event_MouseMove(int x, int y) { MouseMove.Raise(x, y); }
    virtual void Event_MouseEnter() { MouseEnter.Raise(); }
    virtual void Event_MouseExit() { MouseExit.Raise(); }
    virtual bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) {
        return MouseWheel.Raise(x, y, deltaX, deltaY);
    }
    virtual void Event_DoubleClick(int x, int y) { DoubleClick.Raise(x, y); }
    virtual bool Event_KeyDown(const std::string& key) { return KeyDown.Raise(key); }
    virtual void Event_KeyUp(const std::string& key) { KeyUp.Raise(key); }
    virtual void Event_GotFocus() { GotFocus.Raise(); }
    virtual void Event_LostFocus() { LostFocus.Raise(); }
    // Where text typed through an input method goes, in the control's own
    // pixels: the input method places its candidate window below it. The
    // default is the control's left edge.
    virtual Rect InputCaretRect() { return Rect{0, 0, 1, double(Height())}; }
    // A contextual click that MouseDown did not claim: fill base and answer
    // True to show it as a pop-up; the chosen item is dispatched as a menu
    // choice (its Action, then the handlers named after it).
    virtual bool Event_ConstructContextualMenu(const MenuItemPtr& base, int x, int y) {
        (void)base;
        (void)x;
        (void)y;
        return false;
    }
    virtual bool Event_DragEnter(DragItem& item, int action) {
        return DragEnter.Raise(item, action);
    }
    virtual bool Event_DragOver(int x, int y, DragItem& item, int action) {
        return DragOver.Raise(x, y, item, action);
    }
    virtual void Event_DragExit(DragItem& item, int action) { DragExit.Raise(item, action); }
    virtual void Event_DropObject(DragItem& item, int action) { DropObject.Raise(item, action); }

    // The kinds of dropped data the canvas takes (none at first).
    void AcceptTextDrop();
    void AcceptRawDataDrop(const std::string& type);
    // Whether a drag carrying this item's data is one the canvas takes.
    bool AcceptsDropOf(const DragItem& item) const;

    // Layout settings: EraseBackground, Transparent, AllowFocus, AllowTabs;
    // DoubleBuffer and AllowFocusRing are accepted and have no effect here.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    // Schedules a repaint of the whole control or of a rectangle.
    void Refresh(bool eraseBackground = true) override;
    void RefreshRect(int x, int y, int width, int height, bool eraseBackground = true) override;
    // Paints the whole control, or a rectangle of it, at once.
    void RepaintNow();
    void RepaintRectNow(int x, int y, int width, int height);
    bool IsPainting() const { return mPainting; }

    // A point of the control in screen coordinates (for pop-up menus).
    void LocalToScreen(int x, int y, int& screenX, int& screenY) const;
    // Whether the control's window is the active window.
    bool Active() const;
    // Whether the current (or last) press is a contextual click.
    bool IsContextualClick() const { return mContextualClick; }
    // The control painted now into a new picture of its size (tests and
    // printing use it); the paint goes through the usual Paint handling.
    PicturePtr Snapshot();
    // Whether the paint under way is a Snapshot's (it leaves the screen as
    // it was).
    bool IsSnapshotting() const { return mSnapshotting; }

    // Assistive technology (Accessible.h): the provider that describes the
    // canvas and its parts; the default is the one attached, else none.
    virtual AccessibleProvider* Accessibility() { return mAccessibility.get(); }
    void SetAccessibility(std::shared_ptr<AccessibleProvider> provider) {
        mAccessibility = std::move(provider);
    }
    // Tells assistive technology of a change of the canvas (part none) or of
    // a part; nothing while none listens.
    void NotifyAccessible(AccessibleChange change, const AccessiblePart& part = {});
    // The same for the text: the caret at offset, the selection from offset
    // over length characters, text inserted or removed at offset.
    void NotifyAccessibleText(AccessibleTextChange change, int64_t offset, int64_t length = 0,
                              const std::string& text = {});
    // Whether assistive technology listens now.
    static bool AccessibilityActive();
    // Test seam: while set, assistive technology counts as listening and
    // every announcement a canvas makes also goes to the recorder (the
    // offscreen platform has none to hear them).
    static void SetAccessibleRecorderForTesting(void (*recorder)(QAccessibleEvent* event));
    // Announces the provider's focused part, when there is one (the canvas
    // has just taken the keyboard focus).
    void AnnounceFocusedPart();
    // For the platform's implementation: the engine's objects for the parts.
    struct AccessibleParts;
    AccessibleParts& AccessiblePartsTable();

    // Test seam: while set, Active answers this instead of asking the window.
    static void SetActiveForTesting(int state); // -1 off, 0 inactive, 1 active

    // For the platform's implementation: the engine reports these.
    struct Native;
    // The press in progress ended with a drag that it started.
    void NativePressEndedByDrag();

protected:
    // The platform's paint of the control, before any event: the default
    // raises Paint with the screen context. A class that draws its own way
    // (through a buffer) takes it over and raises Paint itself.
    virtual void PaintControl(Graphics& g, const std::vector<Rect>& areas) {
        Event_Paint(g, areas);
    }

private:
    friend struct Native;
    bool mAcceptFocus = false;
    bool mPainting = false;
    bool mSnapshotting = false;
    bool mRepaintPending = false;
    bool mContextualClick = false;
    bool mPressActive = false;
    bool mPressClaimed = false;
    int mPressButton = 0;
    int mWheelX = 0, mWheelY = 0;
    bool mAcceptsText = false;
    std::vector<std::string> mAcceptedRawTypes;
    std::shared_ptr<AccessibleProvider> mAccessibility;
    AccessibleParts* mAccessibleParts = nullptr;
    void DropAccessibleParts();
};
