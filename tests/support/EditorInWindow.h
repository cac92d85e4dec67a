#pragma once
// An editor in a shown window, focused, in a fixed font on white, with its
// own tick counter; closed with its window at the end (so the bus and the
// timers let go of it). The keyboard and the mouse fixtures of the editor
// tests build on it.
#include "editor/control/CodeEditField.h"
#include "editor/text/MessageBus.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The editor with its selection operation in reach of the tests.
class EditorProbeField : public CodeEditField {
public:
    using CodeEditField::changeSelection;
};

struct EditorInWindow {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<EditorProbeField> editor = std::make_shared<EditorProbeField>();
    int64_t ticks = 1000;

    EditorInWindow() = default;
    ~EditorInWindow() {
        if (MessageBus::Queue())
            MessageBus::Queue()->queue.clear();
    }
    EditorInWindow(const EditorInWindow&) = delete;
    EditorInWindow& operator=(const EditorInWindow&) = delete;
    EditorProbeField* operator->() const { return editor.get(); }

    // Shows the window (with the menu bar, when one is given) and the
    // editor holding the text, focused.
    void Open(const std::string& text, int width, int height,
              const MenuItemPtr& menuBar = nullptr) {
        window->SetBounds(40, 40, width, height);
        if (menuBar)
            window->SetMenuBar(menuBar);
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
    void Close() {
        if (!editor->IsClosing())
            editor->Event_Close();
        window->CloseWindow();
    }

    // Selection as (start, length, caret).
    std::vector<int64_t> Sel() const {
        return {editor->SelStart(), editor->SelLength(), editor->CaretPos()};
    }
};
