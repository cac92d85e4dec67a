/*
 * The tests take XML from text to a tree and from a tree back to text, through XmlDocument and the
 * XmlNode handles it gives out. On the reading side they cover navigation, refused input,
 * entities, depth, white space and encodings, with XmlLoadOptions changing what is kept or
 * allowed. On the writing side they build trees, compare the output under XmlWriteOptions, and
 * load it again to compare the values. A document can be loaded repeatedly, each load replacing
 * what it held. The last test also puts the writer's output before a separate checker, Xml10Fault,
 * which answers with an empty string when it finds no fault.
 */
#include "platform/Xml.h"
#include "platform/Text.h"
#include "support/XmlOneZero.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(Xml, LoadNavigateAndRead) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\"?>\n<root a=\"1\" b=\"x &amp; y\">"
                            "<item>one</item><!-- note --><item>t<b>w</b>o</item>"
                            "<other/><![CDATA[<raw>]]></root>"));
    XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.Name(), "root");
    EXPECT_EQ(root.GetAttribute("b"), "x & y");
    EXPECT_EQ(root.GetAttribute("missing", "dflt"), "dflt");
    EXPECT_FALSE(root.HasAttribute("missing"));
    ASSERT_EQ(root.Attributes().size(), 2u);
    EXPECT_EQ(root.Attributes()[0].first, "a");
    // Two items and other; the comment and the CDATA section are not counted.
    EXPECT_EQ(root.ChildElementCount(), 3u);
    XmlNode second = root.FirstChildElement().NextSiblingElement("item");
    // Text joins only the node's own pieces, "t" and "o"; InnerText also takes the "w" from inside
    // the b element.
    EXPECT_EQ(second.Text(), "to");
    EXPECT_EQ(second.InnerText(), "two");
    EXPECT_EQ(second.ToXml(), "<item>t<b>w</b>o</item>");
    EXPECT_EQ(second.Parent(), root);
    EXPECT_TRUE(root.Parent().IsNull());
    // CDATA counts as the element's own text, and the markup in it stays literal.
    EXPECT_EQ(root.Text(), "<raw>");
    // Comments stay in the tree; they are no elements.
    XmlNode comment = root.FirstChildElement().NextSibling();
    EXPECT_EQ(comment.GetKind(), XmlNode::Kind::Comment);
    EXPECT_EQ(comment.Value(), " note ");
    // A null handle answers with empty results.
    XmlNode none = root.FirstChildElement("nothing");
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Name(), "");
    // Appending to a null handle gives another null handle, so a chain of calls needs no check at
    // each step.
    EXPECT_TRUE(none.AppendElement("x").IsNull());
}

TEST(Xml, RefusesBadDocuments) {
    // Each is refused for its own reason: nothing at all, no root element, crossed tags, an
    // unclosed tag, no markup, bytes that are not UTF-8, and a NUL within text. The last needs its
    // length of 10 spelled out, as the NUL would otherwise end the string.
    const std::string cases[] = {
        "",
        "<?xml version=\"1.0\"?>",
        "<a><b></a>",
        "<a>",
        "not xml",
        std::string("<a>\xff\xfe</a>"),
        std::string("<a>x\0y</a>", 10),
    };
    for (const std::string& text : cases) {
        XmlDocument doc;
        EXPECT_FALSE(doc.LoadXml(text)) << text;
        EXPECT_FALSE(doc.ErrorMessage().empty());
        // A refused load leaves no half-built tree behind.
        EXPECT_TRUE(doc.DocumentElement().IsNull());
    }
}

TEST(Xml, NoDtdNoCustomEntities) {
    // The internal subset is skipped: a custom entity stays unexpanded and an
    // external one is never fetched, so neither a billion-laughs document nor
    // a reference to a local file can pull anything in.
    const std::string text =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">"
        "<!ENTITY f SYSTEM \"file:///etc/passwd\">]>"
        "<r><x>&b;</x><y>&f;</y><z>&lt;&#65;&#x42;</z></r>";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(text));
    XmlNode r = doc.DocumentElement();
    EXPECT_EQ(r.FirstChildElement("x").Text(), "&b;");
    EXPECT_EQ(r.FirstChildElement("y").Text(), "&f;");
    // Predefined entities and character references need no DTD and are expanded: decimal 65 is A,
    // hexadecimal 42 is B.
    EXPECT_EQ(r.FirstChildElement("z").Text(), "<AB");
}

