// The line table: construction, whole texts, the line array with its lazy
// offsets, splitting, look-ups and the change messages. Edits are in
// LineManagerEdit.cpp, folding and the per-line flags in
// LineManagerFolding.cpp.
#include "editor/text/LineManager.h"

#include "editor/text/DocumentSymbol.h"
#include "editor/text/MessageBus.h"
#include "platform/Invariant.h"

#include <algorithm>

// Adds no lines; the table is filled by setText. The CR set here lasts until a split text shows a
// delimiter of its own.
LineManager::LineManager(const GapBufferPtr& storage, int64_t tabWidth) : TextStorage(storage) {
    needsLongestRescan = false;
    lineEnding.assign(1, '\r');
    SetTabWidth(tabWidth);
}

LineManager::~LineManager() {
    // Lines still held elsewhere keep the offsets they have now.
    for (int64_t i = 0; i < Count(); ++i)
        Detach(i);
}

// Rebuilds the table for a text of length characters that the storage already holds. The count and
// longest-line messages go out only after the lines are in place, so receivers can query the
// table.
void LineManager::setText(int64_t length) {
    clear();
    createLines(0, 0, length, 0, -1, false);
    NotifyLineCountChanged();
    NotifyMaxLineLengthChanged(longestLineIndex);
    CheckTable(0, 0);
}

// The checks on the table as a whole run on each call, those on single lines only from first - 1
// to last + 1, because an edit can also break the border with a neighbour. With NDEBUG defined the
// body is empty.
void LineManager::CheckTable([[maybe_unused]] int64_t first, [[maybe_unused]] int64_t last) const {
#ifndef NDEBUG
    const int64_t count = Count();
    ORV_ASSERT(count >= 1, "the table has a line");
    ORV_ASSERT(mStarts.size() == mLengths.size() && mInfo.size() == mLengths.size() &&
                   mMade.size() == mLengths.size(),
               "the line arrays hold one entry per line");
    ORV_ASSERT(mStepLine >= 0 && mStepLine <= count, "the offset step lies in the table");
    ORV_ASSERT(LineOffsetAt(0) == 0, "line 0 starts at 0");
    ORV_ASSERT(TableEnd() == TextLength(), "the lines' lengths add up to the text's");
    ORV_ASSERT(LineDelimiterAt(count - 1) == 0, "the last line has no delimiter");
    // While a rescan is pending the index may be out of date, so its range is not checked.
    ORV_ASSERT(needsLongestRescan || (longestLineIndex >= -1 && longestLineIndex < count),
               "the longest line is one of the table's");
    const GapBuffer* storage = TextStorage.get();
    auto charAt = [storage](int64_t i) { return storage ? storage->CharAt(i) : char32_t(0); };
    for (int64_t i = std::max<int64_t>(first - 1, 0); i <= std::min(last + 1, count - 1); ++i) {
        const int64_t end = LineOffsetAt(i) + LineLengthAt(i);
        const int64_t delimiter = LineDelimiterAt(i);
        if (i + 1 < count) {
            ORV_ASSERT(end == LineOffsetAt(i + 1), "each line starts where the one before ends");
            ORV_ASSERT((delimiter == 1 || delimiter == 2) && LineLengthAt(i) >= delimiter,
                       "every line but the last ends in one delimiter");
            ORV_ASSERT(delimiter == 2 ? charAt(end - 2) == U'\r' && charAt(end - 1) == U'\n'
                                      : charAt(end - 1) == U'\n' ||
                                            (charAt(end - 1) == U'\r' && charAt(end) != U'\n'),
                       "a delimiter is CR LF, CR or LF, and a CR LF pair is never split");
        }
        if (const TextLine* line = Made(i))
            ORV_ASSERT(line->Length() == LineLengthAt(i) && line->delimiterLength == delimiter &&
                           line->mIndex == i,
                       "a made line agrees with the table");
    }
#endif
}

