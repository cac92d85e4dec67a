#include "prefs/XMLDictionary.h"

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace XMLDictionary {

namespace {

const char kLineEnd[] = "\r\n";

const char kXmlDictDoctype[] = "<!DOCTYPE xmldict PUBLIC \"-//Pellbrook//DTD XMLDICT 1.1//EN\" "
                               "\"http://www.pellbrook.com/DTDs/XMLDictionary-1.1.dtd\">";
const char kPlistDoctype[] = "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

std::string IndentText(size_t depth) {
    std::string s = kLineEnd;
    s.append(depth, '\t');
    return s;
}

// Indentation for a node whose parent is an element.
void Indent(XmlNode node, size_t depth, bool closing) {
    node.Parent().InsertTextBefore(IndentText(depth), node);
    if (closing)
        node.AppendText(IndentText(depth));
}

// The identity of a dictionary or array held in a Variant; null for others.
const void* ContainerIdentity(const Variant& v) {
    if (DictionaryPtr d = v.DictionaryValue())
        return d.get();
    if (ArrayPtr a = v.ArrayValue())
        return a.get();
    return nullptr;
}

// A container being written: its Variant, the element receiving its
// entries, the next index, the depth of its entries, and whether the
// element gets its closing line once the entries are in.
struct WriteFrame {
    Variant container;
    XmlNode element;
    size_t index;
    size_t depth;
    size_t count;
    bool closes;
};

// A key's or string's text. One that XML cannot hold exactly (a control
// character, a NUL, bytes that are no UTF-8) goes as base64 of its bytes,
// marked so; any other as it is, so files keep the form they always had.
void AppendTextValue(XmlNode element, const std::string& text) {
    if (Xml::CanHold(text)) {
        element.AppendText(text);
        return;
    }
    element.SetAttribute(kEncodingAttribute, kBase64);
    element.AppendText(Text::EncodeBase64(text));
}

void AppendBase64(XmlNode element, const std::string& bytes, size_t depth) {
    for (const std::string& line : Base64Lines(bytes)) {
        XmlNode t = element.AppendText(line);
        Indent(t, depth, false);
    }
}

} // namespace

std::string IntegerText(int64_t value) {
    return NumberText::Format(value);
}

std::string RealText(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Fixed notation rounded to 15 places.
    std::string digits = NumberText::Format(std::fabs(value), 15);
    size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string frac = digits.substr(dot + 1);
    while (frac.size() > 1 && frac.back() == '0')
        frac.pop_back();
    if (whole == "0")
        whole.clear();
    // A value that rounds to zero is written without its sign.
    bool zero = whole.empty() && frac == "0";
    return (value < 0 && !zero ? "-" : "") + whole + "." + frac;
}

std::string ColorText(const Color& color) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, color.RGB(), 16);
    return "#" + Text::Uppercase(std::string(buf, r.ptr));
}

