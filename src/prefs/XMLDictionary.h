#pragma once
// XMLDictionary: nested dictionaries of Variants stored as XML documents in
// one of two forms sharing one vocabulary: "xmldict" 1.1 (what the program
// writes) and the property list 1.0 (written on request, read as well).
//
// Layout of a written document: the XML declaration, the document type line,
// the root on a line of its own, then one line per "key" and value element,
// each preceded by CR LF and one tab per nesting level; containers ("dict",
// "array", "data", "file") close on a line of their own at their own depth.
// Base64 payloads are cut into lines of 45 characters, indented like the
// element that holds them. A key or string whose text XML cannot hold
// exactly (control characters other than tab and line ends, a NUL, bytes
// that are no UTF-8) is written as the base64 of its bytes on one line, its
// element marked encoding="base64"; every other text is written as it is,
// and an element without the mark reads as its text, as it always has. Reals are written as
// "-#.0##############" with
// "." whatever the locale.
//
// Reading merges into the caller's dictionary: entries the document names
// replace the caller's, nested dictionaries merge level by level, arrays and
// every other value replace. Each dictionary or array level keeps a pending
// key: a "key" element sets it and the next value element uses it up.
//
// Nothing here recurses on the depth of the data: reading and writing walk
// with explicit stacks, and documents nested deeper than kMaxNesting
// containers are refused before anything is read.
#include "platform/Dictionary.h"
#include "platform/FolderItem.h"
#include "platform/Variant.h"
#include "platform/Xml.h"

#include <string>
#include <unordered_set>

namespace XMLDictionary {

// Dictionary and array levels a document may nest below its top dictionary.
constexpr size_t kMaxNesting = 1000;

// ---- Writing ----

// The containers already written in one document, by identity.
using WrittenList = std::unordered_set<const void*>;

// Replaces the file as a whole by the document of ToXML (through a temporary
// file renamed over it, so a failed write leaves the old file whole). False
// when the file could not be written. A null dictionary raises
// NilObjectException, as does an invalid file reference.
bool WriteFile(const DictionaryPtr& dict, const FolderItem& file, bool propertyList = false);
// The complete document text.
std::string ToXML(const DictionaryPtr& dict, bool propertyList = false);
// The document tree with its layout text nodes, without the document type line.
XmlDocument BuildDocument(const DictionaryPtr& dict, bool propertyList = false);
// Writes the dictionary's entries into `element` at depth 1.
void WriteDictionary(const DictionaryPtr& dict, XmlNode element, bool propertyList);
// Writes the entries of a dictionary or array held in `container` into
// `element`; a container in `written` writes nothing, anything that is no
// container writes nothing.
void WriteValues(const Variant& container, XmlNode element, WrittenList& written, size_t depth,
                 bool propertyList);
// Puts a line end and `depth` tabs before the node and, when closing, also
// as the element's last child.
void IndentNode(XmlDocument& doc, XmlNode node, size_t depth, bool closing);

// The text forms of the leaf values.
std::string IntegerText(int64_t value);
std::string RealText(double value);
std::string ColorText(const Color& color);
// Standard Base64 cut into lines of 45 characters (one empty line for no bytes).
std::vector<std::string> Base64Lines(const std::string& bytes);

// ---- Reading ----

// True when the document was accepted and its entries merged into the
// target. A missing or unreadable file, text that is not well-formed XML and
// a refused document (wrong shape, version too high, nested too deep) give
// false and leave the target as it was. A null target raises
// NilObjectException.
//
// RootRule::Any reads the entries of a root of any other name as those of
// an "xmldict"; RootRule::Dictionary (the preferences file) accepts only
// the two forms' own roots, "xmldict" and "plist", so that another
// document in the file's place is refused rather than read as empty.
enum class RootRule { Any, Dictionary };
bool ReadFile(const DictionaryPtr& target, const FolderItem& file, RootRule rule = RootRule::Any);
bool ReadString(const DictionaryPtr& target, const std::string& text,
                RootRule rule = RootRule::Any);
bool ReadDocument(const DictionaryPtr& target, const XmlDocument& doc,
                  RootRule rule = RootRule::Any);
// Reads the children of `element` as entries into the container.
void ReadValues(XmlNode element, const Variant& container);
// The element's children joined: text as it stands, any other node as XML.
std::string NodeText(XmlNode element);
// The text of a key or string element: NodeText, decoded when the element
// is marked as base64.
std::string TextValue(XmlNode element);
inline constexpr char kEncodingAttribute[] = "encoding";
inline constexpr char kBase64[] = "base64";

// The leading decimal number of a text ("." as the decimal point), 0 when
// the text does not begin with one.
double LeadingNumber(const std::string& text);

// ---- Containers: a Variant holding a dictionary or an array ----

// The value under the key in a dictionary; nil otherwise.
Variant ContainerLookup(const Variant& container, const Variant& key);
// Into a dictionary under a non-empty key; onto the end of an array whatever
// the key; otherwise nothing.
void ContainerAdd(const Variant& key, const Variant& value, const Variant& container);
size_t ContainerCount(const Variant& container);
// The key at a 0-based position of a dictionary; nil otherwise.
Variant ContainerKey(const Variant& container, size_t index);
// The value at a 0-based position of a dictionary or array; nil otherwise.
Variant ContainerValue(const Variant& container, size_t index);

} // namespace XMLDictionary
