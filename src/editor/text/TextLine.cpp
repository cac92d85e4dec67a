// The line's own operations: construction, highlighting and plain
// splitting, placeholders, attributes, block and indentation state.
// Drawing and measuring in pixels are the view's (editor/view/TextLinePaint).
//
// Highlight(definition, storage, startContext, color):
//   empties words and placeholders, drops LineSymbols and clears
//   highlighted; an empty line stops there (answers none, keeps Context).
//   With a definition the definition sees the line's text with its
//   delimiter and one more CR; the segment of that CR is dropped, the
//   symbols are scanned in the text without it, and the context open at
//   the end is kept and answered. Without one the line is split plainly in
//   color (ParseLine) and Context stays as it was.
//
// ParseLine and AppendHighlightedWords carry no yield point: both run
// inside the painting of a line, which must not switch threads.
#include "editor/text/TextLine.h"

#include "editor/text/CodePoints.h"
#include "editor/text/LineManager.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/Yield.h"

TextLine::TextLine(int64_t offset, int64_t length, int64_t delimiterLength, int64_t tabWidth,
                   int64_t indent, int64_t isContinuedFromLine)
    : TextSegment(offset, length) {
    this->delimiterLength = delimiterLength;
    mTabChars = tabWidth > 0 ? tabWidth : 0;
    setIndent(indent);
    this->isContinuedFromLine = isContinuedFromLine;
}

// While the line has an owner, its position is whatever the owner holds for mIndex and moffset is
// not read, so mIndex must match the line's place there. SetOffset makes the same choice.
int64_t TextLine::Offset() const {
    return mOwner ? mOwner->LineOffsetAt(mIndex) : moffset;
}

void TextLine::SetOffset(int64_t offset) {
    if (mOwner)
        mOwner->SetLineOffsetAt(mIndex, offset);
    else
        moffset = offset;
}

void TextLine::Event_LengthChanged() {
    isDirty = true;
    TextSegment::Event_LengthChanged();
}

HighlightContextPtr TextLine::Highlight(IHighlightDefinition* definition, const GapBuffer* storage,
                                        const HighlightContextPtr& startContext, Color color) {
    // Clearing comes before every early return, so an emptied line keeps no words from an earlier
    // pass. The highlighted flag is raised last; if the definition throws, it stays false.
    words.clear();
    placeholders.clear();
    LineSymbols = nullptr;
    highlighted = false;
    if (Length() == 0)
        return nullptr;
    if (!definition) {
        ParseLine(storage, color);
        return nullptr;
    }
    if (!storage)
        throw NilObjectException();
    LineRuns& runs = ScratchRuns();
    Context = ColourText(definition, storage, Offset(), Length(), startContext, runs, LineSymbols);
    TakeRuns(runs);
    highlighted = true;
    return Context;
}

LineRuns& TextLine::ScratchRuns() {
    // One object per thread serves line after line. Its content lasts only until the next line is
    // highlighted on that thread, so Highlight hands it to TakeRuns at once.
    thread_local LineRuns runs;
    return runs;
}

HighlightContextPtr TextLine::ColourText(IHighlightDefinition* definition, const GapBuffer* storage,
                                         int64_t offset, int64_t length,
                                         const HighlightContextPtr& startContext, LineRuns& runs,
                                         DictionaryPtr& symbols) {
    // One buffer per thread: the text is read straight from the storage
    // into it (the storage widens a narrow block's characters there, or
    // answers a wide block's in place), and its room is kept for the next
    // line.
    thread_local std::u32string text;
    int64_t count = 0;
    const char32_t* chars = storage->Chars(offset, length, text, count);
    // When the storage answers with its own block, the characters are copied, because a CR is
    // appended below and the storage must not be written to.
    if (chars != text.data())
        text.assign(chars, size_t(count));
    // Symbols are scanned before the CR goes on, so the definition does not meet a character here
    // that the line does not have.
    symbols = definition->ScanSymbolsInCodePoints(text);
    text.push_back(U'\r');
    const HighlightContextPtr end = definition->HighlightCodePoints(text, runs, startContext);
    if (!runs.Empty())
        runs.PopBack();
    // Past 65536 characters, 256 KiB at four bytes each, the room is given back, so one huge line
    // does not hold memory for the life of the thread. The swap is needed because clear may keep
    // the capacity.
    if (text.capacity() > (size_t(1) << 16))
        std::u32string().swap(text);
    return end;
}

void TextLine::TakeRuns(LineRuns& runs) {
    // The packed form leaves placeholders alone and relies on Highlight having emptied them. Only
    // the segment form fills them from the runs.
    if (runs.Packable()) {
        std::string packed;
        runs.Pack(packed);
        words.SetPacked(std::move(packed));
        return;
    }
    words.clear();
    runs.MakeSegments(words.Items());
    placeholders = runs.Placeholders;
}