void LineManager::clear() {
    // Has to come before the erasing, since the message is built from the line objects still in
    // the table. Afterwards the table has no line at all, which CheckTable does not accept, so new
    // lines must follow.
    RemoveLineSymbols(0, Count() - 1);
    EraseLines(0, Count());
    mColours.Clear();
    mStepLine = 0;
    mStepDelta = 0;
    longestLineIndex = -1;
    longestLineLength = 0;
    lineEnding.assign(1, '\r');
    currentInvisibleLines = -1;
    mFirstLineForIndentation = 0;
    mLastLineForIndentation = -1;
}

void LineManager::SetTabWidth(int64_t value) {
    // Lines without an object need no visit: MakeLine hands them this width when they get one.
    mTabwidth = value;
    for (const TextLinePtr& line : mMade.Lines())
        if (line)
            line->TabWidth(value);
}

// Creates the line's object on first request, so calling this over a large range costs memory; the
// look-ups by index further down answer without one.
TextLinePtr LineManager::getLine(int64_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    const TextLinePtr& line = mMade.At(size_t(index));
    return line ? line : MakeLine(index, 0, -1);
}

TextLinePtr LineManager::getLongestLine() const {
    return longestLineIndex < 0 ? nullptr : getLine(longestLineIndex);
}

// --- The line array -------------------------------------------------------

const TextLinePtr& MadeLines::At(size_t index) const {
    // Gives the function an empty pointer to return by reference for lines that have no object.
    static const TextLinePtr none;
    // A slot is the pool position plus one, and 0 means no object: slot 3 stands for mPool[2].
    const uint32_t slot = mSlots[index];
    return slot ? mPool[slot - 1] : none;
}

// Stores, replaces or, given null, releases the object of one line. A released slot goes on the
// free list and the next new object takes it, so the pool grows only when no free entry is left.
const TextLinePtr& MadeLines::Set(size_t index, TextLinePtr line) {
    uint32_t& slot = mSlots[index];
    if (!line) {
        if (slot) {
            mPool[slot - 1].reset();
            mFree.push_back(slot);
            slot = 0;
        }
        return At(index);
    }
    if (!slot) {
        if (!mFree.empty()) {
            slot = mFree.back();
            mFree.pop_back();
        } else {
            // Slots are 32 bits wide and count from 1, so a pool beyond this size could not be
            // addressed.
            if (mPool.size() >= UINT32_MAX - 1)
                throw RuntimeException("The line objects do not fit their table");
            mPool.emplace_back();
            slot = uint32_t(mPool.size());
        }
    }
    mPool[slot - 1] = std::move(line);
    return mPool[slot - 1];
}

void MadeLines::Insert(size_t index, size_t count) {
    mSlots.insert(mSlots.begin() + std::ptrdiff_t(index), count, 0u);
}

void MadeLines::Erase(size_t first, size_t endBefore) {
    // The objects are released through Set while their slots can still be read. Erasing the slots
    // first would leave pool entries that nothing refers to and the free list does not know.
    ForEachIn(first, endBefore, [this](size_t i, const TextLine&) { Set(i, nullptr); });
    mSlots.erase(mSlots.begin() + std::ptrdiff_t(first),
                 mSlots.begin() + std::ptrdiff_t(endBefore));
    // With no object left the pool starts afresh.
    if (mFree.size() == mPool.size()) {
        mPool.clear();
        mFree.clear();
    }
}

// Builds the object from the table's arrays and registers it for the line. The line must not have
// an object yet, as a second one would replace it and leave the first with a stale owner and
// index.
const TextLinePtr& LineManager::MakeLine(int64_t index, int64_t indent,
                                         int64_t isContinuedFromLine) const {
    const size_t i = size_t(index);
    auto line =
        std::make_shared<TextLine>(LineOffsetAt(index), mLengths[i], mInfo[i] & kInfoDelimiter,
                                   mTabwidth, indent, isContinuedFromLine);
    line->isDirty = (mInfo[i] & kInfoDirty) != 0;
    line->mOwner = const_cast<LineManager*>(this);
    line->mIndex = index;
    std::string packed;
    // Colours and symbols kept for the plain line pass into the object. From here on the look-ups
    // ask the object first and no longer consult mColours for this line.
    if (mColours.Take(i, line->Context, line->highlighted, packed, line->LineSymbols))
        line->words.SetPacked(std::move(packed));
    return mMade.Set(i, std::move(line));
}

