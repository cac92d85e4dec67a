/*
 * Keeps undo and redo as two stacks of records and moves records between them. Undo and Redo call
 * ReplayTop in a loop; it shifts one record to the opposite stack and has the record edit its
 * document again. The undoing flag is set during that edit, so Push drops whatever the edit tries
 * to record. The clean point is kept beside the stacks and compared with the top of UndoStack to
 * tell whether the text is dirty.
 */
#include "editor/text/UndoManager.h"

#include "editor/text/TextDocument.h"

#include "platform/Invariant.h"
#include "platform/Text.h"
#include "platform/Yield.h"

#include <algorithm>

std::function<void()> UndoManager::RefreshMenus;

namespace {
// Sets a flag for a scope and clears it however the scope is left.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

// Compares ownership rather than addresses, so it also works once the weak pointer has expired: a
// newer record allocated at a freed record's address is not mistaken for it.
bool SameRecord(const std::weak_ptr<UndoableAction>& a, const UndoableActionPtr& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}
} // namespace

UndoRecordBase::UndoRecordBase(const TextDocumentPtr& document, int64_t offset_, int64_t length_,
                               std::vector<TextLineAttributesPtr> attrs_, int64_t oldCaretPos_)
    : attrs(std::move(attrs_)), length(length_), offset(offset_), oldCaretPos(oldCaretPos_),
      Reference(document) {}

// Clamps to 0..Length: in a text of 10 characters, 15 becomes 10 and -3 becomes 0.
void UndoRecordBase::PlaceCaret(TextDocument& document, int64_t pos) {
    document.ChangeSelection(std::min(document.Length(), std::max<int64_t>(0, pos)), 0);
}

UndoableDelete::UndoableDelete(const TextDocumentPtr& document, int64_t offset, int64_t length,
                               std::string text_, std::vector<TextLineAttributesPtr> attrs,
                               int64_t oldCaretPos, int64_t eventID)
    : UndoRecordBase(document, offset, length, std::move(attrs), oldCaretPos),
      text(std::move(text_)) {
    SetEventID(eventID);
}

void UndoableDelete::Undo() {
    auto document = owner();
    if (!document)
        return;
    document->Replace(offset, 0, text);
    // Has to follow Replace, because the lines that take the attributes exist again only once the
    // text is back.
    document->Lines()->setAttributesOfLinesInRange(offset, length, attrs);
    PlaceCaret(*document, oldCaretPos);
}

void UndoableDelete::Redo() {
    auto document = owner();
    if (!document)
        return;
    document->Remove(offset, int64_t(Text::Length(text)), true);
    PlaceCaret(*document, document->selection.caret);
}

UndoableReplace::UndoableReplace(const TextDocumentPtr& document, int64_t offset, int64_t length,
                                 std::string originalText_, std::string text_,
                                 std::vector<TextLineAttributesPtr> attrs, int64_t oldCaretPos,
                                 int64_t eventID)
    : UndoRecordBase(document, offset, length, std::move(attrs), oldCaretPos),
      originalText(std::move(originalText_)), text(std::move(text_)) {
    SetEventID(eventID);
}

// If "abc" at 5 became "de", undo swaps the 2 characters at 5 for "abc" and redo swaps 3
// characters for "de". Each direction measures the text that is in the document at that moment.
void UndoableReplace::Undo() {
    auto document = owner();
    if (!document)
        return;
    document->Replace(offset, int64_t(Text::Length(text)), originalText);
    document->Lines()->setAttributesOfLinesInRange(offset, length, attrs);
    PlaceCaret(*document, oldCaretPos);
}

void UndoableReplace::Redo() {
    auto document = owner();
    if (!document)
        return;
    document->Replace(offset, int64_t(Text::Length(originalText)), text);
    PlaceCaret(*document, document->selection.caret);
}

