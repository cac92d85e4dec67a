#include "app/WindowBase.h"

#include "app/MainMenu.h"
#include "app/WindowMenuItem.h"
#include "platform/Exceptions.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WindowPlacement.h"
#include "prefs/PreferencesModule.h"

#include <algorithm>

namespace {
// A stored geometry value as an Integer; TypeMismatchException for one that
// is not a number.
int64_t StoredInteger(const Variant& v) {
    double d = 0;
    if (!v.IsNumeric() &&
        !(v.GetType() == Variant::Type::String && TextToDouble(v.StringValue(), d)))
        throw TypeMismatchException("Stored window geometry is not a number");
    return v.Int64Value();
}

PreferencesModule::Prefs& ThePrefs() {
    if (!PreferencesModule::AppPrefs)
        throw NilObjectException("There are no preferences");
    return *PreferencesModule::AppPrefs;
}
} // namespace

void WindowBase::Constructor() {
    Window::Constructor();
    RestoreWindowPositionAndSize();
}

void WindowBase::Restore() {
    RestoreWindowPositionAndSize();
}

bool WindowBase::Event_CancelClose(bool appQuitting) {
    SaveWindowPosition();
    SaveWindowSize();
    return CancelClose.Raise(appQuitting);
}

void WindowBase::Event_Close() {
    SaveWindowPosition();
    MenuItemPtr menu = ::WindowMenu();
    for (size_t i = 0; menu && i < menu->Count(); ++i) {
        auto entry = std::dynamic_pointer_cast<WindowMenuItem>(menu->Item(i));
        if (entry && entry->IsWindow(this)) {
            menu->Remove(i);
            break;
        }
    }
    Close.Raise();
}

void WindowBase::Event_EnableMenuItems() {
    EnableMenuItems.Raise();
}

void WindowBase::Event_Moved() {
    Moved.Raise();
}

void WindowBase::Event_Open() {
    int64_t n = ++WindowCounter;
    SetTitle(Title() + " " + std::to_string(n));
    auto entry =
        std::make_shared<WindowMenuItem>(std::static_pointer_cast<Window>(shared_from_this()));
    entry->Text = Title();
    MenuItemPtr bar = MenuBar();
    MenuItemPtr menu = bar ? bar->Child("WindowMenu") : nullptr;
    if (!menu)
        throw NilObjectException("The menu bar has no Window menu");
    menu->AddMenu(entry);
    Open.Raise();
}

void WindowBase::Event_Resized() {
    SaveWindowSize();
    Resized.Raise();
}

bool WindowBase::_WindowMinimize_Action() {
    Minimize();
    return true;
}

bool WindowBase::_WindowZoom_Action() {
    Maximize();
    return true;
}

void WindowBase::BindWindowMenuHandlers() {
    BindMenuHandler("WindowMinimize", [this] { return _WindowMinimize_Action(); });
    BindMenuHandler("WindowZoom", [this] { return _WindowZoom_Action(); });
}

void WindowBase::SaveWindowPosition() {
    if (Left() <= 0 || Top() <= 0)
        return;
    const std::string t = Title();
    Rect b = Bounds();
    ThePrefs().Set(t + "Left", b.Left);
    ThePrefs().Set(t + "Top", b.Top);
}

void WindowBase::SaveWindowSize() {
    if (Width() <= 0 || Height() <= 0)
        return;
    const std::string t = Title();
    ThePrefs().Set(t + "Width", int64_t(Width()));
    ThePrefs().Set(t + "Height", int64_t(Height()));
}

void WindowBase::RestoreWindowPositionAndSize() {
    try {
        const std::string t = Title();
        PreferencesModule::Prefs& prefs = ThePrefs();
        int64_t left = StoredInteger(prefs.Get(t + "Left"));
        int64_t top = StoredInteger(prefs.Get(t + "Top"));
        int64_t width = StoredInteger(prefs.Get(t + "Width"));
        int64_t height = StoredInteger(prefs.Get(t + "Height"));
        Screen screen = Screen::At(0);
        left = std::max<int64_t>(left, screen.AvailableLeft);
        top = std::max<int64_t>(top, screen.AvailableTop);
        width = std::max<int64_t>(width, 800);
        height = std::max<int64_t>(height, 500);
        // Stored values can be anything (a hand-edited file, another
        // screen): they reach the window only as bounds on a screen.
        const WindowPlacement::Box b = WindowPlacement::FitStored(left, top, width, height);
        SetBounds(Rect{double(b.left), double(b.top), double(b.width), double(b.height)});
    } catch (const RuntimeException&) {
        // Nothing stored (or unreadable): the window keeps its bounds.
    }
}
