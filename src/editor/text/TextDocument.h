#pragma once
// TextDocument: an editor's text without any window. It owns the text
// storage (a gap buffer), the line table over it, the undo history, the
// table of changed line ranges and the selection, and it carries out every
// edit: the range is replaced in the storage and the table, and one undo
// record is left for it.
//
// Invariants after every edit: 0 <= selection.start, selection.start +
// selection.length <= Length(), and the caret lies inside the selection.
//
// Edit transactions: BeginEdit and EndEdit nest. The outermost BeginEdit
// opens an undo group when none is open (CurrentEventID 0); every edit up
// to the matching EndEdit joins it, so one undo step takes them all back.
// The group stays current after EndEdit, as typed keys close their group
// themselves.
//
// A client (the editor control) may place the selection after an edit
// itself, by its own rules (folds, placeholders, scrolling). Without one the
// selection is set as asked, kept inside the text. The undo records replay
// through the history target: the control when there is one, else the
// document itself.
//
// Companions are made on first use and may be replaced (the control shares
// a line table with its highlighter that way).
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/LinesLock.h"
#include "editor/text/ModifiedLineRangeManager.h"
#include "editor/text/UndoManager.h"

#include <cstdint>
#include <memory>
#include <string>

// How one edit is made.
struct EditOptions {
    // The line table marks the lines the edit touched as changed.
    bool markLinesChanged = true;
    // The undo group of the record; negative: the document's current group.
    int64_t eventID = -1;
    // The selection stays where it was (shifted with the text after the
    // edit) instead of collapsing after the inserted text.
    bool keepSelection = false;
    // A typed bracket shows its partner (the control's business).
    bool matchBrackets = true;
};

// The selection: start and length in characters, the caret inside it and
// the line that holds the caret.
struct DocumentSelection {
    int64_t start = 0;
    int64_t length = 0;
    int64_t caret = 0;
    int64_t caretLine = 0;
};

// What an edit did: nothing (applied false) or replaced `replaced` with
// `inserted` at offset.
struct EditChange {
    bool applied = false;
    int64_t offset = 0;
    std::string replaced;
    std::string inserted;
};

// Who places the selection after an edit, by its own rules.
class TextDocumentClient {
public:
    virtual ~TextDocumentClient() = default;
    virtual void PlaceSelection(int64_t start, int64_t length) = 0;
};

class TextDocument;
using TextDocumentPtr = std::shared_ptr<TextDocument>;

class TextDocument : public std::enable_shared_from_this<TextDocument>, public UndoTarget {
public:
    // A document is always held by a shared_ptr: its undo records reach it
    // weakly.
    static TextDocumentPtr Create() { return TextDocumentPtr(new TextDocument()); }

    // ---- Companions, made on first use.
    GapBufferPtr Storage();
    bool HasStorage() const { return mStorage != nullptr; }
    void SetStorage(const GapBufferPtr& storage) { mStorage = storage; }
    // A table made here starts with the lines of the text as it stands.
    LineManagerPtr Lines();
    bool HasLines() const { return mLines != nullptr; }
    void SetLines(const LineManagerPtr& table) { mLines = table; }
    // The table if one was made (none otherwise).
    const LineManagerPtr& MadeLines() const { return mLines; }
    UndoManagerPtr History();
    void SetHistory(const UndoManagerPtr& history) { mHistory = history; }
    ModifiedLineRangeManagerPtr ModifiedLines();
    int64_t TabWidth() const { return mTabWidth; }
    void SetTabWidth(int64_t spaces) { mTabWidth = spaces; }

    // Who places the selection after an edit, and through whom the undo
    // records replay (both held weakly; none: the document itself).
    void SetClient(const std::weak_ptr<TextDocumentClient>& client) { mClient = client; }
    void SetHistoryTarget(const std::weak_ptr<UndoTarget>& target) { mHistoryTarget = target; }

    // ---- Text.
    int64_t Length();
    std::string Text();
    // Empty for a negative start or a length of 0 or less.
    std::string Text(int64_t start, int64_t length);
    // Whether offset and length name a range inside the text.
    bool IsValidRange(int64_t offset, int64_t length);
    // Replaces the whole text; the history is reset and nothing is selected.
    void SetText(const std::string& text, TextEncoding encoding = TextEncoding::UTF8);

    // ---- The edit path.
    // Replaces the range: line ends in text become the table's line ending
    // (a replay puts back exactly what was recorded), one undo record is
    // pushed, then storage and table change and the selection follows the
    // options. A range outside the text changes nothing.
    EditChange Replace(int64_t offset, int64_t length, const std::string& text,
                       const EditOptions& options = {});
    // Removes the range (cut at the text's end) from storage and table after
    // pushing its record; the selection is the caller's to move. Nothing for
    // an empty range or one starting outside the text.
    EditChange Remove(int64_t offset, int64_t length);
    // Replaces the range in storage and table only: no record, no selection
    // change. A lone CR or code 3 becomes the table's line ending.
    bool ReplaceRaw(int64_t offset, int64_t length, const std::string& text);

    // ---- Edit transactions.
    void BeginEdit();
    void EndEdit();
    int64_t EditDepth() const { return mEditDepth; }
    // The undo group that edits join; 0: each record is a step of its own.
    int64_t CurrentEventID = 0;
    // A group that no edit has joined yet: the clock's tick, or one past the
    // last group given out while the clock stays in that tick (two groups
    // begun in one tick would undo as one step).
    int64_t NewEventID();

    // ---- Selection.
    DocumentSelection selection;
    // Sets the selection (a negative length counts back from start), kept
    // inside the text; the caret goes to its start.
    void Select(int64_t start, int64_t length);
    // Brings selection and caret back inside the text after an edit that
    // shortened it under them.
    void ClampSelection();
    std::string SelectedText();

    // ---- Undo.
    void Undo() { History()->Undo(); }
    void Redo() { History()->Redo(); }
    bool IsUndoing() { return History()->IsUndoing(); }

    // ---- UndoTarget: replays of the document's own records.
    void ReplayReplace(int64_t offset, int64_t length, const std::string& text) override;
    void ReplayRemove(int64_t offset, int64_t length) override;
    LineManagerPtr ReplayLines() override { return Lines(); }
    int64_t ReplayTextLength() override { return Length(); }
    int64_t ReplayCaretPos() override { return selection.caret; }
    void ReplayPlaceCaret(int64_t pos) override { PlaceSelection(pos, 0); }

private:
    TextDocument() = default;
    // The client's placement, else Select.
    void PlaceSelection(int64_t start, int64_t length);
    UndoTargetPtr HistoryTarget();

    GapBufferPtr mStorage;
    LineManagerPtr mLines;
    UndoManagerPtr mHistory;
    ModifiedLineRangeManagerPtr mModifiedLines;
    int64_t mTabWidth = 4;
    int64_t mLastEventID = 0;
    int64_t mEditDepth = 0;
    std::weak_ptr<TextDocumentClient> mClient;
    std::weak_ptr<UndoTarget> mHistoryTarget;
};

// Opens an edit transaction for a scope and closes it however the scope
// ends.
class EditTransaction {
public:
    explicit EditTransaction(TextDocument& document) : mDocument(document) {
        mDocument.BeginEdit();
    }
    ~EditTransaction() { mDocument.EndEdit(); }
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;

private:
    TextDocument& mDocument;
};
