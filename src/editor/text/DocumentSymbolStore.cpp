#include "editor/text/DocumentSymbolStore.h"

#include "platform/Yield.h"

#include <utility>

namespace {
// The line's first symbol as a copy at its absolute offset; none when the
// line does not exist or holds no symbol.
DocumentSymbolPtr FirstSymbol(LineManager& table, int64_t index) {
    TextLinePtr line = table.getLine(index);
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

void DocumentSymbolStore::LineHighlighted(LineManager& table, int64_t line) {
    if (line < 0 || line >= table.Count() || !table.IsLineMade(line))
        return;
    TextLinePtr l = table.getLine(line);
    if (!l || !l->LineSymbols || l->LineSymbols->Count() == 0)
        return;
    if (!mLines)
        mLines = Dictionary::Create();
    const Variant key{ObjectPtr(l)};
    if (!mLines->HasKey(key))
        mLines->SetValue(key, Variant());
}

void DocumentSymbolStore::LinesRemoved(const LineManager* table, const DictionaryPtr& removed) {
    if (!mLines || !removed)
        return;
    if (removed->Count() <= 3) {
        for (const Variant& key : removed->Keys()) {
            mLines->Remove(key);
            Cooperative::YieldPoint();
        }
        return;
    }
    // Many lines at once: the table sends these only for lines it takes
    // out (a new text, a removed stretch), and the notice arrives queued,
    // when they have left the table. So the set keeps the lines still in
    // the table, found in one pass without looking keys up; removing one
    // key at a time would move the rest of the set for each of them.
    auto inTable = [table](const Variant& key) {
        const auto line = std::dynamic_pointer_cast<TextLine>(key.ObjectValue());
        return line && table && line->Owner() == table;
    };
    const size_t count = mLines->Count();
    size_t i = 0;
    while (i < count && inTable(mLines->Key(i)))
        ++i;
    if (i == count)
        return;
    std::vector<std::pair<Variant, Variant>> kept;
    kept.reserve(count);
    for (i = 0; i < count; ++i) {
        const Variant& key = mLines->Key(i);
        if (inTable(key))
            kept.emplace_back(key, mLines->ValueAt(i));
    }
    mLines->Clear();
    for (const auto& [key, value] : kept)
        mLines->SetValue(key, value);
}

void DocumentSymbolStore::Clear() {
    if (mLines)
        mLines->Clear();
}

std::shared_ptr<std::vector<DocumentSymbolPtr>> DocumentSymbolStore::Symbols() const {
    if (!mLines)
        return nullptr;
    auto out = std::make_shared<std::vector<DocumentSymbolPtr>>();
    for (const Variant& key : mLines->Keys()) {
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
        const int64_t o = OpeningBlockLine(table, i);
        if (o < 0 || o > i)
            return nullptr;
        if (auto s = FirstSymbol(table, o))
            return s;
        if (auto s = FirstSymbol(table, o - 1))
            return s;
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