void TextLine::addWord(const TextSegmentPtr& segment) {
    if (!segment)
        throw NilObjectException();
    // ParseLine counts on this: between two neighbouring delimiters it offers a text segment of
    // length 0, which must not become a word.
    if (segment->Length() == 0)
        return;
    words.push_back(segment);
}

void TextLine::ParseLine(const GapBuffer* storage, Color color) {
    words.clear();
    if (!storage)
        throw NilObjectException();
    const int64_t start = Offset();
    if (Length() > 0 && (start < 0 || start > storage->Length()))
        throw OutOfBoundsException("Tried to access the buffer at invalid index.");
    std::u32string scratch;
    int64_t count = 0;
    const char32_t* chars = storage->Chars(start, Length(), scratch, count);
    auto add = [&](int64_t offset, int64_t length, int64_t type) {
        addWord(std::make_shared<TextSegment>(offset, length, type, color, Color(), false, false,
                                              false));
    };
    // The same matches as the pattern "[ ]|\t|\x0A|(?:\x0D\x0A?)", scanned
    // directly over the code points.
    int64_t pos = 0;
    for (int64_t i = 0; i < count; ++i) {
        const char32_t c = chars[i];
        int64_t type, length = 1;
        if (c == U' ')
            type = kTypeSpace;
        else if (c == U'\t')
            type = kTypeTab;
        else if (c == U'\n')
            type = kTypeLineEnd;
        else if (c == U'\r') {
            type = kTypeLineEnd;
            if (i + 1 < count && chars[i + 1] == U'\n')
                length = 2;
        } else
            continue;
        // Offsets count from the start of the line. For "a", CR, LF the CR at 1 gives text (0, 1)
        // and line end (1, 2); i then moves to the LF and pos to 3, so the pair stays one word and
        // nothing is left over for the tail.
        add(pos, i - pos, kTypeText);
        add(i, length, type);
        i += length - 1;
        pos = i + 1;
    }
    if (pos < count)
        add(pos, count - pos, kTypeText);
}

void TextLine::AppendHighlightedWords(std::vector<CharSelectionPtr>* selections,
                                      int64_t lineIndex) const {
    const int64_t start = Offset();
    for (const TextSegmentPtr& s : words) {
        if (!s->HasBackgroundColor)
            continue;
        // The list is needed only once a word with a background turns up; a line without one
        // accepts null.
        if (!selections)
            throw NilObjectException();
        selections->push_back(std::make_shared<CharSelection>(
            start + s->Offset(), s->Length(), lineIndex, lineIndex, s->BackgroundColor));
    }
}

TextPlaceholderPtr TextLine::PlaceholderForOffset(int64_t offset) const {
    const int64_t x = offset - Offset();
    for (const TextPlaceholderPtr& p : placeholders) {
        if (p->InRange(x))
            return p;
        Cooperative::YieldPoint();
    }
    return nullptr;
}

TextPlaceholderPtr TextLine::NextPlaceholderFromOffset(int64_t offset) const {
    if (!HasPlaceholders())
        return nullptr;
    const int64_t start = Offset();
    for (const TextPlaceholderPtr& p : placeholders) {
        // The comparison is strict, so a placeholder starting at the offset itself is passed over.
        // In a line starting at 100 with placeholders at 5 and 20, offset 105 finds the second.
        // The first match in list order wins, so the list has to run in ascending order.
        if (offset < start + p->Offset())
            return p;
        Cooperative::YieldPoint();
    }
    return nullptr;
}

TextLineAttributesPtr TextLine::getAttributes() {
    // The flag decides, not the pointer: once it is set, a null pointer is answered as null and
    // not replaced. That is why icon and setIcon check the result.
    if (!mAttributesMade) {
        mLineAttributes = std::make_shared<TextLineAttributes>();
        mAttributesMade = true;
    }
    return mLineAttributes;
}

PicturePtr TextLine::icon() {
    TextLineAttributesPtr a = getAttributes();
    if (!a)
        throw NilObjectException();
    return a->Icon;
}

void TextLine::setIcon(const PicturePtr& picture) {
    TextLineAttributesPtr a = getAttributes();
    if (!a)
        throw NilObjectException();
    a->Icon = picture;
}

void TextLine::AdoptLine(const TextLine* other) {
    if (!other)
        throw NilObjectException();
    // Asking the other line for its attributes makes them there if it had none, hence the
    // const_cast.
    setAttributes(const_cast<TextLine*>(other)->getAttributes());
    // The block state is copied, so later indentation updates on one line do not reach the other.
    // References handed out by IndentationStateIn or IndentationStateOut end here, as the old
    // state is destroyed.
    mBlock = other->mBlock ? std::make_unique<BlockState>(*other->mBlock) : nullptr;
    mChangedIndentState = other->mChangedIndentState;
    isContinuedFromLine = other->isContinuedFromLine;
    InvalidateWords();
}

