/*
 * Answers symbol queries by walking the line table; the one thing stored here is a flag that some
 * highlighted line had symbols. LineHighlighted sets that flag, and Symbols and LineCount report
 * nothing until it is set. SymbolAtLine does not consult it and searches the table directly.
 */
#include "editor/text/DocumentSymbolStore.h"

namespace {
// The line's first symbol as a copy at its absolute offset; none when the
// line does not exist or holds no symbol.
DocumentSymbolPtr FirstSymbol(const LineManager& table, int64_t index) {
    std::vector<DocumentSymbolPtr> found;
    table.AppendLineSymbolsAt(index, found);
    return found.empty() ? nullptr : found.front();
}
} // namespace

void DocumentSymbolStore::LineHighlighted(LineManager& table, int64_t line) {
    if (!mJoined && table.LineHasSymbolsAt(line))
        mJoined = true;
}

void DocumentSymbolStore::Clear(LineManager* table) {
    if (table)
        table->DropLineSymbols();
}

std::shared_ptr<std::vector<DocumentSymbolPtr>>
DocumentSymbolStore::Symbols(const LineManager* table) const {
    // Null means no symbols have been seen yet, while an empty vector means they were seen and are
    // gone, as after Clear.
    if (!mJoined)
        return nullptr;
    auto out = std::make_shared<std::vector<DocumentSymbolPtr>>();
    if (table)
        for (int64_t i = 0; i < table->Count(); ++i)
            table->AppendLineSymbolsAt(i, *out);
    return out;
}

int64_t DocumentSymbolStore::LineCount(const LineManager* table) const {
    int64_t count = 0;
    if (table && mJoined)
        for (int64_t i = 0; i < table->Count(); ++i)
            count += table->LineHasSymbolsAt(i) ? 1 : 0;
    return count;
}

DocumentSymbolPtr DocumentSymbolStore::SymbolAtLine(LineManager& table, int64_t line) {
    // A loop, not recursion: each round moves to a line above the last.
    for (int64_t i = line;;) {
        if (i < 0 || i >= table.Count())
            return nullptr;
        if (auto s = FirstSymbol(table, i))
            return s;
        if (table.getLine(i)->isBlockStart(nullptr))
            if (auto s = FirstSymbol(table, i - 1))
                return s;
        // The opening line may be the current line itself; a result below it would send the search
        // downward, so that ends it.
        const int64_t o = OpeningBlockLine(table, i);
        if (o < 0 || o > i)
            return nullptr;
        if (auto s = FirstSymbol(table, o))
            return s;
        if (auto s = FirstSymbol(table, o - 1))
            return s;
        // Because o is at most i, this is a smaller index each round, and the loop must end.
        i = o - 1;
    }
}

int64_t DocumentSymbolStore::OpeningBlockLine(LineManager& table, int64_t line) {
    const int64_t start = table.previousBlockStartLine(line, true);
    if (start >= 0)
        return start;
    TextLinePtr l = table.getLine(line);
    if (l && l->isBlockStart(nullptr))
        return line;
    return start;
}
