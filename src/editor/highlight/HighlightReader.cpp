// The reader of syntax definition files.
//
// The document's first node must be the element highlightDefinition
// (element names compare without regard to case), version at most 1.4. Its
// children are read in document order: name, blockStartMarker /
// blockEndMarker (paired in order: one start pending at a time), the
// lineContinuationMarker, symbols, placeholders and contexts; any other
// element is passed over. An element whose text is read must have a child
// node. Every failure of the file, an expression the engine refuses
// included, ends the load with False; programming errors are not caught.
#include "editor/highlight/HighlightDefinition.h"

#include "platform/NumberText.h"
#include "platform/Text.h"

#include <cstdlib>

namespace {

// Nesting of contexts beyond this is refused: each level copies its
// children's patterns, and the tokenizer recurses once per level.
constexpr int kMaxContextDepth = 64;

struct ReadError {};

bool NameIs(const XmlNode& node, const char* name) {
    return Text::EqualsIgnoreCase(node.Name(), name);
}

// The text of an element: that of its first child node.
std::string ElementText(const XmlNode& node) {
    const XmlNode child = node.FirstChild();
    if (child.IsNull())
        throw ReadError();
    return child.Value();
}

// The decimal number at the start of a text; 0 when there is none.
double ReadNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        ++j;
    const size_t digits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9')
        ++j;
    bool any = j > digits;
    if (j < text.size() && text[j] == '.') {
        ++j;
        const size_t fraction = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        any = any || j > fraction;
    }
    if (!any)
        return 0;
    double value = 0;
    NumberText::Parse(std::string_view(text).substr(i, j - i), value);
    return value;
}

bool YN2Bool(const std::string& text) {
    return Text::EqualsIgnoreCase(text, "yes");
}

// Flags: on only for "true"; unset (empty) leaves the value alone.
void ReadFlag(const XmlNode& node, const char* name, bool& target) {
    const std::string v = node.GetAttribute(name);
    if (!v.empty())
        target = Text::EqualsIgnoreCase(v, "true");
}

template <typename List, typename Marker>
void AppendMarker(List& list, const std::string& condition, Marker marker) {
    for (auto& entry : list)
        if (Text::EqualsIgnoreCase(entry.first, condition)) {
            entry.second.push_back(std::move(marker));
            return;
        }
    list.emplace_back(condition, std::vector<Marker>{std::move(marker)});
}

// A comment, processing instruction or document type before the root
// element makes it not the document's first node.
bool RootIsFirstNode(const std::string& text) {
    size_t i = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    auto skipSpace = [&] {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
    };
    skipSpace();
    if (text.compare(i, 5, "<?xml") == 0 && i + 5 < text.size() &&
        (text[i + 5] == ' ' || text[i + 5] == '\t' || text[i + 5] == '\r' || text[i + 5] == '\n' ||
         text[i + 5] == '?')) {
        const size_t end = text.find("?>", i);
        if (end == std::string::npos)
            return false;
        i = end + 2;
        skipSpace();
    }
    return i + 1 < text.size() && text[i] == '<' && text[i + 1] != '!' && text[i + 1] != '?';
}

void ReadContext(HighlightContext& context, const XmlNode& node, int depth);

} // namespace

void HighlightContext::LoadFromXmlNode(const XmlNode& node, int depth) {
    ReadContext(*this, node, depth);
}

namespace {

void ReadContext(HighlightContext& context, const XmlNode& node, int depth) {
    if (depth > kMaxContextDepth)
        throw ReadError();
    context.SetName(node.GetAttribute("name"));
    context.SetHighlightColor(HighlightPatterns::ParseColor(node.GetAttribute("highlightColor")));
    const std::string background = node.GetAttribute("backgroundColor");
    if (!background.empty())
        context.SetBackgroundColor(HighlightPatterns::ParseColor(background));
    bool bold = context.Bold(), italic = context.Italic(), underline = context.Underline();
    ReadFlag(node, "bold", bold);
    ReadFlag(node, "italic", italic);
    ReadFlag(node, "underline", underline);
    context.SetBold(bold);
    context.SetItalic(italic);
    context.SetUnderline(underline);
    context.SetEnabled(!Text::EqualsIgnoreCase(node.GetAttribute("enabled"), "false"));
    for (XmlNode child = node.FirstChildElement(); child; child = child.NextSiblingElement()) {
        if (NameIs(child, "startRegEx")) {
            context.SetStartRegEx(ElementText(child));
        } else if (NameIs(child, "endRegEx")) {
            context.SetEndRegEx(ElementText(child));
        } else if (NameIs(child, "entryRegEx")) {
            context.SetEntryRegEx(ElementText(child));
        } else if (NameIs(child, "keywords") || NameIs(child, "regExes")) {
            const bool isKeywords = NameIs(child, "keywords");
            for (XmlNode s = child.FirstChild(); s; s = s.NextSibling()) {
                if (s.GetKind() == XmlNode::Kind::Comment)
                    continue;
                if (isKeywords)
                    context.addKeyword(ElementText(s));
                else
                    context.addRegEx(ElementText(s));
            }
        } else if (NameIs(child, "highlightContext")) {
            auto sub = HighlightContext::Create(context.Scanner().CaseSensitive(), true);
            sub->LoadFromXmlNode(child, depth + 1);
            context.addSubContext(sub);
        }
    }
}

} // namespace

