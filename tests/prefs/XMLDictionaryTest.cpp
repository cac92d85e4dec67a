/*
 * Pins down the exact text the dictionary writer produces and what the reader makes of that text,
 * of hand-written documents and of damaged ones. Writer tests compare whole documents byte for
 * byte, against data files or against frames built by small helpers, so entry order, tabs and CRLF
 * line ends all count. Reader tests parse into a target dictionary that may already hold entries,
 * because reading merges into it and a refused document has to leave it as it was. A shared sample
 * with a value of every kind feeds both sides: the writer's golden files and the round trip. The
 * last tests cover the container accessors and nesting deep enough to exhaust a recursive writer.
 */
#include "prefs/XMLDictionary.h"
#include "platform/Text.h"
#include "support/CommaLocale.h"
#include "support/XmlOneZero.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The test's data files, under the source folder that CTest names (a
// compiler cache may make __FILE__ relative to the build folder).
std::string DataFile(const std::string& name) {
    // When the variable is unset, the folder comes from __FILE__, which works only if that path
    // resolves from the current working directory.
    const char* tests = std::getenv("ORVANE_TESTS_SOURCE_DIR");
    std::filesystem::path here = tests ? std::filesystem::path(tests) / "prefs"
                                       : std::filesystem::path(__FILE__).parent_path();
    FolderItem f(here / "data" / name);
    std::string bytes;
    // ASSERT_TRUE cannot stand here, since it returns without a value and this function returns a
    // string. After a failed read the function goes on, and the caller's comparison runs on
    // whatever bytes holds.
    EXPECT_TRUE(Files::ReadAll(f, bytes)) << name;
    return bytes;
}

// The line ends are CRLF, as in the documents the writer makes; with a plain line feed here every
// exact comparison built on it would fail.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const char kXmlDictDoctype[] = "<!DOCTYPE xmldict PUBLIC \"-//Pellbrook//DTD XMLDICT 1.1//EN\" "
                               "\"http://www.pellbrook.com/DTDs/XMLDictionary-1.1.dtd\">\r\n";

// A document of the xmldict form around the given entry lines.
std::string XmlDict(const std::string& body, const std::string& version = "1.1") {
    // The body follows the root tag directly, and the line break before the closing tag is added
    // here. A body meant to match the writer's output therefore starts with a CRLF and a tab and
    // ends without a line break; an empty body gives the writer's form of an empty dictionary.
    return std::string(kDecl) + kXmlDictDoctype + "<xmldict version=\"" + version + "\">" + body +
           "\r\n</xmldict>\r\n";
}

// Taking Variants lets one list mix kinds, such as a number, a text and a dictionary.
ArrayPtr MakeArray(std::initializer_list<Variant> items) {
    return std::make_shared<Array>(items);
}

// One dictionary holding a value of every kind, as the golden files hold it.
DictionaryPtr EveryKind() {
    // Each call builds new objects, so callers cannot disturb one another. The order of the
    // entries is part of the golden files, and the round trip expects the integer key to be the
    // last one.
    auto d = Dictionary::Create();
    d->SetValue("Name", "Größe & <Co> \"q\"\n\tnext");
    d->SetValue("Count", -17);
    // This is 2^53 + 1, the first whole number a double cannot hold: a detour through a double
    // would turn the final 3 into a 2.
    d->SetValue("Big", 9007199254740993LL);
    d->SetValue("Price", 123.125);
    // Has no finite decimal form, so the text cuts it to fifteen decimals and the round trip
    // expects 0.333333333333333, not this value.
    d->SetValue("Third", 1.0 / 3.0);
    d->SetValue("Single", 0.1f);
    d->SetValue("Minus", -0.5);
    d->SetValue("Hundred", 100.0);
    d->SetValue("Zero", 0.0);
    d->SetValue("When", Date::FromLocal(2024, 2, 29, 13, 5, 9));
    d->SetValue("AutoCommit", true);
    d->SetValue("Off", false);
    d->SetValue("Nothing", Variant());
    d->SetValue("Tint", Color(0, 0, 255));
    d->SetValue("Black", Color(0, 0, 0));
    d->SetValue("Money", Currency{12345});
    std::string blob;
    // 34 bytes make 12 groups of three, the last one padded, so 48 Base64 characters. That is more
    // than one line of 45 and puts a line break inside the data element.
    for (int i = 0; i < 34; ++i)
        blob += char(i);
    d->SetValue("Blob", Variant::FromData(blob));
    d->SetValue("Empty", Variant::FromData(""));
    d->SetValue("Where", FolderItem::FromPath("/tmp/orvane/Some Folder/x.db"));
    auto sub = Dictionary::Create();
    sub->SetValue("a", 1);
    sub->SetValue("List", MakeArray({2, "two", Dictionary::Create()}));
    d->SetValue("Sub", sub);
    d->SetValue("Again", sub); // the same object: written empty the second time
    // A key that is no text: it is written as the text 7, and reading gives back a text key.
    d->SetValue(7, "seven");
    return d;
}

} // namespace

TEST(XMLDictionaryWriter, GoldenFilesOfEveryKind) {
    EXPECT_EQ(XMLDictionary::ToXML(EveryKind(), false), DataFile("every-kind.xmldict"));
    EXPECT_EQ(XMLDictionary::ToXML(EveryKind(), true), DataFile("every-kind.plist"));
}