HighlightContextPtr LineManager::LineContextAt(int64_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    if (const TextLine* line = Made(index))
        return line->Context;
    return mColours.Context(size_t(index));
}

bool LineManager::IsLineHighlightedAt(int64_t index) const {
    if (index < 0 || index >= Count())
        return false;
    if (const TextLine* line = Made(index))
        return line->highlighted;
    return mColours.Highlighted(size_t(index));
}

// Colours one line and returns the context open at its end, for the caller to pass on as the next
// line's start. A line with an object does the work itself; otherwise the result goes into the
// colour table, and an object is made only where that table cannot hold the outcome.
HighlightContextPtr LineManager::HighlightLineAt(int64_t index, IHighlightDefinition* definition,
                                                 const GapBuffer* storage,
                                                 const HighlightContextPtr& startContext,
                                                 Color color) {
    if (index < 0 || index >= Count())
        return nullptr;
    const size_t i = size_t(index);
    if (TextLine* line = Made(index))
        return line->Highlight(definition, storage, startContext, color);
    if (mLengths[i] == 0) {
        // As an empty line's object: no runs, not coloured, its context kept.
        if (mColours.Has(i))
            mColours.Set(i, mColours.Context(i), false, std::string());
        return nullptr;
    }
    // The object's own Highlight decides what a missing definition or storage means, so both kinds
    // of line give the same answer.
    if (!definition || !storage)
        return getLine(index)->Highlight(definition, storage, startContext, color);
    LineRuns& runs = TextLine::ScratchRuns();
    DictionaryPtr symbols;
    const HighlightContextPtr end = TextLine::ColourText(definition, storage, LineOffsetAt(index),
                                                         mLengths[i], startContext, runs, symbols);
    // Runs that cannot be packed, or symbols the colour table does not keep, need a full line
    // object to hold them.
    if (!runs.Packable() || !LineColourTable::KeepsSymbols(symbols)) {
        const TextLinePtr& line = MakeLine(index, 0, -1);
        line->placeholders.clear();
        line->TakeRuns(runs);
        line->LineSymbols = symbols;
        line->Context = end;
        line->highlighted = true;
        return end;
    }
    mColours.Reserve(size_t(Count()));
    mColours.Set(i, end, true, runs, symbols);
    return end;
}

bool LineManager::LineHasSymbolsAt(int64_t index) const {
    if (index < 0 || index >= Count())
        return false;
    if (const TextLine* line = Made(index))
        return line->LineSymbols && line->LineSymbols->Count() > 0;
    return mColours.HasSymbols(size_t(index));
}

void LineManager::AppendLineSymbolsAt(int64_t index, std::vector<DocumentSymbolPtr>& out) const {
    if (index < 0 || index >= Count())
        return;
    // Symbols store offsets counted from their line's start, so they stay right when the line
    // moves. In a line starting at 120, a symbol at 4 is reported at 124, as a new object that
    // leaves the stored one unchanged.
    const int64_t base = LineOffsetAt(index);
    const TextLine* line = Made(index);
    if (!line) {
        mColours.AppendSymbols(size_t(index), base, out);
        return;
    }
    if (!line->LineSymbols)
        return;
    for (size_t k = 0; k < line->LineSymbols->Count(); ++k) {
        const auto s =
            std::dynamic_pointer_cast<DocumentSymbol>(line->LineSymbols->ValueAt(k).ObjectValue());
        if (s)
            out.push_back(std::make_shared<DocumentSymbol>(s->Name, base + s->Offset, s->Type));
    }
}

// Forgets the symbols without a message, unlike RemoveLineSymbols, which sends a message but
// leaves the symbols on the lines.
void LineManager::DropLineSymbols() {
    for (const TextLinePtr& line : mMade.Lines())
        if (line)
            line->LineSymbols = nullptr;
    mColours.DropSymbols();
}

