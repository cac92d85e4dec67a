#pragma once
// WindowBase: the base of the document windows (the main window and the SQL
// reference window). It numbers each window's title for the run, lists the
// window in the Window menu, serves that menu's Minimize and Maximize, and
// keeps the window's position and size in the preferences under its title
// (or, for a window that shows a file, under the file's path, so that two
// files of one name keep places of their own; a place an earlier version
// kept under the title is still read when the path has none): restored at
// construction and on Restore, saved when the window is about to close,
// when it closes and when it is resized.
//
// It handles six window events itself (final here) and then raises the
// event of the same name, which the subclass handles by attaching to it:
// CancelClose, Close, EnableMenuItems, Moved, Open and Resized.
#include "platform/gui/Window.h"

#include <cstdint>
#include <string>

class WindowBase : public Window {
public:
    WindowBase() = default;
    const char* ClassName() const override { return "WindowBase"; }

    // One counter for every window of the family, never lowered.
    static inline int64_t WindowCounter = 0;

    // The window's construction, then the stored geometry.
    void Constructor() override;
    // Applies the geometry stored under the current title, nothing else.
    void Restore() override;

    bool Event_CancelClose(bool appQuitting) final;
    void Event_Close() final;
    void Event_EnableMenuItems() final;
    void Event_Moved() final;
    void Event_Open() final;
    void Event_Resized() final;

    // Window > Minimize and Window > Maximize; each returns True. A
    // subclass binds them to the items by name (BindWindowMenuHandlers).
    virtual bool _WindowMinimize_Action();
    virtual bool _WindowZoom_Action();

protected:
    void BindWindowMenuHandlers();
    // The file the window shows, whose path its place is kept under; empty
    // (the default) keeps it under the title.
    virtual std::string PlacePath() const { return std::string(); }

private:
    void RestoreWindowPositionAndSize();
    void SaveWindowPosition();
    void SaveWindowSize();
};