TEST(XMLDictionaryWriter, LeafTexts) {
    // The cases fix the form of a real: no exponent even for 1e21, no zero before the point (0.25
    // is .25), and at least one digit after it (3 is 3.0). 1e-16 vanishes beyond the fifteenth
    // decimal and becomes .0, and its negative loses the sign too.
    struct RealCase {
        double value;
        const char* text;
    } reals[] = {{3, "3.0"},
                 {100, "100.0"},
                 {0.25, ".25"},
                 {-0.5, "-.5"},
                 {0, ".0"},
                 {123.125, "123.125"},
                 {1e-16, ".0"},
                 {-1e-16, ".0"},
                 {2, "2.0"},
                 {-1234567.75, "-1234567.75"},
                 {double(0.1f), ".100000001490116"},
                 {1e21, "1000000000000000000000.0"},
                 {INFINITY, "INF"},
                 {-INFINITY, "-INF"},
                 {NAN, "NaN"}};
    for (const RealCase& c : reals)
        EXPECT_EQ(XMLDictionary::RealText(c.value), c.text) << c.value;

    // Red, green and blue form one hexadecimal number written without leading zeros: 0A, BC, DE is
    // 0ABCDE and becomes #ABCDE, while pure blue is just #FF. The reader has to accept these short
    // forms.
    struct ColorCase {
        Color color;
        const char* text;
    } colors[] = {{Color(255, 255, 255), "#FFFFFF"},
                  {Color(255, 0, 0), "#FF0000"},
                  {Color(0, 0, 255), "#FF"},
                  {Color(0, 0, 0), "#0"},
                  {Color(0x0A, 0xBC, 0xDE), "#ABCDE"}};
    for (const ColorCase& c : colors)
        EXPECT_EQ(XMLDictionary::ColorText(c.color), c.text);

    EXPECT_EQ(XMLDictionary::IntegerText(0), "0");
    EXPECT_EQ(XMLDictionary::IntegerText(-17), "-17");
    // The smallest value has no positive counterpart in 64 bits, so a conversion that negates
    // first and then prints digits would overflow here.
    EXPECT_EQ(XMLDictionary::IntegerText(INT64_MIN), "-9223372036854775808");

    // 34 bytes: 48 Base64 characters, a line of 45 and one of 3.
    auto lines = XMLDictionary::Base64Lines(std::string(34, 'x'));
    // Must stop the test on failure, because the next lines index both elements.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 45u);
    EXPECT_EQ(lines[1].size(), 3u);
    // Empty data still gives one line, not an empty list.
    EXPECT_EQ(XMLDictionary::Base64Lines("").size(), 1u);
}

TEST(XMLDictionaryWriter, DocumentFrames) {
    auto empty = Dictionary::Create();
    EXPECT_EQ(XMLDictionary::ToXML(empty, false), XmlDict(""));
    // In the property list the entries sit in a dict element inside the root; in the xmldict form
    // they sit in the root itself. An empty dictionary keeps separate opening and closing tags in
    // both.
    EXPECT_EQ(XMLDictionary::ToXML(empty, true),
              std::string(kDecl) +
                  "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
                  "<plist version=\"1.0\">\r\n<dict>\r\n</dict>\r\n</plist>\r\n");

    // The example of the format: two entries and a nested dictionary.
    auto d = Dictionary::Create();
    d->SetValue("AutoCommit", true);
    d->SetValue("X", 100.0);
    auto sub = Dictionary::Create();
    sub->SetValue("a", 1);
    d->SetValue("Sub", sub);
    // Called without the second argument, the writer uses the xmldict form. Entries of the top
    // dictionary are indented by one tab, and each nested level adds one more.
    EXPECT_EQ(XMLDictionary::ToXML(d),
              XmlDict("\r\n\t<key>AutoCommit</key>\r\n\t<true/>"
                      "\r\n\t<key>X</key>\r\n\t<real>100.0</real>"
                      "\r\n\t<key>Sub</key>\r\n\t<dict>"
                      "\r\n\t\t<key>a</key>\r\n\t\t<integer>1</integer>\r\n\t</dict>"));
}

