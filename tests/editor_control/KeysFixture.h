#pragma once
// For the keyboard editing tests: an editor in a shown window whose menu bar
// holds the Edit menu (Cut, Copy, Paste, Delete, Select All with their
// shortcuts), the editor focused, keys sent through the real dispatch, and
// the tick clock under the test's control.
#include "EditorFixture.h"

#include "platform/Ticks.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/Window.h"
#include "support/EditorInWindow.h"
#include "testkit/SimulatedInput.h"

#include <string>
#include <vector>

inline MenuItemPtr MakeEditorEditMenu() {
    auto edit = MenuItem::Create("&Edit");
    edit->Name = "EditMenu";
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } items[] = {{"EditUndo", "&Undo", "Ctrl+Z"}, {"EditCut", "Cu&t", "Ctrl+X"},
                 {"EditCopy", "&Copy", "Ctrl+C"}, {"EditPaste", "&Paste", "Ctrl+V"},
                 {"EditClear", "&Delete", ""},    {"EditSelectAll", "Select &All", "Ctrl+A"}};
    for (const auto& i : items) {
        auto item = MenuItem::Create(i.caption);
        item->Name = i.name;
        item->KeyboardShortcut = i.shortcut;
        edit->AddMenu(item);
    }
    return edit;
}

using KeysProbeField = EditorProbeField;

struct KeyEditor : EditorInWindow {
    MenuItemPtr bar = std::make_shared<MenuBar>();

    explicit KeyEditor(const std::string& text = "", int width = 400, int height = 200) {
        Ticks::SetClockForTesting([this] { return ticks; });
        bar->AddMenu(MakeEditorEditMenu());
        Open(text, width, height, bar);
    }
    ~KeyEditor() {
        Close();
        Ticks::SetClockForTesting(nullptr);
    }

    // One key through the window's dispatch (menu shortcuts first); each
    // key takes one tick, as a fast typist's would.
    bool Key(const std::string& key, bool shift = false, bool ctrl = false, bool alt = false) {
        ++ticks;
        return SimulatedInput::Key(*editor, key, shift, ctrl, alt);
    }
    bool Key(char code, bool shift = false, bool ctrl = false, bool alt = false) {
        return Key(std::string(1, code), shift, ctrl, alt);
    }
    // Each character of text as its own key (LF as Return).
    void Type(const std::string& text) {
        for (char c : text)
            Key(c == '\n' ? std::string(1, Keys::Return) : std::string(1, c));
    }
    bool Shortcut(const std::string& keys) {
        ++ticks;
        return SimulatedInput::KeyCombination(*editor, keys);
    }
    void Select(int64_t start, int64_t length) {
        editor->SetSelStart(start);
        editor->SetSelLength(length);
    }
};
