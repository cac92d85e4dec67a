/*
 * Turns a key press into calls on the editor's commands. Classify maps the key and its modifiers
 * to a Command without touching any state, and KeyDown carries that command out, leaving Ctrl
 * chords to Shortcut. Undo grouping works through the document's CurrentEventID, which StartRun
 * sets and EndRun clears, so the run has to be started before the edit that belongs to it.
 */
#include "editor/control/EditorKeyController.h"

#include "platform/Ticks.h"
#include "platform/gui/Keys.h"

EditorKeyController::Command EditorKeyController::Classify(const std::string& key, bool ctrl,
                                                           bool alt, bool tabIsText) {
    // Only the first byte decides, read as unsigned: a UTF-8 lead byte such as 0xC3 gives 195,
    // where a signed char would give a negative number and be ignored below as a control
    // character. An empty key gives 0 and ends as Ignored.
    const int code = key.empty() ? 0 : int(static_cast<unsigned char>(key[0]));
    switch (code) {
    case Keys::Backspace:
        return Command::DeleteBackward;
    case Keys::Delete:
        return Command::DeleteForward;
    case Keys::Left:
        return Command::CaretLeft;
    case Keys::Right:
        return Command::CaretRight;
    case Keys::Up:
        return Command::CaretUp;
    case Keys::Down:
        return Command::CaretDown;
    case Keys::PageUp:
        return Command::PageUp;
    case Keys::PageDown:
        return Command::PageDown;
    case Keys::Home:
        return Command::Home;
    case Keys::End:
        return Command::End;
    default:
        break;
    }
    // The platform reports Ctrl+S as "s", not as a control character.
    if (ctrl && !alt && code >= 32 && code != Keys::Delete)
        return Command::Shortcut;
    // An Alt chord that no menu took (Alt+K with no menu titled K) is no
    // text: the menus' mnemonics have had their turn before the editor.
    if (alt && !ctrl && code >= 32)
        return Command::Ignored;
    if (code <= 31 && code != Keys::Return && code != Keys::Enter &&
        !(code == Keys::Tab && tabIsText))
        return Command::Ignored;
    // A printable key with both Ctrl and Alt held also gets here, since each test above wants one
    // without the other. Windows reports AltGr as that pair, so characters entered with it are
    // typed.
    return Command::Type;
}

void EditorKeyController::StartRun(bool typing) {
    int64_t& group = mDocument.CurrentEventID;
    // The group id is compared with the clock, so ids have to be on the scale of Ticks. A run's
    // age counts from its first key, not its latest: a group of 1000 still takes a key at 1180,
    // and one at 1181 opens a new group.
    if (mTyping != typing || group == 0 || group + kGroupTicks < Ticks::Now())
        group = mDocument.NewEventID();
    mTyping = typing;
}

bool EditorKeyController::KeyDown(const std::string& key, const KeyContext& context,
                                  EditorCommands& editor) {
    const bool ctrl = context.ctrl, alt = context.alt;
    const Command command = Classify(key, ctrl, alt, context.tabIsText);
    switch (command) {
    case Command::DeleteBackward:
    case Command::DeleteForward:
        // Backspace and Delete share one kind of run, so mixing them does not split the undo step.
        StartDeleting();
        editor.DeleteChars(command == Command::DeleteForward);
        editor.ForgetDesiredColumn();
        return true;
    case Command::CaretLeft:
        EndRun();
        editor.MoveCaretLeft(ctrl);
        return true;
    case Command::CaretRight:
        EndRun();
        editor.MoveCaretRight(ctrl);
        return true;
    case Command::CaretUp:
        EndRun();
        editor.MoveCaretUp(alt, ctrl);
        return true;
    case Command::CaretDown:
        EndRun();
        editor.MoveCaretDown(alt, ctrl);
        return true;
    case Command::PageUp:
        // Paging uses the arrow's command with the first argument true, which is also what Alt+Up
        // passes.
        editor.MoveCaretUp(true, ctrl);
        return true;
    case Command::PageDown:
        editor.MoveCaretDown(true, ctrl);
        return true;
    case Command::Home:
        // Home and End have no commands of their own: alone they act as Ctrl+Left and Ctrl+Right,
        // with Ctrl as Ctrl+Up and Ctrl+Down.
        if (ctrl)
            editor.MoveCaretUp(false, true);
        else
            editor.MoveCaretLeft(true);
        return true;
    case Command::End:
        if (ctrl)
            editor.MoveCaretDown(false, true);
        else
            editor.MoveCaretRight(true);
        return true;
    case Command::Shortcut:
        // A shortcut that no menu took: the editor's own editing keys act,
        // any other types nothing.
        return Shortcut(key, context.shift, editor);
    default:
        break;
    }
    // Completion is asked before an Ignored key is turned away, so it can take a key that types
    // nothing, and before StartTyping, so a key it takes opens no undo group.
    if (editor.CompleteOnKey(key))
        return true;
    if (command == Command::Ignored)
        return false;

    StartTyping();
    // The key cannot be empty here, because an empty one was classified as Ignored.
    const int code = int(static_cast<unsigned char>(key[0]));
    // Over a selection the key goes in as it is: tab stops and bracket closing apply only to
    // typing at a bare caret.
    if (editor.SelectionLength() > 0) {
        if (context.tabIndents && code == Keys::Tab)
            editor.IndentSelectedLines(!context.shift);
        else
            editor.ReplaceSelection(key);
    } else {
        static const std::string kOpening = "([{", kClosing = ")]}";
        std::string typed = code == Keys::Tab && context.tabSpaces > 0
                                ? std::string(size_t(context.tabSpaces), ' ')
                                : key;
        int64_t caretBack = 0;
        if (context.autoCloseBrackets && key.size() == 1) {
            // The two strings pair by position: "[" is found at 1 and gets "]". The text inserted
            // is then "[]", and a caretBack of 1 leaves the caret between them.
            const size_t at = kOpening.find(key[0]);
            if (at != std::string::npos) {
                typed += kClosing[at];
                caretBack = 1;
            }
        }
        editor.InsertAtCaret(typed, caretBack);
    }
    // Called after every typed key, with the flag telling line breaks apart, and only once the
    // text is in place.
    editor.IndentTypedLine(code == Keys::Return || code == Keys::Enter);
    editor.ForgetDesiredColumn();
    return true;
}

bool EditorKeyController::Shortcut(const std::string& key, bool shift, EditorCommands& editor) {
    if (key.size() != 1)
        return false;
    // ASCII lower case: the process locale has no say in which key it is.
    const char c = key[0] >= 'A' && key[0] <= 'Z' ? char(key[0] - 'A' + 'a') : key[0];
    // With Shift held the letter may arrive as "Z", which is why it was lowered first.
    // Ctrl+Shift+Y is not a redo key and is turned away just below.
    if ((c == 'z' && shift) || (c == 'y' && !shift)) {
        // A history step ends the typing group: the next key starts one.
        EndRun();
        editor.Redo();
        return true;
    }
    if (shift)
        return false;
    switch (c) {
    case ' ':
        // The editor's answer is passed on, so a request it declines goes back to the framework.
        return editor.CompleteOnRequest();
    case 'z':
        EndRun();
        editor.Undo();
        return true;
    case 'x':
        editor.Cut();
        return true;
    case 'c':
        editor.Copy();
        return true;
    case 'v':
        editor.Paste();
        return true;
    case 'a':
        editor.SelectAll();
        return true;
    default:
        return false;
    }
}
