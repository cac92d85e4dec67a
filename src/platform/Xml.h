#pragma once
// A small XML DOM over pugixml.
//
// Loading is safe for outside input: a document type declaration is skipped,
// never fetched or applied, so no external entity is read and no entity is
// expanded beyond XML's predefined ones and character references. Nesting
// deeper than a limit is refused. Nothing here recurses on the depth of a
// document, so deep trees cannot exhaust the stack while loading, walking,
// building or writing.
//
// XmlNode is a light handle into an XmlDocument: it stays valid while the
// document lives and the node is not removed. A null handle answers every
// query with an empty result and ignores every change.
#include "platform/FolderItem.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
} // namespace pugi

class XmlNode {
public:
    XmlNode() = default;

    enum class Kind { Null, Element, Text, CData, Comment, Other };

    bool IsNull() const { return mNode == nullptr; }
    explicit operator bool() const { return mNode != nullptr; }
    Kind GetKind() const;
    bool IsElement() const { return GetKind() == Kind::Element; }
    // A text or CDATA node.
    bool IsText() const { return GetKind() == Kind::Text || GetKind() == Kind::CData; }

    // The element's name; "" for other nodes.
    std::string Name() const;
    // The text of a text, CDATA or comment node; "" for other nodes.
    std::string Value() const;

    // The text of the element's direct text and CDATA children, joined.
    std::string Text() const;
    // The text of every text and CDATA node below the element, in order.
    std::string InnerText() const;

    bool HasAttribute(const std::string& name) const;
    std::string GetAttribute(const std::string& name, const std::string& defaultValue = "") const;
    // Name/value pairs in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;

    XmlNode Parent() const;
    // Every kind of child node (elements, text, comments, ...).
    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    // Element children only; a name, when given, must match exactly.
    XmlNode FirstChildElement() const;
    XmlNode FirstChildElement(const std::string& name) const;
    XmlNode NextSiblingElement() const;
    XmlNode NextSiblingElement(const std::string& name) const;
    std::vector<XmlNode> ChildElements() const;
    size_t ChildElementCount() const;

    // The node as XML text, exactly as the tree holds it (no layout added).
    std::string ToXml() const;

    // Building. Each returns the new node (null on a null handle, or when
    // `before` is not a child of this node).
    XmlNode AppendElement(const std::string& name);
    XmlNode AppendText(const std::string& text);
    XmlNode InsertElementBefore(const std::string& name, const XmlNode& before);
    XmlNode InsertTextBefore(const std::string& text, const XmlNode& before);
    // Replaces every child with one text node (none when text is empty).
    void SetText(const std::string& text);
    void SetAttribute(const std::string& name, const std::string& value);
    bool RemoveAttribute(const std::string& name);
    bool RemoveChild(const XmlNode& child);

    bool operator==(const XmlNode& o) const { return mNode == o.mNode; }
    bool operator!=(const XmlNode& o) const { return mNode != o.mNode; }

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* n) : mNode(n) {}
    pugi::xml_node_struct* mNode = nullptr;
};

struct XmlLoadOptions {
    // Documents nested deeper than this many element levels are refused.
    size_t MaxDepth = 20000;
    // Keep text nodes made only of white space (layout between elements).
    bool PreserveWhitespace = false;
    // Turn carriage returns (alone or before a line feed) into line feeds, as
    // XML prescribes. Off, a text reads back with the line ends it was
    // written with.
    bool NormalizeLineEnds = true;
    // Refuse a UTF-8 document holding bytes that are not UTF-8. Off, such
    // bytes pass into the text as they are.
    bool RequireValidUtf8 = true;
};

// How ToString lays a document out. Text nodes are written with their
// carriage returns, line feeds and tabs as they are.
struct XmlWriteOptions {
    bool Declaration = true; // <?xml version="1.0" encoding="UTF-8"?>
    // A full document type line written after the declaration, e.g.
    // <!DOCTYPE root PUBLIC "..." "...">; none when empty.
    std::string Doctype;
    // Indented layout: each element on its own line, one Indent per level;
    // an element holding only text keeps it on its line. Otherwise nothing
    // is added between nodes, not even after the declaration.
    bool Indented = true;
    std::string Indent = "\t";
    std::string LineEnd = "\n";
    // Line end after the root's end tag (indented layout only).
    bool FinalLineEnd = true;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses a whole document (UTF-8, or UTF-16/32 with a byte-order mark,
    // or Latin-1 when its declaration says so). False, with ErrorMessage set
    // and the document empty, when the text is not well formed, is not valid
    // in its encoding, holds no root element or is nested too deep.
    bool LoadXml(const std::string& text, const XmlLoadOptions& options = XmlLoadOptions());
    // Reads the file and parses it; false also when it cannot be read.
    bool LoadFile(const FolderItem& file, const XmlLoadOptions& options = XmlLoadOptions());
    const std::string& ErrorMessage() const { return mError; }

    void Clear();
    // The root element; null when there is none.
    XmlNode DocumentElement() const;
    // Makes a new root element, replacing any earlier content.
    XmlNode CreateDocumentElement(const std::string& name);
    // Text beside the root element, at the document's own level (layout
    // such as the line end before the root or after its end tag).
    XmlNode AppendText(const std::string& text);
    XmlNode InsertTextBefore(const std::string& text, const XmlNode& before);

    // The document as UTF-8 text.
    std::string ToString(const XmlWriteOptions& options = XmlWriteOptions()) const;
    // Writes ToString to the file through a temporary file renamed over it.
    bool SaveFile(const FolderItem& file, const XmlWriteOptions& options = XmlWriteOptions()) const;

private:
    std::unique_ptr<pugi::xml_document> mDoc;
    std::string mError;
};

namespace Xml {
// Escapes the characters XML reserves in text ("&", "<", ">") or, with
// forAttribute, in a double-quoted attribute value (also '"', tab and line
// ends, as character references). What XML 1.0 cannot hold in any form, not
// even as a character reference (the control characters other than tab,
// line feed and carriage return, U+FFFE, U+FFFF, and bytes that are no
// UTF-8), is written as U+FFFD, so the result is always well-formed: a
// format that must carry such text exactly encodes it first (CanHold tells
// when). Every tree this file writes goes through the same rule.
std::string Escape(const std::string& text, bool forAttribute = false);
// Whether the text is made only of characters XML 1.0 can hold, so that it
// reads back exactly.
bool CanHold(std::string_view text);
} // namespace Xml
