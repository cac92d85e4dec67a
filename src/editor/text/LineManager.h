#pragma once
// LineManager: the line table of one editor. It splits the text of the
// editor's gap buffer into TextLines and keeps them in step with every edit
// (the buffer is edited first, the table second), keeps the longest line,
// the folding state and the per-line flags, and announces its changes over
// the message bus (type and sender: the table itself):
//   kind 1 kMsgLineCountChanged     info 2 Count                  at once
//   kind 2 kMsgLinesChanged         info 2 first line, 3 count    at once
//   kind 3 kMsgMaxLineLengthChanged info 2 longest index (or -1)  at once
//   kind 4 kMsgLineSymbolsRemoved   info 2 dictionary of lines    at once for
//                                   at most three lines, else queued
//   kind 5 kMsgLineRangesChanged    info 2 number of runs         at the end
//                                   of a notice batch (BatchedLines)
//
// Invariants after every completed operation (once setText has run):
// - there is at least one line; line 0 starts at 0; each further line
//   starts where the previous one ends; the lengths add up to TextLength;
// - every line but the last ends in exactly one delimiter (CR LF: 2, a lone
//   CR or LF: 1); the last has none and may be empty; a CR LF pair is never
//   split between two lines;
// - longestLineIndex is -1 or names a line of the greatest length (the
//   first of them after a rescan), unless needsLongestRescan is set.
//
// The table itself is a set of flat arrays, one entry per line: the stored
// offset, the length, the delimiter length with a dirty flag, and the
// line's TextLine object, which is made on first use (getLine and the
// edits that need one). Splitting a whole text therefore fills the arrays
// and makes no object; a line without its object is like a new line (no
// segments, symbols, attributes or block state; visible, not folded). A
// line's object, once made, stays the line's until the line leaves the
// table; its length and delimiterLength are kept equal to the arrays'.
//
// Offsets are kept lazily: lines before mStepLine hold their true offset;
// lines from mStepLine on are short of it by mStepDelta. An edit moves the
// step to the line after it, so typing at one place costs O(1) however long
// the text, and a look-up answers the true offset in O(1) (offset to line:
// binary search, O(log n)). Each made line knows its index for this.
//
// Editing re-splits only the lines an edit touches. The two fast paths
// (one character typed or deleted inside a line) keep the line object; they
// are taken only when the edit neither adds, removes nor separates a CR or
// LF, so every delimiter change goes through the re-split.
//
// The table takes no lock: its callers hold the editor's LinesLock.
#include "editor/text/GapBuffer.h"
#include "editor/text/LineRuns.h"
#include "editor/text/LineSplit.h"
#include "editor/text/ModifiedLineRangeManager.h"
#include "editor/text/TextLine.h"
#include "platform/CriticalSection.h"
#include "platform/Dictionary.h"

#include <memory>
#include <string>
#include <vector>

// The line objects of a table, by line index: most lines of a large text
// never get one, so a line holds only a slot number (4 bytes, 0 for none)
// and the objects sit in a pool of their own, whose free places are reused.
class MadeLines {
public:
    size_t size() const { return mSlots.size(); }
    TextLine* Get(size_t index) const {
        const uint32_t slot = mSlots[index];
        return slot ? mPool[slot - 1].get() : nullptr;
    }
    // The object of line index, or a null pointer.
    const TextLinePtr& At(size_t index) const;
    // Gives line index its object (none releases it); answers it.
    const TextLinePtr& Set(size_t index, TextLinePtr line);
    // count lines without objects inserted at index, or lines erased.
    void Insert(size_t index, size_t count);
    void Erase(size_t first, size_t endBefore);
    // f(index, line) for each line from index first on (up to endBefore)
    // that has its object, in order; the slots are looked at eight at a
    // time (most hold none).
    template <typename F> void ForEachFrom(size_t first, F&& f) const {
        ForEachIn(first, mSlots.size(), f);
    }
    template <typename F> void ForEachIn(size_t first, size_t endBefore, F&& f) const {
        const uint32_t* at = mSlots.data();
        const size_t count = std::min(endBefore, mSlots.size());
        size_t i = first;
        auto one = [&](size_t k) {
            if (at[k] && mPool[at[k] - 1])
                f(k, *mPool[at[k] - 1]);
        };
        for (; i < count && i % 8 != 0; ++i)
            one(i);
        for (; i + 8 <= count; i += 8) {
            uint32_t any = 0;
            for (size_t k = 0; k < 8; ++k)
                any |= at[i + k];
            if (any)
                for (size_t k = i; k < i + 8; ++k)
                    one(k);
        }
        for (; i < count; ++i)
            one(i);
    }
    // Every object in no particular order; released places hold a null
    // pointer.
    const std::vector<TextLinePtr>& Lines() const { return mPool; }

private:
    std::vector<uint32_t> mSlots;
    std::vector<TextLinePtr> mPool;
    std::vector<uint32_t> mFree;
};