TEST(Xml, DepthIsBounded) {
    auto nested = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += "<d>";
        for (size_t i = 0; i < n; ++i)
            s += "</d>";
        return s;
    };
    XmlLoadOptions opts;
    opts.MaxDepth = 100;
    XmlDocument doc;
    // The limit is inclusive: 100 levels pass under a MaxDepth of 100, and 101 do not.
    EXPECT_TRUE(doc.LoadXml(nested(100), opts));
    EXPECT_FALSE(doc.LoadXml(nested(101), opts));
    // Deep trees load, serialise and are freed without recursion.
    ASSERT_TRUE(doc.LoadXml(nested(20000)));
    // The innermost element is empty and is written as <d/>, 4 characters; the 19999 around it
    // keep both of their tags.
    EXPECT_EQ(doc.DocumentElement().ToXml().size(), nested(19999).size() + 4);
    // Depth is bounded without any options as well; the default limit lies somewhere between 20000
    // and 200000.
    EXPECT_FALSE(doc.LoadXml(nested(200000)));
}

TEST(Xml, WhitespaceAndLineEnds) {
    const std::string text = "<r>\r\n\t<a>x\r\ny</a>\r\n</r>";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(text));
    // By default, text made only of white space is dropped, so the first child is the element and
    // not the line break before it.
    EXPECT_EQ(doc.DocumentElement().FirstChild().GetKind(), XmlNode::Kind::Element);
    EXPECT_EQ(doc.DocumentElement().FirstChildElement().Text(), "x\ny");

    XmlLoadOptions keep;
    keep.PreserveWhitespace = true;
    keep.NormalizeLineEnds = false;
    ASSERT_TRUE(doc.LoadXml(text, keep));
    EXPECT_EQ(doc.DocumentElement().FirstChild().Value(), "\r\n\t");
    EXPECT_EQ(doc.DocumentElement().FirstChildElement().Text(), "x\r\ny");
    XmlWriteOptions raw;
    raw.Declaration = false;
    raw.Indented = false;
    // With both load options set to keep the source and no declaration or layout added, the output
    // equals the input byte for byte, carriage returns included.
    EXPECT_EQ(doc.ToString(raw), text);
}

