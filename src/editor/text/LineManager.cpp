// The line table: construction, whole texts, the line array with its lazy
// offsets, splitting, look-ups and the change messages. Edits are in
// LineManagerEdit.cpp, folding and the per-line flags in
// LineManagerFolding.cpp.
#include "editor/text/LineManager.h"

#include "editor/text/MessageBus.h"

#include <algorithm>

LineManager::LineManager(const GapBufferPtr& storage, int64_t tabWidth) : TextStorage(storage) {
    needsLongestRescan = false;
    lineEnding.assign(1, '\r');
    SetTabWidth(tabWidth);
}

LineManager::~LineManager() {
    // Lines still held elsewhere keep the offsets they have now.
    for (int64_t i = 0; i < Count(); ++i) {
        TextLine& line = *lines[size_t(i)];
        line.moffset = LineOffsetAt(i);
        line.mOwner = nullptr;
        line.mIndex = -1;
    }
}

void LineManager::setText(int64_t length) {
    clear();
    createLines(0, 0, length, 0, -1, false);
    NotifyLineCountChanged();
    NotifyMaxLineLengthChanged(longestLineIndex);
}

void LineManager::clear() {
    RemoveLineSymbols(0, Count() - 1);
    EraseLines(0, Count());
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
    mTabwidth = value;
    for (const TextLinePtr& line : lines)
        line->TabWidth(value);
}

TextLinePtr LineManager::getLine(int64_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return lines[size_t(index)];
}

TextLinePtr LineManager::getLongestLine() const {
    return longestLineIndex < 0 ? nullptr : getLine(longestLineIndex);
}

// --- The line array -------------------------------------------------------

void LineManager::Renumber(int64_t from) {
    for (size_t i = size_t(std::max<int64_t>(from, 0)); i < lines.size(); ++i)
        lines[i]->mIndex = int64_t(i);
}

void LineManager::ApplyStep(int64_t upTo) {
    upTo = std::min(upTo, Count());
    if (mStepDelta != 0)
        for (int64_t i = mStepLine; i < upTo; ++i)
            lines[size_t(i)]->moffset += mStepDelta;
    mStepLine = std::max(mStepLine, upTo);
}

void LineManager::ShiftOffsets(int64_t from, int64_t delta) {
    if (delta == 0)
        return;
    if (mStepDelta == 0) {
        mStepLine = from;
    } else if (from >= mStepLine) {
        ApplyStep(from);
        mStepLine = from;
    } else {
        // Lines [from, mStepLine) hold true offsets; make them join the
        // lines behind the step, which the new delta covers.
        for (int64_t i = from; i < mStepLine && i < Count(); ++i)
            lines[size_t(i)]->moffset -= mStepDelta;
        mStepLine = from;
    }
    mStepDelta += delta;
}

void LineManager::InsertLines(int64_t index, std::vector<TextLinePtr>& fresh) {
    index = std::clamp<int64_t>(index, 0, Count());
    for (size_t k = 0; k < fresh.size(); ++k)
        Adopt(*fresh[k], index + int64_t(k), index >= mStepLine);
    InsertAdopted(index, fresh);
}

void LineManager::Adopt(TextLine& line, int64_t index, bool behindStep) {
    if (behindStep)
        line.moffset -= mStepDelta;
    line.mOwner = this;
    line.mIndex = index;
}

void LineManager::InsertAdopted(int64_t index, std::vector<TextLinePtr>& fresh) {
    const int64_t m = int64_t(fresh.size());
    if (m == 0)
        return;
    if (index < mStepLine)
        mStepLine += m;
    lines.insert(lines.begin() + std::ptrdiff_t(index), fresh.begin(), fresh.end());
    Renumber(index + m);
}

void LineManager::EraseLines(int64_t first, int64_t endBefore) {
    first = std::clamp<int64_t>(first, 0, Count());
    endBefore = std::clamp<int64_t>(endBefore, first, Count());
    if (first == endBefore)
        return;
    for (int64_t i = first; i < endBefore; ++i) {
        TextLine& line = *lines[size_t(i)];
        line.moffset = LineOffsetAt(i);
        line.mOwner = nullptr;
        line.mIndex = -1;
    }
    if (mStepLine >= endBefore)
        mStepLine -= endBefore - first;
    else if (mStepLine > first)
        mStepLine = first;
    lines.erase(lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(endBefore));
    Renumber(first);
}

