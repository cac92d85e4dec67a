// Bracket and block matching, the folding commands and the mouse-over block
// highlight.
//
// The bracket scans are the document's BracketMatcher service.
#include "editor/control/CodeEditField.h"
#include "editor/text/BracketMatcher.h"
#include "editor/text/LinesLock.h"

#include <algorithm>

// Finds a bracket's partner and marks it, folds blocks in the line table, and works out the
// outline of the block under the mouse. Marks and outline are only stored here; the paint pass
// draws them, and drops the bracket oval and the matching highlight after one pass. The folding
// commands change line visibility under a LinesLock, and those that hide lines then move the caret
// out of any hidden line.
static_assert(CodeEditField::kMaxBracketScan == BracketMatcher::kMaxScan);

namespace {
const char* const kBlockCharsPattern = "[\\(\\)\\[\\]\\{\\}]";
} // namespace

bool CodeEditField::IsBlockChar(const std::string& text) {
    // The character class of the six brackets, each escaped.
    if (blockCharsPattern.empty())
        blockCharsPattern = std::string(kBlockCharsPattern);
    return BracketMatcher::IsBracket(text);
}

int64_t CodeEditField::NextBlockChar(const std::string& bracket, int64_t offset,
                                     std::string& partner) {
    TextStorage();
    return BracketMatcher(*mDocument).ClosingPartner(bracket, offset, partner);
}

int64_t CodeEditField::PreviousBlockChar(const std::string& bracket, int64_t offset,
                                         std::string& partner) {
    TextStorage();
    return BracketMatcher(*mDocument).OpeningPartner(bracket, offset, partner);
}

void CodeEditField::showBracketPartner(int64_t pos) {
    if (mOptions.HighlightMatchingBracketsMode == 0) {
        // Starting from the present oval position means that XYAtCharPos, which writes nothing for
        // a line it can't find, leaves the oval where it was.
        double x = mView.BracketOvalX(), y = mView.BracketOvalY();
        XYAtCharPos(pos, x, y);
        mView.SetBracketOval(x, y);
        return;
    }
    const int64_t line = LineNumAtCharPos(pos);
    // A colour of 0 stands for the default highlight, not for black.
    const Color colour =
        BracketHighlightColor().RGB() == 0 ? Color::FromRGB(0xFFFF00) : BracketHighlightColor();
    mMatchingBlockHighlight = std::make_shared<CharSelection>(pos, 1, line, line, colour);
    // The highlight is drawn with its line, so the line must be marked for repainting; the paint
    // pass marks it again afterwards to erase the highlight.
    InvalidateLine(line);
}

void CodeEditField::HighlightClosingBlock(const std::string& bracket, int64_t offset) {
    std::string partner;
    const int64_t pos = NextBlockChar(bracket, offset, partner);
    if (pos < 0)
        return;
    showBracketPartner(pos);
    BlockCharsMatched.Raise(bracket, offset, partner, pos);
}

void CodeEditField::HighlightOpeningBlock(const std::string& bracket, int64_t offset) {
    std::string partner;
    const int64_t pos = PreviousBlockChar(bracket, offset, partner);
    if (pos < 0) {
        SystemBeep();
        return;
    }
    showBracketPartner(pos);
    // The arguments trade places because here the partner is the opening bracket: handlers get the
    // opening bracket and its offset first, as from HighlightClosingBlock.
    BlockCharsMatched.Raise(partner, pos, bracket, offset);
}

// ---- Folding.

void CodeEditField::moveCaretOutOfHiddenLines(int64_t start) {
    LineManagerPtr table = lines();
    TextLinePtr caretLine = table->getLine(table->getLineNumberForOffset(mSel.caret, 0));
    // A caret on a visible line keeps its selection; otherwise the selection collapses to an empty
    // one at the beginning of the start line.
    if (caretLine && !caretLine->visible)
        if (TextLinePtr first = table->getLine(start))
            changeSelection(first->Offset(), 0, false);
}

