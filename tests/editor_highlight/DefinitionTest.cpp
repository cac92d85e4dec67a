/*
 * Checks the highlight definition model: building contexts in code, reading them from XML, writing
 * them back and saving them to files. Each definition or context joins the patterns of its
 * sub-contexts into one search pattern and keeps a table of group indexes, which must follow every
 * change to the sub-contexts and their enabling. Round trips are compared through a text
 * description of the definition, because the objects themselves are distinct after a reload. A
 * reader failure returns false and may leave a half-filled object.
 */
#include "SupportHelpers.h"

#include "testkit/TestSupport.h"

#include <sstream>

namespace {

// Nothing is escaped here, so the inner text must already be valid XML, and the attributes must
// bring their own leading space.
std::string Doc(const std::string& inner, const std::string& attributes = "") {
    return "<highlightDefinition" + attributes + ">" + inner + "</highlightDefinition>";
}

// A readable form of everything the reader builds, for equality checks.
void DescribeContext(std::ostringstream& out, const HighlightContext& c, int depth) {
    // The const_cast is needed because asking for the search pattern takes a non-const context.
    // Including that pattern also shows differences in how the parts are joined, not just in the
    // parts.
    out << std::string(size_t(depth), ' ') << c.Name() << " fg"
        << HighlightPatterns::ColorToText(c.HighlightColor()) << " bg"
        << (c.HasBackgroundColor() ? HighlightPatterns::ColorToText(c.BackgroundColor()) : "-")
        << (c.Bold() ? " B" : "") << (c.Italic() ? " I" : "") << (c.Underline() ? " U" : "")
        << (c.Enabled() ? "" : " off") << " start=" << c.StartRegEx() << " end=" << c.EndRegEx()
        << " entry=" << c.EntryRegEx()
        << " pattern=" << const_cast<HighlightContext&>(c).ContextSearchPattern();
    for (const auto& k : c.Keywords())
        out << " k:" << k;
    for (const auto& r : c.RegExes())
        out << " r:" << r;
    out << "\n";
    // Placeholders are shared by every descendant, and whitespace contexts are made by the library
    // rather than read, so nested ones are left out. Following the shared placeholder at each
    // level would only repeat it.
    for (const auto& sub : c.SubContexts())
        if (!sub->isPlaceholder && !Text::EqualsIgnoreCase(sub->Name(), "fieldwhitespace"))
            DescribeContext(out, *sub, depth + 1);
}

std::string DescribeDefinition(const HighlightDefinition& d) {
    std::ostringstream out;
    out << d.Name() << " default" << HighlightPatterns::ColorToText(d.DefaultColor())
        << (d.CaseSensitive() ? " cs" : " ci") << " pattern=" << d.ContextRegex().SearchPattern()
        << "\n";
    for (const auto& [condition, list] : d.BlockStartDef())
        for (const auto& m : list)
            out << "start[" << condition << "] " << m.expression->SearchPattern() << " " << m.indent
                << " " << m.newStateGiven << m.newState << "\n";
    // The start rule is printed with each end marker, so an end that gets paired with the wrong
    // start after a reload changes the text.
    for (const auto& [condition, list] : d.BlockEndDef())
        for (const auto& m : list)
            out << "end[" << condition << "] " << m.expression->SearchPattern() << " rule "
                << m.startRule->SearchPattern() << " " << m.newStateGiven << m.newState << "\n";
    for (const auto& [re, indent] : d.LineContinuationDef())
        out << "cont " << re->SearchPattern() << " " << indent << "\n";
    for (const auto& s : d.Symbols())
        out << "symbol " << s->Type() << " " << s->EntryRegex() << "\n";
    if (d.PlaceholderContextDef())
        DescribeContext(out, *d.PlaceholderContextDef(), 0);
    for (const auto& c : d.SubContexts())
        DescribeContext(out, *c, 0);
    return out.str();
}

} // namespace