int64_t LineManager::TableEnd() const {
    if (lines.empty())
        return 0;
    return lines.back()->EndOffset();
}

void LineManager::appendLine(const TextLinePtr& line) {
    std::vector<TextLinePtr> one{line};
    InsertLines(Count(), one);
    if (line->Length() > longestLineLength) {
        longestLineIndex = Count() - 1;
        longestLineLength = line->Length();
        NotifyMaxLineLengthChanged(longestLineIndex);
    }
}

void LineManager::insertLine(int64_t index, const TextLinePtr& line) {
    std::vector<TextLinePtr> one{line};
    index = std::clamp<int64_t>(index, 0, Count());
    InsertLines(index, one);
    if (line->Length() > longestLineLength) {
        longestLineIndex = index;
        longestLineLength = line->Length();
        NotifyMaxLineLengthChanged(longestLineIndex);
    } else if (index <= longestLineIndex) {
        ++longestLineIndex;
    }
}

void LineManager::removeLine(int64_t index) {
    RemoveLineSymbols(index, index);
    if (index < 0 || index >= Count())
        return;
    EraseLines(index, index + 1);
    if (index == longestLineIndex)
        needsLongestRescan = true;
    else if (index < longestLineIndex)
        --longestLineIndex;
}

void LineManager::rescanLengths() {
    longestLineIndex = -1;
    longestLineLength = -1;
    for (int64_t i = 0; i < Count(); ++i) {
        int64_t length = lines[size_t(i)]->Length();
        if (length > longestLineLength) {
            longestLineIndex = i;
            longestLineLength = length;
        }
    }
    needsLongestRescan = false;
    if (longestLineIndex >= 0)
        NotifyMaxLineLengthChanged(longestLineIndex);
}

// --- Splitting ------------------------------------------------------------

void LineManager::FindLineLengths(std::u32string_view text, std::vector<int64_t>& lengths,
                                  std::vector<int64_t>& delimiterLengths) {
    const std::string remembered = lineEnding;
    lineEnding.clear();
    if (!text.empty()) {
        const size_t n = text.size();
        size_t start = 0;
        for (size_t i = 0; i < n; ++i) {
            const char32_t c = text[i];
            if (c > U'\r' || (c != U'\r' && c != U'\n'))
                continue;
            size_t delimiter = 1;
            if (c == U'\r' && i + 1 < n && text[i + 1] == U'\n')
                delimiter = 2;
            if (lineEnding.empty())
                lineEnding = delimiter == 2 ? "\r\n" : (c == U'\r' ? "\r" : "\n");
            i += delimiter - 1;
            lengths.push_back(int64_t(i + 1 - start));
            delimiterLengths.push_back(int64_t(delimiter));
            start = i + 1;
        }
        lengths.push_back(int64_t(n - start));
        delimiterLengths.push_back(0);
    }
    if (lineEnding.empty())
        lineEnding = remembered.empty() ? "\r\n" : remembered;
}

int64_t LineManager::createLines(int64_t startLine, int64_t offset, int64_t length, int64_t indent,
                                 int64_t isContinuedFromLine, bool markDirty) {
    return CreateLinesShifting(startLine, offset, length, indent, isContinuedFromLine, markDirty,
                               0);
}