bool UndoManager::IsDirty() const {
    ORV_ASSERT(!mCleanAtBottom || mCleanTop.expired(), "the clean point is one place");
    if (mCleanAtBottom)
        return !UndoStack.empty();
    // If the clean record was undone and then dropped by a Push that cleared RedoStack, no top can
    // match it, and the text stays dirty until the clean point is set again.
    return UndoStack.empty() || !SameRecord(mCleanTop, UndoStack.back());
}

void UndoManager::Push(const UndoableActionPtr& record) {
    if (undoing || !mEnabled || !record)
        return;
    addActionToUndoStack(record);
    // Redo records hold offsets into the text as it was before this new edit, so they can't be
    // replayed after it.
    RedoStack.clear();
    MenusChanged();
}

bool UndoManager::ReplayTop(std::vector<UndoableActionPtr>& from,
                            std::vector<UndoableActionPtr>& to, int64_t eventID, bool undo) {
    // A replay that began another would have the inner one clear the flag
    // while the outer still replays, whose edits would then be recorded.
    ORV_ASSERT(!undoing, "replays do not nest");
    ORV_ASSERT(!from.empty() && from.back(), "a replay takes a record from its stack");
    FlagScope replaying(undoing);
    UndoableActionPtr top = from.back();
    // The group ends here: a record with another identifier stays where it is, and false stops the
    // caller's loop.
    if (top->EventID() != eventID)
        return false;
    from.pop_back();
    to.push_back(top);
    if (undo)
        top->Undo();
    else
        top->Redo();
    return true;
}

// With identifiers 7, 3, 3 and the top last, Undo(3) replays two records and stops when the third
// pass meets 7. Identifier 0 leaves the loop after one pass. CanUndo is asked before each further
// pass because ReplayTop requires a non-empty stack.
void UndoManager::Undo(int64_t eventID) {
    if (!CanUndo())
        return;
    [[maybe_unused]] const size_t records = UndoStack.size() + RedoStack.size();
    for (;;) {
        const bool did = ReplayTop(UndoStack, RedoStack, eventID, true);
        Cooperative::YieldPoint();
        if (eventID == 0 || !CanUndo() || !did)
            break;
    }
    ORV_ASSERT(UndoStack.size() + RedoStack.size() == records,
               "replays move records between the stacks and record none");
    MenusChanged();
}

void UndoManager::Redo(int64_t eventID) {
    if (!CanRedo())
        return;
    [[maybe_unused]] const size_t records = UndoStack.size() + RedoStack.size();
    for (;;) {
        const bool did = ReplayTop(RedoStack, UndoStack, eventID, false);
        Cooperative::YieldPoint();
        if (eventID == 0 || !CanRedo() || !did)
            break;
    }
    ORV_ASSERT(UndoStack.size() + RedoStack.size() == records,
               "replays move records between the stacks and record none");
    MenusChanged();
}

// Takes the group from the top record, so one call undoes that record's whole run.
void UndoManager::Undo() {
    if (CanUndo())
        Undo(UndoStack.back()->EventID());
}

void UndoManager::Redo() {
    if (CanRedo())
        Redo(RedoStack.back()->EventID());
}

// Leaves mEnabled as it is. The emptied undo stack becomes the clean point, so IsDirty answers
// false afterwards.
void UndoManager::Reset() {
    UndoStack.clear();
    RedoStack.clear();
    undoing = false;
    mCleanTop.reset();
    mCleanAtBottom = true;
    MenusChanged();
}

void UndoManager::ResetDirtyFlag() {
    mCleanAtBottom = UndoStack.empty();
    // back() is not allowed on an empty stack, hence the flag is worked out first; it also keeps
    // the two forms of clean point exclusive, as IsDirty asserts.
    mCleanTop = mCleanAtBottom ? std::weak_ptr<UndoableAction>() : UndoStack.back();
}

void UndoManager::MenusChanged() {
    // Calling an empty std::function would throw.
    if (RefreshMenus)
        RefreshMenus();
}
