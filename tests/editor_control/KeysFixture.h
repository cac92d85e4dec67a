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

// The editor with its selection operation in reach of the tests.
class KeysProbeField : public CodeEditField {
public:
    using CodeEditField::changeSelection;
};

struct KeyEditor {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<KeysProbeField> editor = std::make_shared<KeysProbeField>();
    MenuItemPtr bar = std::make_shared<MenuBar>();
    int64_t ticks = 1000;

    explicit KeyEditor(const std::string& text = "", int width = 400, int height = 200) {
        Ticks::SetClockForTesting([this] { return ticks; });
        bar->AddMenu(MakeEditorEditMenu());
        window->SetBounds(40, 40, width, height);
        window->SetMenuBar(bar);
        window->AddControl(editor);
        editor->SetBounds(0, 0, width, height);
        editor->SetIgnoreRepaint(false);
        editor->SetBackColor(Color::FromRGB(0xFFFFFF));
        editor->SetTextFont("DejaVu Sans Mono");
        editor->Event_Open();
        editor->SetText(text);
        window->Show();
        editor->SetFocus();
        SimulatedInput::ProcessEvents();
    }
    ~KeyEditor() {
        if (!editor->mWindowIsClosing)
            editor->Event_Close();
        window->CloseWindow();
        Ticks::SetClockForTesting(nullptr);
        if (MessageBus::Queue())
            MessageBus::Queue()->queue.clear();
    }
    KeyEditor(const KeyEditor&) = delete;
    KeyEditor& operator=(const KeyEditor&) = delete;
    KeysProbeField* operator->() const { return editor.get(); }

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
    // Selection as (start, length, caret).
    std::vector<int64_t> Sel() const {
        return {editor->SelStart(), editor->SelLength(), editor->CaretPos()};
    }
    void Select(int64_t start, int64_t length) {
        editor->SetSelStart(start);
        editor->SetSelLength(length);
    }
};
