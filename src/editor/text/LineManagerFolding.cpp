// Folding, visible rows and the per-line flags of the line table.
//
// A block is a start line s and the end line e that closes it under the
// same rule (nested blocks of that rule counted). Folding it hides lines
// s + 1 .. e; s keeps its row and carries the fold. Unfolding restores the
// visibility of nested folds of the same rule. The hidden-line count is
// cached (-1: count again) and the two row mappings are memoised until the
// next recount. Toggling and revealing yield after each line they walk.
#include "editor/text/LineManager.h"

#include "platform/Yield.h"

#include <algorithm>
#include <vector>

int64_t LineManager::invisibleLines() {
    if (currentInvisibleLines < 0)
        currentInvisibleLines = calcInvisibleLines();
    return currentInvisibleLines;
}

int64_t LineManager::calcInvisibleLines() {
    if (neededCache)
        neededCache->Clear();
    if (visibleCache)
        visibleCache->Clear();
    int64_t hidden = 0;
    for (const TextLinePtr& line : mMade.Lines())
        if (line && !line->visible)
            ++hidden;
    return hidden;
}

int64_t LineManager::nextBlockEndLine(int64_t line, bool anyLine) const {
    TextLinePtr s = getLine(line);
    if (!s)
        return -1;
    if (!anyLine && !s->isBlockStart(nullptr))
        return -1;
    BlockRulePtr rule = s->BlockStartRule();
    const int64_t last = Count() - 1;
    int64_t depth = 0;
    for (int64_t i = line + 1; i <= last; ++i) {
        // A line without its object has no block state.
        const TextLine* p = Made(i);
        if (!p)
            continue;
        const bool g = p->isBlockEnd(rule);
        if (depth == 0 && g)
            return i;
        const bool h = p->isBlockStart(rule);
        if (h && !g)
            ++depth;
        else if (g && !h)
            --depth;
    }
    return -1;
}

int64_t LineManager::previousBlockStartLine(int64_t line, bool anyLine) const {
    TextLinePtr s = getLine(line);
    if (!s)
        return -1;
    if (!anyLine && !s->isBlockEnd(nullptr))
        return -1;
    BlockRulePtr rule = s->BlockEndRule();
    int64_t depth = 0;
    for (int64_t i = line - 1; i >= 0; --i) {
        const TextLine* p = Made(i);
        if (!p)
            continue;
        const bool f = p->isBlockStart(rule);
        const bool g = p->isBlockEnd(rule);
        if (depth == 0 && f)
            return i;
        if (g && !f)
            ++depth;
        else if (f && !g)
            --depth;
    }
    return -1;
}

int64_t LineManager::toggleLineFolding(int64_t line) {
    TextLinePtr l = getLine(line);
    if (!l)
        return -1;
    if (!l->isBlockStart(nullptr) && !l->isBlockEnd(nullptr))
        return -1;
    int64_t start, end;
    BlockRulePtr rule;
    if (l->isBlockStart(nullptr)) {
        start = line;
        end = nextBlockEndLine(line, false);
        if (end < 0)
            return -1;
        rule = l->BlockStartRule();
    } else {
        end = line;
        start = previousBlockStartLine(line, false);
        if (start < 0)
            return -1;
        rule = l->BlockEndRule();
    }
    TextLinePtr s = getLine(start);
    s->folded = !s->folded;
    if (s->folded) {
        for (int64_t i = start + 1; i <= end && i < Count(); ++i) {
            getLine(i)->visible = false;
            Cooperative::YieldPoint();
        }
    } else {
        std::vector<bool> stack{true};
        for (int64_t i = start + 1; i <= end && i < Count(); ++i) {
            TextLine& L = *getLine(i);
            L.visible = stack.back();
            const bool j = L.isBlockStart(rule);
            const bool k = L.isBlockEnd(rule);
            if (j && !k)
                stack.push_back(L.folded ? false : stack.back());
            else if (k && !j && stack.size() > 1)
                stack.pop_back();
            Cooperative::YieldPoint();
        }
    }
    currentInvisibleLines = -1;
    NotifyLineCountChanged();
    return start;
}

void LineManager::foldAll() {
    for (int64_t i = 0; i < Count(); ++i) {
        const TextLine* line = Made(i);
        if (line && line->isBlockStart(nullptr) && !line->folded)
            toggleLineFolding(i);
    }
}

void LineManager::unfoldAll() {
    const int64_t before = Count() - invisibleLines();
    for (const TextLinePtr& line : mMade.Lines()) {
        if (line) {
            line->folded = false;
            line->visible = true;
        }
    }
    currentInvisibleLines = -1;
    if (Count() - invisibleLines() != before)
        NotifyLineCountChanged();
}

void LineManager::revealLine(int64_t line) {
    for (int64_t n = std::min(line, Count() - 1); n >= 0; --n) {
        // A line without its object is neither folded nor hidden.
        TextLinePtr l = mMade.At(size_t(n));
        if (!l)
            break;
        if (l->folded)
            toggleLineFolding(n);
        if (l->visible)
            break;
        Cooperative::YieldPoint();
    }
}