int64_t LineManager::CreateLinesShifting(int64_t startLine, int64_t offset, int64_t length,
                                         int64_t indent, int64_t isContinuedFromLine,
                                         bool markDirty, int64_t shiftAfter) {
    int64_t count = 0;
    const char32_t* chars = TextStorage ? TextStorage->Chars(offset, length, mScratch, count) : U"";
    std::vector<int64_t>& lengths = mLengths;
    std::vector<int64_t>& delimiters = mDelimiters;
    lengths.clear();
    delimiters.clear();
    FindLineLengths(std::u32string_view(chars, size_t(count)), lengths, delimiters);
    if (lengths.empty()) {
        lengths.push_back(0);
        delimiters.push_back(0);
    }
    const int64_t countBefore = Count();
    const int64_t at = std::clamp<int64_t>(startLine, 0, countBefore);
    const bool linesFollow = startLine < countBefore;
    const size_t made = lengths.size() - (linesFollow ? 1 : 0);

    std::vector<TextLinePtr> fresh;
    fresh.reserve(made);
    // Each line is given its place in the table as it is made (one pass
    // over the new lines, which matters for a whole text).
    const bool behindStep = at >= mStepLine;
    std::vector<int64_t> longestMessages;
    int64_t sum = 0;
    for (size_t k = 0; k < made; ++k) {
        auto line = std::make_shared<TextLine>(offset + sum, lengths[k], delimiters[k], mTabwidth,
                                               indent, isContinuedFromLine);
        if (markDirty && k + 1 < made)
            line->isDirty = true;
        Adopt(*line, at + int64_t(k), behindStep);
        // The longest line as adding the lines one by one would leave it.
        const int64_t index = at + int64_t(k);
        if (lengths[k] > longestLineLength) {
            longestLineIndex = index;
            longestLineLength = lengths[k];
            longestMessages.push_back(index);
        } else if (linesFollow && index <= longestLineIndex) {
            ++longestLineIndex;
        }
        sum += lengths[k];
        fresh.push_back(std::move(line));
    }
    const int64_t n = int64_t(fresh.size());
    InsertAdopted(at, fresh);
    ShiftOffsets(at + n, shiftAfter);
    // A copy of a large stretch read across the gap is not kept.
    if (mScratch.capacity() > (size_t(1) << 20))
        std::u32string().swap(mScratch);
    for (int64_t index : longestMessages)
        NotifyMaxLineLengthChanged(index);
    NotifyLineChangedRange(startLine, n);
    return n;
}

// --- Look-ups -------------------------------------------------------------

int64_t LineManager::findLineNumberForOffset(int64_t offset) const {
    if (lines.empty())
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
    if (offset == 0)
        return 0;
    if (offset == length + TextLength())
        return lines.empty() ? 0 : Count() - 1;
    return findLineNumberForOffset(offset);
}

int64_t LineManager::getNumberOfAffectedLines(int64_t lineIndex, int64_t offset,
                                              int64_t length) const {
    if (length == 0)
        return 1;
    TextLinePtr line = getLine(lineIndex);
    if (!line || line->delimiterLength == 0)
        return 1;
    const int64_t end = offset + length;
    const int64_t lineEnd = line->EndOffset();
    if (end < lineEnd)
        return 1;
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
        out.push_back(lines[size_t(i)]);
    }
    return out;
}

// --- Messages -------------------------------------------------------------

void LineManager::Send(int64_t kind, const Variant& arg, const Variant& arg2, bool queued) {
    std::shared_ptr<LineManager> self =
        std::static_pointer_cast<LineManager>(weak_from_this().lock());
    if (!self)
        return;
    Variant type(self);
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

void LineManager::RemoveLineSymbols(int64_t firstLine, int64_t lastLine) {
    DictionaryPtr found;
    const int64_t from = std::max<int64_t>(firstLine, 0);
    const int64_t to = std::min<int64_t>(lastLine, Count() - 1);
    for (int64_t i = from; i <= to; ++i) {
        const TextLinePtr& line = lines[size_t(i)];
        if (!line->LineSymbols || line->LineSymbols->Count() == 0)
            continue;
        if (!found)
            found = Dictionary::Create();
        found->SetValue(Variant(line), Variant(line));
    }
    if (found)
        Send(kMsgLineSymbolsRemoved, Variant(found), Variant(), lastLine - firstLine > 2);
}

void LineManager::NotifyLineChangedRange(int64_t firstLine, int64_t count) {
    if (count < 1)
        return;
    Send(kMsgLinesChanged, Variant(firstLine), Variant(count));
}

void LineManager::NotifyLineCountChanged() {
    Send(kMsgLineCountChanged, Variant(Count()));
}

void LineManager::NotifyMaxLineLengthChanged(int64_t lineIndex) {
    Send(kMsgMaxLineLengthChanged, Variant(lineIndex));
}