class LineManager : public Object {
public:
    static constexpr int64_t kMsgLineCountChanged = 1;
    static constexpr int64_t kMsgLinesChanged = 2;
    static constexpr int64_t kMsgMaxLineLengthChanged = 3;
    static constexpr int64_t kMsgLineSymbolsRemoved = 4;
    static constexpr int64_t kMsgLineRangesChanged = 5;

    LineManager(const GapBufferPtr& storage, int64_t tabWidth);
    ~LineManager() override;
    const char* ClassName() const override { return "LineManager"; }

    // Whole text.
    virtual void setText(int64_t length);
    virtual void clear();
    int64_t Count() const { return int64_t(mLengths.size()); }
    int64_t TextLength() const { return TextStorage ? TextStorage->Length() : 0; }
    int64_t TabWidth() const { return mTabwidth; }
    void SetTabWidth(int64_t value);
    // The line at index, or none outside the table.
    virtual TextLinePtr getLine(int64_t index) const;

    // Lines.
    virtual void appendLine(const TextLinePtr& line);
    virtual void insertLine(int64_t index, const TextLinePtr& line);
    virtual void removeLine(int64_t index);
    virtual int64_t LongestLineIdx() const { return longestLineIndex; }
    virtual TextLinePtr getLongestLine() const;
    virtual void rescanLengths();
    virtual int64_t createLines(int64_t startLine, int64_t offset, int64_t length, int64_t indent,
                                int64_t isContinuedFromLine, bool markDirty);
    // Splits text into line lengths with their delimiter lengths, and sets
    // lineEnding to the first delimiter met (kept when there is none).
    void FindLineLengths(std::u32string_view text, std::vector<int64_t>& lengths,
                         std::vector<int64_t>& delimiterLengths);

    // Look-ups.
    // The last line whose offset is <= offset; -1 for none or a negative offset.
    virtual int64_t findLineNumberForOffset(int64_t offset) const;
    virtual int64_t getLineNumberForOffset(int64_t offset, int64_t length) const;
    virtual int64_t getNumberOfAffectedLines(int64_t lineIndex, int64_t offset,
                                             int64_t length) const;
    std::vector<TextLinePtr> linesInRange(int64_t offset, int64_t length) const;

    // Edits (the storage already holds the new text).
    virtual void insert(int64_t offset, const std::string& text, bool markDirty);
    virtual void remove(int64_t offset, int64_t length);
    virtual void replace(int64_t offset, int64_t length, const std::string& text, bool markDirty);
    virtual void fixOffsets(int64_t firstLine, int64_t offset);
    virtual void RemoveLineSlice(int64_t first, int64_t endBefore);
    virtual void RemoveLineSymbols(int64_t firstLine, int64_t lastLine);
    virtual void NotifyLineChangedRange(int64_t firstLine, int64_t count);
    virtual void NotifyLineCountChanged();
    virtual void NotifyMaxLineLengthChanged(int64_t lineIndex);

    // Folding and visible lines (LineManagerFolding.cpp).
    int64_t invisibleLines();
    virtual int64_t calcInvisibleLines();
    virtual int64_t toggleLineFolding(int64_t line);
    virtual void foldAll();
    virtual void unfoldAll();
    virtual void revealLine(int64_t line);
    virtual int64_t nextBlockEndLine(int64_t line, bool anyLine) const;
    virtual int64_t previousBlockStartLine(int64_t line, bool anyLine) const;
    virtual int64_t getNumberOfLinesNeededToView(int64_t row);
    virtual int64_t getNumberOfVisibleLinesUpToLine(int64_t line);
    virtual int64_t nextVisibleLine(int64_t line);
    virtual int64_t previousVisibleLine(int64_t line);

