/*
 * Loads, edits and writes XML trees held by pugixml. Loading parses the text first and then checks
 * its bytes, its root and its nesting; a failed check empties the tree again and leaves a message
 * in mError. XmlNode methods wrap their raw pointer with N, let pugixml do the work and hand back
 * the pointer of the node found or made. Both ToXml and ToString write through Writer, whose text
 * and attribute values pass AppendEscaped. mDoc owns the nodes, so Clear, every load and
 * CreateDocumentElement end the life of earlier handles.
 */
#include "platform/Xml.h"

#include "platform/Text.h"
#include "platform/Utf8.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

namespace {

using pugi::xml_node;

// Wraps the raw pointer for one call. A null pointer gives pugixml's null node, which answers
// queries with empty results, so the methods that only read need no null test of their own.
xml_node N(pugi::xml_node_struct* s) {
    return xml_node(s);
}

// True means that the byte cannot simply be copied, not that it will be replaced: for bytes from
// 0x80 up, AppendEscaped still has to look at the whole sequence.
bool NeedsEscape(unsigned char c, bool forAttribute) {
    if (c == '&' || c == '<' || c == '>')
        return true;
    if (c == '"' || c == '\t' || c == '\n' || c == '\r')
        return forAttribute; // parsers normalise them in attribute values
    return c < 0x20 || c >= 0x80;
}

// The length of the UTF-8 character at s[i] when it is one XML 1.0 can
// hold, else 0: a byte that starts no UTF-8 sequence, a cut or overlong
// sequence, a surrogate, U+FFFE and U+FFFF are not characters of XML.
size_t XmlCharacterLength(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    size_t next = i;
    const char32_t cp = Text::DecodeUtf8(s, next);
    const size_t len = next - i;
    // A genuine U+FFFD takes three bytes in UTF-8 (EF BF BD), so its length tells it from the
    // one-byte result that marks a decoding failure.
    if ((cp == 0xFFFD && len == 1) || cp == 0xFFFE || cp == 0xFFFF)
        return 0;
    return len;
}

void AppendEscaped(std::string& out, std::string_view s, bool forAttribute) {
    // Start of the stretch not yet copied to out. Bytes that need no change are only stepped over
    // and copied in one go: for "a<b", the "<" at 1 flushes "a", run becomes 2, and the "b" goes
    // out after the loop.
    size_t run = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!NeedsEscape(c, forAttribute)) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const size_t len = XmlCharacterLength(s, i)) {
                i += len;
                continue;
            }
        }
        out.append(s.substr(run, i - run));
        // Only one byte is used up, even when a longer sequence was refused, so decoding starts
        // again at the very next byte and a good character after a bad byte is kept.
        ++i;
        run = i;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Reached only for attribute values, as NeedsEscape lets these three pass in text. A line
        // feed becomes "&#10;", which a parser does not turn into a space as it would a bare one.
        case '\t':
        case '\n':
        case '\r':
            out += "&#" + std::to_string(int(c)) + ";";
            break;
        default:
            // Not even a character reference may stand for it: the
            // replacement character takes its place.
            out += "\xEF\xBF\xBD";
        }
    }
    out.append(s.substr(run));
}

// Leaves the tag open, without ">", because Tree decides between "/>" and ">" once it has looked
// for children.
void AppendStartTag(std::string& out, const xml_node& n) {
    out += '<';
    out += n.name();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscaped(out, a.value(), true);
        out += '"';
    }
}

void AppendEndTag(std::string& out, const xml_node& n) {
    out += "</";
    out += n.name();
    out += '>';
}

// For example "a]]>b" is written as <![CDATA[a]]]]><![CDATA[>b]]>. It reads back as two CDATA
// nodes, "a]]" and ">b", which Text and InnerText join again.
void AppendCData(std::string& out, const char* value) {
    // "]]>" cannot stand inside a section: split it over two sections.
    std::string v = Text::ReplaceAll(value, "]]>", "]]]]><![CDATA[>");
    out += "<![CDATA[";
    out += v;
    out += "]]>";
}

