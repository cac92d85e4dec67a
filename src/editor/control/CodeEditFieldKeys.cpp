// Keyboard editing: the key-down handler, the key dispatcher and deletion,
// the Edit-menu commands, the contextual menu and the clipboard.
//
// One key is one repaint: HandleKeyDown raises the repaint suppression
// counter on entry and lowers it on every way out, so the edits, caret
// moves and selection changes of a key end in a single Redraw.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorKeyController.h"
#include "editor/text/UndoManager.h"
#include "platform/Text.h"
#include "platform/Ticks.h"
#include "platform/gui/Application.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Window.h"

#include <algorithm>

namespace {
const std::string kOpeningBrackets = "([{";
const std::string kClosingBrackets = ")]}";

// One level of repaint suppression, given back however the scope ends
// unless the owner gives it back itself first.
class KeySuppression {
public:
    explicit KeySuppression(CodeEditField& e) : mEditor(e) { mEditor.SetIgnoreRepaint(true); }
    ~KeySuppression() { Release(); }
    void Release() {
        if (!mReleased)
            mEditor.SetIgnoreRepaint(false);
        mReleased = true;
    }
    KeySuppression(const KeySuppression&) = delete;
    KeySuppression& operator=(const KeySuppression&) = delete;

private:
    CodeEditField& mEditor;
    bool mReleased = false;
};

std::string Translate(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}
} // namespace

// ---- The key-down handler.

bool CodeEditField::Event_KeyDown(const std::string& key) {
    // An open completion pop-up takes the keys first: it never holds the focus.
    if (PassKeyToSuggestionWindow(key)) {
        Redraw(false);
        return true;
    }
    if (KeyDown.Raise(key)) {
        Redraw(false);
        return true;
    }
    if (caretBlinker)
        caretBlinker->Reset();
    return HandleKeyDown(key);
}

void CodeEditField::SystemBeep() {
    ++mBeepCount;
    SystemSound::Beep();
}

bool CodeEditField::HandleKeyDown(const std::string& key) {
    using Command = EditorKeyController::Command;
    KeySuppression quiet(*this);
    const int code = key.empty() ? 0 : int(static_cast<unsigned char>(key[0]));
    const bool alt = Keyboard::AltKey();
    const bool ctrl = Keyboard::ControlKey();
    const Command command =
        EditorKeyController::Classify(key, ctrl, alt, !mKeepEntireTextIndented && !mIndentVisually);

    auto finish = [&] {
        if (MouseOverBlock)
            CreateMouseOverBlockHighlight(mSel.caretLine);
        quiet.Release();
        Redraw(false);
        return true;
    };

    switch (command) {
    case Command::DeleteBackward:
    case Command::DeleteForward:
        mKeys->StartDeleting();
        DeleteChars(command == Command::DeleteForward);
        updateDesiredColumn(-1);
        return finish();
    case Command::CaretLeft:
        mKeys->EndRun();
        moveCaretLeft(ctrl);
        return finish();
    case Command::CaretRight:
        mKeys->EndRun();
        moveCaretRight(ctrl);
        return finish();
    case Command::CaretUp:
        mKeys->EndRun();
        moveCaretUp(alt, ctrl);
        return finish();
    case Command::CaretDown:
        mKeys->EndRun();
        moveCaretDown(alt, ctrl);
        return finish();
    case Command::PageUp:
        moveCaretUp(true, ctrl);
        return finish();
    case Command::PageDown:
        moveCaretDown(true, ctrl);
        return finish();
    case Command::Home:
        if (ctrl)
            moveCaretUp(false, true);
        else
            moveCaretLeft(true);
        return finish();
    case Command::End:
        if (ctrl)
            moveCaretDown(false, true);
        else
            moveCaretRight(true);
        return finish();
    default:
        break;
    }

    // A shortcut that no menu took: the editor's own editing keys act, any
    // other types nothing.
    if (command == Command::Shortcut) {
        if (HandleEditingShortcut(key))
            return finish();
        quiet.Release();
        return false;
    }

    if (EnableAutocomplete && ShouldTriggerAutocomplete.IsHandled()) {
        const bool hasOptions = fetchAutocompleteOptions();
        if (ShouldTriggerAutocomplete.Raise(key, hasOptions)) {
            AutocompleteManual();
            return finish();
        }
    }

    if (command == Command::Ignored) {
        quiet.Release();
        return false;
    }

    mKeys->StartTyping();

    if (mSel.length > 0) {
        if (!mKeepEntireTextIndented && code == Keys::Tab)
            IndentLines(LineNumAtCharPos(mSel.start), LineNumAtCharPos(mSel.start + mSel.length),
                        !Keyboard::ShiftKey());
        else
            private_replace(mSel.start, mSel.length, key);
    } else {
        std::string typed = key;
        bool partnerAdded = false;
        if (AutoCloseBrackets && key.size() == 1) {
            const size_t at = kOpeningBrackets.find(key[0]);
            if (at != std::string::npos) {
                typed += kClosingBrackets[at];
                partnerAdded = true;
            }
        }
        Insert(mSel.start, typed);
        if (partnerAdded)
            SetCaretPos(mSel.caret - 1);
    }

    if (AutoIndentNewLines && !mIndentVisually && SyntaxDefinition()) {
        const bool lineBreak = code == Keys::Return || code == Keys::Enter;
        if (lineBreak) {
            // The line the break was typed on may have become a block start
            // since it was last indented: its state is brought up to date
            // first, so that the new line is indented under it.
            RefreshBlockState(mSel.caretLine - 1);
            Variant carry;
            if (private_indentline(mSel.caretLine, false, carry))
                InvalidateLine(mSel.caretLine);
        } else if (RefreshBlockState(mSel.caretLine)) {
            // A block end typed on the line: its leading white space is
            // replaced by the block's indentation (it never piles up over
            // further keys).
            Variant carry;
            if (private_indentline(mSel.caretLine, true, carry))
                InvalidateLine(mSel.caretLine);
        }
    }
    updateDesiredColumn(-1);
    return finish();
}