void CodeEditField::ToggleLineFold(int64_t line) {
    if (!mEnablelinefoldings)
        return;
    LinesLock lock(this);
    const int64_t start = lines()->toggleLineFolding(line);
    // With a negative start no caret move is needed and one line is repainted; a real toggle
    // shifts the rows below it, so all lines are.
    if (start < 0) {
        InvalidateLine(line);
        return;
    }
    moveCaretOutOfHiddenLines(start);
    InvalidateAllLines();
}

void CodeEditField::FoldBlockAtCaretPos() {
    if (!mEnablelinefoldings)
        return;
    const int64_t start = OpeningBlockLineForLine(mSel.caretLine);
    if (start >= 0)
        ToggleLineFold(start);
    Redraw(false);
}

void CodeEditField::FoldAllLines() {
    if (!mEnablelinefoldings)
        return;
    {
        // The inner block ends the lock before Redraw, as the paint pass takes a lines lock of its
        // own.
        LinesLock lock(this);
        LineManagerPtr table = lines();
        table->foldAll();
        // The caret never stays hidden: it goes to the start of the
        // outermost folded block that hides it.
        const int64_t caretLine = table->getLineNumberForOffset(mSel.caret, 0);
        TextLinePtr l = table->getLine(caretLine);
        if (l && !l->visible) {
            int64_t start = caretLine;
            // Inner block starts are hidden too, so the walk passes them. With blocks starting at
            // 10 and 12 and the caret on 15, it stops at 10, the first visible line above.
            while (start > 0 && !table->getLine(start)->visible)
                --start;
            moveCaretOutOfHiddenLines(start);
        }
    }
    Redraw(false);
}

void CodeEditField::UnfoldAllLines() {
    if (!mEnablelinefoldings)
        return;
    {
        LinesLock lock(this);
        // Unfolding hides nothing, so the caret can stay where it is.
        lines()->unfoldAll();
    }
    Redraw(false);
}

// ---- The block under the mouse.

void CodeEditField::CreateMouseOverBlockHighlight(int64_t line) {
    LineManagerPtr table = lines();
    TextLinePtr t = table->getLine(line);
    if (!t)
        return;
    // A line that starts a block stands for that block, not for the one around it.
    const int64_t start = t->isBlockStart(nullptr) ? line : OpeningBlockLineForLine(line);
    if (start < 0)
        return;
    TextLinePtr s = table->getLine(start);
    if (!s)
        return;
    double x1 = 0, y1 = 0;
    XYAtCharPos(s->Offset(), start, x1, y1);
    const int64_t end = table->nextBlockEndLine(start, false);
    if (end < 0)
        return;
    TextLinePtr e = table->getLine(end);
    if (!e)
        return;
    double x2 = 0, y2 = 0;
    XYAtCharPos(e->Offset(), end, x2, y2);
    const double height = TextHeight();
    // Both y values are row bottoms, so one height is added to take in the first row, plus 2
    // pixels at each end. With height 16 and bottoms at 48 and 112, y is 30 and h is 84, spanning
    // 30 to 114.
    const double y = y1 - height - 2, h = (y2 - y1) + height + 4;
    // Mouse moves along the fold strip call this repeatedly; an unchanged outline returns early to
    // spare a redraw.
    if (mMouseOverBlock && mMouseOverBlock->Value(Variant("y")).DoubleValue() == y &&
        mMouseOverBlock->Value(Variant("h")).DoubleValue() == h)
        return;
    // copyWithBlockOutline reads x, y, w and h back under these key names, so both places must
    // change together.
    mMouseOverBlock = Dictionary::Create();
    mMouseOverBlock->SetValue(Variant("startLine"), Variant(start));
    mMouseOverBlock->SetValue(Variant("x"), Variant(LeftMarginOffset() - 3));
    mMouseOverBlock->SetValue(Variant("y"), Variant(y));
    mMouseOverBlock->SetValue(Variant("w"),
                              Variant(int64_t(Width()) - LineNumOffset() - LeftMarginOffset()));
    mMouseOverBlock->SetValue(Variant("h"), Variant(h));
    Redraw(false);
}
