#pragma once
// The editor's undo history.
//
// Records: every edit through the document's edit path leaves one record
// (UndoableReplace for replacements and insertions, UndoableDelete for
// removals) holding where it happened, the text before and after, the
// attributes of the lines it touched and the caret before it. Each record
// carries a group identifier (EventID); one undo or redo step handles the
// run of records on top of the stack that share it, except identifier 0,
// whose records go one at a time. Records reach their document weakly.
//
// Replay: records are taken back and made again through the document's
// edit path with the exact recorded text (no line-end conversion); the
// document's watchers hear the replayed edits. While a
// record replays, IsUndoing is true and pushes are ignored; the flag is
// reset by a scope guard, so an exception from a replay leaves the manager
// usable (the record has already moved to the other stack).
//
// Clean point: the record on top of the undo stack when the text was last
// clean (load, save, reset), remembered by identity (an empty stack is a
// clean point of its own). IsDirty compares the current top with it, so
// undoing past a save and making a new edit is dirty, and redoing back to
// the saved record is clean.
#include "editor/text/LineManager.h"
#include "editor/text/TextLineAttributes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TextDocument;
using TextDocumentPtr = std::shared_ptr<TextDocument>;

class UndoableAction {
public:
    virtual ~UndoableAction() = default;
    virtual int64_t EventID() const = 0;
    virtual void SetEventID(int64_t id) = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
};
using UndoableActionPtr = std::shared_ptr<UndoableAction>;

// What both record kinds hold.
class UndoRecordBase : public UndoableAction {
public:
    int64_t EventID() const override { return EventDesc; }
    void SetEventID(int64_t id) override { EventDesc = id; }
    TextDocumentPtr owner() const { return Reference.lock(); }

protected:
    UndoRecordBase(const TextDocumentPtr& document, int64_t offset_, int64_t length_,
                   std::vector<TextLineAttributesPtr> attrs_, int64_t oldCaretPos_);
    // Puts the caret at pos kept within the text, nothing selected.
    static void PlaceCaret(TextDocument& document, int64_t pos);

    std::vector<TextLineAttributesPtr> attrs;
    int64_t EventDesc = 0;
    int64_t length = 0;
    int64_t offset = 0;
    int64_t oldCaretPos = 0;
    std::weak_ptr<TextDocument> Reference;
};

class UndoableDelete : public UndoRecordBase {
public:
    UndoableDelete(const TextDocumentPtr& document, int64_t offset, int64_t length,
                   std::string text, std::vector<TextLineAttributesPtr> attrs, int64_t oldCaretPos,
                   int64_t eventID);
    void Redo() override;
    void Undo() override;

protected:
    std::string text;
};

class UndoableReplace : public UndoRecordBase {
public:
    UndoableReplace(const TextDocumentPtr& document, int64_t offset, int64_t length,
                    std::string originalText, std::string text,
                    std::vector<TextLineAttributesPtr> attrs, int64_t oldCaretPos, int64_t eventID);
    void Redo() override;
    void Undo() override;

protected:
    std::string originalText;
    std::string text;
};

class UndoManager {
public:
    UndoManager() = default;
    virtual ~UndoManager() = default;

    bool CanUndo() const { return mEnabled && !UndoStack.empty(); }
    bool CanRedo() const { return mEnabled && !RedoStack.empty(); }
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool on) { mEnabled = on; }
    bool IsDirty() const;
    bool IsUndoing() const { return undoing; }
    void Push(const UndoableActionPtr& record);
    void Undo();
    void Undo(int64_t eventID);
    void Redo();
    void Redo(int64_t eventID);
    void Reset();
    void ResetDirtyFlag();

    size_t UndoCount() const { return UndoStack.size(); }
    size_t RedoCount() const { return RedoStack.size(); }

    // Asked after every accepted push and every undo or redo pass: the
    // menus refresh their enabled state. Nothing by default.
    static std::function<void()> RefreshMenus;

protected:
    void addActionToRedoStack(const UndoableActionPtr& record) { RedoStack.push_back(record); }
    void addActionToUndoStack(const UndoableActionPtr& record) { UndoStack.push_back(record); }

    std::vector<UndoableActionPtr> RedoStack;
    bool undoing = false;
    std::vector<UndoableActionPtr> UndoStack;

private:
    // One pass over the top of from: replays the top record into to when
    // it carries eventID. True when it replayed one.
    bool ReplayTop(std::vector<UndoableActionPtr>& from, std::vector<UndoableActionPtr>& to,
                   int64_t eventID, bool undo);
    void MenusChanged();

    bool mEnabled = true;
    // The clean point: the undo stack's top record then, or the empty stack.
    std::weak_ptr<UndoableAction> mCleanTop;
    bool mCleanAtBottom = true;
};
using UndoManagerPtr = std::shared_ptr<UndoManager>;