bool IsBlank(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r')
            return false;
    return true;
}

// Tells the indented layout which elements must stay on one line: a line end or indent put around
// their text would become part of that text. Also true for an element with no children, which Tree
// handles before asking.
bool HoldsOnlyText(const xml_node& n) {
    for (xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata)
            return false;
    return true;
}

struct Writer {
    std::string& out;
    const XmlWriteOptions* fmt; // null: write the tree exactly as it stands

    void NewLine(size_t depth) {
        if (!fmt)
            return;
        // The first thing written gets no line end before it, so the output does not begin with an
        // empty line.
        if (!out.empty())
            out += fmt->LineEnd;
        for (size_t i = 0; i < depth; ++i)
            out += fmt->Indent;
    }

    void Leaf(const xml_node& n) {
        switch (n.type()) {
        case pugi::node_pcdata:
            AppendEscaped(out, n.value(), false);
            break;
        case pugi::node_cdata:
            AppendCData(out, n.value());
            break;
        default:
            break;
        }
    }

    // Writes `top` and everything below it without recursion: the walk
    // follows child, sibling and parent links and closes elements on the
    // way back up.
    void Tree(const xml_node& top, size_t depth) {
        xml_node cur = top;
        for (;;) {
            bool descend = false;
            switch (cur.type()) {
            case pugi::node_element:
                NewLine(depth);
                AppendStartTag(out, cur);
                if (!cur.first_child()) {
                    out += "/>";
                } else if (fmt && HoldsOnlyText(cur)) {
                    // The children are written here and not descended into, so this element is
                    // closed at once and the climb below does not see it as open.
                    out += '>';
                    for (xml_node c = cur.first_child(); c; c = c.next_sibling())
                        Leaf(c);
                    AppendEndTag(out, cur);
                } else {
                    out += '>';
                    // The end tag is still owed: it is written when the walk climbs back to this
                    // element after its last child.
                    descend = true;
                }
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                // Blank text between elements is old layout; writing it as well as the new line
                // ends would add empty lines on each save. Blank CDATA is kept, and without fmt so
                // is blank text.
                if (fmt && cur.type() == pugi::node_pcdata && IsBlank(cur.value()))
                    break;
                NewLine(depth);
                Leaf(cur);
                break;
            case pugi::node_comment:
                NewLine(depth);
                out += "<!--";
                out += cur.value();
                out += "-->";
                break;
            case pugi::node_pi:
                NewLine(depth);
                out += "<?";
                out += cur.name();
                if (*cur.value()) {
                    out += ' ';
                    out += cur.value();
                }
                out += "?>";
                break;
            default:
                break;
            }
            if (descend) {
                cur = cur.first_child();
                ++depth;
                continue;
            }
            // Each parent climbed to was left open by a descent, so it gets its end tag here. In
            // <a><b><c/></b></a> the walk goes from c at depth 2 to b at 1, then a at 0, writing
            // </b> and </a>. Testing for top first keeps the walk from leaving the subtree.
            while (cur != top && !cur.next_sibling()) {
                cur = cur.parent();
                --depth;
                NewLine(depth);
                AppendEndTag(out, cur);
            }
            // Must come before the step to the next sibling, since top may have siblings that are
            // not part of this call.
            if (cur == top)
                return;
            cur = cur.next_sibling();
        }
    }
};

// Deepest element nesting below `root`, found without recursion; stops
// counting once `limit` is passed.
size_t ElementDepth(const xml_node& root, size_t limit) {
    // depth is the level of cur, with the children of root at 1; deepest counts elements alone.
    // <a><b>x</b></a> gives 2, although the text stands at level 3.
    size_t depth = 0, deepest = 0;
    xml_node cur = root.first_child();
    if (!cur)
        return 0;
    depth = 1;
    while (cur) {
        if (cur.type() == pugi::node_element && depth > deepest) {
            deepest = depth;
            // The result is then limit + 1, which is enough for the caller's comparison and spares
            // walking the rest of a huge tree.
            if (deepest > limit)
                return deepest;
        }
        if (cur.first_child()) {
            cur = cur.first_child();
            ++depth;
            continue;
        }
        while (cur && !cur.next_sibling()) {
            cur = cur.parent();
            --depth;
            if (cur == root)
                return deepest;
        }
        if (cur)
            cur = cur.next_sibling();
    }
    return deepest;
}

} // namespace

