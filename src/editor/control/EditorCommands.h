#pragma once
// EditorCommands: what the key and mouse controllers ask the editor to do.
// A controller decides what a key or a gesture means and in which order the
// steps come; the editor carries each step out on its document and its
// view. A fake that records the calls tests a controller without a control.
#include <cstdint>
#include <string>

class EditorCommands {
public:
    virtual ~EditorCommands() = default;

    // The selection: its start, its length (0: a caret only) and the caret.
    virtual int64_t SelectionStart() = 0;
    virtual int64_t SelectionLength() = 0;
    virtual int64_t CaretPos() = 0;

    // Backspace (forward false) or Delete at the caret or over the selection.
    virtual void DeleteChars(bool forward) = 0;
    // Caret moves, as the caret keys make them.
    virtual void MoveCaretLeft(bool toLineStart) = 0;
    virtual void MoveCaretRight(bool toLineEnd) = 0;
    virtual void MoveCaretUp(bool byPage, bool toTextStart) = 0;
    virtual void MoveCaretDown(bool byPage, bool toTextEnd) = 0;
    // The column vertical moves aim at is taken afresh from the caret.
    virtual void ForgetDesiredColumn() = 0;

    // The editing commands of the shortcuts; each does nothing where it
    // cannot act (a read-only text, nothing to undo, nothing selected).
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void SelectAll() = 0;

    // Whether the key triggers completion (the owner decides, knowing
    // whether there are candidates); true when completion then ran.
    virtual bool CompleteOnKey(const std::string& key) = 0;
    // Ctrl+Space: the completion pop-up, wherever the caret is; false when
    // the editor completes nothing.
    virtual bool CompleteOnRequest() = 0;

    // Typing: the selection replaced by the text; the text inserted at the
    // caret, the caret then caretBack characters back; the selected lines
    // indented (or outdented) by one level.
    virtual void ReplaceSelection(const std::string& text) = 0;
    virtual void InsertAtCaret(const std::string& text, int64_t caretBack) = 0;
    virtual void IndentSelectedLines(bool indent) = 0;
    // After a typed key: the caret line indented by the block rules (a new
    // line under its block, a block end typed to its block's level).
    virtual void IndentTypedLine(bool lineBreak) = 0;

    // ---- The mouse's.
    // The offset nearest to the control's point (0 or more) and its line.
    virtual int64_t OffsetAt(int x, int y) = 0;
    virtual int64_t LineOfOffset(int64_t offset) = 0;
    // Whether x lies in the gutter, and in its fold strip.
    virtual bool InGutter(int x) = 0;
    virtual bool InFoldStrip(int x) = 0;
    // Selects the range (a caret for length 0), or the whole lines from
    // one line to another (in either order).
    virtual void Select(int64_t start, int64_t length) = 0;
    virtual void SelectLines(int64_t from, int64_t to) = 0;
    // A press in the fold strip folds or unfolds the line's block; one in
    // the rest of the gutter selects the line and tells the owner.
    virtual void ToggleFold(int64_t line) = 0;
    virtual void GutterLineClicked(int64_t line, int x, int y) = 0;
    // A double click selects the word (a run of white space or of other
    // characters, the inside of a bracket pair, a placeholder) at the
    // caret, a triple click the caret's line.
    virtual void SelectWordAtCaret() = 0;
    virtual void SelectCaretLine() = 0;
    // The view scrolled by pixels sideways and lines down.
    virtual void ScrollBy(int64_t pixels, int64_t lines) = 0;
    // The control's size, its gutter's width and a line's height, in pixels.
    struct Area {
        int width = 0, height = 0;
        int64_t gutter = 0;
        double lineHeight = 1;
    };
    virtual Area ViewArea() = 0;
};