TEST(XMLDictionaryWriter, SharedAndSelfContainingContainers) {
    // A dictionary that holds itself, directly and one level down: written
    // once, the inner occurrence empty, and the call ends.
    auto d = Dictionary::Create();
    auto inner = Dictionary::Create();
    d->SetValue("self", d);
    d->SetValue("inner", inner);
    inner->SetValue("back", d);
    auto list = std::make_shared<Array>();
    list->push_back(Variant(list));
    d->SetValue("list", list);
    // The top dictionary counts as already written when its own entries are reached, so both self
    // and back come out as empty dict elements. The list inside itself follows the same rule for
    // arrays.
    EXPECT_EQ(XMLDictionary::ToXML(d),
              XmlDict("\r\n\t<key>self</key>\r\n\t<dict>\r\n\t</dict>"
                      "\r\n\t<key>inner</key>\r\n\t<dict>"
                      "\r\n\t\t<key>back</key>\r\n\t\t<dict>\r\n\t\t</dict>\r\n\t</dict>"
                      "\r\n\t<key>list</key>\r\n\t<array>"
                      "\r\n\t\t<array>\r\n\t\t</array>\r\n\t</array>"));
    // The file is written too.
    FolderItem f = TestSupport::NewTempFolder("xd").Child("self.pref");
    EXPECT_TRUE(XMLDictionary::WriteFile(d, f));
    EXPECT_TRUE(f.Exists());
    // Break the cycles so the test does not leak them.
    d->Clear();
    inner->Clear();
    list->clear();

    // A copy (another object with equal entries) is written in full each time.
    auto a = Dictionary::Create();
    a->SetValue("k", 1);
    auto b = Dictionary::Create();
    b->SetValue("k", 1);
    auto top = Dictionary::Create();
    top->SetValue("a", a);
    top->SetValue("b", b);
    auto back = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(back, XMLDictionary::ToXML(top)));
    // The second of the two equal dictionaries is the one to check: if the writer recognised
    // repeats by content and not by identity, b would come back empty and k would be missing.
    EXPECT_EQ(back->Value("b").DictionaryValue()->Value("k").IntegerValue(), 1);
}

TEST(XMLDictionaryWriter, NilKeysAndDerivedDictionaries) {
    // A value in an array has no key; a dictionary of a derived class is a dict.
    class Message : public Dictionary {
    public:
        // The class reports a name of its own, so a writer that picked the element by class name
        // would not produce a dict for it.
        const char* ClassName() const override { return "Message"; }
    };
    auto msg = std::make_shared<Message>();
    msg->SetValue("m", "x");
    auto d = Dictionary::Create();
    // The cast makes the Variant from a plain Object pointer, whose static type says nothing of a
    // dictionary; the dict element in the expected text shows it is still recognised as one.
    d->SetValue("msg", Variant(std::static_pointer_cast<Object>(msg)));
    // With a nil key the value is written with no key element before it. Such an entry does not
    // survive a round trip, as the reader drops values that have no key.
    d->SetValue(Variant(), "orphan");
    // An object that is no container has no element of its own and is written as null, but its key
    // is kept.
    d->SetValue("obj", Variant(std::make_shared<Object>()));
    EXPECT_EQ(XMLDictionary::ToXML(d),
              XmlDict("\r\n\t<key>msg</key>\r\n\t<dict>\r\n\t\t<key>m</key>"
                      "\r\n\t\t<string>x</string>\r\n\t</dict>"
                      "\r\n\t<string>orphan</string>"
                      "\r\n\t<key>obj</key>\r\n\t<null/>"));
}

TEST(XMLDictionaryWriter, WriteFileReplacesWholeFile) {
    FolderItem f = TestSupport::NewTempFolder("xd").Child("prefs.pref");
    {
        std::ofstream out(f.NativePath(), std::ios::binary);
        // The old content is far longer than the new document. Writing over it without cutting the
        // file would leave a tail of z characters, which the exact comparison below would catch.
        out << std::string(100000, 'z');
    }
    auto d = Dictionary::Create();
    d->SetValue("k", "v");
    ASSERT_TRUE(XMLDictionary::WriteFile(d, f));
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(f, bytes));
    EXPECT_EQ(bytes, XMLDictionary::ToXML(d));
    // No file can be made in a folder that does not exist.
    EXPECT_FALSE(XMLDictionary::WriteFile(d, f.Parent().Child("no").Child("x.pref")));
    // A null dictionary is a caller's mistake and throws, unlike a file that cannot be written,
    // which only returns false.
    EXPECT_THROW(XMLDictionary::WriteFile(nullptr, f), NilObjectException);
}