// ---- XmlNode ----

XmlNode::Kind XmlNode::GetKind() const {
    switch (N(mNode).type()) {
    case pugi::node_null:
        return Kind::Null;
    case pugi::node_element:
        return Kind::Element;
    case pugi::node_pcdata:
        return Kind::Text;
    case pugi::node_cdata:
        return Kind::CData;
    case pugi::node_comment:
        return Kind::Comment;
    default:
        return Kind::Other;
    }
}

std::string XmlNode::Name() const {
    // The test matters because pugixml also gives names to other nodes, such as processing
    // instructions.
    return IsElement() ? std::string(N(mNode).name()) : std::string();
}

std::string XmlNode::Value() const {
    Kind k = GetKind();
    if (k == Kind::Text || k == Kind::CData || k == Kind::Comment)
        return N(mNode).value();
    return std::string();
}

std::string XmlNode::Text() const {
    std::string out;
    for (xml_node c = N(mNode).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
    return out;
}

std::string XmlNode::InnerText() const {
    std::string out;
    xml_node top = N(mNode);
    xml_node cur = top.first_child();
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata)
            out += cur.value();
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until a node has a following sibling. Stopping at top keeps text that follows
        // this element out of the result.
        while (cur && cur != top && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == top)
            break;
        cur = cur.next_sibling();
    }
    return out;
}

bool XmlNode::HasAttribute(const std::string& name) const {
    return bool(N(mNode).attribute(name.c_str()));
}

std::string XmlNode::GetAttribute(const std::string& name, const std::string& defaultValue) const {
    pugi::xml_attribute a = N(mNode).attribute(name.c_str());
    // The default stands in only for a missing attribute; one that is present but empty gives "".
    return a ? std::string(a.value()) : defaultValue;
}

std::vector<std::pair<std::string, std::string>> XmlNode::Attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_attribute a = N(mNode).first_attribute(); a; a = a.next_attribute())
        out.emplace_back(a.name(), a.value());
    return out;
}

XmlNode XmlNode::Parent() const {
    xml_node p = N(mNode).parent();
    // The document node is no element a caller can use.
    if (!p || p.type() == pugi::node_document)
        return XmlNode();
    return XmlNode(p.internal_object());
}

XmlNode XmlNode::FirstChild() const {
    return XmlNode(N(mNode).first_child().internal_object());
}

XmlNode XmlNode::NextSibling() const {
    return XmlNode(N(mNode).next_sibling().internal_object());
}