    // Line flags.
    virtual void clearDirtyLines();
    virtual void MarkAllLinesAsChanged();
    virtual std::vector<TextLineAttributesPtr> getAttributesOfLinesInRange(int64_t offset,
                                                                           int64_t length);
    // Null entries, and lines past the array, keep their own.
    virtual void setAttributesOfLinesInRange(int64_t offset, int64_t length,
                                             const std::vector<TextLineAttributesPtr>& attributes);
    // The attributes an undo record keeps: getAttributesOfLinesInRange's,
    // without making line objects or attributes for it. A line whose
    // attributes were never made (it can hold no icon) has a null entry, and
    // the array ends after the last one made (empty when none was).
    std::vector<TextLineAttributesPtr> MadeAttributesOfLinesInRange(int64_t offset,
                                                                    int64_t length) const;
    virtual void LineNeedsIndentation(int64_t line);
    virtual void LineIsIndented(int64_t line);
    virtual void IndentationFinished();
    int64_t FirstLineForIndentation() const { return mFirstLineForIndentation; }
    int64_t LastLineForIndentation() const { return mLastLineForIndentation; }

    // The true offset of line index (for TextLine::Offset).
    int64_t LineOffsetAt(int64_t index) const {
        return mStarts[size_t(index)] + (index >= mStepLine ? mStepDelta : 0);
    }
    void SetLineOffsetAt(int64_t index, int64_t offset) {
        mStarts[size_t(index)] = offset - (index >= mStepLine ? mStepDelta : 0);
    }
    // The length (delimiter included) and the delimiter length of line
    // index, answered from the arrays without making the line's object.
    int64_t LineLengthAt(int64_t index) const { return mLengths[size_t(index)]; }
    int64_t LineDelimiterAt(int64_t index) const { return mInfo[size_t(index)] & kInfoDelimiter; }
    // Whether line index has its TextLine object yet.
    bool IsLineMade(int64_t index) const { return mMade.Get(size_t(index)) != nullptr; }

    // Colouring without making line objects. A line without its object
    // keeps its colours (packed runs, the context open at its end, whether
    // it was coloured, the symbols found in it) in the table, and its object
    // takes them over when it is made. A line whose colouring brings
    // placeholders or segment objects gets its object.
    // As TextLine::Highlight for line index (none outside the table).
    HighlightContextPtr HighlightLineAt(int64_t index, IHighlightDefinition* definition,
                                        const GapBuffer* storage,
                                        const HighlightContextPtr& startContext, Color color);
    // The context open at the end of line index (its Context), and its
    // highlighted flag; none and false outside the table.
    HighlightContextPtr LineContextAt(int64_t index) const;
    bool IsLineHighlightedAt(int64_t index) const;
    // The symbols that colouring found in line index, read without making
    // the line's object: whether it holds any, and copies of them at their
    // absolute offsets appended to out. DropLineSymbols forgets every
    // line's symbols (a new definition finds its own).
    bool LineHasSymbolsAt(int64_t index) const;
    void AppendLineSymbolsAt(int64_t index, std::vector<DocumentSymbolPtr>& out) const;
    void DropLineSymbols();

    // The lines waiting to be coloured, which move with the lines this table
    // inserts and erases (none: nothing follows the table).
    void SetChangedLines(const ModifiedLineRangeManagerPtr& queue) { mChangedLines = queue; }
    const ModifiedLineRangeManagerPtr& ChangedLines() const { return mChangedLines; }

    // Notice batches, for many edits in a row (Replace All): between
    // BeginNoticeBatch and the matching EndNoticeBatch the lines-changed
    // notices are not sent but gathered, moving with the lines inserted and
    // erased meanwhile as the changed lines do; the end sends one
    // kMsgLineRangesChanged for all of them (none when nothing changed),
    // whose runs BatchedLines holds until the next batch begins.
    void BeginNoticeBatch();
    void EndNoticeBatch();
    std::vector<DataRange> BatchedLines() const;

    int64_t currentInvisibleLines = -1;
    std::string lineEnding = "\r";
    // The editor's lock over this table (see LinesLock); none until the
    // first guard; dropped by the editor when it stops its highlighter.
    CriticalSectionPtr linesLock;
    int64_t longestLineIndex = 0;
    int64_t longestLineLength = 0;
    bool needsLongestRescan = false;
    GapBufferPtr TextStorage;

private:
    // mInfo per line: the delimiter length, and whether a line without its
    // object is dirty (the isDirty its object starts with; not read once the
    // object is made).
    static constexpr uint8_t kInfoDelimiter = 0x7F;
    static constexpr uint8_t kInfoDirty = 0x80;