// Changes this length only. The lines behind keep their old offsets until the caller passes the
// difference to ShiftOffsets.
void LineManager::SetLineLength(int64_t index, int64_t length) {
    const size_t i = size_t(index);
    if (TextLine* line = Made(index))
        line->SetLength(length);
    else if (mLengths[i] != length)
        mInfo[i] |= kInfoDirty;
    // The table keeps its own copy beside the object's, and CheckTable requires the two to agree.
    mLengths[i] = length;
}

void LineManager::SetLineDelimiter(int64_t index, int64_t delimiterLength) {
    const size_t i = size_t(index);
    if (TextLine* line = Made(index))
        line->delimiterLength = delimiterLength;
    // The delimiter shares its byte with the dirty flag: the flag is carried over, and the clamp
    // keeps the length from spilling into other bits.
    mInfo[i] = uint8_t((mInfo[i] & kInfoDirty) |
                       (uint8_t(std::clamp<int64_t>(delimiterLength, 0, kInfoDelimiter))));
}

// Made lines carry their own index, so each insertion or removal has to end with this for the
// lines behind it.
void LineManager::Renumber(int64_t from) {
    mMade.ForEachFrom(size_t(std::max<int64_t>(from, 0)),
                      [](size_t i, TextLine& line) { line.mIndex = int64_t(i); });
}

// Lines before mStepLine store true offsets; those from it on are stored short by mStepDelta. This
// writes the delta into the lines up to upTo and moves the step there, never backwards.
void LineManager::ApplyStep(int64_t upTo) {
    upTo = std::min(upTo, Count());
    if (mStepDelta != 0)
        for (int64_t i = mStepLine; i < upTo; ++i)
            mStarts[size_t(i)] += mStepDelta;
    mStepLine = std::max(mStepLine, upTo);
}

void LineManager::ShiftOffsets(int64_t from, int64_t delta) {
    if (delta == 0)
        return;
    // With no delta pending all stored offsets are true, so the step can be placed anywhere at no
    // cost.
    if (mStepDelta == 0) {
        mStepLine = from;
    } else if (from >= mStepLine) {
        ApplyStep(from);
        mStepLine = from;
    } else {
        // Lines [from, mStepLine) hold true offsets; make them join the
        // lines behind the step, which the new delta covers.
        for (int64_t i = from; i < mStepLine && i < Count(); ++i)
            mStarts[size_t(i)] -= mStepDelta;
        mStepLine = from;
    }
    mStepDelta += delta;
}

void LineManager::InsertMadeLine(int64_t index, const TextLinePtr& line) {
    index = std::clamp<int64_t>(index, 0, Count());
    const auto at = std::ptrdiff_t(index);
    // moffset is the true offset, so a line that lands at or behind the step is stored less the
    // pending delta. The offsets of the lines after it are not changed here.
    const int64_t stored = line->moffset - (index >= mStepLine ? mStepDelta : 0);
    mStarts.insert(mStarts.begin() + at, stored);
    mLengths.insert(mLengths.begin() + at, line->Length());
    mInfo.insert(mInfo.begin() + at,
                 uint8_t(std::clamp<int64_t>(line->delimiterLength, 0, kInfoDelimiter)));
    mMade.Insert(size_t(at), 1);
    mMade.Set(size_t(at), line);
    mColours.Insert(size_t(index), 1);
    // The change records hold line numbers too and must move along with the table, or they would
    // point at the wrong lines.
    if (mChangedLines)
        mChangedLines->LinesInserted(index, 1);
    if (mNoticeBatches > 0)
        mBatched->LinesInserted(index, 1);
    line->mOwner = this;
    line->mIndex = index;
    // An insertion before the step pushes it down by one, so that the same lines stay behind it.
    if (index < mStepLine)
        ++mStepLine;
    Renumber(index + 1);
}

