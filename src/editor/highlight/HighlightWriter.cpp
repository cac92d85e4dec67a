// The writer of syntax definition files: the counterpart of the reader.
//
// The layout comes from whitespace text around the elements: each element on
// a line of its own, one tab per level below the root. What it writes always
// reads again: every block-start marker is followed by the end marker paired
// with it, and no element is written without text (an empty name or
// placeholder expression is left out; an empty marker expression is written
// as an empty group, which matches the same).
#include "editor/highlight/HighlightDefinition.h"

#include "platform/Text.h"
#include "platform/Yield.h"

#include <cmath>

namespace {

constexpr const char* kLineEnd = "\n";
constexpr const char* kEmptyExpression = "(?:)";

void IndentNode(XmlNode& node, int64_t depth, bool closing) {
    std::string indent = kLineEnd;
    indent.append(size_t(std::max<int64_t>(depth, 0)), '\t');
    node.Parent().InsertTextBefore(indent, node);
    if (closing)
        node.AppendText(indent);
}

XmlNode AppendTextElement(XmlNode& parent, const char* name, const std::string& text,
                          int64_t depth) {
    XmlNode e = parent.AppendElement(name);
    e.AppendText(text);
    IndentNode(e, depth, false);
    return e;
}

std::string ColourAttribute(Color c) {
    std::string text = HighlightPatterns::ColorToText(c);
    text.insert(text.begin(), '#');
    return text;
}

std::string IndentText(double indent) {
    if (!std::isfinite(indent))
        return "0";
    return std::to_string(std::llround(indent));
}

const std::string& NonEmpty(const std::string& expression) {
    static const std::string empty = kEmptyExpression;
    return expression.empty() ? empty : expression;
}

bool Skipped(const HighlightContext& c) {
    return c.isPlaceholder || Text::EqualsIgnoreCase(c.Name(), HighlightPatterns::kWhitespaceName);
}

void WriteStyle(XmlNode& e, const HighlightContext& c) {
    if (c.HasBackgroundColor())
        e.SetAttribute("backgroundColor", ColourAttribute(c.BackgroundColor()));
    if (c.Bold())
        e.SetAttribute("bold", "true");
    if (c.Italic())
        e.SetAttribute("italic", "true");
    if (c.Underline())
        e.SetAttribute("underline", "true");
    if (!c.Enabled())
        e.SetAttribute("enabled", "false");
}

} // namespace

void HighlightContext::appendToXMLNode(XmlNode& parent, int64_t depth) const {
    XmlNode e = parent.AppendElement("highlightContext");
    e.SetAttribute("name", Name());
    e.SetAttribute("highlightColor", ColourAttribute(HighlightColor()));
    WriteStyle(e, *this);
    if (!StartRegEx().empty())
        AppendTextElement(e, "startRegEx", StartRegEx(), depth + 1);
    if (!EndRegEx().empty())
        AppendTextElement(e, "endRegEx", EndRegEx(), depth + 1);
    if (!EntryRegEx().empty())
        AppendTextElement(e, "entryRegEx", EntryRegEx(), depth + 1);
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"keywords", &Keywords()}, {"regExes", &RegExes()}};
    for (const auto& [name, list] : lists) {
        if (list->empty())
            continue;
        XmlNode group = e.AppendElement(name);
        for (const std::string& s : *list) {
            Cooperative::YieldPoint();
            AppendTextElement(group, "string", s, depth + 2);
        }
        IndentNode(group, depth + 1, true);
    }
    for (const auto& sub : SubContexts()) {
        Cooperative::YieldPoint();
        if (!Skipped(*sub))
            sub->appendToXMLNode(e, depth + 1);
    }
    IndentNode(e, depth, true);
}

void SymbolsDefinition::appendToXMLNode(XmlNode& parent, int64_t depth) const {
    XmlNode e = parent.AppendElement("symbol");
    e.SetAttribute("type", Type());
    if (!EntryRegex().empty())
        AppendTextElement(e, "entryRegEx", EntryRegex(), depth + 1);
    IndentNode(e, depth, true);
}