XmlNode XmlNode::FirstChildElement() const {
    for (xml_node c = N(mNode).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return XmlNode(c.internal_object());
    return XmlNode();
}

XmlNode XmlNode::FirstChildElement(const std::string& name) const {
    // Text and comment nodes have no name in pugixml, so the lookup by name passes over them.
    return XmlNode(N(mNode).child(name.c_str()).internal_object());
}

XmlNode XmlNode::NextSiblingElement() const {
    for (xml_node c = N(mNode).next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return XmlNode(c.internal_object());
    return XmlNode();
}

XmlNode XmlNode::NextSiblingElement(const std::string& name) const {
    return XmlNode(N(mNode).next_sibling(name.c_str()).internal_object());
}

std::vector<XmlNode> XmlNode::ChildElements() const {
    // The handles are collected beforehand, so a caller can remove or add children while going
    // through the list without upsetting its loop.
    std::vector<XmlNode> out;
    for (XmlNode c = FirstChildElement(); c; c = c.NextSiblingElement())
        out.push_back(c);
    return out;
}

size_t XmlNode::ChildElementCount() const {
    size_t n = 0;
    for (XmlNode c = FirstChildElement(); c; c = c.NextSiblingElement())
        ++n;
    return n;
}

std::string XmlNode::ToXml() const {
    std::string out;
    // With no options the writer adds no layout and keeps blank text nodes.
    if (mNode)
        Writer{out, nullptr}.Tree(N(mNode), 0);
    return out;
}

XmlNode XmlNode::AppendElement(const std::string& name) {
    if (!IsElement())
        return XmlNode();
    return XmlNode(N(mNode).append_child(name.c_str()).internal_object());
}

XmlNode XmlNode::AppendText(const std::string& text) {
    if (!IsElement())
        return XmlNode();
    xml_node t = N(mNode).append_child(pugi::node_pcdata);
    t.set_value(text.c_str());
    return XmlNode(t.internal_object());
}

XmlNode XmlNode::InsertElementBefore(const std::string& name, const XmlNode& before) {
    if (!IsElement())
        return XmlNode();
    xml_node n = N(mNode).insert_child_before(pugi::node_element, N(before.mNode));
    if (n)
        n.set_name(name.c_str());
    return XmlNode(n.internal_object());
}

XmlNode XmlNode::InsertTextBefore(const std::string& text, const XmlNode& before) {
    if (!IsElement())
        return XmlNode();
    xml_node n = N(mNode).insert_child_before(pugi::node_pcdata, N(before.mNode));
    if (n)
        n.set_value(text.c_str());
    return XmlNode(n.internal_object());
}

void XmlNode::SetText(const std::string& text) {
    if (!IsElement())
        return;
    xml_node n = N(mNode);
    // Removes from the front until no child is left; handles to the old children or anything below
    // them are dead afterwards. With empty text the element then has no child and is written as
    // "<name/>".
    while (xml_node c = n.first_child())
        n.remove_child(c);
    if (!text.empty())
        AppendText(text);
}

void XmlNode::SetAttribute(const std::string& name, const std::string& value) {
    if (!IsElement())
        return;
    xml_node n = N(mNode);
    // An attribute that exists keeps its place in the order; a new one goes last.
    pugi::xml_attribute a = n.attribute(name.c_str());
    if (!a)
        a = n.append_attribute(name.c_str());
    a.set_value(value.c_str());
}

bool XmlNode::RemoveAttribute(const std::string& name) {
    return N(mNode).remove_attribute(name.c_str());
}

bool XmlNode::RemoveChild(const XmlNode& child) {
    return N(mNode).remove_child(N(child.mNode));
}

// ---- XmlDocument ----

XmlDocument::XmlDocument() : mDoc(std::make_unique<pugi::xml_document>()) {}
// Defined here, where pugixml's header is included: the class header only declares
// pugi::xml_document, and unique_ptr needs the full type to delete it.
XmlDocument::~XmlDocument() = default;
// Moving hands over the pugixml document itself, so node handles stay good and now belong to the
// target. The source is left with a null mDoc, which is why the methods below test it.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

// Also makes a moved-from object usable again. mError is not touched, so callers set or empty it
// themselves.
void XmlDocument::Clear() {
    if (!mDoc)
        mDoc = std::make_unique<pugi::xml_document>();
    mDoc->reset();
}

bool XmlDocument::LoadXml(const std::string& text, const XmlLoadOptions& options) {
    Clear();
    mError.clear();
    // No DOCTYPE flag: the declaration is skipped, never applied, so no
    // external entity is read and only XML's own entities are expanded.
    unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                     pugi::parse_comments;
    // Without this flag a "\r\n" in text stays two characters; with it pugixml turns it into "\n".
    if (options.NormalizeLineEnds)
        flags |= pugi::parse_eol;
    if (options.PreserveWhitespace)
        flags |= pugi::parse_ws_pcdata;
    pugi::xml_parse_result r =
        mDoc->load_buffer(text.data(), text.size(), flags, pugi::encoding_auto);
    if (!r) {
        mError = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        // pugixml keeps what it had parsed up to the error, so the partial tree is dropped to
        // leave the document empty.
        mDoc->reset();
        return false;
    }
    // Known only after parsing, hence the late check. Other encodings are converted by pugixml,
    // while UTF-8 bytes enter the tree as they are. A zero byte is refused whatever the options
    // say, because node values are C strings and would end there.
    if (r.encoding == pugi::encoding_utf8) {
        std::string_view body(text);
        if (body.substr(0, 3) == "\xEF\xBB\xBF")
            body.remove_prefix(3);
        if (body.find('\0') != std::string_view::npos ||
            (options.RequireValidUtf8 && !Text::IsValidUtf8(body))) {
            mError = "The document holds bytes that are not UTF-8";
            mDoc->reset();
            return false;
        }
    }
    if (!mDoc->document_element()) {
        mError = "No document element";
        mDoc->reset();
        return false;
    }
    // Exactly MaxDepth levels are still accepted: with a limit of 2, <a><b/></a> loads and one
    // more level inside b is refused.
    if (ElementDepth(*mDoc, options.MaxDepth) > options.MaxDepth) {
        mError = "The document is nested too deep";
        mDoc->reset();
        return false;
    }
    return true;
}

bool XmlDocument::LoadFile(const FolderItem& file, const XmlLoadOptions& options) {
    std::string bytes;
    if (!Files::ReadAll(file, bytes)) {
        // Drops the earlier content, so that a failed read does not leave the previous document
        // looking like the new one.
        Clear();
        mError = "The file cannot be read";
        return false;
    }
    return LoadXml(bytes, options);
}

XmlNode XmlDocument::DocumentElement() const {
    if (!mDoc)
        return XmlNode();
    return XmlNode(mDoc->document_element().internal_object());
}

XmlNode XmlDocument::CreateDocumentElement(const std::string& name) {
    // Everything goes, text beside the root included, so the root has to be made before AppendText
    // or InsertTextBefore is called on the document.
    Clear();
    return XmlNode(mDoc->append_child(name.c_str()).internal_object());
}

XmlNode XmlDocument::AppendText(const std::string& text) {
    if (!mDoc)
        Clear();
    // Blank text at this level shows up only when Indented is off; the indented layout skips it
    // and sets its own line ends.
    xml_node t = mDoc->append_child(pugi::node_pcdata);
    t.set_value(text.c_str());
    return XmlNode(t.internal_object());
}

XmlNode XmlDocument::InsertTextBefore(const std::string& text, const XmlNode& before) {
    if (!mDoc)
        Clear();
    xml_node t = mDoc->insert_child_before(pugi::node_pcdata, N(before.mNode));
    if (t)
        t.set_value(text.c_str());
    return XmlNode(t.internal_object());
}

std::string XmlDocument::ToString(const XmlWriteOptions& options) const {
    std::string out;
    const XmlWriteOptions* fmt = options.Indented ? &options : nullptr;
    if (options.Declaration)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Loading keeps no document type in the tree, so one that is to be written must be given in
    // the options each time. It goes out as it stands, without escaping.
    if (!options.Doctype.empty()) {
        if (fmt && !out.empty())
            out += options.LineEnd;
        out += options.Doctype;
    }
    if (mDoc) {
        Writer w{out, fmt};
        // Tree stops at the node it was given, so each top-level node needs its own call.
        // Indented, a root a holding <b>x</b> gives the declaration, "<a>", a tab and "<b>x</b>",
        // then "</a>", each on its own line.
        for (xml_node c = mDoc->first_child(); c; c = c.next_sibling())
            w.Tree(c, 0);
    }
    if (fmt && options.FinalLineEnd)
        out += options.LineEnd;
    return out;
}

bool XmlDocument::SaveFile(const FolderItem& file, const XmlWriteOptions& options) const {
    return Files::WriteAtomically(file, ToString(options));
}

namespace Xml {
std::string Escape(const std::string& text, bool forAttribute) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, forAttribute);
    return out;
}

// Uses the same test as AppendEscaped, so the two agree on what gets replaced. "&" passes, since
// it can be escaped; a byte 0x01 does not. Empty text passes.
bool CanHold(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t len = XmlCharacterLength(text, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}
} // namespace Xml