// ---- Deletion.

void CodeEditField::DeleteChars(bool forward) {
    const bool alt = Keyboard::AltKey();
    LineManagerPtr table = lines();
    GapBufferPtr storage = TextStorage();
    if (TextLinePtr line = table->getLine(mSel.caretLine); line && line->HasPlaceholders()) {
        if (TextPlaceholderPtr p =
                line->PlaceholderForOffset(forward ? mSel.caret + 1 : mSel.caret - 1))
            changeSelection(line->Offset() + p->Offset(), p->Length(), false);
    }
    if (mSel.length >= 1) {
        private_replace(mSel.start, mSel.length, "");
        return;
    }
    int64_t count = 1;
    if (!forward) {
        if (alt)
            count = mSel.caret - previousNonAlpha(mSel.caret);
    } else {
        if (TextLength() <= mSel.caret)
            return;
        if (alt)
            count = nextNonAlpha(mSel.caret) - mSel.caret;
    }
    if (!mIndentVisually && mKeepEntireTextIndented) {
        const int64_t column = CaretColumn();
        const std::string lineText = GetLine(mSel.caretLine);
        const std::u32string chars = Text::Utf8ToUtf32(lineText);
        const std::string left =
            Text::Utf32ToUtf8(chars.substr(0, size_t(std::min<int64_t>(column, chars.size()))));
        if (Text::Trim(left).empty()) {
            if (!forward) {
                count = mSel.caret - previousLineDelimiter(mSel.caret) + 1;
            } else if (size_t(column) < chars.size()) {
                const std::string next = Text::Utf32ToUtf8(chars.substr(size_t(column), 1));
                if (next != LineDelimiter() && next != "\r" && next != "\n" &&
                    Text::Trim(next).empty()) {
                    SystemBeep();
                    return;
                }
            }
        }
    }
    // A CR LF goes whole: neither end of the removal stops between its two
    // characters.
    int64_t start = forward ? mSel.start : mSel.start - count;
    int64_t end = forward ? mSel.start + count : mSel.start;
    const int64_t textLength = TextLength();
    auto splitsCrLf = [&](int64_t at) {
        return at > 0 && at < textLength && storage->CharAt(at - 1) == U'\r' &&
               storage->CharAt(at) == U'\n';
    };
    if (start >= 0 && splitsCrLf(start))
        --start;
    if (end <= textLength && splitsCrLf(end))
        ++end;
    count = end - start;
    if (forward)
        private_remove(start, count, false);
    else
        private_remove(start, count, true);
}

int64_t CodeEditField::CaretColumn() {
    const TextLinePtr line = lines()->getLine(mSel.caretLine);
    return line ? mSel.caret - line->Offset() : 0;
}

// ---- The Edit menu and the contextual menu.