std::string HighlightDefinition::ToXML() const {
    XmlDocument doc;

    XmlNode root = doc.CreateDocumentElement("highlightDefinition");
    root.SetAttribute("version", "1.4");
    if (!Name().empty())
        AppendTextElement(root, "name", Name(), 1);

    // Each start marker directly followed by the end marker paired with it;
    // the one start marker a file can leave unpaired comes last, so that no
    // start stands pending before another.
    auto pairedEnd =
        [&](const BlockStartMarker& start) -> std::pair<const std::string*, const BlockEndMarker*> {
        for (const auto& [condition, ends] : blockEndDef)
            for (const BlockEndMarker& end : ends)
                if (end.startRule == start.expression)
                    return {&condition, &end};
        return {nullptr, nullptr};
    };
    for (const bool paired : {true, false}) {
        for (const auto& [condition, starts] : blockStartDef) {
            for (const BlockStartMarker& start : starts) {
                Cooperative::YieldPoint();
                const auto [endCondition, end] = pairedEnd(start);
                if ((end != nullptr) != paired)
                    continue;
                XmlNode s = AppendTextElement(root, "blockStartMarker",
                                              NonEmpty(start.expression->SearchPattern()), 1);
                if (!condition.empty())
                    s.SetAttribute("condition", condition);
                s.SetAttribute("indent", IndentText(start.indent));
                if (start.newStateGiven)
                    s.SetAttribute("newstate", start.newState);
                if (!end)
                    continue;
                XmlNode n = AppendTextElement(root, "blockEndMarker",
                                              NonEmpty(end->expression->SearchPattern()), 1);
                if (!endCondition->empty())
                    n.SetAttribute("condition", *endCondition);
                if (end->newStateGiven)
                    n.SetAttribute("newstate", end->newState);
            }
        }
    }
    for (const auto& [expression, indent] : lineContinuationDef) {
        Cooperative::YieldPoint();
        XmlNode n = AppendTextElement(root, "lineContinuationMarker",
                                      NonEmpty(expression->SearchPattern()), 1);
        n.SetAttribute("indent", IndentText(indent));
    }

    XmlNode symbols = root.AppendElement("symbols");
    for (const auto& symbol : mSymbols) {
        Cooperative::YieldPoint();
        symbol->appendToXMLNode(symbols, 2);
    }
    IndentNode(symbols, 1, true);

    if (mPlaceholderContextDef && !mPlaceholderContextDef->EntryRegEx().empty()) {
        const HighlightContext& p = *mPlaceholderContextDef;
        XmlNode e = root.AppendElement("placeholders");
        e.SetAttribute("highlightColor", ColourAttribute(p.HighlightColor()));
        WriteStyle(e, p);
        e.AppendText(p.EntryRegEx());
        IndentNode(e, 1, false);
    }

    XmlNode contexts = root.AppendElement("contexts");
    contexts.SetAttribute("defaultColor", ColourAttribute(DefaultColor()));
    contexts.SetAttribute("caseSensitive", CaseSensitive() ? "yes" : "no");
    for (const auto& c : subContexts) {
        Cooperative::YieldPoint();
        if (!Skipped(*c))
            c->appendToXMLNode(contexts, 2);
    }
    IndentNode(contexts, 1, true);
    // The root has no parent element: its indentation sits at document level.
    doc.InsertTextBefore(kLineEnd, root);
    root.AppendText(kLineEnd);

    XmlWriteOptions options;
    options.Indented = false;
    return doc.ToString(options);
}

bool HighlightDefinition::SaveAsXml(const FolderItem& file) {
    if (!file.IsValid())
        return false;
    // A file that cannot be written is reported by WriteAtomically as
    // false. Nothing else is caught: a thread's stop at one of ToXML's yield
    // points ends the thread, and programming errors go on to the
    // unhandled-exception handler.
    return Files::WriteAtomically(file, ToXML());
}