TEST(Xml, BuildAndSerialise) {
    XmlDocument doc;
    XmlNode root = doc.CreateDocumentElement("root");
    // The tab and the line feed must be written as &#9; and &#10;, because an XML reader turns
    // literal ones in an attribute into spaces.
    root.SetAttribute("version", "1 \"q\" <&>\t\n");
    XmlNode a = root.AppendElement("a");
    // XML 1.0 has no way to write U+0001, so it comes out as U+FFFD, the bytes EF BF BD. Quotes
    // are escaped in attributes but stay as they are in text.
    a.SetText("x < y & z > w \"ok\"\x01");
    root.AppendElement("empty");
    XmlNode c = root.AppendElement("c");
    c.AppendElement("d").SetText("deep");
    root.InsertElementBefore("first", a);
    EXPECT_EQ(root.FirstChildElement().Name(), "first");

    XmlWriteOptions pretty;
    EXPECT_EQ(doc.ToString(pretty), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<root version=\"1 &quot;q&quot; &lt;&amp;&gt;&#9;&#10;\">\n"
                                    "\t<first/>\n"
                                    "\t<a>x &lt; y &amp; z &gt; w \"ok\"\xEF\xBF\xBD</a>\n"
                                    "\t<empty/>\n"
                                    "\t<c>\n"
                                    "\t\t<d>deep</d>\n"
                                    "\t</c>\n"
                                    "</root>\n");

    // What was written reads back to the same values.
    XmlDocument back;
    ASSERT_TRUE(back.LoadXml(doc.ToString(pretty)));
    EXPECT_EQ(back.DocumentElement().GetAttribute("version"), "1 \"q\" <&>\t\n");
    // The one value that differs from what was set: the control character was replaced on writing
    // and cannot come back.
    EXPECT_EQ(back.DocumentElement().FirstChildElement("a").Text(),
              "x < y & z > w \"ok\"\xEF\xBF\xBD");

    // Unindented: the tree exactly, with layout text of the caller's own.
    XmlDocument d2;
    XmlNode r2 = d2.CreateDocumentElement("r");
    // This text belongs to the document, in front of the root; the AppendText on d2 puts its text
    // after the root.
    d2.InsertTextBefore("\r\n", r2);
    r2.AppendText("\r\n");
    d2.AppendText("\r\n");
    XmlWriteOptions raw;
    raw.Indented = false;
    // The doctype is placed between the declaration and the document's leading text, with no line
    // break added around it.
    raw.Doctype = "<!DOCTYPE r>";
    EXPECT_EQ(d2.ToString(raw),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r>\r\n<r>\r\n</r>\r\n");

    EXPECT_TRUE(a.RemoveAttribute("none") == false);
    EXPECT_TRUE(root.RemoveChild(a));
    // The children were first, a, empty and c, so three remain.
    EXPECT_EQ(root.ChildElementCount(), 3u);
}

TEST(Xml, FilesAndEncodings) {
    FolderItem dir = TestSupport::NewTempFolder("xml");
    FolderItem f = dir.Child("doc.xml");
    XmlDocument doc;
    doc.CreateDocumentElement("r").SetText("Größe");
    ASSERT_TRUE(doc.SaveFile(f));
    XmlDocument back;
    ASSERT_TRUE(back.LoadFile(f));
    EXPECT_EQ(back.DocumentElement().Text(), "Größe");
    EXPECT_FALSE(back.LoadFile(dir.Child("missing.xml")));

    // UTF-16 with a byte-order mark, and Latin-1 by declaration.
    std::string utf16("\xFF\xFE<\0r\0>\0\xE4\0<\0/\0r\0>\0", 18);
    ASSERT_TRUE(back.LoadXml(utf16));
    EXPECT_EQ(back.DocumentElement().Text(), "ä");
    // A lone E4 byte is not valid UTF-8, so only the declared encoding makes this text readable.
    ASSERT_TRUE(back.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE4</r>"));
    EXPECT_EQ(back.DocumentElement().Text(), "ä");
}

// Whatever bytes a text holds, what the writer makes of it is XML 1.0 that
// strict readers take; what XML can hold reads back exactly.
TEST(Xml, EscapedTextIsAlwaysXmlOneZero) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    // Next to the run of all 256 byte values: control characters XML 1.0 forbids, U+FFFE and
    // U+FFFF, an encoded surrogate, an over-long NUL, a cut sequence, and a code point above
    // U+10FFFF.
    const std::string texts[] = {
        every,      "\x01\x08\x0B\x0C\x1F", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xED\xA0\x80",
        "\xC0\x80", "cut \xE2\x82",         "\xF4\x90\x80\x80"};
    for (const std::string& t : texts)
        for (bool attribute : {false, true}) {
            // Base64, because the raw bytes would garble the test's output.
            SCOPED_TRACE(Text::EncodeBase64(t) + (attribute ? " (attribute)" : ""));
            const std::string escaped = Xml::Escape(t, attribute);
            EXPECT_EQ(TestSupport::Xml10Fault(escaped), "");
            // CanHold is false for each of them, as Escape can only write them changed.
            EXPECT_FALSE(Xml::CanHold(t));
        }
    // Through a tree, written and read back.
    XmlDocument doc;
    XmlNode root = doc.CreateDocumentElement("r");
    // substr(1) leaves out the NUL that the string begins with.
    root.SetAttribute("a", every.substr(1));
    root.AppendElement("t").SetText(every.substr(1));
    const std::string written = doc.ToString();
    EXPECT_EQ(TestSupport::Xml10Fault(written), "") << written;
    XmlDocument back;
    EXPECT_TRUE(back.LoadXml(written)) << back.ErrorMessage();

    // What XML holds is written as it is (but for the escapes) and reads back.
    const std::string held[] = {"",
                                "plain",
                                "tab\tlf\ncr\r",
                                "Gr\xC3\xB6\xC3\x9F"
                                "e \xE2\x82\xAC",
                                "\xF0\x9F\x98\x80 \xEF\xBF\xBD \xC2\x85 \x7F",
                                "<&>\"'"};
    for (const std::string& t : held) {
        EXPECT_TRUE(Xml::CanHold(t)) << t;
        XmlDocument d;
        d.CreateDocumentElement("r").SetText(t);
        XmlLoadOptions exact;
        // Normalised line ends would cost the text its carriage return, so they are kept as
        // written.
        exact.NormalizeLineEnds = false;
        exact.PreserveWhitespace = true;
        XmlWriteOptions raw;
        raw.Indented = false;
        XmlDocument r;
        ASSERT_TRUE(r.LoadXml(d.ToString(raw), exact));
        EXPECT_EQ(r.DocumentElement().Text(), t);
    }
}
