/*
 * Keeps a set of line indices as half-open runs [Offset, EndOffset) in one sorted vector, so a
 * block of consecutive lines costs one element. AddRange merges new lines into the runs, the
 * Remove methods shrink, split or drop runs, and LinesInserted and LinesErased renumber them to
 * follow the text. Each of these has to leave the runs sorted, non-empty and apart, because the
 * binary searches by EndOffset rely on that order. They share mRanges and hold mLock while they
 * read or change it.
 */
#include "editor/text/ModifiedLineRangeManager.h"

#include <algorithm>

ModifiedLineRangeManager::ModifiedLineRangeManager() : mLock(std::make_shared<CriticalSection>()) {}

void ModifiedLineRangeManager::AddRange(int64_t start, int64_t count) {
    if (count <= 0)
        return;
    CriticalSectionGuard guard(mLock);
    const int64_t end = start + count;
    // The first run that ends at or after start (the runs are sorted and
    // apart, so their ends are sorted too): the runs before it stay as they
    // are, and many edits record their lines in O(log n) each.
    const auto from = std::partition_point(mRanges.begin(), mRanges.end(),
                                           [start](const Run& r) { return r.EndOffset() < start; });
    // The run found ends at or after start, so the first pass either inserts in front of it or
    // merges into it, and returns.
    for (size_t i = size_t(from - mRanges.begin()); i < mRanges.size(); ++i) {
        Run& r = mRanges[i];
        // Strictly less: when end equals r.Offset() the lines are adjacent and must merge, or two
        // runs would touch.
        if (end < r.Offset()) {
            mRanges.insert(mRanges.begin() + std::ptrdiff_t(i), Run{start, count});
            return;
        }
        if (start <= r.EndOffset()) {
            while (i + 1 < mRanges.size() && mRanges[i + 1].EndOffset() <= end)
                mRanges.erase(mRanges.begin() + std::ptrdiff_t(i + 1));
            if (start < r.Offset()) {
                r.SetLength(r.Length() + (r.Offset() - start));
                r.SetOffset(start);
            }
            if (r.EndOffset() < end) {
                r.SetLength(end - r.Offset());
                if (i + 1 < mRanges.size() && mRanges[i + 1].Offset() <= r.EndOffset()) {
                    r.SetLength(mRanges[i + 1].EndOffset() - r.Offset());
                    mRanges.erase(mRanges.begin() + std::ptrdiff_t(i + 1));
                }
            }
            return;
        }
    }
    // Reached when all runs end before start, or when there are none, so the order holds.
    mRanges.push_back(Run{start, count});
}

bool ModifiedLineRangeManager::HoldsLine(int64_t line) const {
    CriticalSectionGuard guard(mLock);
    const auto it = std::partition_point(mRanges.begin(), mRanges.end(),
                                         [line](const Run& r) { return r.EndOffset() <= line; });
    // The run found is the first to end after line; it may still start after it, when line lies in
    // a gap.
    return it != mRanges.end() && it->Offset() <= line;
}

bool ModifiedLineRangeManager::RemoveLine(int64_t line) {
    CriticalSectionGuard guard(mLock);
    for (size_t i = 0; i < mRanges.size(); ++i) {
        Run& r = mRanges[i];
        if (line < r.Offset())
            return false;
        if (line >= r.EndOffset())
            continue;
        if (line == r.Offset()) {
            r.SetLength(r.Length() - 1);
            r.SetOffset(line + 1);
        } else if (line == r.EndOffset() - 1) {
            r.SetLength(r.Length() - 1);
        } else {
            const Run after{line + 1, r.EndOffset() - line - 1};
            r.SetLength(line - r.Offset());
            mRanges.insert(mRanges.begin() + std::ptrdiff_t(i + 1), after);
        }
        // Indexed anew because the insert may have moved the elements and left r dangling. Only a
        // run of one line becomes empty here.
        if (mRanges[i].Length() == 0)
            mRanges.erase(mRanges.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

bool ModifiedLineRangeManager::RemoveNextLine(int64_t& line) {
    CriticalSectionGuard guard(mLock);
    if (mRanges.empty())
        return false;
    line = mRanges.front().Offset();
    // Enters mLock a second time, so the section has to be re-entrant.
    RemoveLine(line);
    return true;
}

int64_t ModifiedLineRangeManager::RemoveNextLines(int64_t& first, int64_t most) {
    CriticalSectionGuard guard(mLock);
    if (mRanges.empty() || most < 1)
        return 0;
    Run& r = mRanges.front();
    first = r.Offset();
    // Never reaches into the next run, as a gap lies between. With [10,15) and most 3, first is
    // 10, three lines are taken and [13,15) stays.
    const int64_t taken = std::min(most, r.Length());
    if (taken == r.Length()) {
        mRanges.erase(mRanges.begin());
    } else {
        r.SetOffset(first + taken);
        r.SetLength(r.Length() - taken);
    }
    return taken;
}

void ModifiedLineRangeManager::LinesInserted(int64_t at, int64_t count) {
    if (count <= 0)
        return;
    CriticalSectionGuard guard(mLock);
    // The runs that end at or before at keep their lines.
    const auto from = std::partition_point(mRanges.begin(), mRanges.end(),
                                           [at](const Run& r) { return r.EndOffset() <= at; });
    for (auto it = from; it != mRanges.end(); ++it) {
        Run& r = *it;
        // A run starting exactly at the insertion point shifts whole; only one starting before it
        // grows. Inserting 2 lines at 3 turns [2,5) into [2,7).
        if (r.Offset() >= at)
            r.SetOffset(r.Offset() + count);
        else
            r.SetLength(r.Length() + count);
    }
}

void ModifiedLineRangeManager::LinesErased(int64_t first, int64_t endBefore) {
    const int64_t count = endBefore - first;
    if (count <= 0)
        return;
    CriticalSectionGuard guard(mLock);
    // Where a line index (or a run's end) lands once the lines are gone.
    auto moved = [first, endBefore, count](int64_t x) {
        return x <= first ? x : x < endBefore ? first : x - count;
    };
    // The runs that end before first stay, and none of the runs after can
    // come to touch them; the rest are moved in place, a run left empty is
    // dropped and one that now touches the run before joins it.
    const auto from = std::partition_point(mRanges.begin(), mRanges.end(),
                                           [first](const Run& r) { return r.EndOffset() < first; });
    const size_t start = size_t(from - mRanges.begin());
    size_t kept = start;
    for (size_t i = start; i < mRanges.size(); ++i) {
        // A copy, as the slot at kept may be this one or an earlier one; kept never passes i, so
        // no unread run is overwritten.
        Run r = mRanges[i];
        const int64_t offset = moved(r.Offset()), end = moved(r.EndOffset());
        if (offset == end)
            continue;
        if (kept > start && mRanges[kept - 1].EndOffset() >= offset) {
            Run& before = mRanges[kept - 1];
            before.SetLength(end - before.Offset());
            continue;
        }
        r.SetOffset(offset);
        r.SetLength(end - offset);
        mRanges[kept++] = r;
    }
    mRanges.resize(kept);
}

void ModifiedLineRangeManager::Clear() {
    CriticalSectionGuard guard(mLock);
    mRanges.clear();
}

int64_t ModifiedLineRangeManager::RangeCount() const {
    CriticalSectionGuard guard(mLock);
    return int64_t(mRanges.size());
}

std::vector<DataRange> ModifiedLineRangeManager::Ranges() const {
    CriticalSectionGuard guard(mLock);
    std::vector<DataRange> out;
    for (const Run& r : mRanges)
        out.emplace_back(r.Offset(), r.Length());
    return out;
}
