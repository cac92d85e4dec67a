#pragma once
// TextLine: one line of an editor's text. Offset and Length are absolute
// character positions (code points) and Length counts the line's delimiter
// (delimiterLength of them: 2 for CR LF, 1 for a lone CR or LF, 0 for the
// last line, which may be empty). Segments, placeholders and symbols count
// from the line's first character.
//
// A line carries what the editor works out per line: its segments (words),
// placeholders, the highlighting context open at its end, its document
// symbols, block and indentation state, its attributes (gutter icon, shared
// with undo records by reference) and the flags visible, folded, isDirty,
// highlighted and NeedsIndentation.
//
// Lines are made by the line table and live in it. While a line is in a
// table its Offset is answered by the table (offsets of following lines are
// updated lazily after an edit); a line taken out of the table keeps the
// offset it had then.
//
// Every caller holds the editor's lines lock. Measuring (LocalSegmentForXPos,
// CharToDisplayAt) carries no yield point.
//
// Drawing, measuring and printing a line are the view's (PaintTextLine,
// TextLineWidth, PrinterPaintTextLine in editor/view/TextLinePaint.h): this
// library keeps no drawing code and links no GUI. The two lookups kept here
// read only the widths the view recorded and the stored text.
#include "editor/text/CharSelection.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/IHighlightDefinition.h"
#include "editor/text/LineRuns.h"
#include "editor/text/TextLineAttributes.h"
#include "editor/text/TextSegment.h"
#include "platform/Dictionary.h"

#include <memory>
#include <string>
#include <vector>

class Graphics;
class LineManager;
class TextLine;
using TextLinePtr = std::shared_ptr<TextLine>;

class TextLine : public TextSegment {
public:
    TextLine(int64_t offset, int64_t length, int64_t delimiterLength, int64_t tabWidth,
             int64_t indent, int64_t isContinuedFromLine);
    const char* ClassName() const override { return "TextLine"; }

    int64_t Offset() const override;
    void SetOffset(int64_t offset) override;

    // Segments.
    // Rebuilds words, placeholders and LineSymbols; returns the context open
    // at the line's end (see the class notes of the .cpp).
    virtual HighlightContextPtr Highlight(IHighlightDefinition* definition,
                                          const GapBuffer* storage,
                                          const HighlightContextPtr& startContext, Color color);
    // Plain segments in color: text, one per space, tab, and the line end.
    virtual void ParseLine(const GapBuffer* storage, Color color);
    // Empties words (the placeholders stay).
    virtual void InvalidateWords() { words.clear(); }
    // One CharSelection per segment with a background colour.
    virtual void AppendHighlightedWords(std::vector<CharSelectionPtr>* selections,
                                        int64_t lineIndex) const;
    virtual bool HasPlaceholders() const { return !placeholders.empty(); }
    // The placeholder strictly containing the absolute offset, or none.
    virtual TextPlaceholderPtr PlaceholderForOffset(int64_t offset) const;
    // The first placeholder beginning strictly after the absolute offset.
    virtual TextPlaceholderPtr NextPlaceholderFromOffset(int64_t offset) const;
    // Takes over the other line's attributes, indentation and block state
    // and continuation; drops the segments.
    virtual void AdoptLine(const TextLine* other);
    virtual TextLineAttributesPtr getAttributes();
    virtual void setAttributes(const TextLineAttributesPtr& attributes) {
        mLineAttributes = attributes;
        mAttributesMade = true;
    }
    PicturePtr icon();
    void setIcon(const PicturePtr& picture);

    // Widths as the view last measured them, and the segment under a pixel
    // position by those widths.
    virtual int64_t TotalWidth() const { return int64_t(Width); }
    int64_t ScreenWidth() const { return TotalWidth(); }
    virtual void TabWidth(int64_t spaces);
    std::string CharToDisplayAt(const GapBuffer* storage, int64_t index,
                                bool displayInvisible) const;
    TextSegmentPtr LocalSegmentForXPos(int64_t x) const;
    // What a tab is measured as: tab-width spaces.
    std::string TABCHAR() const { return std::string(size_t(mTabChars), ' '); }

