#include "editor/control/EditorKeyController.h"

#include "platform/Ticks.h"
#include "platform/gui/Keys.h"

EditorKeyController::Command EditorKeyController::Classify(const std::string& key, bool ctrl,
                                                           bool alt, bool tabIsText) {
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
    // An Alt chord that no menu took (Alt+H with no menu titled H) is no
    // text: the menus' mnemonics have had their turn before the editor.
    if (alt && !ctrl && code >= 32)
        return Command::Ignored;
    if (code <= 31 && code != Keys::Return && code != Keys::Enter &&
        !(code == Keys::Tab && tabIsText))
        return Command::Ignored;
    return Command::Type;
}

void EditorKeyController::StartRun(bool typing) {
    int64_t& group = mDocument.CurrentEventID;
    if (mTyping != typing || group == 0 || group + kGroupTicks < Ticks::Now())
        group = mDocument.NewEventID();
    mTyping = typing;
}
