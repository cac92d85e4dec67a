#pragma once
// What the line model asks of a syntax definition. The syntax-highlighting
// library implements it (its HighlightDefinition); the line model keeps the
// definition's contexts and block rules as opaque objects compared by
// identity, so it needs nothing else of that library.
#include "editor/text/LineRuns.h"
#include "editor/text/TextSegment.h"
#include "platform/Dictionary.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A highlighting context of a definition (defined by the highlighter). A
// line keeps the one open at its end and hands it to the next line.
class HighlightContext;
using HighlightContextPtr = std::shared_ptr<HighlightContext>;
// The identity of a block-start marker: the start and the end line of one
// block hold the same object.
using BlockRulePtr = ObjectPtr;

class IHighlightDefinition {
public:
    virtual ~IHighlightDefinition() = default;

    // Appends to segments the styled segments that cover lineText in order,
    // and to placeholders the placeholders found in it (also appended to
    // segments), offsets counted from the start of lineText. startContext is
    // the context open at the start (none: null); returns the one open at
    // the end. Neither array is emptied first.
    virtual HighlightContextPtr Highlight(const std::string& lineText,
                                          std::vector<TextSegmentPtr>& segments,
                                          std::vector<TextPlaceholderPtr>& placeholders,
                                          const HighlightContextPtr& startContext) = 0;
    // Sets stateOut to stateIn, then tries the block-start markers whose
    // condition is stateIn; at the first that matches it sets stateOut to
    // its new state (when it has one) and rule to its identity and returns
    // its indent. None matching: 0, rule unchanged.
    virtual int64_t IsBlockStart(const std::string& lineText, const std::string& stateIn,
                                 std::string& stateOut, BlockRulePtr& rule) = 0;
    // The same for block-end markers; rule becomes the identity of the
    // start marker the end marker is paired with. None matching: false.
    // The line model passes one string as both stateIn and stateOut.
    virtual bool IsBlockEnd(const std::string& lineText, const std::string& stateIn,
                            std::string& stateOut, BlockRulePtr& rule) = 0;
    // The DocumentSymbols found in lineText keyed by name (values are
    // DocumentSymbol objects), or null when there is none.
    virtual DictionaryPtr ScanSymbols(const std::string& lineText) = 0;
    // How many levels the line lineText asks the next line to be indented
    // by as its continuation; 0 (the default) for none.
    virtual int64_t IsLineContinuation(const std::string& /*lineText*/) const { return 0; }

    // The same two for a line given as code points, the runs collected in
    // runs (emptied first). The line model uses these; a definition that
    // can read code points and hand out plain runs overrides them. By
    // default they go through the UTF-8 forms above.
    virtual HighlightContextPtr HighlightCodePoints(const std::u32string& lineText, LineRuns& runs,
                                                    const HighlightContextPtr& startContext);
    virtual DictionaryPtr ScanSymbolsInCodePoints(const std::u32string& lineText);
};
using IHighlightDefinitionPtr = std::shared_ptr<IHighlightDefinition>;
