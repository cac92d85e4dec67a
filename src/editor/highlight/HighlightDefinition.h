#pragma once
// The syntax definition of one language: its top-level contexts (the
// built-in whitespace context always first), the symbol patterns, the
// placeholder context, the block-start, block-end and line-continuation
// markers, its name, default text colour and case sensitivity.
//
// The combined expression (mContextRegex) is the alternation of the enabled
// top-level contexts' patterns, each in a capture group of its own;
// subExpressionIndex maps each top-level context to the number of its
// wrapping group (-1 for a disabled one). The symbol patterns are joined the
// same way into mSymbolRegex with symbolIndex. While the built-in whitespace
// context is the first alternative (WhitespaceComesFirst), the tokenizer
// takes a space, tab or line end where its search would go on as that
// context's match without searching; every context's scanner does the same.
//
// Life: constructed empty, filled once by LoadFromXml (which compiles every
// expression, so a definition that loaded never meets a pattern the engine
// refuses), then handed to one editor and only read. The tokenizer and the
// symbol scan change the search state of the definition's expressions, so
// calls on one definition must not overlap: the editor's lines lock
// serialises them. The block queries use only the marker expressions.
#include "editor/highlight/HighlightContext.h"
#include "editor/highlight/SymbolsDefinition.h"
#include "editor/text/IHighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Regex.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A marker's expression. A block-start marker's expression object is also
// its identity (its rule): the lines of one block hold the same object.
class BlockMarkerExpression : public Object {
public:
    explicit BlockMarkerExpression(const std::string& pattern) : Expression(pattern) {}
    const char* ClassName() const override { return "BlockMarkerExpression"; }
    RegEx Expression;
    const std::string& SearchPattern() const { return Expression.SearchPattern(); }
};
using BlockMarkerExpressionPtr = std::shared_ptr<BlockMarkerExpression>;
using BlockRule = BlockRulePtr;

struct BlockStartMarker {
    BlockMarkerExpressionPtr expression;
    double indent = 0;
    bool newStateGiven = false;
    std::string newState;
};

struct BlockEndMarker {
    BlockMarkerExpressionPtr expression;
    BlockMarkerExpressionPtr startRule;
    bool newStateGiven = false;
    std::string newState;
};

class HighlightDefinition : public IHighlightDefinition {
public:
    HighlightDefinition();
    ~HighlightDefinition() override;
    HighlightDefinition(const HighlightDefinition&) = delete;
    HighlightDefinition& operator=(const HighlightDefinition&) = delete;

    // Top-level contexts.
    virtual bool ContextEnabled(const std::string& name) const;
    virtual void SetContextEnabled(const std::string& name, bool value);
    virtual std::vector<HighlightContextPtr> Contexts() const;

    // The line tokenizer: splits one line into runs, starting inside
    // startContext (a block left open by the line above, or none); answers
    // the top-level block left open at the end of the text, or none.
    virtual HighlightContextPtr Highlight(const std::u32string& lineText, HighlightSink& sink,
                                          const HighlightContextPtr& startContext);
    HighlightContextPtr Highlight(const std::string& lineText, HighlightSink& sink,
                                  const HighlightContextPtr& startContext);
    // The line model's form: the runs as its segments and placeholders.
    HighlightContextPtr Highlight(const std::string& lineText,
                                  std::vector<TextSegmentPtr>& segments,
                                  std::vector<TextPlaceholderPtr>& placeholders,
                                  const HighlightContextPtr& startContext) override;

    // The line model's code-point forms: plain runs, symbols.
    HighlightContextPtr HighlightCodePoints(const std::u32string& lineText, LineRuns& runs,
                                            const HighlightContextPtr& startContext) override;
    DictionaryPtr ScanSymbolsInCodePoints(const std::u32string& lineText) override;

    // Block and continuation queries (text without line end and leading
    // white space; the state in force at the line's start).
    int64_t IsBlockStart(const std::string& lineText, const std::string& state,
                         std::string& newState, BlockRulePtr& rule) override;
    bool IsBlockEnd(const std::string& lineText, const std::string& state, std::string& newState,
                    BlockRulePtr& rule) override;
    int64_t IsLineContinuation(const std::string& lineText) const override;
    virtual int64_t LineContinuationIndent() const;
    virtual bool SupportsCodeBlocks() const;

    // Reading and writing definition files.
    virtual bool LoadFromXml(const FolderItem& file);
    virtual bool LoadFromXml(const std::string& text);
    virtual bool SaveAsXml(const FolderItem& file);
    virtual std::string ToXML() const;

    // The symbols of one line (none found: empty), by name; a later match of
    // a name replaces the earlier one in its place.
    virtual std::vector<FoundSymbol> FindSymbols(const std::u32string& lineText);
    // The line model's form: DocumentSymbol objects keyed by name, or none.
    DictionaryPtr ScanSymbols(const std::string& lineText) override;
    // False when no symbol can be found in the text (a quick look for the
    // text each symbol's expression starts with); true when one may be.
    bool MayHoldSymbol(std::u32string_view text) const;

