#pragma once
// For the mouse, drag-and-drop and completion tests: an editor in a shown
// window, focused, in a fixed font, with the tick clock and the timers under
// the test's control (virtual time), a fixed double-click interval of 500 ms
// and a word list for completion.
#include "EditorFixture.h"

#include "editor/control/SuggestionWindow.h"
#include "platform/Text.h"
#include "platform/Ticks.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Ticks.h"
#include "platform/gui/Window.h"
#include "support/EditorInWindow.h"
#include "testkit/SimulatedInput.h"

#include <string>
#include <vector>

using MouseProbeField = EditorProbeField;

struct WindowEditor : EditorInWindow {
    explicit WindowEditor(const std::string& text = "", int width = 400, int height = 200) {
        Ticks::SetVirtualTimeForTesting(true);
        Ticks::SetClockForTesting([this] { return ticks; });
        Ticks::SetDoubleClickMillisecondsForTesting(500);
        Open(text, width, height);
    }
    ~WindowEditor() {
        DragItem::SetDragScriptForTesting(nullptr);
        Close();
        // Pop-ups close 10 ms after their last message.
        Ticks::AdvanceVirtualTime(20);
        SimulatedInput::ProcessEvents();
        Ticks::SetDoubleClickMillisecondsForTesting(-1);
        Ticks::SetClockForTesting(nullptr);
        Ticks::SetVirtualTimeForTesting(false);
    }

    // Completion from a word list, as the SQL editor page completes: the
    // words that begin with the prefix, without regard to case.
    void CompleteFrom(std::vector<std::string> words, std::string commonPrefix = "") {
        editor->Options().EnableAutocomplete = true;
        editor->AutocompleteOptionsForPrefix = [words, commonPrefix](const std::string& prefix) {
            auto options = std::make_shared<AutocompleteOptions>();
            options->Prefix = prefix;
            options->LongestCommonPrefix = commonPrefix;
            for (const std::string& w : words)
                if (Text::StartsWith(w, prefix, true))
                    options->Options.push_back(w);
            return options;
        };
    }
    // The caret placed without the editor's own reactions to it.
    void PlaceCaret(int64_t offset) { editor->changeSelection(offset, 0, false); }

    // The pop-up's rows, in order.
    static std::vector<std::string> Rows(const SuggestionWindow& w) {
        std::vector<std::string> rows;
        for (int64_t r = 0; r < w.optionList()->RowCount(); ++r)
            rows.push_back(w.optionList()->Cell(r, 0));
        return rows;
    }
    // A point on the character boundary at offset, in the middle of its
    // line's band.
    struct Point {
        int x, y;
    };
    Point At(int64_t offset) const {
        double x = 0, y = 0;
        editor->XYAtCharPos(offset, editor->LineNumAtCharPos(offset), x, y);
        return {int(x), int(y - editor->TextHeight() / 2)};
    }
    // A click (press and release) at the boundary of offset, dx pixels right.
    void ClickAt(int64_t offset, int dx = 0) {
        const Point p = At(offset);
        SimulatedInput::Click(*editor, p.x + dx, p.y);
    }
    bool Key(const std::string& key, bool shift = false) {
        return SimulatedInput::Key(*editor, key, shift);
    }
    bool Key(char code, bool shift = false) { return Key(std::string(1, code), shift); }
    void Type(const std::string& text) {
        for (char c : text)
            Key(std::string(1, c));
    }
    // Lets the pop-up's closing timer run.
    static void LetTimersRun() {
        Ticks::AdvanceVirtualTime(20);
        SimulatedInput::ProcessEvents();
    }
};