    // The object of line index, or none when it is not made yet.
    TextLine* Made(int64_t index) const { return mMade.Get(size_t(index)); }
    // Makes the object of line index from the arrays.
    const TextLinePtr& MakeLine(int64_t index, int64_t indent, int64_t isContinuedFromLine) const;
    // Sets a line's length or delimiter in the arrays and on its object; a
    // changed length makes the line dirty.
    void SetLineLength(int64_t index, int64_t length);
    void SetLineDelimiter(int64_t index, int64_t delimiterLength);
    bool IsLineVisible(int64_t index) const {
        const TextLine* line = Made(index);
        return !line || line->visible;
    }
    // Sets lineEnding to the first delimiter of a split (kept when there is
    // none; CR LF when there is none and it is empty).
    void TakeLineEnding(const LineSplit& split);
    // Checks the invariants above once an operation has completed: those of
    // the whole table that take constant time, and the joins and delimiters
    // of lines [first - 1, last + 1], where the operation changed the table.
    // Does nothing where NDEBUG is defined.
    void CheckTable(int64_t first, int64_t last) const;

    // Line array maintenance: keeps the arrays, the made lines' owner and
    // index, and the offset step.
    // Inserts a line object made elsewhere, at its own stored offset.
    void InsertMadeLine(int64_t index, const TextLinePtr& line);
    // Inserts count lines without objects, the first at offset, with the
    // lengths and delimiters given; dirty marks all but the last dirty.
    void InsertPlainLines(int64_t index, int64_t offset, const int64_t* lengths,
                          const uint8_t* delimiters, int64_t count, bool dirty);
    // Takes a made line out of the table: it keeps its true offset.
    void Detach(int64_t index);
    void EraseLines(int64_t first, int64_t endBefore);
    void Renumber(int64_t from);
    // Adds delta to the offsets of every line from index from on.
    void ShiftOffsets(int64_t from, int64_t delta);
    // Makes the stored offsets of lines [mStepLine, upTo) true.
    void ApplyStep(int64_t upTo);
    int64_t TableEnd() const;
    // createLines with the offsets of the lines after the new ones moved by
    // shiftAfter before any message goes out.
    int64_t CreateLinesShifting(int64_t startLine, int64_t offset, int64_t length, int64_t indent,
                                int64_t isContinuedFromLine, bool markDirty, int64_t shiftAfter);
    void Send(int64_t kind, const Variant& arg, const Variant& arg2 = Variant(),
              bool queued = false);

    // The line table: stored offsets (see the step above), lengths,
    // delimiter and dirty flag, and the objects made so far.
    std::vector<int64_t> mStarts;
    std::vector<int64_t> mLengths;
    std::vector<uint8_t> mInfo;
    mutable MadeLines mMade;
    int64_t mFirstLineForIndentation = 0;
    int64_t mLastLineForIndentation = 0;
    int64_t mTabwidth = 0;
    DictionaryPtr neededCache;
    DictionaryPtr visibleCache;
    int64_t mStepLine = 0;
    int64_t mStepDelta = 0;
    ModifiedLineRangeManagerPtr mChangedLines;
    // The open notice batches and the lines they gathered.
    int mNoticeBatches = 0;
    ModifiedLineRangeManagerPtr mBatched;
    std::u32string mScratch;
    LineSplit mSplit;
    // The colours of lines without objects.
    mutable LineColourTable mColours;
};
using LineManagerPtr = std::shared_ptr<LineManager>;

// Holds a table's lines-changed notices back for a scope (see
// LineManager::BeginNoticeBatch).
class LineNoticeBatch {
public:
    explicit LineNoticeBatch(LineManager& table) : mTable(table) { mTable.BeginNoticeBatch(); }
    ~LineNoticeBatch() { mTable.EndNoticeBatch(); }
    LineNoticeBatch(const LineNoticeBatch&) = delete;
    LineNoticeBatch& operator=(const LineNoticeBatch&) = delete;

private:
    LineManager& mTable;
};
