#pragma once
// Window: a top-level window (document, modal or pop-up). It is a control
// whose children fill its content area; Width and Height are the content
// area's, Left and Top the screen position of that content area. A window
// that opens (is shown while hidden) is kept wholly on one screen.
//
// Where a window opens: where its code put it; a window that its code
// gave only a size opens centred over the window it opens over (its
// owner, else the window in front), or on its screen when there is none.
// A document window that would open where another one is moves to the
// next free cascade place (WindowPlacement::Cascade).
//
// Lifetime: a window that is shown is kept alive by the platform's window
// list until it closes; the list is ordered front to back. When the
// application quits, every window that was opened (built) and has not
// closed is closed, also one that was never shown, so what it registered
// (a Window-menu entry) is released with it.
//
// A pop-up (Kind::Popup) is frameless and never activated: it takes
// neither the keyboard focus nor a place in the window list, so FrontWindow,
// menu enabling and shortcuts stay with the window under it. Keys typed
// while it shows go to that window's focused control, which passes on to
// the pop-up what it should handle. It is kept alive while shown and closed
// with the others when the application quits.
#include "platform/gui/Control.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Window;
using WindowPtr = std::shared_ptr<Window>;

class Window : public Control {
public:
    enum class Kind { Document, Modal, Sheet, Popup };

    explicit Window(Kind kind = Kind::Document);
    ~Window() override;
    const char* ClassName() const override { return "Window"; }

    // Makes a window of class T and runs its construction steps.
    template <class T, class... Args> static std::shared_ptr<T> New(Args&&... args) {
        auto w = std::make_shared<T>(std::forward<Args>(args)...);
        w->Constructor();
        return w;
    }
    // The construction steps: Layout (the menu bar and the window's own
    // settings), CreateControls (the controls, in their stored order), then
    // the Open events of the controls and of the window. A subclass that
    // extends it calls its base's first.
    virtual void Constructor();
    virtual void Layout() {}
    virtual void CreateControls() {}

    // Window settings of the layout data (size, limits, title, frame
    // buttons, menu bar visibility); other names go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    Kind FrameKind() const { return mKind; }
    std::string Title() const;
    void SetTitle(const std::string& title);

    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    Rect Bounds() const;
    void SetBounds(const Rect& r);
    // Sets the content area's size and leaves the window where it is.
    void SetSize(int width, int height);
    void SetMinimumSize(int width, int height);
    void SetMaximumSize(int width, int height);
    // Whether the user may resize the window.
    bool Resizeable() const { return mResizeable; }
    void SetResizeable(bool v);
    void SetFrameButtons(bool close, bool minimize, bool maximize);
    bool MenuBarVisible() const { return mMenuBarVisible; }
    void SetMenuBarVisible(bool v);
    // Shown on the screen (not hidden, not yet closed).
    bool IsVisible() const;
    bool IsMinimized() const;
    // Whether the window has painted on the screen at least once (a
    // window's first paint loads its fonts: work that can wait may wait
    // for it).
    bool HasPainted() const { return mPainted; }
    bool IsMaximized() const;

    Window* TrueWindow() const override { return const_cast<Window*>(this); }

    // Shows the window and brings it to the front; the first Show raises
    // Open on its controls and then on the window, unless that was done.
    virtual void Show();
    void Hide();
    // Asks the window to close: CancelClose may refuse; otherwise Close is
    // raised, the window hides and leaves the window list. True when closed.
    bool CloseWindow(bool appQuitting = false);
    bool IsOpen() const { return mOpen; }
    // Shows the window modally and returns when it has closed or hidden.
    void ShowModal();
    void ShowModalWithin(Window* parent);
    void Minimize();
    void Maximize();
    // Brings a minimised or maximised window back to its normal size.
    virtual void Restore();

    // The window's menu bar: the root whose children are the menus.
    MenuItemPtr MenuBar() const { return mMenuBar; }
    virtual void SetMenuBar(const MenuItemPtr& bar);

