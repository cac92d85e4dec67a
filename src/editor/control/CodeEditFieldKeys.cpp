// Keyboard editing: the key-down handler and the editor's side of the key
// controller (which decides what a key does and carries it out through
// EditorCommands), deletion, the Edit-menu commands, the contextual menu
// and the clipboard.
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
    if (mCaretBlinker)
        mCaretBlinker->Reset();
    return HandleKeyDown(key);
}

void CodeEditField::SystemBeep() {
    ++mBeepCount;
    SystemSound::Beep();
}

// The editor's side of the key and mouse controllers: each command on the
// document and the view.
class CodeEditField::Commands : public EditorCommands {
public:
    explicit Commands(CodeEditField& e) : editor(e) {}

    int64_t SelectionStart() override { return editor.mSel.start; }
    int64_t SelectionLength() override { return editor.mSel.length; }
    int64_t CaretPos() override { return editor.mSel.caret; }
    void DeleteChars(bool forward) override { editor.DeleteChars(forward); }
    void MoveCaretLeft(bool toLineStart) override { editor.moveCaretLeft(toLineStart); }
    void MoveCaretRight(bool toLineEnd) override { editor.moveCaretRight(toLineEnd); }
    void MoveCaretUp(bool byPage, bool toStart) override { editor.moveCaretUp(byPage, toStart); }
    void MoveCaretDown(bool byPage, bool toEnd) override { editor.moveCaretDown(byPage, toEnd); }
    void ForgetDesiredColumn() override { editor.updateDesiredColumn(-1); }
    void Undo() override {
        if (!editor.mReadOnly && editor.CanUndo())
            editor.Undo();
    }
    void Redo() override {
        if (!editor.mReadOnly && editor.CanRedo())
            editor.Redo();
    }
    void Cut() override {
        if (!editor.mReadOnly && editor.mSel.length > 0)
            editor._EditCut_Action();
    }
    void Copy() override { editor.Copy(); }
    void Paste() override {
        if (!editor.mReadOnly)
            editor.Paste();
    }
    void SelectAll() override { editor.SelectAll(); }
    bool CompleteOnKey(const std::string& key) override {
        if (!editor.mOptions.EnableAutocomplete || !editor.ShouldTriggerAutocomplete.IsHandled())
            return false;
        const bool hasOptions = editor.fetchAutocompleteOptions();
        if (!editor.ShouldTriggerAutocomplete.Raise(key, hasOptions))
            return false;
        editor.AutocompleteManual();
        return true;
    }
    void ReplaceSelection(const std::string& text) override {
        editor.private_replace(editor.mSel.start, editor.mSel.length, text);
    }
    void InsertAtCaret(const std::string& text, int64_t caretBack) override {
        editor.Insert(editor.mSel.start, text);
        if (caretBack > 0)
            editor.SetCaretPos(editor.mSel.caret - caretBack);
    }
    void IndentSelectedLines(bool indent) override {
        const int64_t start = editor.mSel.start;
        editor.IndentLines(editor.LineNumAtCharPos(start),
                           editor.LineNumAtCharPos(start + editor.mSel.length), indent);
    }
    void IndentTypedLine(bool lineBreak) override {
        if (!editor.mOptions.AutoIndentNewLines || editor.mIndentVisually ||
            !editor.SyntaxDefinition())
            return;
        const int64_t line = editor.mSel.caretLine;
        if (lineBreak) {
            // The line the break was typed on may have become a block start
            // since it was last indented: its state is brought up to date
            // first, so that the new line is indented under it.
            editor.RefreshBlockState(line - 1);
            Variant carry;
            if (editor.private_indentline(line, false, carry))
                editor.InvalidateLine(line);
        } else if (editor.RefreshBlockState(line)) {
            // A block end typed on the line: its leading white space is
            // replaced by the block's indentation (it never piles up over
            // further keys).
            Variant carry;
            if (editor.private_indentline(line, true, carry))
                editor.InvalidateLine(line);
        }
    }

    int64_t OffsetAt(int x, int y) override {
        return std::max<int64_t>(0, editor.CharPosAtXY(x, y));
    }
    int64_t LineOfOffset(int64_t offset) override {
        return editor.lines()->getLineNumberForOffset(offset, 0);
    }
    bool InGutter(int x) override { return x < editor.LineNumOffset(); }
    bool InFoldStrip(int x) override { return editor.InFoldStrip(x); }
    void Select(int64_t start, int64_t length) override {
        editor.changeSelection(start, length, false);
    }
    void SelectLines(int64_t from, int64_t to) override {
        const LineManagerPtr table = editor.lines();
        const TextLinePtr first = table->getLine(std::min(from, to));
        const TextLinePtr last = table->getLine(std::max(from, to));
        if (!first || !last)
            return;
        editor.changeSelection(
            first->Offset(),
            last->Offset() + last->Length() - first->Offset() - last->delimiterLength, false);
    }
    void ToggleFold(int64_t line) override {
        editor.ToggleLineFold(line);
        editor.CreateMouseOverBlockHighlight(line);
    }
    void GutterLineClicked(int64_t line, int x, int y) override {
        editor.SelectLine(line, false);
        editor.GutterClicked.Raise(line, x, y);
    }

private:
    CodeEditField& editor;
};

EditorCommands& CodeEditField::commands() {
    if (!mCommands)
        mCommands = std::make_shared<Commands>(*this);
    return *mCommands;
}

bool CodeEditField::HandleKeyDown(const std::string& key) {
    KeySuppression quiet(*this);
    EditorKeyController::KeyContext context;
    context.alt = Keyboard::AltKey();
    context.ctrl = Keyboard::ControlKey();
    context.shift = Keyboard::ShiftKey();
    context.tabIsText = !mKeepEntireTextIndented && !mIndentVisually;
    context.tabIndents = !mKeepEntireTextIndented;
    context.autoCloseBrackets = mOptions.AutoCloseBrackets;
    if (!mKeys->KeyDown(key, context, commands()))
        return false;
    if (mMouseOverBlock)
        CreateMouseOverBlockHighlight(mSel.caretLine);
    quiet.Release();
    Redraw(false);
    return true;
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
    return mKeys->Shortcut(key, Keyboard::ShiftKey(), commands());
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