    // Block and indentation state.
    virtual void UpdateIndentationState(IHighlightDefinition* definition,
                                        const std::string& stateIn, const std::string& lineText);
    virtual bool ChangedIndentStateAndReset();
    virtual bool isBlockStart(const BlockRulePtr& rule) const;
    virtual bool isBlockEnd(const BlockRulePtr& rule) const;
    virtual BlockRulePtr BlockStartRule() const { return mBlock ? mBlock->startRule : nullptr; }
    virtual BlockRulePtr BlockEndRule() const { return mBlock ? mBlock->endRule : nullptr; }
    virtual int64_t VisualIndent(bool indentVisually) const { return indentVisually ? mIndent : 0; }
    int64_t blockIndentation() const { return mBlock ? mBlock->blockIndent : 0; }
    // Whether an indentation pass has given the line its block state yet.
    bool HasBlockState() const { return mBlock != nullptr; }
    const std::string& IndentationStateIn() const;
    const std::string& IndentationStateOut() const;

    int64_t indent() const { return mIndent; }
    // Stores the indent and clears NeedsIndentation.
    void setIndent(int64_t value) {
        mIndent = value;
        NeedsIndentation = false;
    }

    // The table that holds the line and its index there (-1 when in none).
    const LineManager* Owner() const { return mOwner; }
    int64_t Index() const { return mIndex; }

    HighlightContextPtr Context;
    int64_t delimiterLength = 0;
    bool folded = false;
    bool highlighted = false;
    int64_t isContinuedFromLine = -1;
    bool isDirty = false;
    DictionaryPtr LineSymbols;
    bool NeedsIndentation = false;
    std::vector<TextPlaceholderPtr> placeholders;
    bool showInvisible = false;
    // The total width of the last PrinterPaintTextLine (kept apart from Width, the
    // screen's total).
    double PrintedWidth = 0;
    bool visible = true;
    // The segments; kept packed until something reads them (see LineRuns).
    SegmentList words;

    // Colours length characters of storage at offset with definition,
    // starting in startContext: the definition sees the text with one more
    // CR, whose run is dropped; the symbols are scanned in the text without
    // it. Answers the context open at the end. No yield point.
    static HighlightContextPtr ColourText(IHighlightDefinition* definition,
                                          const GapBuffer* storage, int64_t offset, int64_t length,
                                          const HighlightContextPtr& startContext, LineRuns& runs,
                                          DictionaryPtr& symbols);
    // The runs buffer of the calling thread, for ColourText.
    static LineRuns& ScratchRuns();

protected:
    void Event_LengthChanged() override;

private:
    friend class LineManager;
    void addWord(const TextSegmentPtr& segment);
    // Makes runs the line's segments and placeholders (packed when they
    // can be).
    void TakeRuns(LineRuns& runs);

    // Block and indentation state; made by the first indentation pass that
    // gives the line any (most lines of a large text never get one, and a
    // line without it is like a new line: empty states, no block).
    struct BlockState {
        BlockRulePtr endRule;
        int64_t blockIndent = 0;
        BlockRulePtr startRule;
        std::string stateIn;
        std::string stateOut;
        bool isBlkEnd = false;
        bool isBlkStart = false;
    };
    BlockState& Block();
    std::unique_ptr<BlockState> mBlock;
    bool mChangedIndentState = true;
    int64_t mIndent = 0;
    // Made on first use: most lines never need their own object.
    mutable TextLineAttributesPtr mLineAttributes;
    bool mAttributesMade = false;
    int64_t mTabChars = 0;

    // Position in the owning table (maintained by the table).
    LineManager* mOwner = nullptr;
    int64_t mIndex = -1;
};
