// Keyboard editing: the key-down handler and the editor's side of the key
// controller (which decides what a key does and carries it out through
// EditorCommands), deletion, the Edit-menu commands, the contextual menu
// and the clipboard.
//
// One key is one repaint: HandleKeyDown suppresses repaints on entry and
// gives that back on every way out, so the edits, caret moves and selection
// changes of a key end in a single Redraw.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorKeyController.h"
#include "editor/text/UndoManager.h"
#include "editor/view/CaretBlinker.h"
#include "platform/Text.h"
#include "platform/Ticks.h"
#include "platform/gui/Application.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/Window.h"

#include <algorithm>

// ---- The key-down handler.

bool CodeEditField::Event_KeyDown(const std::string& key) {
    // Any key ends the pause before a pop-up that would open by itself.
    if (mCompletion)
        mCompletion->Controller().EndPause();
    // An open completion pop-up takes the keys first: it never holds the focus.
    if (PassKeyToSuggestionWindow(key)) {
        Redraw(false);
        return true;
    }
    if (KeyDown.Raise(key)) {
        Redraw(false);
        return true;
    }
    mView.ResetBlinker();
    return HandleKeyDown(key);
}

void CodeEditField::SystemBeep() {
    ++mBeepCount;
    SystemSound::Beep();
}

bool CodeEditField::HandleKeyDown(const std::string& key) {
    RepaintSuppression quiet(mView);
    EditorKeyController::KeyContext context;
    context.alt = Keyboard::AltKey();
    context.ctrl = Keyboard::ControlKey();
    context.shift = Keyboard::ShiftKey();
    context.tabIsText = !mKeepEntireTextIndented && !mStyle.IndentVisually;
    context.tabIndents = !mKeepEntireTextIndented;
    context.autoCloseBrackets = mOptions.AutoCloseBrackets;
    if (mOptions.TabInsertsSpaces && key == std::string(1, char(Keys::Tab)))
        context.tabSpaces = SpacesToNextTabStop();
    if (!mKeys->KeyDown(key, context, *mEditing))
        return false;
    // A full stop typed behind a name: the pop-up opens by itself after a
    // pause, unless a key comes first.
    if (key == "." && !context.ctrl && !context.alt && mOptions.EnableAutocomplete &&
        mOptions.AutocompleteAfterDot && mSel.length == 0 && mSel.caret > 1 &&
        Text(mSel.caret - 1, 1) == "." && Text(mSel.caret - 2, 1) != ".")
        completion().StartPause();
    if (mView.MouseOverBlock())
        mView.HoverBlock(mSel.caretLine);
    quiet.Release();
    Redraw(false);
    return true;
}

int64_t CodeEditField::SpacesToNextTabStop() {
    const int64_t width = std::max<int64_t>(1, TabWidth());
    const TextLinePtr line = lines()->getLine(mSel.caretLine);
    const int64_t start = line ? line->Offset() : mSel.caret;
    // The caret's column, a tab going on to the next stop.
    int64_t column = 0;
    for (unsigned char c : Text(start, std::max<int64_t>(0, mSel.caret - start))) {
        if (c == '\t')
            column += width - column % width;
        else if ((c & 0xC0) != 0x80)
            ++column;
    }
    return width - column % width;
}

// ---- The Edit menu and the contextual menu.

bool CodeEditField::HandleEditingShortcut(const std::string& key) {
    return mKeys->Shortcut(key, Keyboard::ShiftKey(), *mEditing);
}

void CodeEditField::BindEditMenuHandlers() {
    BindMenuHandler("EditUndo", [this] { return _EditUndo_Action(); });
    // The editor keeps its own history: Redo never reaches the window's.
    BindMenuHandler("EditRedo", [this] {
        mKeys->EndRun();
        if (!mReadOnly && CanRedo())
            Redo();
        return true;
    });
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
    // Undo and Redo name the editor, whose text they take back.
    if (MenuItemPtr undo = EditMenuItem("EditUndo")) {
        undo->Enabled = !mReadOnly && CanUndo();
        undo->Text = mReadOnly ? MenuBar::kUndoCaption : MenuBar::kEditorUndoCaption;
    }
    if (MenuItemPtr redo = EditMenuItem("EditRedo")) {
        redo->Enabled = !mReadOnly && CanRedo();
        redo->Text = mReadOnly ? MenuBar::kRedoCaption : MenuBar::kEditorRedoCaption;
    }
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
    mEditing->CutSelection();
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
