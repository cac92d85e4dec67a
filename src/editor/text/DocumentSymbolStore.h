#pragma once
// DocumentSymbolStore: which lines of a document hold symbols, and the
// symbols handed out from them.
//
// The symbols stay where colouring found them: on a line's object, or in
// the line table for a line without one (LineManager::AppendLineSymbolsAt),
// so a line takes its symbols along when it moves and when it leaves the
// table. The store only walks the table, in line order. Handed-out symbols
// are copies with absolute offsets; a line's own symbols count from the
// line's start.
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
    // A highlighted line that holds symbols makes the set exist: Symbols
    // answers null before.
    void LineHighlighted(LineManager& table, int64_t line);
    // Every line's symbols go (a new definition or a new text); the set
    // stays, empty.
    void Clear(LineManager* table);

    // Every symbol, line by line; null before any line with symbols was
    // highlighted.
    std::shared_ptr<std::vector<DocumentSymbolPtr>> Symbols(const LineManager* table) const;
    // The number of lines that hold symbols.
    int64_t LineCount(const LineManager* table) const;

    static DocumentSymbolPtr SymbolAtLine(LineManager& table, int64_t line);
    // The block start above the line (the line itself when it opens one), or -1.
    static int64_t OpeningBlockLine(LineManager& table, int64_t line);

private:
    bool mJoined = false;
};