TEST(Definition, FreshDefinitionHoldsOnlyWhitespace) {
    HighlightDefinition d;
    ASSERT_EQ(d.SubContexts().size(), 1u);
    EXPECT_EQ(d.SubExpressionIndex(), std::vector<int64_t>{1});
    EXPECT_EQ(d.SubExpressionCount(), 2);
    EXPECT_EQ(d.ContextRegex().SearchPattern(), "(([ ]|\\t|\\x0A|(?:\\x0D\\x0A?)))");
    EXPECT_TRUE(d.Contexts().empty());
    EXPECT_TRUE(d.ContextEnabled("FieldWhiteSpace"));
    EXPECT_FALSE(d.ContextEnabled("nothing"));
    EXPECT_FALSE(d.CaseSensitive());
    EXPECT_EQ(d.DefaultColor(), Color());
    EXPECT_TRUE(d.Keywords().empty());
    std::string state;
    BlockRule rule;
    // Without markers the questions about blocks and continuation lines still have an answer, 0 or
    // false, so callers need no check beforehand.
    EXPECT_EQ(d.IsBlockStart("begin", "", state, rule), 0);
    EXPECT_FALSE(d.IsBlockEnd("end", "", state, rule));
    EXPECT_EQ(d.IsLineContinuation("x"), 0);
    EXPECT_EQ(d.LineContinuationIndent(), 0);
    EXPECT_FALSE(d.SupportsCodeBlocks());
    EXPECT_TRUE(d.FindSymbols(U32("CREATE TABLE t")).empty());
}

TEST(Definition, GroupTablesFollowEnablingAndPatterns) {
    HighlightDefinition d;
    auto keywords = HighlightContext::Create(false, false);
    keywords->SetName("kw");
    keywords->addKeyword("select");
    keywords->addKeyword("from");
    auto block = HighlightContext::Create(false, false);
    block->SetName("block");
    block->SetStartRegEx("/\\*");
    block->SetEndRegEx("\\*/");
    d.addContext(keywords);
    d.addContext(block);
    // Plain words are joined as a prefix tree: one group, whole words only.
    EXPECT_EQ(keywords->ContextSearchPattern(), "\\b((?:from|select))\\b");
    // The expected numbers follow one sum: an enabled sub-context gets the count so far plus 1,
    // and the count becomes that index plus the groups in its own pattern. Whitespace has one
    // group: index 1, count 2. The keywords have one: index 3, count 4. The block start has none:
    // index 5, count 5.
    EXPECT_EQ(d.SubExpressionIndex(), (std::vector<int64_t>{1, 3, 5}));
    EXPECT_EQ(d.SubExpressionCount(), 5);
    d.SetContextEnabled("KW", false);
    // The name is matched without regard to case. A disabled context keeps its place in the table
    // with -1, so positions still line up with the sub-contexts, and the block moves down to 3
    // because the keywords no longer use up groups.
    EXPECT_EQ(d.SubExpressionIndex(), (std::vector<int64_t>{1, -1, 3}));
    EXPECT_EQ(d.SubExpressionCount(), 3);
    // Contexts() leaves out both the built-in whitespace and the disabled context.
    EXPECT_EQ(d.Contexts(), std::vector<HighlightContextPtr>{block});
    d.SetContextEnabled("kw", true);
    EXPECT_EQ(d.SubExpressionIndex(), (std::vector<int64_t>{1, 3, 5}));
    EXPECT_EQ(d.Keywords(), (std::vector<std::string>{"from", "select"}));

    // The group count rule, against the engine's own count.
    const char* patterns[] = {"abc", "(a)(b)",   "(?:a)",   "\\(a\\)",
                              "[(]", "[]()]",    "\\\\(a)", "[\\]](a)",
                              "a(",  "(?=x)(y)", "[a[(]",   HighlightPatterns::kWhitespacePattern};
    // A parenthesis counts unless it is escaped, stands in a character class or starts with "(?".
    // In "[]()]" the first ] is a literal, so both parentheses are still inside the class: 0. In
    // "\\\\(a)" the backslash itself is escaped, so the group is real: 1. "(?=x)(y)" counts only
    // the second: 1.
    const int64_t expected[] = {0, 2, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1};
    for (size_t i = 0; i < std::size(patterns); ++i) {
        EXPECT_EQ(HighlightPatterns::CountCaptureGroups(patterns[i]), expected[i]) << patterns[i];
        RegEx re(patterns[i]);
        // "a(" does not compile, so there is no engine count to compare with, yet the rule still
        // gives 1 for it.
        if (re.IsValid()) {
            EXPECT_EQ(re.CaptureGroupCount(), expected[i]) << patterns[i];
        }
    }
    // A named group is not counted by the rule, though the engine counts it.
    EXPECT_EQ(HighlightPatterns::CountCaptureGroups("(?<n>a)"), 0);
}

