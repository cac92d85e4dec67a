/*
 * Keeps a document's storage, line table, undo history and selection in step while its text is
 * edited. Replace and Remove work under the line table's lock, leave an undo record holding the
 * text that goes away, change storage before table, settle the selection, and give the lock back
 * before they report Inserted or Removed. SetText and ReplaceRaw take the same lock but leave no
 * record and report no edit. Storage, table, history and changed-line ranges are built on first
 * request.
 */
#include "editor/text/TextDocument.h"

#include "platform/Text.h"
#include "platform/Ticks.h"

#include <algorithm>

namespace {
// Every line end (CR LF, CR, LF) and every character of code 3 in text
// becomes delimiter.
std::string ConvertLineEnds(const std::string& text, const std::string& delimiter) {
    if (text.find_first_of("\r\n\x03") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // A CR LF pair is one line end, so its LF is stepped over: with delimiter LF, "a\r\nb"
            // becomes "a\nb". Without the step the LF would add a second delimiter.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += delimiter;
        } else if (c == '\n' || c == '\x03') {
            out += delimiter;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

GapBufferPtr TextDocument::Storage() {
    if (!mStorage)
        mStorage = std::make_shared<GapBuffer>();
    return mStorage;
}

LineManagerPtr TextDocument::Lines() {
    if (!mLines) {
        GapBufferPtr storage = Storage();
        mLines = std::make_shared<LineManager>(storage, mTabWidth);
        mLines->SetChangedLines(ModifiedLines());
        // An edit only updates lines it finds, so a table needs the lines of
        // the text from the start (one empty line for no text).
        mLines->setText(storage->Length());
    }
    return mLines;
}

void TextDocument::SetLines(const LineManagerPtr& table) {
    // The outgoing table lets go of the changed-line ranges, or two tables would move the same
    // ranges. The new table is taken with the lines it has; unlike Lines, nothing here loads the
    // text into it.
    if (mLines && mLines != table)
        mLines->SetChangedLines(nullptr);
    mLines = table;
    if (table)
        table->SetChangedLines(ModifiedLines());
}

UndoManagerPtr TextDocument::History() {
    if (!mHistory)
        mHistory = std::make_shared<UndoManager>();
    return mHistory;
}

ModifiedLineRangeManagerPtr TextDocument::ModifiedLines() {
    if (!mModifiedLines)
        mModifiedLines = std::make_shared<ModifiedLineRangeManager>();
    return mModifiedLines;
}

int64_t TextDocument::Length() {
    return Storage()->Length();
}

std::string TextDocument::Text() {
    GapBufferPtr storage = Storage();
    return storage->getText(0, storage->Length());
}

std::string TextDocument::Text(int64_t start, int64_t length) {
    if (start < 0 || length <= 0)
        return std::string();
    return Storage()->getText(start, length);
}

bool TextDocument::IsValidRange(int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && offset + length <= Length();
}

void TextDocument::SetText(const std::string& text, TextEncoding encoding) {
    LinesLock lock(Lines());
    History()->Reset();
    ModifiedLines()->Clear();
    GapBufferPtr storage = Storage();
    // The table is told only the new length, so the storage must hold the new text first. The
    // history was reset before that because its records name offsets in the old text.
    storage->setText(text, encoding);
    Lines()->setText(storage->Length());
    selection = DocumentSelection();
}

bool TextDocument::AddWatcher(const TextDocumentWatcherPtr& watcher) {
    if (!watcher)
        return false;
    for (const auto& w : mWatchers)
        if (w.lock() == watcher)
            return false;
    mWatchers.push_back(watcher);
    return true;
}

void TextDocument::RemoveWatcher(const TextDocumentWatcher* watcher) {
    // The pointer is only compared, not followed, so a watcher may call this from its own
    // destructor: its weak entry has expired by then and goes with the other expired ones.
    std::erase_if(mWatchers, [watcher](const std::weak_ptr<TextDocumentWatcher>& w) {
        const auto held = w.lock();
        return !held || held.get() == watcher;
    });
}

// The strong references keep each watcher alive through a round of calls, and the copy lets a
// watcher add or remove watchers meanwhile. One removed during a round still gets that round's
// call.
std::vector<TextDocumentWatcherPtr> TextDocument::Watchers() {
    std::vector<TextDocumentWatcherPtr> out;
    out.reserve(mWatchers.size());
    bool expired = false;
    for (const auto& w : mWatchers) {
        if (auto held = w.lock())
            out.push_back(std::move(held));
        else
            expired = true;
    }
    if (expired)
        std::erase_if(mWatchers, [](const auto& w) { return w.expired(); });
    return out;
}

EditChange TextDocument::Replace(int64_t offset, int64_t length, const std::string& text,
                                 const EditOptions& options) {
    EditChange change;
    {
        LineManagerPtr table = Lines();
        LinesLock lock(table);
        if (mReadOnly || !IsValidRange(offset, length))
            return change;
        GapBufferPtr storage = Storage();
        change.applied = true;
        change.replay = IsUndoing();
        change.offset = offset;
        change.inserted = change.replay ? text : ConvertLineEnds(text, table->lineEnding);
        change.replaced = storage->getText(offset, length);
        // The replaced text, line attributes and caret must be gathered before storage, table and
        // selection change, as undo needs them as they were. An eventID of 0 is passed on as it
        // is; only a negative one takes the current group.
        History()->Push(std::make_shared<UndoableReplace>(
            shared_from_this(), offset, length, change.replaced, change.inserted,
            table->MadeAttributesOfLinesInRange(offset, length), selection.caret,
            options.eventID < 0 ? CurrentEventID : options.eventID));
        storage->replace(offset, length, change.inserted);
        table->replace(offset, length, change.inserted, options.markLinesChanged);
        const int64_t insertedLength = int64_t(Text::Length(change.inserted));
        if (!options.keepSelection) {
            ChangeSelection(offset + insertedLength, 0);
        } else if (insertedLength != length) {
            // Both ends past the unchanged prefix of the range move with the
            // change; an end exactly at the limit moves too.
            const int64_t diff = insertedLength - length;
            // Replacing 3 characters at 4 with 5 gives diff 2 and limit 7, so a selection from 10
            // to 14 becomes 12 to 16. Replacing 6 at 4 with 2 gives diff -4 and limit 6: a start
            // of 7 would land on 3 and is held at 4.
            const int64_t limit = offset + std::min(insertedLength, length);
            int64_t start = selection.start;
            int64_t end = start + selection.length;
            if (end >= limit)
                end = std::max(offset, end + diff);
            if (start >= limit)
                start = std::max(offset, start + diff);
            ChangeSelection(start, std::max<int64_t>(0, end - start));
        }
        ClampSelection();
    }
    for (const auto& w : Watchers())
        w->Inserted(change, options);
    return change;
}

EditChange TextDocument::Remove(int64_t offset, int64_t length, bool placeCaret) {
    EditChange change;
    {
        LineManagerPtr table = Lines();
        LinesLock lock(table);
        // This test comes before the read-only one, so a request that would remove nothing is not
        // reported as refused.
        if (length <= 0 || offset < 0 || offset >= Length())
            return change;
        if (mReadOnly) {
            for (const auto& w : Watchers())
                w->EditRefused();
            return change;
        }
        GapBufferPtr storage = Storage();
        length = std::min(length, Length() - offset);
        std::string removed = storage->getText(offset, length);
        auto attrs = table->MadeAttributesOfLinesInRange(offset, length);
        const int64_t caretBefore = selection.caret;
        // If the storage takes nothing out, no record is left and the table stays untouched.
        if (!storage->remove(offset, length))
            return change;
        // The record goes first, so that edits made in answer to the removal
        // are taken back before this one; the line table follows the storage
        // before anyone can look at it.
        History()->Push(std::make_shared<UndoableDelete>(shared_from_this(), offset, length,
                                                         removed, std::move(attrs), caretBefore,
                                                         CurrentEventID));
        table->remove(offset, length);
        change.applied = true;
        change.replay = IsUndoing();
        change.offset = offset;
        change.replaced = std::move(removed);
        // This fits a removal that ends where the selection starts: with the caret at 7, removing
        // 1 character at 6 leaves it at 6. For text removed after the caret, placeCaret must stay
        // false.
        if (placeCaret)
            ChangeSelection(selection.start - length, 0);
        ClampSelection();
    }
    for (const auto& w : Watchers())
        w->Removed(change);
    return change;
}

bool TextDocument::ReplaceRaw(int64_t offset, int64_t length, const std::string& text) {
    LineManagerPtr table = Lines();
    LinesLock lock(table);
    if (mReadOnly || !IsValidRange(offset, length))
        return false;
    const std::string put = (text == "\r" || text == "\x03") ? table->lineEnding : text;
    Storage()->replace(offset, length, put);
    table->replace(offset, length, put, false);
    ClampSelection();
    return true;
}

void TextDocument::BeginEdit() {
    // Group 0 would undo the edits one at a time: the clock reads 0 in the
    // first tick of the process.
    if (mEditDepth++ == 0 && CurrentEventID <= 0)
        CurrentEventID = NewEventID();
}

int64_t TextDocument::NewEventID() {
    // With the clock at 0 the first two calls give 1 and 2; at tick 500 the next two give 500 and
    // 501. The numbers keep rising even if the clock stands still.
    mLastEventID = std::max({int64_t(1), Ticks::Now(), mLastEventID + 1});
    return mLastEventID;
}

void TextDocument::EndEdit() {
    if (mEditDepth > 0)
        --mEditDepth;
}

void TextDocument::ChangeSelection(int64_t start, int64_t length, bool fromDoubleClick) {
    if (start == selection.start && length == selection.length)
        return;
    const SelectionPlacement p = SelectionRules::Place(
        *Lines(), Length(), {selection.start, selection.length, selection.caretLine}, start, length,
        mFoldLanding);
    DocumentSelection& s = selection;
    s.start = p.start;
    s.length = p.length;
    SelectionChange change{p.lineIndex, p.line, p.placeholder, false, fromDoubleClick};
    if (p.length == 0 || s.caret < p.start || s.caret > p.start + p.length) {
        s.caretLine = std::max<int64_t>(0, p.lineIndex);
        s.caret = p.start;
        change.caretMoved = true;
    }
    for (const auto& w : Watchers())
        w->SelectionChanged(change);
}

void TextDocument::Select(int64_t start, int64_t length) {
    // The sign is turned before clamping, or a backward range would be lost. In a text of 8,
    // Select(10, -3) becomes start 7, length 3, and is then cut to length 1.
    if (length < 0) {
        start += length;
        length = -length;
    }
    const int64_t textLength = Length();
    start = std::clamp<int64_t>(start, 0, textLength);
    length = std::clamp<int64_t>(length, 0, textLength - start);
    selection.start = start;
    selection.length = length;
    selection.caret = start;
    selection.caretLine = std::max<int64_t>(0, Lines()->getLineNumberForOffset(start, 0));
}

void TextDocument::ClampSelection() {
    const int64_t textLength = Length();
    DocumentSelection& s = selection;
    if (s.start + s.length <= textLength && s.caret <= textLength)
        return;
    // The start is cut first so that the upper bound for the length cannot be negative. In a text
    // of 5, start 4, length 3, caret 6 become start 4, length 1, caret 4.
    s.start = std::min(s.start, textLength);
    s.length = std::clamp<int64_t>(s.length, 0, textLength - s.start);
    if (s.caret < s.start || s.caret > s.start + s.length)
        s.caret = s.start;
    s.caretLine = std::max<int64_t>(0, Lines()->getLineNumberForOffset(s.caret, 0));
}

std::string TextDocument::SelectedText() {
    if (selection.length <= 0)
        return std::string();
    return Storage()->getText(selection.start, selection.length);
}