TEST(XMLDictionaryReader, RoundTripEveryKindInBothForms) {
    for (bool plist : {false, true}) {
        SCOPED_TRACE(plist ? "plist" : "xmldict");
        auto back = Dictionary::Create();
        ASSERT_TRUE(XMLDictionary::ReadString(back, XMLDictionary::ToXML(EveryKind(), plist)));
        // Equal counts show that no entry was dropped, not even those whose kind the form cannot
        // hold: they come back with a substitute value.
        ASSERT_EQ(back->Count(), EveryKind()->Count());
        EXPECT_EQ(back->Value("Name").StringValue(), "Größe & <Co> \"q\"\n\tnext");
        EXPECT_EQ(back->Value("Count").Int64Value(), -17);
        EXPECT_EQ(back->Value("Big").Int64Value(), 9007199254740993LL);
        EXPECT_EQ(back->Value("Price").DoubleValue(), 123.125);
        EXPECT_EQ(back->Value("Third").DoubleValue(), 0.333333333333333);
        EXPECT_EQ(back->Value("Single").DoubleValue(), 0.100000001490116);
        EXPECT_EQ(back->Value("Minus").DoubleValue(), -0.5);
        // The text 100.0 has a whole value, but the kind follows the element name, so a real stays
        // a Double.
        EXPECT_EQ(back->Value("Hundred").GetType(), Variant::Type::Double);
        EXPECT_EQ(back->Value("When").DateValue(), Date::FromLocal(2024, 2, 29, 13, 5, 9));
        EXPECT_EQ(back->Value("AutoCommit").GetType(), Variant::Type::Boolean);
        EXPECT_TRUE(back->Value("AutoCommit").BooleanValue());
        EXPECT_FALSE(back->Value("Off").BooleanValue());
        EXPECT_EQ(back->Value("Blob").DataValue(), EveryKind()->Value("Blob").DataValue());
        // Data of length zero stays data and does not turn into nil or a missing entry.
        EXPECT_EQ(back->Value("Empty").GetType(), Variant::Type::Data);
        EXPECT_EQ(back->Value("Empty").DataValue(), "");
        DictionaryPtr sub = back->Value("Sub").DictionaryValue();
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->Value("a").IntegerValue(), 1);
        ArrayPtr list = sub->Value("List").ArrayValue();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 3u);
        EXPECT_EQ((*list)[1].StringValue(), "two");
        // The sample holds the same object under Sub and Again, and the second occurrence was
        // written empty. Sharing is therefore lost in a round trip: Sub has two entries, Again
        // none.
        EXPECT_EQ(back->Value("Again").DictionaryValue()->Count(), 0u);
        // The integer key comes back as the text key 7.
        EXPECT_EQ(back->Key(back->Count() - 1).GetType(), Variant::Type::String);
        EXPECT_EQ(back->Value("7").StringValue(), "seven");
        if (plist) {
            // Kinds the property list cannot hold come back as false.
            for (const char* k : {"Nothing", "Tint", "Black", "Money", "Where"}) {
                EXPECT_EQ(back->Value(k).GetType(), Variant::Type::Boolean) << k;
                EXPECT_FALSE(back->Value(k).BooleanValue());
            }
        } else {
            EXPECT_TRUE(back->Value("Nothing").IsNil());
            // The xmldict form does not keep currency values either, but its substitute is nil
            // where the property list gives false.
            EXPECT_TRUE(back->Value("Money").IsNil());
            EXPECT_EQ(back->Value("Tint").ColorValue(), Color(0, 0, 255));
            EXPECT_EQ(back->Value("Black").ColorValue(), Color(0, 0, 0));
            EXPECT_EQ(back->Value("Where").FolderItemValue().NativePath(),
                      "/tmp/orvane/Some Folder/x.db");
        }
    }
}

TEST(XMLDictionaryReader, MergesIntoTarget) {
    auto target = Dictionary::Create();
    target->SetValue("AutoCommit", true);
    auto nested = Dictionary::Create();
    nested->SetValue("keep", 1);
    nested->SetValue("change", 2);
    target->SetValue("Nested", nested);
    target->SetValue("List", MakeArray({1, 2}));

    // A document that does not mention AutoCommit leaves it.
    ASSERT_TRUE(XMLDictionary::ReadString(target, XmlDict("<key>Other</key><integer>5</integer>")));
    EXPECT_TRUE(target->Value("AutoCommit").BooleanValue());
    EXPECT_EQ(target->Value("Other").IntegerValue(), 5);

    ASSERT_TRUE(XMLDictionary::ReadString(
        target, XmlDict("<key>AutoCommit</key><false/>"
                        "<key>Nested</key><dict><key>change</key><integer>3</integer>"
                        "<key>new</key><string>n</string></dict>"
                        "<key>List</key><array><integer>9</integer></array>")));
    EXPECT_FALSE(target->Value("AutoCommit").BooleanValue());
    // The nested dictionary is the same object, merged level by level.
    EXPECT_EQ(target->Value("Nested").DictionaryValue(), nested);
    EXPECT_EQ(nested->Count(), 3u);
    EXPECT_EQ(nested->Value("keep").IntegerValue(), 1);
    EXPECT_EQ(nested->Value("change").IntegerValue(), 3);
    EXPECT_EQ(nested->Value("new").StringValue(), "n");
    // An array replaces what was there.
    ASSERT_EQ(target->Value("List").ArrayValue()->size(), 1u);
    EXPECT_EQ((*target->Value("List").ArrayValue())[0].IntegerValue(), 9);
    // Keys compare without regard to case; the first spelling stays.
    ASSERT_TRUE(XMLDictionary::ReadString(target, XmlDict("<key>autocommit</key><true/>")));
    EXPECT_TRUE(target->Value("AutoCommit").BooleanValue());
    // A read that matches an existing key changes the value in place, so both the spelling and the
    // position of the first key stay.
    EXPECT_EQ(target->Key(0).StringValue(), "AutoCommit");
}