TEST(Definition, KeywordTreesMatchTheSameWords) {
    struct Case {
        std::vector<std::string> keywords;
        const char* alternation;
    } cases[] = {
        {{"in"}, "in"},
        {{"index", "in", "into", "is"}, "i(?:n(?:dex|to)?|s)"},
        {{"b", "a", "a"}, "(?:a|b)"},
        // A keyword that is an expression keeps the list as it stands.
        {{"a+", "b"}, "a+|b"},
    };
    // Shared beginnings are written once. For index, in, into and is, all start with i, then n
    // leads on to dex or to; that tail is optional because "in" is a word itself. Duplicates
    // collapse and the branches come out sorted, except where the list stays as it is.
    for (const Case& c : cases)
        EXPECT_EQ(HighlightPatterns::KeywordAlternation(c.keywords), c.alternation);
    const std::vector<std::string> words = {"in", "index", "indexed", "int", "into", "is"};
    RegEx re("\\b(" + HighlightPatterns::KeywordAlternation(words) + ")\\b");
    for (const std::string& w : words)
        EXPECT_EQ(re.Search(" " + w + " ")->SubExpressionString(1), w);
    // "inde" and "i" are only stops on the way through the tree, not words. "indexes" does contain
    // "index", but the closing word boundary refuses it because a letter follows.
    EXPECT_FALSE(re.Search(std::string("inde indexes i")));
}

TEST(Definition, ContextPatternsAndBookkeeping) {
    auto c = HighlightContext::Create(false, true);
    EXPECT_EQ(c->SubExpressionIndex(), std::vector<int64_t>{1});
    EXPECT_EQ(c->SubExpressionCount(), 2);
    EXPECT_TRUE(c->Contexts().empty());
    c->addSubContext(nullptr);
    // A null sub-context is ignored and takes no index.
    EXPECT_EQ(c->SubExpressionCount(), 2);
    auto re = HighlightContext::Create(false, false);
    re->addRegEx("a(b)");
    re->addRegEx("");
    // The empty expression is dropped. Joined in as an alternative, it would match the empty
    // string at any position.
    EXPECT_EQ(re->ContextSearchPattern(), "(a(b))");
    c->addSubContext(re);
    EXPECT_EQ(c->SubExpressionIndex(), (std::vector<int64_t>{1, 3}));
    // The new sub-context has two groups, so its index is 2 + 1 = 3 and the count 3 + 2 = 5.
    EXPECT_EQ(c->SubExpressionCount(), 5);
    EXPECT_EQ(c->ContextSearchPattern(), "(([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))|(a(b)))");
    auto both = HighlightContext::Create(false, false);
    both->SetEntryRegEx("e");
    both->SetStartRegEx("s");
    both->addKeyword("k");
    // A start expression takes precedence over the entry expression and the keywords. A context is
    // a block only while it has both a start and an end, so clearing the end turns it back.
    EXPECT_EQ(both->ContextSearchPattern(), "s");
    EXPECT_FALSE(both->IsBlock());
    both->SetEndRegEx("x");
    EXPECT_TRUE(both->IsBlock());
    both->SetEndRegEx("");
    EXPECT_EQ(both->EndRegEx(), "");
    EXPECT_FALSE(both->IsBlock());
    EXPECT_EQ(HighlightContext::Create(false, false)->ContextSearchPattern(), "");

    // Backgrounds reach the whitespace sub-context; placeholders every
    // descendant once.
    c->SetBackgroundColor(Color::FromRGB(0x123456));
    EXPECT_TRUE(c->HasBackgroundColor());
    EXPECT_TRUE(c->SubContexts()[0]->HasBackgroundColor());
    // An empty colour removes the background again, and the whitespace sub-context follows.
    c->SetBackgroundColor(Color());
    EXPECT_FALSE(c->SubContexts()[0]->HasBackgroundColor());
    auto ph = HighlightContext::Create(false, false);
    ph->isPlaceholder = true;
    c->SetPlaceholderContextDef(ph);
    c->SetPlaceholderContextDef(HighlightContext::Create(false, false));
    // The first placeholder context stays: the second call changes nothing, and the sub-contexts
    // remain whitespace, re and one placeholder. The same object is shared at each level, not a
    // copy.
    EXPECT_EQ(c->PlaceholderContextDef(), ph);
    ASSERT_EQ(c->SubContexts().size(), 3u);
    EXPECT_EQ(c->SubContexts()[2], ph);
    EXPECT_EQ(c->SubContexts()[0]->SubContexts().back(), ph);
    EXPECT_EQ(re->SubContexts().back(), ph);
    EXPECT_EQ(c->Contexts(), (std::vector<HighlightContextPtr>{re, ph}));
}