    static std::string ColorToText(Color colour) { return HighlightPatterns::ColorToText(colour); }

    bool CaseSensitive() const { return _caseSensitive; }
    void SetCaseSensitive(bool value);
    Color DefaultColor() const { return _defaultColor; }
    void SetDefaultColor(Color colour) {
        _defaultColor = colour;
        mPlainKey = 0;
    }
    const std::string& Name() const { return _name; }
    void SetName(const std::string& name) { _name = name; }

    // Read access for the writer, the tests and the benchmarks.
    HighlightContextPtr PlaceholderContextDef() const { return mPlaceholderContextDef; }
    const std::vector<HighlightContextPtr>& SubContexts() const { return subContexts; }
    const std::vector<int64_t>& SubExpressionIndex() const { return subExpressionIndex; }
    int64_t SubExpressionCount() const { return subExpressionCount; }
    const RegEx& ContextRegex() const { return mContextRegex; }
    // Whether lines of ASCII text are matched natively (AsciiPattern).
    bool MatchesNatively() const { return mNative != nullptr; }
    const RegEx& SymbolRegex() const { return mSymbolRegex; }
    const std::vector<SymbolsDefinitionPtr>& Symbols() const { return mSymbols; }
    const std::vector<int64_t>& SymbolIndex() const { return symbolIndex; }
    int64_t SymbolCount() const { return symbolCount; }
    using StartMarkers = std::vector<std::pair<std::string, std::vector<BlockStartMarker>>>;
    using EndMarkers = std::vector<std::pair<std::string, std::vector<BlockEndMarker>>>;
    const StartMarkers& BlockStartDef() const { return blockStartDef; }
    const EndMarkers& BlockEndDef() const { return blockEndDef; }
    const std::vector<std::pair<BlockMarkerExpressionPtr, double>>& LineContinuationDef() const {
        return lineContinuationDef;
    }
    // Every keyword of the contexts, sorted.
    std::vector<std::string> Keywords() const;

    // Building (the reader's steps; also for definitions made in code).
    void addContext(const HighlightContextPtr& context);
    void addSymbol(const SymbolsDefinitionPtr& symbol);
    void SetPlaceholderContext(const HighlightContextPtr& context) {
        mPlaceholderContextDef = context;
    }

private:
    void refreshSearchString();
    void BuildWrappingGroups();
    void fixSubExpressionCount(const std::string& pattern);
    void fixSymbolCount(const std::string& pattern);
    bool LoadDocument(const std::string& text);
    // The line model's form of found symbols (none: no dictionary).
    static DictionaryPtr MakeSymbols(std::vector<FoundSymbol>&& found);
    void CompileAll();
    // Makes the native forms of the top-level alternation and of every
    // context (AsciiPattern); without them every line goes to the engine.
    void BuildNative();
    HighlightContextPtr HighlightNative(std::u32string_view text, HighlightSink& sink,
                                        const HighlightContextPtr& startContext);

    StartMarkers blockStartDef;
    EndMarkers blockEndDef;
    std::vector<std::pair<BlockMarkerExpressionPtr, double>> lineContinuationDef;
    RegEx mContextRegex;
    RegEx mSymbolRegex;
    HighlightContextPtr mPlaceholderContextDef;
    std::vector<HighlightContextPtr> subContexts;
    int64_t subExpressionCount = 0;
    std::vector<int64_t> subExpressionIndex;
    WrappingGroups mWrapping;
    // WhitespaceComesFirst for the top-level contexts (set with mWrapping).
    bool mWhitespaceFirst = false;
    // The native form of the top-level alternation, its alternatives'
    // contexts (the enabled ones, in order); none while the engine matches
    // every line.
    std::unique_ptr<AsciiAlternation> mNative;
    std::vector<HighlightContext*> mNativeContexts;
    int64_t symbolCount = 0;
    std::vector<int64_t> symbolIndex;
    std::string symbolPattern;
    std::vector<SymbolsDefinitionPtr> mSymbols;
    // Text one of which every symbol contains (HighlightPatterns::
    // RequiredLiteral), so that a line without any is not searched; empty
    // when some symbol has none.
    std::vector<std::string> mSymbolLiterals;
    bool mEverySymbolHasLiteral = true;
    bool _caseSensitive = false;
    Color _defaultColor;
    // The key of the plain text's style (RunStyle::Key), taken anew when
    // first needed after a change.
    uint64_t mPlainKey = 0;
    HighlightStyle::PackedKinds mPlainKinds;
    std::string _name;
};
using HighlightDefinitionPtr = std::shared_ptr<HighlightDefinition>;