TEST(XMLDictionaryReader, RootAndVersionRules) {
    // The xmldict results fit a version read as a leading decimal number and compared with 1.1:
    // 1.10 equals 1.1 and passes though 1.2 does not, 1.1.5 reads as 1.1, and abc reads as 0. For
    // the property list, 1.0 passes and 1.1 is refused. A dict that comes after another element in
    // a plist does not count.
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {XmlDict("<key>k</key><true/>", "1.1"), true},
        {XmlDict("<key>k</key><true/>", "1.10"), true},
        {XmlDict("<key>k</key><true/>", "1.1.5"), true},
        {XmlDict("<key>k</key><true/>", "1.0"), true},
        {XmlDict("<key>k</key><true/>", "abc"), true},
        {"<xmldict><key>k</key><true/></xmldict>", true},
        {"<AnyRoot version=\"1\"><KEY>k</KEY><TRUE/></AnyRoot>", true},
        {XmlDict("<key>k</key><true/>", "1.2"), false},
        {XmlDict("<key>k</key><true/>", "2"), false},
        {"<plist version=\"1.0\"><!-- c --> <dict><key>k</key><true/></dict></plist>", true},
        {"<PLIST version=\"1.0\"><Dict><key>k</key><true/></Dict></PLIST>", true},
        {"<plist version=\"1.1\"><dict><key>k</key><true/></dict></plist>", false},
        {"<plist version=\"1.0\"></plist>", false},
        {"<plist version=\"1.0\">text only</plist>", false},
        {"<plist version=\"1.0\"><array><true/></array><dict/></plist>", false},
    };
    for (const Case& c : cases) {
        auto target = Dictionary::Create();
        target->SetValue("before", 1);
        // No root rule is passed, so any root element other than plist may hold the entries, as
        // AnyRoot does. The preferences tests pass RootRule::Dictionary, which they need in order
        // to turn such documents away.
        EXPECT_EQ(XMLDictionary::ReadString(target, c.text), c.accepted) << c.text;
        // Two entries are the earlier one plus k; one entry means a refused document added
        // nothing.
        EXPECT_EQ(target->Count(), c.accepted ? 2u : 1u) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(target->Value("k").BooleanValue());
        }
    }
}

TEST(XMLDictionaryReader, BadInputLeavesTargetUnchanged) {
    // Half of the sample still contains many complete entries. None of them may reach the target,
    // so a reader that stored values while parsing would fail here.
    std::string truncated = XMLDictionary::ToXML(EveryKind());
    truncated.resize(truncated.size() / 2);
    std::string deep;
    // The nested document is well formed, so only its depth can be the reason for refusing it.
    for (int i = 0; i < 10000; ++i)
        deep += "<key>k</key><dict>";
    for (int i = 0; i < 10000; ++i)
        deep += "</dict>";
    // An array, not a pointer, so that sizeof counts the bytes beyond the NUL. Building the string
    // from a plain char pointer would end it at the a and test a cut-off document instead.
    const char withNul[] = "<xmldict version=\"1.1\"><key>k</key><string>a\0b</string></xmldict>";
    const std::string cases[] = {
        "",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
        truncated,
        "just text",
        std::string(withNul, sizeof withNul - 1),
        XmlDict(deep),
    };
    for (const std::string& text : cases) {
        auto target = Dictionary::Create();
        target->SetValue("AutoCommit", true);
        // The message shows the first 80 characters only, as the nested case is some 250,000
        // characters long.
        EXPECT_FALSE(XMLDictionary::ReadString(target, text)) << text.substr(0, 80);
        ASSERT_EQ(target->Count(), 1u);
        EXPECT_TRUE(target->Value("AutoCommit").BooleanValue());
    }

    FolderItem dir = TestSupport::NewTempFolder("xd");
    auto target = Dictionary::Create();
    EXPECT_FALSE(XMLDictionary::ReadFile(target, dir.Child("missing.pref")));
    // A folder in the file's place is a failed read, not an exception.
    EXPECT_FALSE(XMLDictionary::ReadFile(target, dir));
    EXPECT_EQ(target->Count(), 0u);
    EXPECT_THROW(XMLDictionary::ReadString(nullptr, XmlDict("")), NilObjectException);
}

TEST(XMLDictionaryReader, NestingWithinTheLimitReads) {
    // The limit itself must still be accepted, counted in dict elements below the root.
    // DeepNestingWritesWithoutRecursion expects 3000 levels to be refused, so raising the limit
    // that far breaks that test.
    const size_t n = XMLDictionary::kMaxNesting;
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += "<key>k</key><dict>";
    text += "<key>leaf</key><integer>1</integer>";
    for (size_t i = 0; i < n; ++i)
        text += "</dict>";
    auto target = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(target, XmlDict(text)));
    DictionaryPtr d = target;
    for (size_t i = 0; i < n; ++i)
        d = d->Value("k").DictionaryValue();
    EXPECT_EQ(d->Value("leaf").IntegerValue(), 1);
    // Written back without recursion, and read again.
    auto again = Dictionary::Create();
    EXPECT_TRUE(XMLDictionary::ReadString(again, XMLDictionary::ToXML(target)));
}

