#include "prefs/XMLDictionary.h"

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace XMLDictionary {

namespace {

bool Is(const XmlNode& n, const char* name) {
    return Text::EqualsIgnoreCase(n.Name(), name);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The span of the leading number of `s`: blanks, a sign, digits with at most
// one ".", and an exponent when digits follow it.
std::string_view LeadingNumberSpan(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    s.remove_prefix(i);
    i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return s.substr(0, i);
}

// Too large for a double gives the infinity of its sign; too small, zero.
double ParseSpan(std::string_view span) {
    double d = 0;
    NumberText::Parse(span, d);
    return d;
}

// Reals as the writer writes the ones that are not finite.
bool NonFinite(const std::string& text, double& out) {
    std::string t = Text::Trim(text);
    if (t == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (t == "INF" || t == "-INF") {
        out = t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    return false;
}

// The leading number as an integer truncated toward zero. A number written
// with digits only is read exactly, so no 64-bit integer loses its lowest
// digits on the way back.
int64_t LeadingInteger(const std::string& text) {
    std::string_view span = LeadingNumberSpan(text);
    int64_t i = 0;
    if (!span.empty() && NumberText::Parse(span, i) == span.size())
        return i;
    return ClampToInt64(ParseSpan(span));
}

// A value the element makes; false when it makes none (an unknown name, or
// a date, colour or file text that cannot be converted).
bool LeafValue(const XmlNode& el, Variant& out) {
    if (Is(el, "null")) {
        out = Variant();
    } else if (Is(el, "integer")) {
        out = Variant(static_cast<long long>(LeadingInteger(NodeText(el))));
    } else if (Is(el, "real")) {
        const std::string t = NodeText(el);
        double d;
        if (!NonFinite(t, d))
            d = LeadingNumber(t);
        out = Variant(d);
    } else if (Is(el, "date")) {
        Date d = Date::FromUnixSeconds(0);
        if (!Date::FromSQLDateTime(Text::Trim(NodeText(el)), d))
            return false;
        // A leap second on the last day of 9999 rolls into a five-digit
        // year, which the date text cannot carry back: no such date.
        if (d.Year() > 9999)
            return false;
        out = Variant(d);
    } else if (Is(el, "string")) {
        out = Variant(TextValue(el));
    } else if (Is(el, "data")) {
        out = Variant::FromData(Text::DecodeBase64(NodeText(el)));
    } else if (Is(el, "file")) {
        std::string token = Text::DecodeBase64(NodeText(el));
        FolderItem f = FolderItem::FromSaveInfo(token);
        if (!f.IsValid())
            return false;
        out = Variant(f);
    } else if (Is(el, "true")) {
        out = Variant(true);
    } else if (Is(el, "false")) {
        out = Variant(false);
    } else if (Is(el, "color")) {
        std::string t = NodeText(el);
        std::string_view hex = t.size() > 1 ? std::string_view(t).substr(1) : std::string_view();
        uint32_t v = 0;
        auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        if (r.ec != std::errc() || v > 0xFFFFFF)
            return false;
        out = Variant(Color::FromRGB(v));
    } else {
        return false;
    }
    return true;
}

// A dictionary or array element whose children are being read.
struct Frame {
    XmlNode next;         // the next child to visit
    Variant container;    // receives the entries
    std::string pending;  // the pending key; empty when none
    std::string keyAbove; // the key under which the container goes above
};

} // namespace

double LeadingNumber(const std::string& text) {
    return ParseSpan(LeadingNumberSpan(text));
}

std::string TextValue(XmlNode element) {
    if (element.GetAttribute(kEncodingAttribute) == kBase64)
        return Text::DecodeBase64(NodeText(element));
    return NodeText(element);
}

std::string NodeText(XmlNode element) {
    std::string out;
    for (XmlNode c = element.FirstChild(); c; c = c.NextSibling())
        out += c.GetKind() == XmlNode::Kind::Text ? c.Value() : c.ToXml();
    return out;
}

Variant ContainerLookup(const Variant& container, const Variant& key) {
    DictionaryPtr d = container.DictionaryValue();
    if (!d || key.IsNil() || (key.GetType() == Variant::Type::String && key.StringValue().empty()))
        return Variant();
    return d->Lookup(key, Variant());
}

void ContainerAdd(const Variant& key, const Variant& value, const Variant& container) {
    if (DictionaryPtr d = container.DictionaryValue()) {
        // An empty key is no key: the value is dropped.
        if (!key.IsNil() && !(key.GetType() == Variant::Type::String && key.StringValue().empty()))
            d->SetValue(key, value);
    } else if (ArrayPtr a = container.ArrayValue()) {
        a->push_back(value);
    }
}

size_t ContainerCount(const Variant& container) {
    if (DictionaryPtr d = container.DictionaryValue())
        return d->Count();
    if (ArrayPtr a = container.ArrayValue())
        return a->size();
    return 0;
}

Variant ContainerKey(const Variant& container, size_t index) {
    DictionaryPtr d = container.DictionaryValue();
    if (d && index < d->Count())
        return d->Key(index);
    return Variant();
}

Variant ContainerValue(const Variant& container, size_t index) {
    if (DictionaryPtr d = container.DictionaryValue())
        return index < d->Count() ? d->ValueAt(index) : Variant();
    if (ArrayPtr a = container.ArrayValue())
        return index < a->size() ? (*a)[index] : Variant();
    return Variant();
}

void ReadValues(XmlNode element, const Variant& container) {
    // An explicit stack instead of recursion, one frame per open level.
    std::vector<Frame> stack;
    stack.push_back(Frame{element.FirstChild(), container, {}, {}});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next.IsNull()) {
            Frame done = std::move(f);
            stack.pop_back();
            if (!stack.empty()) {
                Frame& up = stack.back();
                ContainerAdd(Variant(done.keyAbove), done.container, up.container);
            }
            continue;
        }
        XmlNode child = f.next;
        f.next = child.NextSibling();
        if (!child.IsElement())
            continue;
        if (f.pending.empty() && Is(child, "key")) {
            f.pending = TextValue(child);
            continue;
        }
        std::string key = std::move(f.pending);
        f.pending.clear();
        if (Is(child, "dict")) {
            Variant existing = ContainerLookup(f.container, Variant(key));
            DictionaryPtr d = existing.DictionaryValue();
            Variant target = d ? existing : Variant(Dictionary::Create());
            stack.push_back(Frame{child.FirstChild(), target, {}, std::move(key)});
        } else if (Is(child, "array")) {
            stack.push_back(
                Frame{child.FirstChild(), Variant(std::make_shared<Array>()), {}, std::move(key)});
        } else {
            Variant value;
            if (LeafValue(child, value))
                ContainerAdd(Variant(key), value, f.container);
        }
    }
}

bool ReadDocument(const DictionaryPtr& target, const XmlDocument& doc, RootRule rule) {
    if (!target)
        throw NilObjectException();
    XmlNode root = doc.DocumentElement();
    if (root.IsNull())
        return false;
    if (rule == RootRule::Dictionary && !Is(root, "xmldict") && !Is(root, "plist"))
        return false;
    XmlNode entries = root;
    double accepted = LeadingNumber("1.1");
    if (Is(root, "plist")) {
        entries = root.FirstChildElement();
        if (entries.IsNull() || !Is(entries, "dict"))
            return false;
        accepted = LeadingNumber("1.0");
    }
    if (LeadingNumber(root.GetAttribute("version")) > accepted)
        return false;
    ReadValues(entries, Variant(target));
    return true;
}

bool ReadString(const DictionaryPtr& target, const std::string& text, RootRule rule) {
    if (!target)
        throw NilObjectException();
    XmlLoadOptions options;
    // The root, "dict" inside "plist", the nested containers and the leaf
    // elements inside the deepest of them.
    options.MaxDepth = kMaxNesting + 3;
    options.PreserveWhitespace = true;
    // Line ends inside string values read back as they were written.
    options.NormalizeLineEnds = false;
    // A stray byte that is not UTF-8 (a hand-edited file) stays as it is
    // rather than costing the user every preference.
    options.RequireValidUtf8 = false;
    XmlDocument doc;
    if (!doc.LoadXml(text, options))
        return false;
    return ReadDocument(target, doc, rule);
}

bool ReadFile(const DictionaryPtr& target, const FolderItem& file, RootRule rule) {
    if (!target)
        throw NilObjectException();
    std::string text;
    if (!file.IsValid() || file.IsDirectory() || !Files::ReadAll(file, text))
        return false;
    return ReadString(target, text, rule);
}

} // namespace XMLDictionary