TEST(Definition, ReaderRefusesBrokenDocuments) {
    // The root must come first, with no comment or processing instruction before it, and versions
    // 1.41 and 2 are refused although 1.4 is read. A start marker must get its end before the next
    // start, and an end needs a start. An empty name or keyword element is an error, not an empty
    // value.
    const std::string refused[] = {
        "",
        "not xml",
        "<other/>",
        "<!-- first --><highlightDefinition/>",
        "<?pi x?><highlightDefinition/>",
        Doc("", " version=\"1.41\""),
        Doc("", " version=\"2\""),
        Doc("<blockStartMarker>a</blockStartMarker><blockStartMarker>b</blockStartMarker>"),
        Doc("<blockEndMarker>a</blockEndMarker>"),
        Doc("<name/>"),
        Doc("<contexts><highlightContext><keywords><string/></keywords></highlightContext>"
            "</contexts>"),
        // Patterns that do not compile are refused at load.
        Doc("<contexts><highlightContext><entryRegEx>(a</entryRegEx></highlightContext>"
            "</contexts>"),
        Doc("<contexts><highlightContext><startRegEx>a</startRegEx><endRegEx>[b</endRegEx>"
            "</highlightContext></contexts>"),
        Doc("<blockStartMarker>(</blockStartMarker>"),
        Doc("<symbols><symbol><entryRegEx>a)</entryRegEx></symbol></symbols>"),
        Doc("<placeholders>*</placeholders>"),
    };
    for (const std::string& text : refused) {
        // Each text gets a new object, since a failed read can leave contexts and markers behind.
        HighlightDefinition d;
        EXPECT_FALSE(d.LoadFromXml(text)) << text;
    }
    // Contexts nested without end are refused rather than recursed into.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "<highlightContext>";
    for (int i = 0; i < 200; ++i)
        deep += "</highlightContext>";
    HighlightDefinition d;
    EXPECT_FALSE(d.LoadFromXml(Doc("<contexts>" + deep + "</contexts>")));
    // What was read before a failure stays; the caller drops the object.
    HighlightDefinition partial;
    EXPECT_FALSE(partial.LoadFromXml(
        Doc("<contexts><highlightContext name=\"a\"/></contexts><blockEndMarker>x"
            "</blockEndMarker>")));
    // The two are the built-in whitespace and "a", which was read before the end marker without a
    // start caused the failure.
    EXPECT_EQ(partial.SubContexts().size(), 2u);
    EXPECT_FALSE(partial.LoadFromXml(FolderItem()));
    EXPECT_FALSE(partial.LoadFromXml(FolderItem::FromPath("/nonexistent/SQL.xmldata")));
}