TEST(XMLDictionaryReader, PendingKeysAndElementText) {
    auto t = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(
        t, XmlDict(
               // A value without a key is dropped; the next key still works.
               "<integer>1</integer><key>a</key><integer>2</integer>"
               // A second "key" while one is pending is a value element of
               // no kind: it uses the key up.
               "<key>b</key><key>c</key><integer>3</integer>"
               // An unknown element uses the key up too.
               "<key>d</key><unknown>x</unknown><integer>4</integer>"
               // An empty key is no key.
               "<key></key><integer>5</integer>"
               // The later of two equal keys wins.
               "<key>e</key><integer>6</integer><key>E</key><integer>7</integer>"
               // "key" elements inside an array are values of no kind.
               "<key>arr</key><array><key>x</key><integer>8</integer><null/></array>"
               // null stores nil under the key; true/false ignore their content.
               "<key>n</key><null/><key>t</key><true>no</true><key>f</key><false>yes</false>"
               // Text of other nodes comes as XML; nothing is trimmed.
               "<key>s</key><string> a<b>c</b><!--m--><![CDATA[<d>]]>&amp; </string>"
               "<key>ws</key><string>\r\n\tline\r\n</string>")));
    // The eight keys are a, e, arr, n, t, f, s and ws. The integers 1, 3, 4 and 5 are gone because
    // no key was pending when each was reached: for 3, the element holding c had already used up
    // b.
    EXPECT_EQ(t->Keys().size(), 8u);
    EXPECT_EQ(t->Value("a").IntegerValue(), 2);
    EXPECT_FALSE(t->HasKey("b"));
    EXPECT_FALSE(t->HasKey("c"));
    EXPECT_FALSE(t->HasKey("d"));
    EXPECT_EQ(t->Value("e").IntegerValue(), 7);
    ArrayPtr arr = t->Value("arr").ArrayValue();
    ASSERT_TRUE(arr);
    // The key element is skipped without taking a slot, while null does take one, so 8 and nil
    // remain.
    ASSERT_EQ(arr->size(), 2u);
    EXPECT_EQ((*arr)[0].IntegerValue(), 8);
    EXPECT_TRUE((*arr)[1].IsNil());
    EXPECT_TRUE(t->HasKey("n"));
    EXPECT_TRUE(t->Value("n").IsNil());
    EXPECT_TRUE(t->Value("t").BooleanValue());
    EXPECT_FALSE(t->Value("f").BooleanValue());
    // The entity in the string's own text is decoded to an ampersand, but the child element, the
    // comment and the CDATA section keep their markup.
    EXPECT_EQ(t->Value("s").StringValue(), " a<b>c</b><!--m--><![CDATA[<d>]]>& ");
    // XML's line-end rule would turn each CRLF into a single line feed; here both characters have
    // to survive.
    EXPECT_EQ(t->Value("ws").StringValue(), "\r\n\tline\r\n");
}

TEST(XMLDictionaryReader, LeafConversions) {
    // Numbers are read from the front and the rest is ignored, so 12abc is 12 and abc is 0; -17.9
    // is cut towards zero. The largest 64-bit integer must come back exactly, which a double could
    // not do. Colours without digits or wider than 24 bits, a date with second 60 and an empty
    // file path give no entry.
    struct Case {
        const char* element;
        Variant expected; // nil with `absent` set: no entry
        bool absent;
    } cases[] = {
        {"<integer>42</integer>", 42, false},
        {"<integer>-17.9</integer>", -17, false},
        {"<integer> 12abc</integer>", 12, false},
        {"<integer>abc</integer>", 0, false},
        {"<integer>9223372036854775807</integer>", 9223372036854775807LL, false},
        {"<integer>1e3</integer>", 1000, false},
        {"<real>.5</real>", 0.5, false},
        {"<real>-.5</real>", -0.5, false},
        {"<real>12.5kg</real>", 12.5, false},
        {"<real>x</real>", 0.0, false},
        {"<real>1e999</real>", HUGE_VAL, false},
        {"<real>INF</real>", HUGE_VAL, false},
        {"<color>#FF</color>", Color(0, 0, 255), false},
        {"<color>#abcdef</color>", Color(0xAB, 0xCD, 0xEF), false},
        {"<color>#</color>", Variant(), true},
        {"<color>#1FFFFFF</color>", Variant(), true},
        {"<date>not a date</date>", Variant(), true},
        {"<date>9999-12-31 23:59:60</date>", Variant(), true},
        {"<date>2024-02-29 13:05:09</date>", Date::FromLocal(2024, 2, 29, 13, 5, 9), false},
        {"<data>QUJD\r\n\tREVG</data>", Variant::FromData("ABCDEF"), false},
        {"<file></file>", Variant(), true},
    };
    for (const Case& c : cases) {
        auto t = Dictionary::Create();
        const std::string doc = XmlDict(std::string("<key>v</key>") + c.element);
        // A leaf that cannot be converted does not make the document unreadable: the call still
        // succeeds and only that entry is left out.
        ASSERT_TRUE(XMLDictionary::ReadString(t, doc));
        if (c.absent) {
            EXPECT_FALSE(t->HasKey("v")) << c.element;
            continue;
        }
        ASSERT_TRUE(t->HasKey("v")) << c.element;
        const Variant& v = t->Value("v");
        EXPECT_TRUE(v.Equals(c.expected)) << c.element << " -> " << v.StringValue();
        // A literal such as 42 makes an Int32 Variant, whereas the reader stores integers as
        // Int64; the other kinds have to match exactly.
        EXPECT_EQ(v.GetType(), c.expected.GetType() == Variant::Type::Int32 ? Variant::Type::Int64
                                                                            : c.expected.GetType())
            << c.element;
    }
    // NaN is unequal even to itself, so it cannot go through the table's comparison and is tested
    // apart.
    auto t = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(t, XmlDict("<key>v</key><real>NaN</real>")));
    EXPECT_TRUE(std::isnan(t->Value("v").DoubleValue()));
}

