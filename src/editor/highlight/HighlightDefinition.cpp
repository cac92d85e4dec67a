#include "editor/highlight/HighlightDefinition.h"

#include "editor/highlight/HighlightStyle.h"
#include "platform/Text.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsWhitespaceName(const std::string& name) {
    return Text::EqualsIgnoreCase(name, HighlightPatterns::kWhitespaceName);
}

template <typename List> const auto* FindCondition(const List& list, const std::string& condition) {
    for (const auto& entry : list)
        if (Text::EqualsIgnoreCase(entry.first, condition))
            return &entry.second;
    return static_cast<decltype(&list.front().second)>(nullptr);
}

int64_t ToInteger(double value) {
    if (!std::isfinite(value))
        return 0;
    return int64_t(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

} // namespace

HighlightDefinition::HighlightDefinition() {
    mContextRegex.SetDotMatchAll(true);
    auto ws = HighlightContext::Create(false, false);
    ws->SetEntryRegEx(HighlightPatterns::kWhitespacePattern);
    ws->SetName(HighlightPatterns::kWhitespaceName);
    addContext(ws);
}

void HighlightDefinition::addContext(const HighlightContextPtr& context) {
    if (!context)
        return;
    subContexts.push_back(context);
    subExpressionIndex.push_back(-1);
    if (context != mPlaceholderContextDef)
        context->SetPlaceholderContextDef(mPlaceholderContextDef);
    refreshSearchString();
}

void HighlightDefinition::refreshSearchString() {
    subExpressionCount = 0;
    std::string pattern;
    for (size_t i = 0; i < subContexts.size(); ++i) {
        const auto& c = subContexts[i];
        if (!c->Enabled()) {
            subExpressionIndex[i] = -1;
            continue;
        }
        ++subExpressionCount;
        subExpressionIndex[i] = subExpressionCount;
        const std::string p = c->ContextSearchPattern();
        fixSubExpressionCount(p);
        if (!pattern.empty())
            pattern += '|';
        pattern += '(';
        pattern += p;
        pattern += ')';
    }
    mContextRegex.SetSearchPattern(pattern);
}

void HighlightDefinition::fixSubExpressionCount(const std::string& pattern) {
    subExpressionCount += HighlightPatterns::CountCaptureGroups(pattern);
}

void HighlightDefinition::fixSymbolCount(const std::string& pattern) {
    symbolCount += HighlightPatterns::CountCaptureGroups(pattern);
}

std::vector<std::string> HighlightDefinition::Keywords() const {
    std::vector<std::string> list;
    for (const auto& c : subContexts)
        c->ListKeywords(list);
    std::sort(list.begin(), list.end());
    return list;
}

bool HighlightDefinition::ContextEnabled(const std::string& name) const {
    for (const auto& c : subContexts)
        if (Text::EqualsIgnoreCase(c->Name(), name))
            return c->Enabled();
    return false;
}

void HighlightDefinition::SetContextEnabled(const std::string& name, bool value) {
    for (const auto& c : subContexts) {
        if (!Text::EqualsIgnoreCase(c->Name(), name))
            continue;
        if (c->Enabled() != value) {
            c->SetEnabled(value);
            refreshSearchString();
        }
        return;
    }
}

std::vector<HighlightContextPtr> HighlightDefinition::Contexts() const {
    std::vector<HighlightContextPtr> out;
    for (const auto& c : subContexts)
        if (c->Enabled() && !IsWhitespaceName(c->Name()))
            out.push_back(c);
    return out;
}

void HighlightDefinition::SetCaseSensitive(bool value) {
    _caseSensitive = value;
    mContextRegex.SetCaseSensitive(value);
}

void HighlightDefinition::CompileAll() {
    mContextRegex.Compile();
    for (const auto& c : subContexts)
        c->CompileAll();
    if (mPlaceholderContextDef)
        mPlaceholderContextDef->CompileAll();
    if (!symbolPattern.empty())
        mSymbolRegex.Compile();
    for (const auto& [condition, list] : blockStartDef)
        for (const auto& m : list)
            m.expression->Compile();
    for (const auto& [condition, list] : blockEndDef)
        for (const auto& m : list)
            m.expression->Compile();
    for (const auto& [expression, indent] : lineContinuationDef)
        expression->Compile();
}

// ---- The line tokenizer ----

HighlightContextPtr HighlightDefinition::Highlight(const std::string& lineText, HighlightSink& sink,
                                                   const HighlightContextPtr& startContext) {
    return Highlight(Text::Utf8ToUtf32(lineText), sink, startContext);
}

HighlightContextPtr HighlightDefinition::Highlight(const std::u32string& text, HighlightSink& sink,
                                                   const HighlightContextPtr& startContext) {
    const RunStyle plain{_defaultColor, Color(), false, false, false};
    RegEx& searcher = mContextRegex;
    HighlightContextPtr pending = startContext;
    std::optional<RegExMatch> match;
    if (!pending)
        match = searcher.Search(text);
    HighlightContextPtr result;
    int64_t done = 0;
    while (match || pending) {
        HighlightContextPtr context;
        int64_t position = 0, length = 0;
        if (pending) {
            context = std::move(pending);
            pending.reset();
        } else {
            const int64_t group = WrappingGroup(*match);
            const int64_t k = group < 0 ? -1 : FindGroupIndex(subExpressionIndex, group);
            if (k < 0)
                break;
            context = subContexts[size_t(k)];
            position = match->SubExpressionStartB(0);
            length = match->SubExpressionLength(0);
        }
        if (position > done)
            HighlightStyle::EmitText(
                sink, done, std::u32string_view(text).substr(size_t(done), size_t(position - done)),
                plain);
        if (!context->isPlaceholder) {
            if (context->Highlight(text, position, length, 0, searcher, sink))
                result = context;
        } else {
            HighlightStyle::EmitPlaceholder(sink, 0, *match, *context);
        }
        done = std::max(done, searcher.SearchStartPosition());
        match = searcher.Search();
    }
    if (int64_t(text.size()) > done)
        HighlightStyle::EmitText(sink, done, std::u32string_view(text).substr(size_t(done)), plain);
    return result;
}

// ---- Symbols ----

void HighlightDefinition::addSymbol(const SymbolsDefinitionPtr& symbol) {
    if (!symbol)
        return;
    mSymbols.push_back(symbol);
    ++symbolCount;
    symbolIndex.push_back(symbolCount);
    if (!symbolPattern.empty())
        symbolPattern += '|';
    symbolPattern += '(';
    symbolPattern += symbol->EntryRegex();
    symbolPattern += ')';
    fixSymbolCount(symbol->EntryRegex());
    mSymbolRegex.SetSearchPattern(symbolPattern);
}

std::vector<FoundSymbol> HighlightDefinition::ScanSymbols(const std::string& lineText) {
    return ScanSymbols(Text::Utf8ToUtf32(lineText));
}

std::vector<FoundSymbol> HighlightDefinition::ScanSymbols(const std::u32string& text) {
    std::vector<FoundSymbol> found;
    if (mSymbols.empty())
        return found;
    for (auto m = mSymbolRegex.Search(text); m; m = mSymbolRegex.Search()) {
        Cooperative::YieldPoint();
        const int64_t group = WrappingGroup(*m);
        const int64_t k = group < 0 ? -1 : FindGroupIndex(symbolIndex, group);
        if (k < 0 || k >= int64_t(mSymbols.size()))
            break;
        const std::string name = Text::Trim(m->SubExpressionString(0));
        if (name.empty())
            continue;
        FoundSymbol symbol{name, m->SubExpressionStartB(0), mSymbols[size_t(k)]->Type()};
        auto same = std::find_if(found.begin(), found.end(), [&](const FoundSymbol& s) {
            return Text::EqualsIgnoreCase(s.Name, name);
        });
        if (same != found.end())
            *same = symbol;
        else
            found.push_back(symbol);
    }
    return found;
}

// ---- Block and continuation queries ----

int64_t HighlightDefinition::IsBlockStart(const std::string& lineText, const std::string& state,
                                          std::string& newState, BlockRule& rule) const {
    newState = state;
    const auto* list = FindCondition(blockStartDef, state);
    if (!list)
        return 0;
    for (const auto& marker : *list) {
        if (!marker.expression->Search(lineText))
            continue;
        if (marker.newStateGiven)
            newState = marker.newState;
        rule = marker.expression;
        return ToInteger(marker.indent);
    }
    return 0;
}

bool HighlightDefinition::IsBlockEnd(const std::string& lineText, const std::string& state,
                                     std::string& newState, BlockRule& rule) const {
    newState = state;
    const auto* list = FindCondition(blockEndDef, state);
    if (!list)
        return false;
    for (const auto& marker : *list) {
        if (!marker.expression->Search(lineText))
            continue;
        if (marker.newStateGiven)
            newState = marker.newState;
        rule = marker.startRule;
        return true;
    }
    return false;
}

int64_t HighlightDefinition::IsLineContinuation(const std::string& lineText) const {
    if (lineContinuationDef.empty())
        return 0;
    const auto& [expression, indent] = lineContinuationDef.front();
    return expression->Search(lineText) ? ToInteger(indent) : 0;
}

int64_t HighlightDefinition::LineContinuationIndent() const {
    const auto* list = FindCondition(blockStartDef, std::string());
    if (!list || list->empty())
        return 0;
    return ToInteger(list->front().indent);
}

bool HighlightDefinition::SupportsCodeBlocks() const {
    return !blockStartDef.empty() && !blockEndDef.empty();
}