int64_t LineManager::getNumberOfLinesNeededToView(int64_t row) {
    if (invisibleLines() == 0)
        return row;
    if (!neededCache)
        neededCache = Dictionary::Create();
    Variant key(row);
    if (neededCache->HasKey(key))
        return neededCache->Value(key).Int64Value();
    int64_t seen = 0;
    for (int64_t b = 0;; ++b) {
        if (b > Count() - 1) {
            neededCache->SetValue(key, Variant(Count() - 1));
            return Count() - 1;
        }
        if (IsLineVisible(b))
            ++seen;
        if (seen > row) {
            neededCache->SetValue(key, Variant(b));
            return b;
        }
    }
}

int64_t LineManager::getNumberOfVisibleLinesUpToLine(int64_t line) {
    if (invisibleLines() == 0 || line < 0)
        return line;
    if (!visibleCache)
        visibleCache = Dictionary::Create();
    Variant key(line);
    if (visibleCache->HasKey(key))
        return visibleCache->Value(key).Int64Value();
    int64_t hidden = 0;
    const int64_t last = std::min(line, Count() - 1);
    for (int64_t i = 0; i <= last; ++i)
        if (!IsLineVisible(i))
            ++hidden;
    visibleCache->SetValue(key, Variant(line - hidden));
    return line - hidden;
}

int64_t LineManager::nextVisibleLine(int64_t line) {
    if (invisibleLines() == 0)
        return line;
    for (int64_t i = std::max<int64_t>(line, 0);; ++i) {
        if (i > Count() - 1)
            return previousVisibleLine(line);
        if (IsLineVisible(i))
            return i;
    }
}

int64_t LineManager::previousVisibleLine(int64_t line) {
    if (invisibleLines() == 0)
        return line;
    for (int64_t i = std::min(line, Count() - 1); i >= 0; --i)
        if (IsLineVisible(i))
            return i;
    return -1;
}

// --- Line flags -----------------------------------------------------------

void LineManager::clearDirtyLines() {
    for (uint8_t& info : mInfo)
        info &= kInfoDelimiter;
    for (const TextLinePtr& line : mMade.Lines()) {
        if (!line)
            continue;
        line->isDirty = false;
        Cooperative::YieldPoint();
    }
}

void LineManager::MarkAllLinesAsChanged() {
    NotifyLineChangedRange(0, Count());
}

std::vector<TextLineAttributesPtr> LineManager::getAttributesOfLinesInRange(int64_t offset,
                                                                            int64_t length) {
    // The lines of linesInRange, read without gathering them first.
    std::vector<TextLineAttributesPtr> out;
    int64_t i = getLineNumberForOffset(offset, length);
    if (i < 0)
        return out;
    for (; i < Count() && LineOffsetAt(i) <= offset + length; ++i) {
        out.push_back(getLine(i)->getAttributes());
        Cooperative::YieldPoint();
    }
    return out;
}

void LineManager::setAttributesOfLinesInRange(
    int64_t offset, int64_t length, const std::vector<TextLineAttributesPtr>& attributes) {
    // Lines beyond the array keep their own (the array is the one taken for
    // the same range before the edit), and so do those of its null entries.
    if (std::none_of(attributes.begin(), attributes.end(),
                     [](const TextLineAttributesPtr& a) { return a != nullptr; }))
        return;
    int64_t i = getLineNumberForOffset(offset, length);
    if (i < 0)
        return;
    for (size_t k = 0; k < attributes.size() && i < Count() && LineOffsetAt(i) <= offset + length;
         ++k, ++i) {
        if (attributes[k])
            getLine(i)->setAttributes(attributes[k]);
        Cooperative::YieldPoint();
    }
}

std::vector<TextLineAttributesPtr> LineManager::MadeAttributesOfLinesInRange(int64_t offset,
                                                                             int64_t length) const {
    // The lines of linesInRange, with only the objects that exist looked at.
    std::vector<TextLineAttributesPtr> out;
    const int64_t first = getLineNumberForOffset(offset, length);
    if (first < 0 || first >= Count())
        return out;
    // The range is mostly within a line or two: its last line is looked for
    // from its first.
    int64_t last = first;
    while (last + 1 < Count() && LineOffsetAt(last + 1) <= offset + length)
        ++last;
    mMade.ForEachIn(size_t(first), size_t(last) + 1, [&](size_t i, const TextLine& line) {
        if (!line.mAttributesMade)
            return;
        out.resize(i - size_t(first));
        out.push_back(line.mLineAttributes);
    });
    return out;
}

void LineManager::LineNeedsIndentation(int64_t line) {
    TextLinePtr l = getLine(line);
    if (!l)
        return;
    mFirstLineForIndentation = std::min(mFirstLineForIndentation, line);
    mLastLineForIndentation = std::max(mLastLineForIndentation, line);
    l->NeedsIndentation = true;
}

void LineManager::LineIsIndented(int64_t line) {
    if (line == mFirstLineForIndentation)
        mFirstLineForIndentation = line + 1;
}

void LineManager::IndentationFinished() {
    mFirstLineForIndentation = Count();
    mLastLineForIndentation = -1;
}
