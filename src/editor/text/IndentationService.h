#pragma once
// IndentationService: the indentation rules of a document's lines, without
// a window: a line's block state brought up to date with its text, the
// block start a block end closes, the indent a line really has and the
// indent it should get by the syntax definition's block and
// line-continuation rules. The control makes the edits that put an indent
// into the text.
//
// Stored mode (indentVisually off): an indent counts levels, measured in
// the tab width (a tab goes to the next tab stop, a space one column on,
// and TabWidth columns make a level), and written into the text in the
// line's own kind: TabWidth spaces a level in a line indented with spaces,
// tabs otherwise. Visual mode: an indent counts pixels that painting adds.
#include "editor/text/IHighlightDefinition.h"
#include "editor/text/TextDocument.h"
#include "editor/text/TextLine.h"

#include <cstdint>
#include <string>

struct IndentationSettings {
    int64_t tabWidth = 4;
    bool indentVisually = false;
    // What one level adds in visual mode.
    int64_t indentPixels = 16;
};

class IndentationService {
public:
    // Without a definition no line has block state and every indent is 0.
    IndentationService(TextDocument& document, IHighlightDefinition* definition,
                       IndentationSettings settings)
        : mDocument(document), mDefinition(definition), mSettings(settings) {}

    // The number of leading spaces and tabs (and form feeds, vertical tabs).
    static size_t LeadingWhitespace(const std::string& s);
    // The line's text without its delimiter.
    std::string LineText(const TextLine& line);

    // Brings the line's block and indentation state up to date with its
    // text; true when the line now ends a block.
    bool RefreshBlockState(int64_t line);
    // The line of the block start that the block end on `line` closes, or
    // -1. Lines before it that never had their block state get it on the
    // way.
    int64_t BlockStartOf(int64_t line);
    // The indent the line really has: in stored mode worked out from its
    // leading white space and kept on the line (unless it waits for its
    // indentation); in visual mode the indent painting adds.
    int64_t ActualIndent(const TextLinePtr& line);
    // The indent line n should get: a block end that of its block's start
    // (or of the line above, without one); another line that of the line
    // above plus its block's indentation, or plus the continuation the
    // line above asks for (a continued run keeps the indent of its first
    // line, and the line after the run returns to it). Updates the line's
    // continuation mark.
    int64_t TargetIndent(int64_t n, TextLine& line);
    // Whether new indentation of line n is made of spaces: the line's own
    // leading white space, or, where it has none, that of the nearest line
    // above that has some, is spaces only, a level (TabWidth) or more.
    bool IndentsWithSpaces(int64_t n);
    // The leading white space of `levels` levels for line n, in its kind.
    std::string IndentText(int64_t n, int64_t levels);

private:
    TextDocument& mDocument;
    IHighlightDefinition* mDefinition;
    IndentationSettings mSettings;
};
