// Document symbols: every symbol of the text, and the symbol that governs a
// line (its own, else the one at the opening of the enclosing block,
// searched outward). Handed-out symbols are copies with absolute offsets.
#include "editor/control/CodeEditField.h"

namespace {
// The line's first symbol as a copy at its absolute offset; none when the
// line does not exist or holds no symbol.
DocumentSymbolPtr FirstSymbol(const LineManagerPtr& table, int64_t index) {
    TextLinePtr line = table ? table->getLine(index) : nullptr;
    if (!line || !line->LineSymbols || line->LineSymbols->Count() == 0)
        return nullptr;
    auto stored =
        std::dynamic_pointer_cast<DocumentSymbol>(line->LineSymbols->ValueAt(0).ObjectValue());
    if (!stored)
        return nullptr;
    return std::make_shared<DocumentSymbol>(stored->Name, line->Offset() + stored->Offset,
                                            stored->Type);
}
} // namespace

std::shared_ptr<std::vector<DocumentSymbolPtr>> CodeEditField::DocumentSymbols() const {
    if (!CurrentDocumentSymbols)
        return nullptr;
    auto out = std::make_shared<std::vector<DocumentSymbolPtr>>();
    for (const Variant& key : CurrentDocumentSymbols->Keys()) {
        auto line = std::dynamic_pointer_cast<TextLine>(key.ObjectValue());
        if (!line || !line->LineSymbols)
            continue;
        const int64_t base = line->Offset();
        for (const Variant& value : line->LineSymbols->Values()) {
            auto s = std::dynamic_pointer_cast<DocumentSymbol>(value.ObjectValue());
            if (s)
                out->push_back(
                    std::make_shared<DocumentSymbol>(s->Name, base + s->Offset, s->Type));
        }
    }
    return out;
}

int64_t CodeEditField::SymbolCount() const {
    return CurrentDocumentSymbols ? int64_t(CurrentDocumentSymbols->Count()) : 0;
}

DocumentSymbolPtr CodeEditField::SymbolAtLine(int64_t line) {
    LineManagerPtr table = lines();
    // A loop, not recursion: each round moves to a line above the last.
    for (int64_t i = line;;) {
        if (i < 0 || i >= table->Count())
            return nullptr;
        if (auto s = FirstSymbol(table, i))
            return s;
        if (table->getLine(i)->isBlockStart(nullptr))
            if (auto s = FirstSymbol(table, i - 1))
                return s;
        const int64_t o = OpeningBlockLineForLine(i);
        if (o < 0 || o > i)
            return nullptr;
        if (auto s = FirstSymbol(table, o))
            return s;
        if (auto s = FirstSymbol(table, o - 1))
            return s;
        i = o - 1;
    }
}

int64_t CodeEditField::OpeningBlockLineForLine(int64_t line) {
    LineManagerPtr table = lines();
    const int64_t start = table->previousBlockStartLine(line, true);
    if (start >= 0)
        return start;
    TextLinePtr l = table->getLine(line);
    if (l && l->isBlockStart(nullptr))
        return line;
    return start;
}