bool CodeEditField::HandleEditingShortcut(const std::string& key) {
    if (key.size() != 1)
        return false;
    // ASCII lower case: the process locale has no say in which key it is.
    const char c = key[0] >= 'A' && key[0] <= 'Z' ? char(key[0] - 'A' + 'a') : key[0];
    const bool shift = Keyboard::ShiftKey();
    if ((c == 'z' && shift) || (c == 'y' && !shift)) {
        // A history step ends the typing group: the next key starts one.
        mKeys->EndRun();
        if (!mReadOnly && CanRedo())
            Redo();
        return true;
    }
    if (shift)
        return false;
    switch (c) {
    case 'z':
        mKeys->EndRun();
        if (!mReadOnly && CanUndo())
            Undo();
        return true;
    case 'x':
        if (!mReadOnly && mSel.length > 0)
            _EditCut_Action();
        return true;
    case 'c':
        Copy();
        return true;
    case 'v':
        if (!mReadOnly)
            Paste();
        return true;
    case 'a':
        SelectAll();
        return true;
    default:
        return false;
    }
}

void CodeEditField::BindEditMenuHandlers() {
    BindMenuHandler("EditUndo", [this] { return _EditUndo_Action(); });
    BindMenuHandler("EditClear", [this] { return _EditClear_Action(); });
    BindMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    BindMenuHandler("EditCut", [this] { return _EditCut_Action(); });
    BindMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
    BindMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

MenuItemPtr CodeEditField::EditMenuItem(const std::string& name) const {
    if (Application* app = Application::Instance(); app && app->MenuBar())
        if (MenuItemPtr item = app->MenuBar()->FindItem(name))
            return item;
    if (Window* w = TrueWindow(); w && w->MenuBar())
        return w->MenuBar()->FindItem(name);
    return nullptr;
}

void CodeEditField::Event_EnableMenuItems() {
    // The enabling pass reaches every control of the window: only the
    // editor with the focus speaks for the Edit menu.
    if (!hasFocus) {
        EnableMenuItems.Raise();
        return;
    }
    MenuItemPtr copy = EditMenuItem("EditCopy");
    const bool selected = mSel.length > 0;
    if (copy)
        copy->Enabled = selected;
    for (const char* name : {"EditClear", "EditCut"})
        if (MenuItemPtr item = EditMenuItem(name))
            item->Enabled = copy ? copy->Enabled : selected;
    if (MenuItemPtr all = EditMenuItem("EditSelectAll"); all && TextLength() > 0)
        all->Enabled = true;
    if (MenuItemPtr paste = EditMenuItem("EditPaste"))
        paste->Enabled = Clipboard::HasText();
    if (MenuItemPtr undo = EditMenuItem("EditUndo"))
        undo->Enabled = !mReadOnly && CanUndo();
    EnableMenuItems.Raise();
}

bool CodeEditField::Event_ConstructContextualMenu(const MenuItemPtr& base, int x, int y) {
    if (ConstructContextualMenu.Raise(base, x, y))
        return true;
    auto separator = [] { return MenuItem::Create("-"); };
    if (base->Count() > 0)
        base->Append(separator());
    for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear"})
        if (MenuItemPtr item = EditMenuItem(name))
            base->Append(item->Clone());
    base->Append(separator());
    if (MenuItemPtr all = EditMenuItem("EditSelectAll"))
        base->Append(all->Clone());
    return true;
}

bool CodeEditField::_EditUndo_Action() {
    mKeys->EndRun();
    if (!mReadOnly && CanUndo())
        Undo();
    return true;
}

bool CodeEditField::_EditClear_Action() {
    SetSelText("");
    Redraw(false);
    return true;
}

bool CodeEditField::_EditCopy_Action() {
    Copy();
    return true;
}

bool CodeEditField::_EditCut_Action() {
    // Line ends leave as the editor holds them (Copy alone writes CR LF).
    Clipboard::SetText(Translate(SelText(), '\x01', '\0'));
    SetSelText("");
    Redraw(false);
    return true;
}

bool CodeEditField::_EditPaste_Action() {
    Paste();
    return true;
}

bool CodeEditField::_EditSelectAll_Action() {
    SelectAll();
    Redraw(false);
    return true;
}

// ---- Clipboard.

void CodeEditField::Copy() {
    if (mSel.length == 0)
        return;
    std::string t = Translate(SelText(), '\x01', '\0');
    const std::string delimiter = LineDelimiter();
    if (!delimiter.empty() && delimiter != "\r\n")
        t = Text::ReplaceAll(t, delimiter, "\r\n");
    Clipboard::SetText(t);
}

void CodeEditField::Paste() {
    if (!Clipboard::HasText())
        return;
    std::string s = Clipboard::Text();
    if (mIndentVisually)
        s = LTrimLines(s);
    SetSelText(Translate(std::move(s), '\0', '\x01'));
    InvalidateAllLines();
    Redraw(false);
}