TEST(XMLDictionaryReader, LargeAndForeignText) {
    // A 1 MB string value, and bytes that are not UTF-8, read back as written.
    auto d = Dictionary::Create();
    std::string big(1 << 20, 'a');
    // A markup character deep inside the long text, which has to be escaped and restored without
    // shifting anything after it.
    big[500000] = '<';
    d->SetValue("big", big);
    // The lone carriage return is there because XML's line-end rule would hand it back as a line
    // feed if it were written as it is.
    d->SetValue("raw", std::string("caf\xE9 \r alone"));
    auto back = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(back, XMLDictionary::ToXML(d)));
    EXPECT_EQ(back->Value("big").StringValue(), big);
    EXPECT_EQ(back->Value("raw").StringValue(), "caf\xE9 \r alone");

    // A file in UTF-16 with a byte-order mark reads as well.
    std::string utf8 = XmlDict("<key>k</key><string>Größe</string>");
    std::string utf16 =
        "\xFF\xFE" + Text::ConvertEncoding(utf8, TextEncoding::UTF8, TextEncoding::UTF16LE);
    // The converted text still declares UTF-8, so the declaration is changed to match its real
    // encoding. The lengths are given because each second byte is NUL. The literals are split
    // because \0 followed by 1 or 6 would be read as one octal escape.
    utf16 = Text::ReplaceAll(utf16,
                             std::string("U\0T\0F\0-\0"
                                         "8\0",
                                         10),
                             std::string("U\0T\0F\0-\0"
                                         "1\0"
                                         "6\0",
                                         12));
    auto u = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(u, utf16));
    EXPECT_EQ(u->Value("k").StringValue(), "Größe");
}

// Keys and strings holding what XML cannot (control characters, a NUL,
// bytes that are no UTF-8) are written as base64 and read back byte for
// byte, in both forms; every other text keeps the plain form old files have.
TEST(XMLDictionaryReader, TextsXmlCannotHoldReadBackByteForByte) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    auto d = Dictionary::Create();
    d->SetValue("plain", "caf\xC3\xA9 \t\n text");
    d->SetValue("every byte", every);
    // The length of 10 takes in the literal's own terminator: nine bytes from k to d, then a NUL.
    // The key thus has a NUL both inside and at its end.
    d->SetValue(std::string("key\x01\xFF\0end", 10), "bell \x07");
    d->SetValue("nul", std::string("a\0b", 3));
    auto inner = Dictionary::Create();
    // The key starts with an escape character, which XML 1.0 forbids, and the value is an overlong
    // form of NUL, which is not valid UTF-8. Both lie one level down, so the encoding has to work
    // in nested dictionaries too.
    inner->SetValue("\x1B[0m", "\xC0\x80");
    d->SetValue("inner", inner);
    for (bool propertyList : {false, true}) {
        SCOPED_TRACE(propertyList ? "property list" : "xmldict");
        const std::string text = XMLDictionary::ToXML(d, propertyList);
        EXPECT_EQ(TestSupport::Xml10Fault(text), "");
        // The tag without an attribute is the point: a text XML can hold must not be marked or
        // encoded.
        EXPECT_NE(text.find("<key>plain</key>"), std::string::npos);
        EXPECT_NE(text.find("<string>caf\xC3\xA9 \t\n text</string>"), std::string::npos);
        EXPECT_NE(text.find("<string encoding=\"base64\">"), std::string::npos);
        auto back = Dictionary::Create();
        ASSERT_TRUE(XMLDictionary::ReadString(back, text));
        ASSERT_EQ(back->Count(), d->Count());
        for (size_t i = 0; i < d->Count(); ++i) {
            EXPECT_EQ(back->Key(i).StringValue(), d->Key(i).StringValue());
            // The nested dictionary has no text to compare; its entry is checked after the loop.
            if (d->ValueAt(i).DictionaryValue())
                continue;
            EXPECT_EQ(back->ValueAt(i).StringValue(), d->ValueAt(i).StringValue())
                << d->Key(i).StringValue();
        }
        DictionaryPtr innerBack = back->Value("inner").DictionaryValue();
        ASSERT_TRUE(innerBack);
        EXPECT_EQ(innerBack->Key(0).StringValue(), "\x1B[0m");
        EXPECT_EQ(innerBack->ValueAt(0).StringValue(), "\xC0\x80");
    }
    // An element without the mark is its text, base64-looking or not.
    auto old = Dictionary::Create();
    ASSERT_TRUE(XMLDictionary::ReadString(
        old, XmlDict("<key>QUJD</key><string>QUJD</string><key>b</key><string encoding=\"base64\">"
                     "QUJD</string>")));
    EXPECT_EQ(old->Value("QUJD").StringValue(), "QUJD");
    EXPECT_EQ(old->Value("b").StringValue(), "ABC");
}

