#pragma once
// DocumentSymbolStore: which lines of a document hold symbols, and the
// symbols handed out from them.
//
// The set is kept by line object, in the order the lines were found: a line
// joins when it is highlighted and holds symbols, and leaves when the line
// table takes it out (its notice of removed lines arrives queued, after the
// lines have left the table). Handed-out symbols are copies with absolute
// offsets; a line's own symbols count from the line's start.
//
// The symbol that governs a line is its own first symbol, else the one on
// the line before a block start, else the one at the opening of the
// enclosing block (or the line before it), searched outward.
#include "editor/text/DocumentSymbol.h"
#include "editor/text/LineManager.h"
#include "platform/Dictionary.h"

#include <cstdint>
#include <memory>
#include <vector>

class DocumentSymbolStore {
public:
    // The highlighted line joins the set when it holds symbols. Only a made
    // line can hold any: looking is left to the made lines.
    void LineHighlighted(LineManager& table, int64_t line);
    // The lines the table took out leave the set.
    void LinesRemoved(const LineManager* table, const DictionaryPtr& removed);
    void Clear();

    // Every symbol, line by line in the set's order; null before any line
    // with symbols joined.
    std::shared_ptr<std::vector<DocumentSymbolPtr>> Symbols() const;
    // The number of lines that hold symbols.
    int64_t LineCount() const { return mLines ? int64_t(mLines->Count()) : 0; }

    static DocumentSymbolPtr SymbolAtLine(LineManager& table, int64_t line);
    // The block start above the line (the line itself when it opens one), or -1.
    static int64_t OpeningBlockLine(LineManager& table, int64_t line);

private:
    DictionaryPtr mLines;
};