void SymbolsDefinition::loadFromXmlNode(const XmlNode& node) {
    SetType(node.GetAttribute("type"));
    for (XmlNode child = node.FirstChildElement(); child; child = child.NextSiblingElement())
        if (NameIs(child, "entryRegEx"))
            SetEntryRegex(ElementText(child));
}

bool HighlightDefinition::LoadFromXml(const FolderItem& file) {
    std::string content;
    if (!file.IsValid() || !Files::ReadAll(file, content))
        return false;
    return LoadFromXml(content);
}

bool HighlightDefinition::LoadFromXml(const std::string& text) {
    // A file that breaks the format or holds an expression the engine
    // refuses ends the load; anything else is a programming error and goes
    // on to the unhandled-exception handler.
    try {
        return LoadDocument(text);
    } catch (const ReadError&) {
        return false;
    } catch (const RegExSearchPatternException&) {
        return false;
    }
}

bool HighlightDefinition::LoadDocument(const std::string& text) {
    if (!RootIsFirstNode(text))
        return false;
    XmlDocument doc;
    if (!doc.LoadXml(text))
        return false;
    const XmlNode root = doc.DocumentElement();
    if (!NameIs(root, "highlightDefinition"))
        return false;
    if (ReadNumber(root.GetAttribute("version")) > 1.4)
        return false;
    BlockMarkerExpressionPtr pending;
    for (XmlNode child = root.FirstChildElement(); child; child = child.NextSiblingElement()) {
        if (NameIs(child, "name")) {
            SetName(ElementText(child));
        } else if (NameIs(child, "blockStartMarker")) {
            if (pending)
                return false;
            BlockStartMarker marker;
            marker.newStateGiven = child.HasAttribute("newstate");
            marker.newState = child.GetAttribute("newstate");
            marker.indent = ReadNumber(child.GetAttribute("indent"));
            marker.expression = std::make_shared<BlockMarkerExpression>(ElementText(child));
            pending = marker.expression;
            AppendMarker(blockStartDef, child.GetAttribute("condition"), std::move(marker));
        } else if (NameIs(child, "blockEndMarker")) {
            if (!pending)
                return false;
            BlockEndMarker marker;
            marker.newStateGiven = child.HasAttribute("newstate");
            marker.newState = child.GetAttribute("newstate");
            marker.expression = std::make_shared<BlockMarkerExpression>(ElementText(child));
            marker.startRule = pending;
            pending.reset();
            AppendMarker(blockEndDef, child.GetAttribute("condition"), std::move(marker));
        } else if (NameIs(child, "lineContinuationMarker")) {
            lineContinuationDef.emplace_back(
                std::make_shared<BlockMarkerExpression>(ElementText(child)),
                ReadNumber(child.GetAttribute("indent")));
        } else if (NameIs(child, "symbols")) {
            for (XmlNode s = child.FirstChildElement(); s; s = s.NextSiblingElement()) {
                if (!NameIs(s, "symbol"))
                    continue;
                auto symbol = std::make_shared<SymbolsDefinition>();
                symbol->loadFromXmlNode(s);
                addSymbol(symbol);
            }
        } else if (NameIs(child, "placeholders")) {
            auto placeholder = HighlightContext::Create(false, false);
            mPlaceholderContextDef = placeholder;
            placeholder->SetEntryRegEx(ElementText(child));
            placeholder->isPlaceholder = true;
            placeholder->SetName("Placeholders");
            const std::string fore = child.GetAttribute("highlightColor");
            if (!fore.empty())
                placeholder->SetHighlightColor(HighlightPatterns::ParseColor(fore));
            const std::string back = child.GetAttribute("backgroundColor");
            if (!back.empty())
                placeholder->SetBackgroundColor(HighlightPatterns::ParseColor(back));
            bool bold = false, italic = false, underline = false;
            ReadFlag(child, "bold", bold);
            ReadFlag(child, "italic", italic);
            ReadFlag(child, "underline", underline);
            placeholder->SetBold(bold);
            placeholder->SetItalic(italic);
            placeholder->SetUnderline(underline);
            placeholder->SetEnabled(
                !Text::EqualsIgnoreCase(child.GetAttribute("enabled"), "false"));
            addContext(placeholder);
        } else if (NameIs(child, "contexts")) {
            SetDefaultColor(HighlightPatterns::ParseColor(child.GetAttribute("defaultColor")));
            SetCaseSensitive(YN2Bool(child.GetAttribute("caseSensitive")));
            // Every child counts as a context, whatever its name.
            for (XmlNode c = child.FirstChild(); c; c = c.NextSibling()) {
                auto context = HighlightContext::Create(CaseSensitive(), true);
                context->LoadFromXmlNode(c, 1);
                addContext(context);
            }
        }
    }
    // Every expression is compiled now, so a definition that loaded never
    // meets a pattern the engine refuses while it colours lines.
    CompileAll();
    return true;
}
