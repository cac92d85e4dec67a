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
// Selection: ChangeSelection places it by the selection rules
// (SelectionRules.h: folds, CR LF, placeholders); every edit places it so.
// Select sets it as asked, kept inside the text, and tells nobody.
//
// Watchers (the editor control is one; there may be several) hear every
// edit and every change of the selection, after storage, table and
// selection agree again, and outside the line table's lock. They are held
// weakly, in the order they were added.
//
// Undo: the records replay through the document itself (held weakly), with
// the exact recorded text; its watchers hear the replayed edits as any
// other (EditChange::replay tells them apart).
//
// Read-only: Replace, Remove and ReplaceRaw change nothing; a removal so
// refused is reported to the watchers (EditRefused). SetText still works.
//
// Stores of their own keep what marks lines (LineMarkers.h) and which lines
// hold symbols (DocumentSymbolStore.h).
//
// Companions are made on first use and may be replaced (the control shares
// a line table with its highlighter that way).
#include "editor/text/DocumentSymbolStore.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/LineMarkers.h"
#include "editor/text/LinesLock.h"
#include "editor/text/ModifiedLineRangeManager.h"
#include "editor/text/SelectionRules.h"
#include "editor/text/UndoManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Made by an undo or redo step.
    bool replay = false;
};

// How the selection changed: the line holding its start (index and line),
// the placeholder a collapsed step selected whole, whether the caret moved
// (to the selection's start) and whether a double click asked for it.
struct SelectionChange {
    int64_t lineIndex = 0;
    TextLinePtr line;
    TextPlaceholderPtr placeholder;
    bool caretMoved = false;
    bool fromDoubleClick = false;
};

// Who hears what a document does. Every call comes after the document is
// consistent again; a watcher may edit the document from it.
class TextDocumentWatcher {
public:
    virtual ~TextDocumentWatcher() = default;
    // Replace put change.inserted where change.replaced was.
    virtual void Inserted(const EditChange& change, const EditOptions& options) {
        (void)change;
        (void)options;
    }
    // Remove took change.replaced out at change.offset.
    virtual void Removed(const EditChange& change) { (void)change; }
    virtual void SelectionChanged(const SelectionChange& change) { (void)change; }
    // A removal met the document read-only.
    virtual void EditRefused() {}
};
using TextDocumentWatcherPtr = std::shared_ptr<TextDocumentWatcher>;

class TextDocument;
using TextDocumentPtr = std::shared_ptr<TextDocument>;

class TextDocument : public std::enable_shared_from_this<TextDocument> {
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
    // The table's inserted and erased lines move the changed-line ranges.
    void SetLines(const LineManagerPtr& table);
    // The table if one was made (none otherwise).
    const LineManagerPtr& MadeLines() const { return mLines; }
    UndoManagerPtr History();
    void SetHistory(const UndoManagerPtr& history) { mHistory = history; }
    ModifiedLineRangeManagerPtr ModifiedLines();
    int64_t TabWidth() const { return mTabWidth; }
    void SetTabWidth(int64_t spaces) { mTabWidth = spaces; }
    // The per-line stores: bookmarks, line icons and highlighted ranges;
    // the lines that hold symbols.
    LineMarkers& Markers() { return mMarkers; }
    DocumentSymbolStore& Symbols() { return mSymbols; }

    // ---- Watchers, held weakly; a watcher already there is not added twice
    // (false).
    bool AddWatcher(const TextDocumentWatcherPtr& watcher);
    void RemoveWatcher(const TextDocumentWatcher* watcher);
    size_t WatcherCount() const { return mWatchers.size(); }

    bool ReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool on) { mReadOnly = on; }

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
    // pushing its record; with placeCaret the selection collapses back by the
    // removed length (else it is only kept inside the text). Nothing for an
    // empty range or one starting outside the text.
    EditChange Remove(int64_t offset, int64_t length, bool placeCaret = false);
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
    // Places the selection by the selection rules and tells the watchers;
    // nothing when start and length are the selection's already. The caret
    // goes to the start unless it lies inside a selection that is kept.
    void ChangeSelection(int64_t start, int64_t length, bool fromDoubleClick = false);
    // Where the caret lands on a visible line when the selection rules skip
    // folded lines (none: they are not skipped).
    void SetFoldLanding(FoldLanding landing) { mFoldLanding = std::move(landing); }
    // Sets the selection (a negative length counts back from start), kept
    // inside the text; the caret goes to its start. No rules, no watcher.
    void Select(int64_t start, int64_t length);
    // Brings selection and caret back inside the text after an edit that
    // shortened it under them.
    void ClampSelection();
    std::string SelectedText();

    // ---- Undo.
    void Undo() { History()->Undo(); }
    void Redo() { History()->Redo(); }
    bool IsUndoing() { return History()->IsUndoing(); }

private:
    TextDocument() = default;
    // The watchers still there, in order (the expired ones dropped).
    std::vector<TextDocumentWatcherPtr> Watchers();

    GapBufferPtr mStorage;
    LineManagerPtr mLines;
    UndoManagerPtr mHistory;
    ModifiedLineRangeManagerPtr mModifiedLines;
    int64_t mTabWidth = 4;
    int64_t mLastEventID = 0;
    int64_t mEditDepth = 0;
    bool mReadOnly = false;
    LineMarkers mMarkers;
    DocumentSymbolStore mSymbols;
    FoldLanding mFoldLanding;
    std::vector<std::weak_ptr<TextDocumentWatcher>> mWatchers;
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
