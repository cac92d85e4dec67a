#pragma once
// ModifiedLineRangeManager: the lines whose highlighting is stale, as a
// sorted list of runs of line indices. The editor adds the lines an edit
// changed; the highlighting thread takes them out lowest first, one at a
// time or a few consecutive lines at once. The line table moves the
// recorded lines when it inserts or erases lines, as it moves its own
// per-line stores, so a recorded index keeps naming the line it named.
//
// Invariant of mRanges: sorted by Offset; every run holds at least one
// line; no two runs overlap or touch (adjacent runs are one run).
//
// Every operation works on mRanges only while it holds mLock, a
// re-entrant critical section of its own. Lock order: whoever also holds
// the editor's lines lock took that one first; nothing here takes it.
#include "editor/text/DataRange.h"
#include "platform/CriticalSection.h"

#include <memory>
#include <vector>

class ModifiedLineRangeManager : public Object {
public:
    ModifiedLineRangeManager();
    const char* ClassName() const override { return "ModifiedLineRangeManager"; }

    // Records lines firstLine .. firstLine + count - 1 (count <= 0: nothing).
    virtual void AddRange(int64_t firstLine, int64_t count);
    virtual void Clear();
    // Whether the line is recorded.
    bool HoldsLine(int64_t line) const;
    // Removes one line; false when it was not recorded.
    virtual bool RemoveLine(int64_t line);
    // Takes out the lowest recorded line; false (line unchanged) when none.
    virtual bool RemoveNextLine(int64_t& line);
    // Takes out the lowest recorded line and up to most - 1 recorded lines
    // right after it; answers how many (first is the lowest), 0 (first
    // unchanged) when none is recorded or most < 1.
    virtual int64_t RemoveNextLines(int64_t& first, int64_t most);
    // The text gained count lines at index at: the recorded lines from at on
    // move down with their lines; a run the new lines land inside takes
    // them in (they are changed lines too).
    virtual void LinesInserted(int64_t at, int64_t count);
    // Lines first .. endBefore - 1 left the text: recorded ones among them
    // go, and the recorded lines after them move up with their lines.
    virtual void LinesErased(int64_t first, int64_t endBefore);
    // The number of runs (not lines).
    int64_t RangeCount() const;

    // A copy of the runs, for inspection.
    std::vector<DataRange> Ranges() const;

private:
    // One run of recorded lines, held by value: many edits record a run
    // each, and the highlighter takes them out again one by one.
    struct Run {
        int64_t offset = 0;
        int64_t length = 0;
        int64_t Offset() const { return offset; }
        int64_t Length() const { return length; }
        int64_t EndOffset() const { return offset + length; }
        void SetOffset(int64_t value) { offset = value; }
        void SetLength(int64_t value) { length = value; }
    };
    std::vector<Run> mRanges;
    CriticalSectionPtr mLock;
};
using ModifiedLineRangeManagerPtr = std::shared_ptr<ModifiedLineRangeManager>;
