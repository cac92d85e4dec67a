#pragma once
// EditorEditing: the editor's edit operations and caret moves, carried out on
// its document and its view.
//
//   - The edit funnel: every replacement and removal goes through Replace
//     and Remove (a read-only editor refuses them), every selection change
//     through ChangeSelection; the document places the selection by its
//     rules and replays its own undo.
//   - The document's watcher: after each edit and selection change it
//     raises the control's events, repaints, starts highlighting, shows the
//     partner of a typed bracket and offers completion at a line's end.
//   - Undo and redo steps, deletion by keys, the caret keys and the column
//     that vertical moves aim at, indentation by the syntax definition's
//     block rules, bracket matching and folding, Find and placeholder
//     navigation, word and line selection, and the clipboard.
//
// It is the EditorCommands through which the key and mouse controllers carry
// out their steps. The control owns one (held by a shared_ptr: the document
// holds its watchers weakly) and forwards its public methods of these names;
// events go to the control's owner. Main thread only.
#include "editor/control/EditorCommands.h"
#include "editor/text/TextDocument.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "platform/gui/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

class CodeEditField;
class FolderItem;
class DataRange;
class IndentationService;

class EditorEditing : public EditorCommands,
                      public TextDocumentWatcher,
                      public std::enable_shared_from_this<EditorEditing> {
public:
    explicit EditorEditing(CodeEditField& editor);

    // ---- The edit funnel (EditorEditing.cpp).
    // A range outside the text changes nothing and leaves no record.
    void Replace(int64_t offset, int64_t length, const std::string& text,
                 const EditOptions& options = {});
    void Remove(int64_t offset, int64_t length, bool moveCaret);
    // Replaces the range in storage and line table only: no record, no
    // selection change, no event.
    void ReplaceRaw(int64_t offset, int64_t length, const std::string& text);
    void ChangeSelection(int64_t start, int64_t length, bool fromDoubleClick);
    // The caret at the offset, nothing selected (nothing changes when it is
    // there already); a selection, then a repaint.
    void PlaceCaret(int64_t offset);
    void SelectAndRepaint(int64_t start, int64_t length);
    // Takes one step back (or forward) in the edit history, then reports the
    // selection and the change and repaints.
    void StepHistory(bool redo);
    // After any change of the text: highlighted ranges cleared (when the
    // options say so) and TextChanged raised.
    void TextChanged();
    // The document, with this among its watchers.
    TextDocument& Doc();
    // A whole new text (EditorEditingText.cpp): caret to the top, the
    // history reset (or, once after disableReset, one undoable step), folding
    // off above a line count where it would cost too much, highlighted anew.
    void LoadText(const std::string& text, TextEncoding encoding);
    // Writes the text to file (UTF-8, or converted to encoding) through a
    // temporary file renamed over the target. False without a file;
    // IOException when the text cannot be encoded or the file written.
    bool Save(const FolderItem& file, TextEncoding encoding);

    // The document's watcher.
    void Inserted(const EditChange& change, const EditOptions& options) override;
    void Removed(const EditChange& change) override;
    void SelectionChanged(const SelectionChange& change) override;
    void EditRefused() override;

    // ---- Caret moves (EditorEditingCaret.cpp); Shift (and Alt for the
    // horizontal moves) is read from the keyboard state. With a selection,
    // the caret is its anchor: the end that stays while Shift is held.
    void MoveCaretLeft(bool toLineStart) override;
    void MoveCaretRight(bool toLineEnd) override;
    void MoveCaretUp(bool byPage, bool toTextStart) override;
    void MoveCaretDown(bool byPage, bool toTextEnd) override;
    // The pixel x, in the text's own coordinates, that vertical moves aim at.
    int64_t CaretDesiredColumn();
    // Vertical moves aim at the offset's column from now on (negative: the
    // caret's).
    void UpdateDesiredColumn(int64_t offset);
    // Shows the partner of the bracket right of the caret.
    void BracketCheck();
    // CaretPos minus the caret line's offset (0 without a caret line).
    int64_t CaretColumn();
    // Backspace (forward false) or Delete at the caret or over the selection.
    void DeleteChars(bool forward) override;

    // ---- Indentation (EditorEditingIndent.cpp). Stored mode (IndentVisually
    // off): a line's indent counts levels and is written into the text as
    // leading white space of the line's own kind. Visual mode: the text
    // keeps no leading white space and the indent counts pixels that
    // painting adds. The edits made here mark no lines, keep the selection
    // and show no bracket partner; each operation is one undo step.
    // Re-indents one line; true when the line changed.
    bool IndentLine(int64_t line, bool replace, Variant& state);
    std::string IndentString(int64_t n);
    void ReindentText(int64_t firstLine, int64_t lastLine);
    // Re-indents the lines edits marked, while KeepEntireTextIndented is on.
    void UpdateIndentation();
    // Adds (indent true) or removes one level on each line of the range.
    void IndentLines(int64_t firstLine, int64_t lastLine, bool indent);
    // Brings the line's block and indentation state up to date with its
    // text; true when the line now ends a block.
    bool RefreshBlockState(int64_t line);
    int64_t BlockStartOf(int64_t line);
    int64_t ActualIndent(const TextLinePtr& line);

    // ---- Commands on the selected lines (EditorEditingLines.cpp). The
    // selected lines run from the selection's first line to its last, that
    // one left out when a selection over several lines ends at its start
    // (without a selection: the caret's line). Each command is one undo step
    // of its own, apart from the typing around it; a read-only editor
    // changes nothing.
    struct LineRange {
        int64_t first = 0;
        int64_t last = 0;
    };
    LineRange SelectedLineRange();
    // Puts mark and a space before the text of each selected line that has
    // text, or, when every such line's text begins with mark already, takes
    // mark (and one space after it) away; lines of blanks stay as they are.
    // With a selection, or over more than one line, the lines are selected
    // whole afterwards (the last one's line end with them); else the caret
    // keeps its place in its line's text.
    void ToggleLineComments(const std::string& mark);
    // Indents (or outdents) the selected lines by one level (IndentLines).
    // With a selection the lines are selected whole afterwards (as above);
    // without, the caret keeps its place in its line's text.
    void ShiftSelectedLines(bool indent);

    // ---- Brackets, folding, Find, selection by clicks, the clipboard
    // (EditorEditingBlocks.cpp).
    // The partner of the opening (closing) bracket at offset, nesting
    // counted among that pair; -1 when none lies within the scan's reach.
    int64_t NextBlockChar(const std::string& bracket, int64_t offset, std::string& partner);
    int64_t PreviousBlockChar(const std::string& bracket, int64_t offset, std::string& partner);
    // Shows the partner for one pass (an oval in mode 0, else a coloured
    // band) and raises BlockCharsMatched; a closing bracket without partner
    // beeps.
    void HighlightOpeningBlock(const std::string& bracket, int64_t offset);
    void HighlightClosingBlock(const std::string& bracket, int64_t offset);
    // Folds or unfolds the block the line opens or closes; a caret hidden by
    // the fold moves to the block's first line. Marks lines, no repaint.
    void ToggleLineFold(int64_t line);
    void FoldBlockAtCaretPos();
    // Folds every closed block; the caret leaves a block that hides it.
    void FoldAllLines();
    void UnfoldAllLines();
    // The match of text (taken literally) at or after startOffset
    // (negative: the selection's end) is selected; its offset, or -1.
    int64_t Find(const std::string& text, bool ignoreCase, bool wrapAround, bool redraw,
                 int64_t startOffset);
    // Selects the next placeholder after the caret, wrapping to the top.
    void SelectNextPlaceholder();
    // A double click: the word, the run of white space or of other
    // characters, the inside of a bracket pair or a placeholder at the caret.
    void SelectWordAtCaret() override;
    void SelectCaretLine() override { SelectLine(mSel.caretLine, true); }
    void SelectLine(int64_t line, bool repaint);
    // Drops text at the offset: this editor's dragged range (moved) goes
    // there, and nothing changes when it is dropped onto itself (false), or
    // the text is inserted; the dropped text is then selected, as one undo
    // step.
    bool DropText(const std::string& text, const DataRange* moved, int64_t at);
    // Copy writes CR LF line ends; Cut leaves them as the editor holds them.
    void CopySelection();
    void CutSelection();
    void PasteClipboard();

    // ---- Bookmarks, line icons and highlighted ranges, with the lines they
    // mark repainted (EditorEditingMarks.cpp).
    void AddBookmark(int64_t line);
    void ClearBookmark(int64_t line);
    void ClearBookmarks();
    void SetLineIcon(int64_t line, const PicturePtr& picture);
    void ClearLineIcons();
    void HighlightCharacterRange(int64_t offset, int64_t length, Color colour, bool rounded);
    void ClearHighlightedCharacterRanges();

    // ---- The rest of the controllers' commands (EditorEditing.cpp).
    int64_t SelectionStart() override;
    int64_t SelectionLength() override;
    int64_t CaretPos() override;
    void ForgetDesiredColumn() override { UpdateDesiredColumn(-1); }
    void Undo() override;
    void Redo() override;
    void Cut() override;
    void Copy() override { CopySelection(); }
    void Paste() override;
    void SelectAll() override;
    bool CompleteOnKey(const std::string& key) override;
    bool CompleteOnRequest() override;
    void ReplaceSelection(const std::string& text) override;
    void InsertAtCaret(const std::string& text, int64_t caretBack) override;
    void IndentSelectedLines(bool indent) override;
    void IndentTypedLine(bool lineBreak) override;
    int64_t OffsetAt(int x, int y) override;
    int64_t LineOfOffset(int64_t offset) override;
    bool InGutter(int x) override;
    bool InFoldStrip(int x) override;
    void Select(int64_t start, int64_t length) override;
    void SelectLines(int64_t from, int64_t to) override;
    void ToggleFold(int64_t line) override;
    void GutterLineClicked(int64_t line, int x, int y) override;
    void ScrollBy(int64_t pixels, int64_t lines) override;
    Area ViewArea() override;

private:
    IndentationService Indenter();
    // The line's text without its delimiter.
    std::string LineText(const TextLinePtr& line);
    void ShowBracketPartner(int64_t pos);
    void MoveCaretOutOfHiddenLines(int64_t start);

    CodeEditField& mEditor;
    TextDocument& mDoc;
    DocumentSelection& mSel;
    bool mWatching = false;
    int64_t mDesiredColumnCharPos = 0;
    std::string mIndentString;
};