// Adds many lines without objects, with one insertion per array instead of one per line. The first
// starts at offset and each next one where the one before ends: lengths 5 and 7 at offset 100 give
// starts of 100 and 105.
void LineManager::InsertPlainLines(int64_t index, int64_t offset, const int64_t* lengths,
                                   const uint8_t* delimiters, int64_t count, bool dirty) {
    if (count <= 0)
        return;
    const auto at = std::ptrdiff_t(index);
    const auto n = size_t(count);
    // Lines at or behind the step are stored short of the delta.
    int64_t stored = offset - (index >= mStepLine ? mStepDelta : 0);
    mStarts.insert(mStarts.begin() + at, n, 0);
    int64_t* starts = mStarts.data() + at;
    for (size_t k = 0; k < n; ++k) {
        starts[k] = stored;
        stored += lengths[k];
    }
    mLengths.insert(mLengths.begin() + at, lengths, lengths + n);
    mInfo.insert(mInfo.begin() + at, delimiters, delimiters + n);
    if (dirty)
        for (size_t k = 0; k + 1 < n; ++k)
            mInfo[size_t(at) + k] |= kInfoDirty;
    mMade.Insert(size_t(at), n);
    mColours.Insert(size_t(index), n);
    if (mChangedLines)
        mChangedLines->LinesInserted(index, count);
    if (mNoticeBatches > 0)
        mBatched->LinesInserted(index, count);
    if (index < mStepLine)
        mStepLine += count;
    Renumber(index + count);
}

// Gives the object its true offset and cuts its tie to the table. It must run while the line is
// still in the arrays, because the offset is worked out from them.
void LineManager::Detach(int64_t index) {
    TextLine* line = Made(index);
    if (!line)
        return;
    line->moffset = LineOffsetAt(index);
    line->mOwner = nullptr;
    line->mIndex = -1;
}

// Takes the lines first to endBefore - 1 out of all the parallel arrays. The lines behind keep
// their offsets; closing the hole in the text positions is left to ShiftOffsets.
void LineManager::EraseLines(int64_t first, int64_t endBefore) {
    first = std::clamp<int64_t>(first, 0, Count());
    endBefore = std::clamp<int64_t>(endBefore, first, Count());
    if (first == endBefore)
        return;
    mMade.ForEachIn(size_t(first), size_t(endBefore),
                    [this](size_t i, const TextLine&) { Detach(int64_t(i)); });
    if (mStepLine >= endBefore)
        mStepLine -= endBefore - first;
    else if (mStepLine > first)
        mStepLine = first;
    const auto a = std::ptrdiff_t(first), b = std::ptrdiff_t(endBefore);
    mStarts.erase(mStarts.begin() + a, mStarts.begin() + b);
    mLengths.erase(mLengths.begin() + a, mLengths.begin() + b);
    mInfo.erase(mInfo.begin() + a, mInfo.begin() + b);
    mMade.Erase(size_t(a), size_t(b));
    mColours.Erase(size_t(first), size_t(endBefore));
    if (mChangedLines)
        mChangedLines->LinesErased(first, endBefore);
    if (mNoticeBatches > 0)
        mBatched->LinesErased(first, endBefore);
    Renumber(first);
}

int64_t LineManager::TableEnd() const {
    if (mLengths.empty())
        return 0;
    return LineOffsetAt(Count() - 1) + mLengths.back();
}

void LineManager::appendLine(const TextLinePtr& line) {
    InsertMadeLine(Count(), line);
    if (line->Length() > longestLineLength) {
        longestLineIndex = Count() - 1;
        longestLineLength = line->Length();
        NotifyMaxLineLengthChanged(longestLineIndex);
    }
}

void LineManager::insertLine(int64_t index, const TextLinePtr& line) {
    index = std::clamp<int64_t>(index, 0, Count());
    InsertMadeLine(index, line);
    // Only a strictly longer line takes over, so among equals the earlier holder stays. Otherwise
    // a line put at or above the longest one pushes its index down by one.
    if (line->Length() > longestLineLength) {
        longestLineIndex = index;
        longestLineLength = line->Length();
        NotifyMaxLineLengthChanged(longestLineIndex);
    } else if (index <= longestLineIndex) {
        ++longestLineIndex;
    }
}