void TextLine::TabWidth(int64_t spaces) {
    mTabChars = spaces > 0 ? spaces : 0;
    // Packed runs were never measured.
    if (words.IsPacked())
        return;
    for (const TextSegmentPtr& s : words) {
        // A width measured with the former tab size no longer holds, so each one is set back to
        // -1.
        s->Width = -1;
        Cooperative::YieldPoint();
    }
}

// What a line end is drawn as when invisible characters are shown.
constexpr const char* kLineEndMark = "\xC2\xB6"; // ¶

TextSegmentPtr TextLine::LocalSegmentForXPos(int64_t x) const {
    float left = 0;
    for (const TextSegmentPtr& seg : words) {
        // Both edges count, so an x exactly between two segments belongs to the left one. With
        // widths 10 and 20, x 10 finds the first, 11 the second, and 40 falls through to the last
        // segment.
        if (float(x) >= left && float(x) <= left + float(seg->Width))
            return seg;
        left += float(seg->Width);
    }
    return words.empty() ? nullptr : words.back();
}

std::string TextLine::CharToDisplayAt(const GapBuffer* storage, int64_t index,
                                      bool displayInvisible) const {
    if (!storage)
        throw NilObjectException();
    const char32_t c = storage->CharAt(Offset() + index);
    if (c == U' ')
        return " ";
    if (c == U'\t')
        return TABCHAR();
    if (c == U'\r' || c == U'\n')
        return displayInvisible ? kLineEndMark : "";
    std::string out;
    // A code 0 is encoded only when the index lies inside the text; outside it the answer is an
    // empty string.
    if (c != 0 || (Offset() + index >= 0 && Offset() + index < storage->Length()))
        CodePoints::Encode(&c, 1, out);
    return out;
}

TextLine::BlockState& TextLine::Block() {
    if (!mBlock)
        mBlock = std::make_unique<BlockState>();
    return *mBlock;
}

const std::string& TextLine::IndentationStateIn() const {
    static const std::string kNone;
    return mBlock ? mBlock->stateIn : kNone;
}

const std::string& TextLine::IndentationStateOut() const {
    static const std::string kNone;
    return mBlock ? mBlock->stateOut : kNone;
}

void TextLine::UpdateIndentationState(IHighlightDefinition* definition, const std::string& stateIn,
                                      const std::string& lineText) {
    // A new incoming state is also taken as the outgoing one, so an empty line, which returns
    // before the rules run, passes it on. A difference in case alone is no change and keeps the
    // stored spelling.
    if (!Text::EqualsIgnoreCase(IndentationStateIn(), stateIn)) {
        BlockState& b = Block();
        b.stateIn = stateIn;
        b.stateOut = stateIn;
        mChangedIndentState = true;
    }
    if (Length() == 0) {
        if (mBlock) {
            mBlock->blockIndent = 0;
            mBlock->isBlkStart = false;
            mBlock->isBlkEnd = false;
            mBlock->startRule = nullptr;
            mBlock->endRule = nullptr;
        }
        return;
    }
    if (!definition)
        throw NilObjectException();
    BlockState& b = Block();
    std::string s;
    auto take = [&] {
        if (!Text::EqualsIgnoreCase(s, b.stateOut)) {
            b.stateOut = s;
            mChangedIndentState = true;
        }
    };
    b.blockIndent = definition->IsBlockStart(lineText, b.stateIn, s, b.startRule);
    take();
    // The end rule starts from the state the start rule left. It gets a copy because s receives
    // the result of the same call.
    std::string endIn = s;
    b.isBlkEnd = definition->IsBlockEnd(lineText, endIn, s, b.endRule);
    take();
    b.isBlkStart = b.blockIndent != 0;
}

bool TextLine::ChangedIndentStateAndReset() {
    bool changed = mChangedIndentState;
    // Reading lowers the flag, so a change is answered once; a caller that ignores the answer
    // loses it.
    mChangedIndentState = false;
    return changed;
}

bool TextLine::isBlockStart(const BlockRulePtr& rule) const {
    // A null rule accepts a start made by whichever rule; otherwise it must be the very same rule
    // object, not an equal one. isBlockEnd matches its rule the same way.
    return mBlock && mBlock->isBlkStart && mBlock->blockIndent != 0 &&
           (!rule || rule == mBlock->startRule);
}

bool TextLine::isBlockEnd(const BlockRulePtr& rule) const {
    return mBlock && mBlock->isBlkEnd && (!rule || rule == mBlock->endRule);
}