TEST(XMLDictionaryReader, NumbersIgnoreTheLocale) {
    // With a comma as the decimal sign, the C library's number functions would print 12,5 and stop
    // reading 12.5 at the point, giving 12.
    ORV_USE_COMMA_DECIMAL_LOCALE(comma);
    auto d = Dictionary::Create();
    d->SetValue("r", 12.5);
    std::string text = XMLDictionary::ToXML(d);
    auto back = Dictionary::Create();
    // Both documents are read into the same target, which works because reading merges: h from the
    // first is still there after the second.
    bool ok = XMLDictionary::ReadString(back, XmlDict("<key>h</key><real>.5</real>")) &&
              XMLDictionary::ReadString(back, text);
    EXPECT_NE(text.find("<real>12.5</real>"), std::string::npos);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->Value("h").DoubleValue(), 0.5);
    EXPECT_EQ(back->Value("r").DoubleValue(), 12.5);
}

TEST(XMLDictionaryContainers, Accessors) {
    Variant list(MakeArray({"one", "two", "three"}));
    Variant text("text");
    auto dict = Dictionary::Create();
    dict->SetValue("k", 1);
    Variant d(dict);

    EXPECT_EQ(XMLDictionary::ContainerValue(list, 0).StringValue(), "one");
    EXPECT_EQ(XMLDictionary::ContainerValue(list, 2).StringValue(), "three");
    // An index just past the end gives nil and does not throw; the same holds for a dictionary's
    // keys below.
    EXPECT_TRUE(XMLDictionary::ContainerValue(list, 3).IsNil());
    EXPECT_TRUE(XMLDictionary::ContainerKey(list, 0).IsNil());
    EXPECT_EQ(XMLDictionary::ContainerCount(list), 3u);
    EXPECT_EQ(XMLDictionary::ContainerCount(text), 0u);
    EXPECT_EQ(XMLDictionary::ContainerCount(d), 1u);
    EXPECT_EQ(XMLDictionary::ContainerKey(d, 0).StringValue(), "k");
    EXPECT_TRUE(XMLDictionary::ContainerKey(d, 1).IsNil());
    EXPECT_EQ(XMLDictionary::ContainerValue(d, 0).IntegerValue(), 1);
    EXPECT_EQ(XMLDictionary::ContainerLookup(d, "K").IntegerValue(), 1);
    EXPECT_TRUE(XMLDictionary::ContainerLookup(d, "x").IsNil());
    EXPECT_TRUE(XMLDictionary::ContainerLookup(list, "one").IsNil());

    // A dictionary takes no entry under an empty or nil key, so its count stays at 1.
    XMLDictionary::ContainerAdd("", 5, d);
    XMLDictionary::ContainerAdd(Variant(), 5, d);
    EXPECT_EQ(dict->Count(), 1u);
    // An array ignores the key and appends, whether the key is empty or not: three items plus
    // these two make five.
    XMLDictionary::ContainerAdd("", "four", list);
    XMLDictionary::ContainerAdd("ignored", "five", list);
    EXPECT_EQ(XMLDictionary::ContainerCount(list), 5u);
    EXPECT_EQ(XMLDictionary::ContainerValue(list, 4).StringValue(), "five");
    XMLDictionary::ContainerAdd("k", 2, text); // nothing happens
    XMLDictionary::ContainerAdd("k", 2, d);
    EXPECT_EQ(dict->Value("k").IntegerValue(), 2);
}

TEST(XMLDictionaryWriter, DeepNestingWritesWithoutRecursion) {
    // Thousands of nested dictionaries in memory (the document grows with
    // the square of the depth, through its indentation): written without
    // exhausting the stack; reading that document back is refused (too
    // deep), leaving the target unchanged.
    const size_t depth = 3000;
    auto top = Dictionary::Create();
    // Keeps a pointer to every level, so that the dictionaries can be taken apart at the end
    // without walking down through them.
    std::vector<DictionaryPtr> chain{top};
    for (size_t i = 0; i < depth; ++i) {
        auto next = Dictionary::Create();
        chain.back()->SetValue("k", next);
        chain.push_back(next);
    }
    // Each level writes three lines indented by its depth, so the text holds 3 x (1 + 2 + ... +
    // 3000), about 13.5 million tabs.
    const std::string text = XMLDictionary::ToXML(top);
    size_t dicts = 0;
    for (size_t at = text.find("<dict>"); at != std::string::npos; at = text.find("<dict>", at + 1))
        ++dicts;
    // The top dictionary is the xmldict root and not a dict element, so only the 3000 nested ones
    // are counted.
    EXPECT_EQ(dicts, depth);
    const std::string innermost = "\t<dict>\r\n" + std::string(depth, '\t') + "</dict>\r\n";
    // The innermost dictionary is empty and closes behind exactly 3000 tabs, one for each level,
    // which shows that the indentation kept pace all the way down.
    EXPECT_NE(text.rfind(innermost), std::string::npos);
    const std::string tail = "\r\n\t</dict>\r\n</xmldict>\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    auto target = Dictionary::Create();
    EXPECT_FALSE(XMLDictionary::ReadString(target, text));
    EXPECT_EQ(target->Count(), 0u);
    // Taken apart from the bottom up, so no destructor chain runs 10,000 deep.
    while (chain.size() > 1) {
        // Clearing the parent drops its reference to the last dictionary, and pop_back then
        // releases the final one. Each dictionary is already empty when it is destroyed, so no
        // destructor calls another.
        chain[chain.size() - 2]->Clear();
        chain.pop_back();
    }
}