void LineManager::removeLine(int64_t index) {
    // Comes first because the message needs the line's object; the range is clamped inside, so an
    // index outside the table does no harm here.
    RemoveLineSymbols(index, index);
    if (index < 0 || index >= Count())
        return;
    EraseLines(index, index + 1);
    // Finding the next longest means reading all lengths, so it is only marked as due; until
    // rescanLengths runs, the stored index and length may be out of date.
    if (index == longestLineIndex)
        needsLongestRescan = true;
    else if (index < longestLineIndex)
        --longestLineIndex;
}

void LineManager::rescanLengths() {
    longestLineIndex = -1;
    longestLineLength = -1;
    // Eight lengths at a time, their greatest found without a branch: only
    // a group that beats the longest so far is looked at line by line (the
    // first of the greatest length is kept).
    const int64_t* lengths = mLengths.data();
    const size_t count = mLengths.size();
    size_t i = 0;
    auto look = [&](size_t k) {
        if (lengths[k] > longestLineLength) {
            longestLineIndex = int64_t(k);
            longestLineLength = lengths[k];
        }
    };
    for (; i + 8 <= count; i += 8) {
        int64_t most = lengths[i];
        for (size_t k = 1; k < 8; ++k)
            most = std::max(most, lengths[i + k]);
        if (most > longestLineLength)
            for (size_t k = i; k < i + 8; ++k)
                look(k);
    }
    for (; i < count; ++i)
        look(i);
    needsLongestRescan = false;
    if (longestLineIndex >= 0)
        NotifyMaxLineLengthChanged(longestLineIndex);
}

// --- Splitting ------------------------------------------------------------

void LineManager::TakeLineEnding(const LineSplit& split) {
    static const std::string kCR("\r"), kLF("\n"), kCRLF("\r\n");
    // The first delimiter decides for the whole text: one that begins with an LF line and goes on
    // with CR LF yields LF. A text without any delimiter keeps the current setting, and falls back
    // to CR LF only when none is set.
    if (split.first == LineSplit::kCRLF || (split.first == LineSplit::kNone && lineEnding.empty()))
        lineEnding = kCRLF;
    else if (split.first == LineSplit::kCR)
        lineEnding = kCR;
    else if (split.first == LineSplit::kLF)
        lineEnding = kLF;
}

// Appends to both lists without emptying them and, as a side effect, sets lineEnding from the
// text.
void LineManager::FindLineLengths(std::u32string_view text, std::vector<int64_t>& lengths,
                                  std::vector<int64_t>& delimiterLengths) {
    LineSplit split;
    if (!text.empty()) {
        split.Add(text.data(), text.size());
        split.Finish();
    }
    TakeLineEnding(split);
    lengths.insert(lengths.end(), split.lengths.begin(), split.lengths.end());
    delimiterLengths.insert(delimiterLengths.end(), split.delimiters.begin(),
                            split.delimiters.end());
}

int64_t LineManager::createLines(int64_t startLine, int64_t offset, int64_t length, int64_t indent,
                                 int64_t isContinuedFromLine, bool markDirty) {
    return CreateLinesShifting(startLine, offset, length, indent, isContinuedFromLine, markDirty,
                               0);
}