TEST(Definition, ReaderReadsEachElementKind) {
    // Covers the lenient side of the reader in one document. Element names ignore case, an unknown
    // element is skipped with its content, and a repeated single value such as the name or an
    // entry expression is overwritten by the last one. The start marker for "q" has no end, which
    // is allowed because no other start follows it.
    auto d = LoadDefinition(
        "<?xml version=\"1.0\"?><HIGHLIGHTDEFINITION version=\"1.4\"><name>one</name>"
        "<name>Two</name><unknown><name>ignored</name></unknown>"
        "<blockStartMarker indent=\"2\" newstate=\"\">b</blockStartMarker><name>n</name>"
        "<blockEndMarker condition=\"x\" newstate=\"y\">e</blockEndMarker>"
        "<blockStartMarker condition=\"q\">c</blockStartMarker>"
        "<lineContinuationMarker indent=\"3.0\">,$</lineContinuationMarker>"
        "<symbols><symbol type=\"t\"><entryRegEx>a</entryRegEx><entryRegEx>b</entryRegEx>"
        "</symbol><other/></symbols>"
        "<placeholders backgroundColor=\"00ff00\" bold=\"TRUE\">&lt;(\\w+)&gt;</placeholders>"
        "<contexts defaultColor=\"#0000ff\" caseSensitive=\"YES\">"
        "<anything name=\"c1\" highlightColor=\"0000FF\" bold=\"1\" italic=\"True\" "
        "enabled=\"FALSE\"><keywords><!-- c --><string>k1</string><x>k2</x></keywords>"
        "<regExes><string>r1</string></regExes><entryRegEx>e1</entryRegEx>"
        "<entryRegEx>e2</entryRegEx><highlightContext name=\"sub\"><entryRegEx>s</entryRegEx>"
        "</highlightContext></anything>"
        "<highlightContext name=\"c2\" enabled=\"no\" backgroundColor=\"#zz\"/>"
        "</contexts><contexts caseSensitive=\"true\"><highlightContext name=\"c3\"/></contexts>"
        "</HIGHLIGHTDEFINITION>");
    EXPECT_EQ(d->Name(), "n");
    ASSERT_EQ(d->BlockStartDef().size(), 2u);
    const BlockStartMarker& start = d->BlockStartDef()[0].second[0];
    EXPECT_EQ(start.indent, 2);
    // An empty newstate differs from a missing one: the first sets the state to "", the second
    // gives no state at all. The flag keeps them apart, since both leave an empty string.
    EXPECT_TRUE(start.newStateGiven);
    EXPECT_EQ(start.newState, "");
    EXPECT_EQ(d->BlockStartDef()[1].first, "q");
    EXPECT_FALSE(d->BlockStartDef()[1].second[0].newStateGiven);
    ASSERT_EQ(d->BlockEndDef().size(), 1u);
    EXPECT_EQ(d->BlockEndDef()[0].first, "x");
    // The end marker holds the same expression object as the start it closes, although the two
    // stand under different conditions.
    EXPECT_EQ(d->BlockEndDef()[0].second[0].startRule, start.expression);
    EXPECT_EQ(d->IsLineContinuation("a,"), 3);
    ASSERT_EQ(d->Symbols().size(), 1u);
    EXPECT_EQ(d->Symbols()[0]->EntryRegex(), "b");
    auto ph = d->PlaceholderContextDef();
    ASSERT_TRUE(ph);
    EXPECT_TRUE(ph->isPlaceholder);
    EXPECT_EQ(ph->Name(), "Placeholders");
    EXPECT_TRUE(ph->Bold());
    EXPECT_EQ(ph->BackgroundColor(), Color::FromRGB(0x00FF00));
    // The second contexts element sets the values in the end.
    EXPECT_FALSE(d->CaseSensitive());
    // The second element has no defaultColor, so the blue of the first is gone. Its caseSensitive
    // is "true", and only "yes" in any case counts there. The scanners below keep what was in
    // force when their context was read: c1 is case-sensitive, c3 is not.
    EXPECT_EQ(d->DefaultColor(), Color());
    // whitespace, placeholders, c1, c2, c3
    ASSERT_EQ(d->SubContexts().size(), 5u);
    const auto& c1 = d->SubContexts()[2];
    EXPECT_EQ(c1->Name(), "c1");
    EXPECT_EQ(c1->HighlightColor(), Color::FromRGB(0x0000FF));
    // Flags accept the word "true" in any case, not "1". Enabled works the other way round: only
    // "false" turns it off, so "no" on c2 leaves that context on.
    EXPECT_FALSE(c1->Bold());
    EXPECT_TRUE(c1->Italic());
    EXPECT_FALSE(c1->Enabled());
    EXPECT_TRUE(c1->Scanner().CaseSensitive());
    // Any child element of the keyword list counts as a keyword, whatever its tag, and the XML
    // comment is passed over.
    EXPECT_EQ(c1->Keywords(), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_EQ(c1->EntryRegEx(), "e2");
    EXPECT_EQ(c1->SubContexts()[1]->Name(), "sub");
    EXPECT_TRUE(c1->SubContexts()[1]->Scanner().CaseSensitive());
    EXPECT_EQ(c1->SubContexts().back(), ph);
    const auto& c2 = d->SubContexts()[3];
    EXPECT_TRUE(c2->Enabled());
    EXPECT_FALSE(c2->HasBackgroundColor());
    EXPECT_FALSE(d->SubContexts()[4]->Scanner().CaseSensitive());
    // Position 2 is c1, after whitespace and placeholders, and it is disabled.
    EXPECT_EQ(d->SubExpressionIndex()[2], -1);

    // A placeholder read after the contexts is not found inside them.
    auto late = LoadDefinition(Doc("<contexts><highlightContext name=\"a\"><entryRegEx>x"
                                   "</entryRegEx></highlightContext></contexts>"
                                   "<placeholders>&lt;(p)&gt;</placeholders>"));
    EXPECT_FALSE(late->SubContexts()[1]->PlaceholderContextDef());
    // The placeholder still joins the definition itself, next to whitespace and "a". Only the
    // contexts already read go without it, so the order of elements matters.
    EXPECT_EQ(late->SubContexts().size(), 3u);
}

TEST(Definition, WriterRoundTripsAndReloads) {
    auto sql = LoadSql();
    const std::string written = sql->ToXML();
    EXPECT_EQ(written, sql->ToXML());
    auto again = LoadDefinition(written);
    // Three checks build on each other: writing twice gives the same text, the reloaded definition
    // describes the same content, and writing that one gives the same text again. The last catches
    // details the description leaves out.
    EXPECT_EQ(DescribeDefinition(*again), DescribeDefinition(*sql));
    EXPECT_EQ(again->ToXML(), written);
    // Layout: one tab per level, end tags of containers on their own line.
    EXPECT_NE(written.find("\n\t<contexts defaultColor=\"#000000\" caseSensitive=\"no\">"),
              std::string::npos);
    EXPECT_NE(written.find("\n\t\t\t\t<string>"), std::string::npos);
    EXPECT_NE(written.find("\n\t</contexts>\n</highlightDefinition>"), std::string::npos);

    // A bare definition: a name, an empty symbols element, no placeholders,
    // no contexts written (never the whitespace context).
    HighlightDefinition bare;
    bare.SetName("N");
    const std::string text = bare.ToXML();
    EXPECT_NE(text.find("<highlightDefinition version=\"1.4\">"), std::string::npos);
    EXPECT_NE(text.find("<name>N</name>"), std::string::npos);
    EXPECT_EQ(text.find("placeholders"), std::string::npos);
    EXPECT_EQ(text.find("highlightContext"), std::string::npos);
    EXPECT_NE(text.find("<contexts defaultColor=\"#000000\" caseSensitive=\"no\">"),
              std::string::npos);
    // Empty texts are left out, so the output still reads.
    HighlightDefinition empty;
    // This matters for the name, since the reader refuses an empty name element.
    EXPECT_TRUE(HighlightDefinition().LoadFromXml(empty.ToXML()));

    // Markers under conditions, with and without states, each start before
    // its end; flags only when set; a disabled context kept.
    auto d = LoadDefinition(
        Doc("<blockStartMarker indent=\"1\">a</blockStartMarker><blockEndMarker>b</blockEndMarker>"
            "<blockStartMarker condition=\"s\" newstate=\"\">c</blockStartMarker>"
            "<blockEndMarker condition=\"t\" newstate=\"u\">d</blockEndMarker>"
            "<blockStartMarker indent=\"4\">e</blockStartMarker><blockEndMarker>f</blockEndMarker>"
            "<blockStartMarker>lone</blockStartMarker>"
            "<contexts><highlightContext name=\"x\" highlightColor=\"#0000FF\" underline=\"true\" "
            "enabled=\"false\"><startRegEx>&lt;</startRegEx><endRegEx>&gt;</endRegEx>"
            "<highlightContext name=\"y\"><entryRegEx>q</entryRegEx></highlightContext>"
            "</highlightContext></contexts>"));
    const std::string markers = d->ToXML();
    EXPECT_EQ(DescribeDefinition(*LoadDefinition(markers)), DescribeDefinition(*d));
    // The source gave no indent, but the writer puts the default 0 in. The empty newstate is kept,
    // as leaving it out would mean that no state is given.
    EXPECT_NE(markers.find("<blockStartMarker condition=\"s\" indent=\"0\" newstate=\"\">c"),
              std::string::npos);
    EXPECT_NE(markers.find("<blockEndMarker condition=\"t\" newstate=\"u\">d"), std::string::npos);
    EXPECT_NE(markers.find("underline=\"true\" enabled=\"false\""), std::string::npos);
    EXPECT_EQ(markers.find("bold="), std::string::npos);
    EXPECT_NE(markers.find("\n\t\t\t<highlightContext name=\"y\""), std::string::npos);
}

TEST(Definition, SaveAndLoadFiles) {
    auto sql = LoadSql();
    const FolderItem folder = TestSupport::NewTempFolder("highlight");
    const FolderItem file = folder.Child("copy.xmldata");
    EXPECT_TRUE(sql->SaveAsXml(file));
    HighlightDefinition again;
    EXPECT_TRUE(again.LoadFromXml(file));
    EXPECT_EQ(again.ToXML(), sql->ToXML());
    EXPECT_FALSE(sql->SaveAsXml(FolderItem()));
    // A missing parent folder is a false result; it is not created on the way.
    EXPECT_FALSE(sql->SaveAsXml(folder.Child("missing").Child("x.xmldata")));
    // The checks above are EXPECTs, which let the test go on after a failure, so the folder is
    // still removed.
    folder.Delete();
}
