#pragma once
// EditorKeyController: what a key means to the editor, how typed keys group
// into undo steps, and the steps a key takes, carried out through the
// editor's commands (EditorCommands).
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
#include "editor/control/EditorCommands.h"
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

    // What the key is pressed with, and the editor's settings that decide
    // what typing it does.
    struct KeyContext {
        bool ctrl = false, alt = false, shift = false;
        // A Tab is typed into the text.
        bool tabIsText = true;
        // With a selection, a Tab indents (Shift+Tab outdents) its lines
        // instead of replacing it.
        bool tabIndents = true;
        // An opening bracket typed gets its closing partner after the caret.
        bool autoCloseBrackets = false;
        // More than 0: a Tab typed as text is that many spaces (the room to
        // the next tab stop, which the editor knows).
        int64_t tabSpaces = 0;
    };

    // Carries out the key through the editor's commands; false leaves the
    // key to the framework (a shortcut no editing key takes, a key that
    // types nothing).
    bool KeyDown(const std::string& key, const KeyContext& context, EditorCommands& editor);
    // The editing keys that work in every editor, with Ctrl held: Ctrl+X,
    // C, V, A and Z, the redo keys Ctrl+Shift+Z and Ctrl+Y (in any case,
    // whatever the locale), and Ctrl+Space, which asks for completion.
    // False for any other key.
    bool Shortcut(const std::string& key, bool shift, EditorCommands& editor);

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