// Splits the characters from offset on into lines, inserts them at startLine and moves the lines
// behind by shiftAfter. Messages are held back until table and offsets are final, since a receiver
// may read either. Returns the number of lines inserted.
int64_t LineManager::CreateLinesShifting(int64_t startLine, int64_t offset, int64_t length,
                                         int64_t indent, int64_t isContinuedFromLine,
                                         bool markDirty, int64_t shiftAfter) {
    // The whole text of an empty table was split already when the storage
    // decoded it (unless it was edited since).
    const bool whole = Count() == 0 && offset == 0 && TextStorage &&
                       length >= TextStorage->Length() && TextStorage->TakeLineSplit(mSplit);
    if (!whole) {
        int64_t count = 0;
        const char32_t* chars =
            TextStorage ? TextStorage->Chars(offset, length, mScratch, count) : U"";
        mSplit.Clear();
        mSplit.Add(chars, size_t(count));
        mSplit.Finish();
    }
    TakeLineEnding(mSplit);
    const std::vector<int64_t>& lengths = mSplit.lengths;
    const std::vector<uint8_t>& delimiters = mSplit.delimiters;
    const int64_t countBefore = Count();
    const int64_t at = std::clamp<int64_t>(startLine, 0, countBefore);
    const bool linesFollow = startLine < countBefore;
    // When lines follow, the last piece of the split is the beginning of the line already there
    // and is not inserted. Splitting "ab", LF, "cd", LF, "ef" gives lengths 3, 3 and 2, of which
    // two become new lines.
    const int64_t n = int64_t(lengths.size()) - (linesFollow ? 1 : 0);

    // The longest line as adding the lines one by one would leave it.
    std::vector<int64_t> longestMessages;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t index = at + k;
        if (lengths[size_t(k)] > longestLineLength) {
            longestLineIndex = index;
            longestLineLength = lengths[size_t(k)];
            longestMessages.push_back(index);
        } else if (linesFollow && index <= longestLineIndex) {
            ++longestLineIndex;
        }
    }
    InsertPlainLines(at, offset, lengths.data(), delimiters.data(), n, markDirty);
    // Lines that start out unlike a plain line get their objects now.
    if (indent != 0 || isContinuedFromLine != -1)
        for (int64_t k = 0; k < n; ++k)
            MakeLine(at + k, indent, isContinuedFromLine);
    // Must follow the insertion, as at + n is the first old line only once the new ones are in.
    ShiftOffsets(at + n, shiftAfter);
    // A copy of a large stretch read across the gap is not kept, nor the
    // split of a large text (a whole text's holds 9 bytes a line).
    if (mScratch.capacity() > (size_t(1) << 20))
        std::u32string().swap(mScratch);
    // lengths and delimiters refer into mSplit, so they must not be read after this point.
    if (mSplit.lengths.capacity() > 4096)
        mSplit = LineSplit();
    for (int64_t index : longestMessages)
        NotifyMaxLineLengthChanged(index);
    NotifyLineChangedRange(startLine, n);
    return n;
}

// --- Look-ups -------------------------------------------------------------

int64_t LineManager::findLineNumberForOffset(int64_t offset) const {
    if (mLengths.empty())
        return -1;
    int64_t low = 0, high = Count() - 1;
    while (low < high) {
        int64_t mid = (low + high) / 2;
        int64_t start = LineOffsetAt(mid);
        if (offset < start) {
            high = mid - 1;
        } else if (start < offset) {
            low = mid + 1;
        } else {
            low = mid;
            break;
        }
    }
    if (offset < LineOffsetAt(low))
        return low - 1;
    return low;
}

int64_t LineManager::getLineNumberForOffset(int64_t offset, int64_t length) const {
    // Answers 0 even for a table without lines, where the search would give -1.
    if (offset == 0)
        return 0;
    // The end of the text, moved by length, counts as part of the last line.
    if (offset == length + TextLength())
        return mLengths.empty() ? 0 : Count() - 1;
    return findLineNumberForOffset(offset);
}

int64_t LineManager::getNumberOfAffectedLines(int64_t lineIndex, int64_t offset,
                                              int64_t length) const {
    if (length == 0)
        return 1;
    // The last line has no delimiter and nothing behind it, so a stretch starting there stays in
    // one line.
    if (lineIndex < 0 || lineIndex >= Count() || LineDelimiterAt(lineIndex) == 0)
        return 1;
    const int64_t end = offset + length;
    const int64_t lineEnd = LineOffsetAt(lineIndex) + LineLengthAt(lineIndex);
    if (end < lineEnd)
        return 1;
    // The stretch takes in the whole delimiter and so reaches the start of the next line, which is
    // counted too.
    if (end == lineEnd)
        return 2;
    return getLineNumberForOffset(end, 0) - lineIndex + 1;
}