std::vector<std::string> Base64Lines(const std::string& bytes) {
    const std::string encoded = Text::EncodeBase64(bytes);
    std::vector<std::string> lines;
    for (size_t i = 0; i < encoded.size(); i += 45)
        lines.push_back(encoded.substr(i, 45));
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

void IndentNode(XmlDocument& doc, XmlNode node, size_t depth, bool closing) {
    if (node.Parent().IsNull())
        doc.InsertTextBefore(IndentText(depth), node);
    else
        node.Parent().InsertTextBefore(IndentText(depth), node);
    if (closing)
        node.AppendText(IndentText(depth));
}

void WriteValues(const Variant& container, XmlNode element, WrittenList& written, size_t depth,
                 bool propertyList) {
    // One frame per container being filled, so that deep nesting costs heap,
    // not stack.
    std::vector<WriteFrame> stack;
    auto begin = [&](const Variant& c, XmlNode el, size_t d, bool closes) {
        const void* id = ContainerIdentity(c);
        if (id && !written.insert(id).second) {
            // Written earlier in this document: no entries.
            if (closes)
                el.AppendText(IndentText(d - 1));
            return;
        }
        stack.push_back(WriteFrame{c, el, 0, d, ContainerCount(c), closes});
    };
    begin(container, element, depth, false);

    const char* nothing = propertyList ? "false" : "null";
    while (!stack.empty()) {
        WriteFrame& f = stack.back();
        if (f.index >= f.count) {
            if (f.closes)
                f.element.AppendText(IndentText(f.depth - 1));
            stack.pop_back();
            continue;
        }
        const size_t i = f.index++;
        const size_t d = f.depth;
        XmlNode parent = f.element;
        const Variant c = f.container;

        Variant key = ContainerKey(c, i);
        if (!key.IsNil()) {
            XmlNode k = parent.AppendElement("key");
            AppendTextValue(k, key.StringValue());
            Indent(k, d, false);
        }

        const Variant value = ContainerValue(c, i);
        XmlNode el;
        bool closing = false;
        switch (value.GetType()) {
        case Variant::Type::Nil:
            el = parent.AppendElement(nothing);
            break;
        case Variant::Type::Int32:
        case Variant::Type::Int64:
            el = parent.AppendElement("integer");
            el.AppendText(IntegerText(value.Int64Value()));
            break;
        case Variant::Type::Single:
        case Variant::Type::Double:
            el = parent.AppendElement("real");
            el.AppendText(RealText(value.DoubleValue()));
            break;
        case Variant::Type::Date:
            el = parent.AppendElement("date");
            el.AppendText(value.DateValue().SQLDateTime());
            break;
        case Variant::Type::String:
            el = parent.AppendElement("string");
            AppendTextValue(el, value.StringValue());
            break;
        case Variant::Type::Data:
            el = parent.AppendElement("data");
            AppendBase64(el, value.DataValue(), d);
            closing = true;
            break;
        case Variant::Type::FolderItem:
            if (propertyList) {
                el = parent.AppendElement("false");
            } else {
                el = parent.AppendElement("file");
                AppendBase64(el, value.FolderItemValue().SaveInfo(), d);
                closing = true;
            }
            break;
        case Variant::Type::Boolean:
            el = parent.AppendElement(value.BooleanValue() ? "true" : "false");
            break;
        case Variant::Type::Color:
            if (propertyList) {
                el = parent.AppendElement("false");
            } else {
                el = parent.AppendElement("color");
                el.AppendText(ColorText(value.ColorValue()));
            }
            break;
        case Variant::Type::Dictionary:
        case Variant::Type::Array:
        case Variant::Type::Object:
            if (value.DictionaryValue() || value.ArrayValue()) {
                el = parent.AppendElement(value.ArrayValue() ? "array" : "dict");
                Indent(el, d, false);
                // Its entries, then its closing line, come from its own frame.
                begin(value, el, d + 1, true);
                continue;
            }
            el = parent.AppendElement(nothing);
            break;
        default: // currency and anything else this format has no element for
            el = parent.AppendElement(nothing);
            break;
        }
        Indent(el, d, closing);
    }
}

void WriteDictionary(const DictionaryPtr& dict, XmlNode element, bool propertyList) {
    WrittenList written;
    WriteValues(Variant(dict), element, written, 1, propertyList);
}

XmlDocument BuildDocument(const DictionaryPtr& dict, bool propertyList) {
    if (!dict)
        throw NilObjectException();
    XmlDocument doc;
    if (propertyList) {
        XmlNode plist = doc.CreateDocumentElement("plist");
        plist.SetAttribute("version", "1.0");
        XmlNode inner = plist.AppendElement("dict");
        WriteDictionary(dict, inner, true);
        IndentNode(doc, plist, 0, true);
        IndentNode(doc, inner, 0, true);
    } else {
        XmlNode root = doc.CreateDocumentElement("xmldict");
        root.SetAttribute("version", "1.1");
        WriteDictionary(dict, root, false);
        IndentNode(doc, root, 0, true);
    }
    doc.AppendText(kLineEnd);
    return doc;
}

std::string ToXML(const DictionaryPtr& dict, bool propertyList) {
    XmlWriteOptions raw;
    raw.Indented = false;
    const std::string text = BuildDocument(dict, propertyList).ToString(raw);
    // The first line end is the one before the root start tag: the document
    // type line goes there.
    size_t at = text.find(kLineEnd);
    size_t cut = at == std::string::npos ? text.size() : at + 2;
    return text.substr(0, cut) + (propertyList ? kPlistDoctype : kXmlDictDoctype) + kLineEnd +
           text.substr(cut);
}

bool WriteFile(const DictionaryPtr& dict, const FolderItem& file, bool propertyList) {
    if (!file.IsValid())
        throw NilObjectException();
    return Files::WriteAtomically(file, ToXML(dict, propertyList));
}

} // namespace XMLDictionary