    Event<bool(bool appQuitting)> CancelClose;
    Event<void()> Resized;
    Event<void()> Moved;
    Event<void()> Activate;
    Event<void()> Deactivate;
    // A key with Ctrl, Alt or Meta (or a function key) that no menu item
    // took, in portable form ("Ctrl+Tab", "Ctrl+PgDown"), before the
    // focused control sees it: True takes the key. So a window's own keys
    // work wherever its focus is.
    Event<bool(const std::string& shortcut)> ShortcutKey;

    virtual bool Event_CancelClose(bool appQuitting) { return CancelClose.Raise(appQuitting); }
    virtual void Event_Resized() { Resized.Raise(); }
    virtual void Event_Moved() { Moved.Raise(); }
    virtual void Event_Activate() { Activate.Raise(); }
    virtual void Event_Deactivate() { Deactivate.Raise(); }
    virtual bool Event_ShortcutKey(const std::string& shortcut) {
        return ShortcutKey.Raise(shortcut);
    }

    // Raises Open on the controls, then on the window, once. A window whose
    // construction is complete calls it (Show calls it when nobody did).
    void OpenOnce();

    // The open windows, front to back (pop-ups are not among them).
    static std::vector<Window*> WindowList();
    // The pop-ups shown now, in the order they were shown.
    static std::vector<Window*> PopupList();
    // Closes, as the application quits, every pop-up and every window that
    // was opened, is not in the window list and has not closed. False when
    // one refused.
    static bool CloseRemainingWindows();
    static size_t WindowCount() { return WindowList().size(); }
    static Window* FrontWindow();
    // Once the application has quit, before its engine object goes: lets
    // go of the windows the platform holds (closed ones waiting for their
    // release included) and destroys the native windows of those that
    // program objects still hold, so that no window of the engine is left
    // to be destroyed when the process ends.
    static void ReleaseWindows();
    // Ends the modal session shown now (a message, a file dialog, a modal
    // window or a pop-up menu) as its Cancel would. False when none is up.
    static bool EndModalSession();

    // Test seam for modal windows: while set, ShowModal does not block; it
    // calls the handler with the window (which acts on it, typically
    // pressing a button that closes it) and returns.
    static void SetModalHandlerForTesting(std::function<void(Window&)> handler);

    QWidget* ContainerWidget() const override;

    // For the platform's implementation: the engine reports these.
    void NativeCloseRequested(bool& accept);
    void NativeResized();
    void NativeMoved();
    void NativePainted() { mPainted = true; }
    void NativeActivated(bool active);
    // Return and Escape press the default and the cancel push button.
    bool NativeKeyPressed(int key);

private:
    void BringToFront();
    void Forget();
    // Moves (and if need be shrinks) the frame of a window that opens, the
    // window manager's included, so that it lies wholly in the available
    // area of the screen that holds its parent (a modal window's owner,
    // else the window in front when it opens), or of the screen that holds
    // its own centre, or of the nearest; a document window then moves to
    // its cascade place among the others.
    void KeepOnScreen(const Window* parent);
    // Centres a window that its code never placed over the parent, else
    // on its screen.
    void PlaceOpening(const Window* parent);

    Kind mKind;
    bool mOpen = false;
    bool mOpened = false;
    bool mClosed = false;
    bool mClosing = false;
    bool mPainted = false;
    // Whether code has given the window a position.
    bool mPlaced = false;
    // When the window last opened, counted over all windows.
    uint64_t mOpening = 0;
    MenuItemPtr mMenuBar;
    QWidget* mContent;
    bool mResizeable = true;
    bool mMenuBarVisible = true;
    int mMinWidth = 0, mMinHeight = 0, mMaxWidth = 32000, mMaxHeight = 32000;
    int mReportedWidth = -1, mReportedHeight = -1;
    int mReportedLeft = 0, mReportedTop = 0;
    bool mShowing = false;
    bool mHasPending = false;
    int mPending[4] = {0, 0, 0, 0};
};
