/*
 * Measures the indent a line has and works out the one the syntax rules ask for. TargetIndent
 * takes a model line, either the one that starts the closed block (through BlockStartOf) or one
 * above, and adds block or continuation levels to what ActualIndent measures there. IndentText
 * turns a level count into spaces or tabs, following the nearest indented text. Block state is
 * kept on the lines themselves, so after a change of text RefreshBlockState has to run on a line
 * before BlockStartOf or TargetIndent reads it.
 */
#include "editor/text/IndentationService.h"

#include <algorithm>

size_t IndentationService::LeadingWhitespace(const std::string& s) {
    size_t w = 0;
    while (w < s.size() && (s[w] == ' ' || s[w] == '\t' || s[w] == '\f' || s[w] == '\v'))
        ++w;
    return w;
}

std::string IndentationService::LineText(const TextLine& line) {
    return mDocument.Storage()->getText(line.Offset(), line.Length() - line.delimiterLength);
}

bool IndentationService::RefreshBlockState(int64_t line) {
    TextLinePtr T = mDocument.Lines()->getLine(line);
    if (!T || !mDefinition)
        return false;
    const std::string s = LineText(*T);
    // Markers are matched against the text behind the leading white space. The state the line
    // already starts with is used again; it is not fetched from the line above.
    T->UpdateIndentationState(mDefinition, T->IndentationStateIn(), s.substr(LeadingWhitespace(s)));
    return T->isBlockEnd(nullptr);
}

int64_t IndentationService::BlockStartOf(int64_t line) {
    LineManagerPtr table = mDocument.Lines();
    TextLinePtr end = table->getLine(line);
    if (!end || !end->isBlockEnd(nullptr))
        return -1;
    const BlockRulePtr rule = end->BlockEndRule();
    int64_t depth = 0;
    for (int64_t i = line - 1; i >= 0; --i) {
        TextLinePtr p = table->getLine(i);
        if (!p)
            continue;
        if (!p->HasBlockState())
            RefreshBlockState(i);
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

int64_t IndentationService::ActualIndent(const TextLinePtr& line) {
    if (!line)
        return 0;
    if (mSettings.indentVisually)
        return line->indent();
    const std::string s = LineText(*line);
    const int64_t tab = std::max<int64_t>(1, mSettings.tabWidth);
    int64_t levels = 0, spaces = 0;
    for (char c : s) {
        // A tab completes a level whatever spaces precede it. With a tab width of 4, two spaces
        // and a tab make one level; six spaces also make one, the last two not counting.
        if (c == '\t') {
            ++levels;
            spaces = 0;
        } else if (c == ' ') {
            if (++spaces == tab) {
                ++levels;
                spaces = 0;
            }
        } else {
            break;
        }
    }
    // A line waiting for its indentation keeps that mark.
    if (levels != line->indent() && !line->NeedsIndentation)
        line->setIndent(levels);
    return levels;
}

bool IndentationService::IndentsWithSpaces(int64_t n) {
    // Far enough up for any script's indented lines, and bounded: a long
    // run of lines without indentation costs no more per key.
    constexpr int64_t kLinesLookedAt = 200;
    LineManagerPtr table = mDocument.Lines();
    for (int64_t i = n; i >= 0 && i > n - kLinesLookedAt; --i) {
        TextLinePtr line = table->getLine(i);
        if (!line)
            continue;
        const std::string s = LineText(*line);
        const size_t w = LeadingWhitespace(s);
        // A blank line above says nothing of the script's kind.
        if (w == 0 || (i != n && w == s.size()))
            continue;
        // Spaces short of a level are a stray or an alignment, no kind.
        const std::string lead = s.substr(0, w);
        return lead.find_first_not_of(' ') == std::string::npos &&
               int64_t(w) >= std::max<int64_t>(1, mSettings.tabWidth);
    }
    return false;
}

std::string IndentationService::IndentText(int64_t n, int64_t levels) {
    // A negative count becomes no indentation, and the upper bound limits the string built below.
    levels = std::clamp<int64_t>(levels, 0, 256);
    if (levels == 0)
        return std::string();
    if (IndentsWithSpaces(n))
        return std::string(size_t(levels * std::max<int64_t>(1, mSettings.tabWidth)), ' ');
    return std::string(size_t(levels), '\t');
}

int64_t IndentationService::TargetIndent(int64_t n, TextLine& T) {
    LineManagerPtr table = mDocument.Lines();
    if (T.isBlockEnd(nullptr)) {
        int64_t b = BlockStartOf(n);
        if (b < 0)
            b = std::max<int64_t>(0, n - 1);
        TextLinePtr B = table->getLine(b);
        return B ? ActualIndent(B) : 0;
    }
    TextLinePtr P = table->getLine(n - 1);
    if (!P)
        return 0;
    const int64_t k = mDefinition ? mDefinition->IsLineContinuation(
                                        mDocument.Storage()->getText(P->Offset(), P->Length()))
                                  : 0;
    TextLinePtr R = P;
    int64_t added = 0;
    if (k >= 1 && P->isContinuedFromLine >= 0) {
        T.isContinuedFromLine = P->isContinuedFromLine;
    } else if (k >= 1) {
        T.isContinuedFromLine = n - 1;
        added = k;
    } else if (P->isContinuedFromLine < 0) {
        added = P->blockIndentation();
        T.isContinuedFromLine = -1;
    } else {
        R = table->getLine(P->isContinuedFromLine);
        T.isContinuedFromLine = -1;
    }
    const int64_t unit = mSettings.indentVisually ? mSettings.indentPixels : 1;
    return R ? ActualIndent(R) + added * unit : 0;
}
