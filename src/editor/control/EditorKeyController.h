#pragma once
// EditorKeyController: what a key means to the editor and how typed keys
// group into undo steps. The control asks it and carries out the action.
//
// Keys: the editing and caret keys (Backspace, Delete, the arrows, Page Up
// and Down, Home, End) are commands of their own, whatever modifiers are
// held; a printable key with Ctrl (and not Alt) held is a shortcut; one with
// Alt (and not Ctrl) held types nothing; another control character types
// nothing, except Return, Enter and a Tab that the editor takes as text;
// anything else is typed.
//
// Undo groups: typed characters, and deletions, each form a run that is one
// undo step while it lasts less than kGroupTicks; going from typing to
// deleting (or back) starts a new run, and a caret move or a history step
// ends the run, so the next key starts one. The group is the document's
// current undo group.
#include "editor/text/TextDocument.h"

#include <cstdint>
#include <string>

class EditorKeyController {
public:
    static constexpr int64_t kGroupTicks = 180;

    enum class Command {
        DeleteBackward,
        DeleteForward,
        CaretLeft,
        CaretRight,
        CaretUp,
        CaretDown,
        PageUp,
        PageDown,
        Home,
        End,
        Shortcut,
        Ignored,
        Type,
    };

    explicit EditorKeyController(TextDocument& document) : mDocument(document) {}

    // What the key does. tabIsText: a Tab is typed into the text.
    static Command Classify(const std::string& key, bool ctrl, bool alt, bool tabIsText);

    // The undo group of a deletion, and of a typed key (see the notes above).
    void StartDeleting() { StartRun(false); }
    void StartTyping() { StartRun(true); }
    // Ends the run: the next key opens a group of its own.
    void EndRun() { mDocument.CurrentEventID = 0; }
    bool Typing() const { return mTyping; }

private:
    void StartRun(bool typing);

    TextDocument& mDocument;
    bool mTyping = false;
};
