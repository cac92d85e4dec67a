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

// The places of windows that show a file: a dictionary under this name, of
// one dictionary per file path (Path, Left, Top, Width, Height).
const char kWindowPlaces[] = "WindowPlaces";

// The stored place of the file's window; made (empty) when asked to.
// Dictionary keys ignore case: an entry whose Path is not the path exactly
// belongs to another file, and is taken over only when a place is stored.
DictionaryPtr PlaceOf(const std::string& path, bool make) {
    PreferencesModule::Prefs& prefs = ThePrefs();
    DictionaryPtr all;
    try {
        all = prefs.Get(kWindowPlaces).DictionaryValue();
    } catch (const RuntimeException&) {
    }
    if (!all) {
        if (!make)
            return nullptr;
        all = Dictionary::Create();
        prefs.Set(kWindowPlaces, Variant(all));
    }
    DictionaryPtr place = all->Lookup(Variant(path), Variant()).DictionaryValue();
    if (place && place->Lookup(Variant("Path"), Variant()).StringValue() == path)
        return place;
    if (!make)
        return nullptr;
    place = Dictionary::Create();
    place->SetValue(Variant("Path"), Variant(path));
    all->SetValue(Variant(path), Variant(place));
    return place;
}

// Stores the values under the title's keys, or in the file's place.
void StorePlace(const std::string& title, const std::string& path,
                std::initializer_list<std::pair<const char*, int64_t>> values) {
    DictionaryPtr place = path.empty() ? nullptr : PlaceOf(path, true);
    for (const auto& [name, value] : values) {
        if (place)
            place->SetValue(Variant(name), Variant(value));
        else
            ThePrefs().Set(title + name, value);
    }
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
    Rect b = Bounds();
    StorePlace(Title(), PlacePath(), {{"Left", int64_t(b.Left)}, {"Top", int64_t(b.Top)}});
}

void WindowBase::SaveWindowSize() {
    if (Width() <= 0 || Height() <= 0)
        return;
    StorePlace(Title(), PlacePath(), {{"Width", int64_t(Width())}, {"Height", int64_t(Height())}});
}

void WindowBase::RestoreWindowPositionAndSize() {
    try {
        const std::string t = Title();
        PreferencesModule::Prefs& prefs = ThePrefs();
        // The file's own place; else the one an earlier version kept under
        // the window's title (the file's name).
        const std::string path = PlacePath();
        DictionaryPtr place = path.empty() ? nullptr : PlaceOf(path, false);
        for (const char* name : {"Left", "Top", "Width", "Height"})
            if (place && !place->HasKey(Variant(name)))
                place = nullptr;
        auto stored = [&](const char* name) {
            return StoredInteger(place ? place->Value(Variant(name)) : prefs.Get(t + name));
        };
        int64_t left = stored("Left");
        int64_t top = stored("Top");
        int64_t width = stored("Width");
        int64_t height = stored("Height");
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