std::vector<TextLinePtr> LineManager::linesInRange(int64_t offset, int64_t length) const {
    std::vector<TextLinePtr> out;
    int64_t i = getLineNumberForOffset(offset, length);
    if (i < 0 || i >= Count())
        return out;
    for (; i < Count(); ++i) {
        if (LineOffsetAt(i) > offset + length)
            break;
        out.push_back(getLine(i));
    }
    return out;
}

// --- Messages -------------------------------------------------------------

void LineManager::Send(int64_t kind, const Variant& arg, const Variant& arg2, bool queued) {
    // The message carries a shared pointer to the table. When no shared pointer owns it, as during
    // construction or destruction, nothing is sent.
    std::shared_ptr<LineManager> self =
        std::static_pointer_cast<LineManager>(weak_from_this().lock());
    if (!self)
        return;
    Variant type(self);
    // Checked before the message is built, so an edit nobody listens to costs little. A queued
    // message needs only a registry, a direct one needs receivers for this table.
    if (queued ? !MessageBus::HasRegistry() : !MessageBus::HasReceivers(type))
        return;
    auto message = std::make_shared<Message>(type, self);
    message->AddInfo(Message::kInfoKind, Variant(kind));
    message->AddInfo(Message::kInfoArg, arg);
    if (!arg2.IsNil())
        message->AddInfo(Message::kInfoArg2, arg2);
    if (queued)
        MessageBus::QueueMessage(message);
    else
        MessageBus::SendMessage(message);
}

// Announces the made lines in the range that have symbols. The message holds the line objects
// themselves, so they outlive an erasure that follows.
void LineManager::RemoveLineSymbols(int64_t firstLine, int64_t lastLine) {
    DictionaryPtr found;
    const int64_t from = std::max<int64_t>(firstLine, 0);
    const int64_t to = std::min<int64_t>(lastLine, Count() - 1);
    if (from > to)
        return;
    mMade.ForEachIn(size_t(from), size_t(to) + 1, [&](size_t i, const TextLine& made) {
        if (!made.LineSymbols || made.LineSymbols->Count() == 0)
            return;
        // The callback gets a plain reference, so the shared pointer is looked up again for the
        // dictionary.
        const TextLinePtr& line = mMade.At(i);
        if (!found)
            found = Dictionary::Create();
        found->SetValue(Variant(line), Variant(line));
    });
    if (found)
        Send(kMsgLineSymbolsRemoved, Variant(found), Variant(), lastLine - firstLine > 2);
}

void LineManager::NotifyLineChangedRange(int64_t firstLine, int64_t count) {
    if (count < 1)
        return;
    // Inside a batch the range is only recorded, and EndNoticeBatch reports all of them with one
    // message.
    if (mNoticeBatches > 0) {
        mBatched->AddRange(firstLine, count);
        return;
    }
    Send(kMsgLinesChanged, Variant(firstLine), Variant(count));
}

// Batches nest: only the outermost call empties the record, and each call needs its own
// EndNoticeBatch.
void LineManager::BeginNoticeBatch() {
    if (mNoticeBatches++ > 0)
        return;
    if (mBatched)
        mBatched->Clear();
    else
        mBatched = std::make_shared<ModifiedLineRangeManager>();
}

void LineManager::EndNoticeBatch() {
    // An end without a begin is ignored, and inner ends only count down. The counter is 0 before
    // the message goes out, so changes a receiver makes are announced directly.
    if (mNoticeBatches == 0 || --mNoticeBatches > 0)
        return;
    // The message holds just the number of ranges; receivers fetch the ranges through
    // BatchedLines.
    if (const int64_t runs = mBatched->RangeCount(); runs > 0)
        Send(kMsgLineRangesChanged, Variant(runs));
}

// The record stays readable after the batch has ended, until the next outermost BeginNoticeBatch
// clears it.
std::vector<DataRange> LineManager::BatchedLines() const {
    return mBatched ? mBatched->Ranges() : std::vector<DataRange>();
}

void LineManager::NotifyLineCountChanged() {
    Send(kMsgLineCountChanged, Variant(Count()));
}

void LineManager::NotifyMaxLineLengthChanged(int64_t lineIndex) {
    Send(kMsgMaxLineLengthChanged, Variant(lineIndex));
}
