// The tokenizer's native matching (AsciiPattern) against the engine's, run
// for run: the same runs, placeholders, packed runs and open context, line
// after line, on the shipped definition over real scripts and on small
// definitions that use the forms the matcher takes and some it refuses.
#include "SupportHelpers.h"
#include "editor/highlight/AsciiPattern.h"
#include "editor/text/LineRuns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Unpacks through an external gzip process. When the pipe can't be opened the answer is an empty
// string, which the caller can't tell from an empty script.
std::string ReadGz(const std::string& gz) {
    std::string out;
    if (FILE* pipe = popen(("gzip -dc '" + gz + "'").c_str(), "r")) {
        char buffer[1 << 16];
        size_t n = 0;
        // fread answers 0 both at the end of the stream and on an error, so the loop ends either
        // way with what has arrived so far.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Looks for the compressed script in up to three folders and unpacks the first one found. The
// order matters: a folder named in the environment comes before the fixed path, and the folder
// relative to the test sources comes last. An empty answer makes the test skip its largest
// comparison instead of failing.
std::string SharedScript() {
    std::vector<std::string> folders;
    // getenv answers null for an unset variable, and a std::string must not be built from null, so
    // the folder is added only when there is a value.
    if (const char* dir = std::getenv("ORVANE_BENCH_INPUTS"))
        folders.push_back(dir);
    folders.push_back("/work/shared/bench-inputs");
    if (const char* src = std::getenv("ORVANE_TESTS_SOURCE_DIR"))
        folders.push_back(std::string(src) + "/../../shared/bench-inputs");
    for (const std::string& dir : folders)
        if (std::filesystem::exists(dir + "/script-10mb.sql.gz"))
            return ReadGz(dir + "/script-10mb.sql.gz");
    return {};
}

std::string Resource(const std::string& name) {
    std::string text;
    Files::ReadAll(FolderItem::FromPath(std::string(ORVANE_RESOURCE_DIR) + "/" + name), text);
    return text;
}

// Colours every line of text both ways, carrying the open context each way;
// answers the number of lines that differ (the first few are reported).
int CompareLines(HighlightDefinition& def, const std::string& text, const std::string& what) {
    // Each way carries its own open context. If they shared one, a wrong end context from one
    // matcher would be replaced by the other's and its effect on the following lines would go
    // unseen.
    HighlightContextPtr nativeOpen, engineOpen;
    int differing = 0;
    for (const std::string& line : Text::Split(text, "\n")) {
        // The split drops the line feed and a carriage return is put at the end, so patterns see a
        // line end character on each line, even the last. A line that came with its own carriage
        // return ends in two.
        const std::u32string chars = U32(line + "\r");
        HighlightRunList native, engine;
        LineRuns nativePacked, enginePacked;
        // The switch is static and works on a definition that is already loaded, so one definition
        // serves both passes. The engine's pass comes first and the native one last, which leaves
        // native matching switched on when the function returns; the next definition's
        // MatchesNatively check runs in that state.
        HighlightPatterns::SetNativeMatchingForTesting(false);
        const HighlightContextPtr engineEnd = def.Highlight(chars, engine, engineOpen);
        // The second entry point starts from the same open context as the call above, which is why
        // the contexts move on only at the end of the loop. Its own end context is not compared.
        def.HighlightCodePoints(chars, enginePacked, engineOpen);
        HighlightPatterns::SetNativeMatchingForTesting(true);
        const HighlightContextPtr nativeEnd = def.Highlight(chars, native, nativeOpen);
        def.HighlightCodePoints(chars, nativePacked, nativeOpen);
        std::string a, b;
        // Runs are packed only if both sides can be. Otherwise both strings stay empty and compare
        // equal, so the comparison of the two Packable answers below is what catches one side
        // being packable and the other not.
        if (nativePacked.Packable() && enginePacked.Packable()) {
            nativePacked.Pack(a);
            enginePacked.Pack(b);
        }
        const bool same = native.Segments == engine.Segments &&
                          native.Placeholders == engine.Placeholders && nativeEnd == engineEnd &&
                          nativePacked.Packable() == enginePacked.Packable() && a == b;
        // The counter goes up only for a line that differs, because && stops at the first false
        // operand. From the fourth such line on there is no report, but the line still counts in
        // the answer.
        if (!same && ++differing <= 3)
            ADD_FAILURE() << what << ": " << line << "\n native: " << Describe(chars, native)
                          << "\n engine: " << Describe(chars, engine);
        nativeOpen = nativeEnd;
        engineOpen = engineEnd;
    }
    return differing;
}

} // namespace

TEST(NativeMatching, ShippedDefinitionColoursScriptsAsTheEngine) {
    auto def = LoadSql();
    // Without this check the test could pass for nothing: a definition that falls back to the
    // engine would have the engine compared with itself.
    ASSERT_TRUE(def->MatchesNatively());
    // The lines are coloured in sequence, so some depend on the one before: the comment opened on
    // the second line is closed in the middle of the third, where code follows it.
    const std::string lines = R"(SELECT a, b FROM t WHERE c = 'it''s' AND d <> "q""x" -- note
/* open
  still open 'x' */ select 1;
insert into [my table] (`a``b`, x'0AfF', X'zz', ?1, :name, @v, $w_1, ?) values (1, 2.5, .5, 5., 1e10, 1.5E-3, 0x1F, 0X1g, 12abc, a.5, 5.a);
SeLeCt CoUnT(*), count  (x), abs(-1), absx(2), ifnull	(a,b), json_group_array(x), sqlite_version() FROM t;
CREATE TABLE IF NOT EXISTS "main"."t" (id INTEGER PRIMARY KEY, n VARCHAR(10), d DATETIME);
'unclosed string
continues' || 'and ''more
"quoted
identifier" <#label#> and <#bad
select <#placeholder in line#>, '<#in string#>' -- <#in comment#>
CASE WHEN x THEN 1 ELSE 2 END; BEGIN TRANSACTION; COMMIT;
select ſelect, ǅ, é, 'Kelvin K' from t; -- beyond ASCII: the engine's
	tabs	and  spaces   
x -- -- --
/**/ /*/ */ */ select
)";
    EXPECT_EQ(CompareLines(*def, lines, "table"), 0);
    EXPECT_EQ(CompareLines(*def, Resource("ChinookSample.sql"), "ChinookSample.sql"), 0);
    EXPECT_EQ(CompareLines(*def, Resource("Tarnwick.sql"), "Tarnwick.sql"), 0);
    // By now the three smaller comparisons have run, so a skip below leaves out only the big
    // script.
    std::string script = SharedScript();
    if (script.empty())
        GTEST_SKIP() << "the shared script-10mb.sql.gz is not there";
#ifndef NDEBUG
    // The unoptimised sanitizer build takes its first megabyte.
    script.resize(script.find('\n', 1000000));
#endif
    EXPECT_EQ(CompareLines(*def, script, "the shared script"), 0);
}

TEST(NativeMatching, SmallDefinitionsColourAsTheEngine) {
    // Precedence, nested contexts and blocks, a case-sensitive definition,
    // the quantifier forms, lookarounds and (?i); then definitions with a
    // form the matcher refuses, which the engine matches.
    struct Case {
        const char* xml;
        // Whether the whole definition is expected to match natively. One refused pattern is
        // enough to make it false: the third case pairs a back reference with a plain keyword
        // list. The fourth has an end anchor and an end pattern that can match nothing.
        bool native;
    } cases[] = {
        {R"(<highlightDefinition><contexts defaultColor="#111111">
        <highlightContext name="q" highlightColor="#0000AA">
          <startRegEx>#</startRegEx><endRegEx>#</endRegEx><entryRegEx>zzz</entryRegEx>
        </highlightContext>
        <highlightContext name="k" highlightColor="#00AA00"><entryRegEx>ab</entryRegEx></highlightContext>
        <highlightContext name="k2" highlightColor="#AA0000"><keywords><string>abc</string>
          <string>x</string></keywords></highlightContext>
        <highlightContext name="nest" highlightColor="#222222"><entryRegEx>\{[^}]*\}</entryRegEx>
          <highlightContext name="inner" highlightColor="#333333"><entryRegEx>x+?y|x{2,3}</entryRegEx>
          </highlightContext>
          <highlightContext name="blk" highlightColor="#444444"><startRegEx>&lt;</startRegEx>
            <endRegEx>&gt;</endRegEx></highlightContext></highlightContext>
        </contexts></highlightDefinition>)",
         true},
        {R"(<highlightDefinition><contexts caseSensitive="yes">
        <highlightContext name="up" highlightColor="#0000AA"><entryRegEx>(?&lt;![A-Z])[A-Z]++(?![a-z])</entryRegEx></highlightContext>
        <highlightContext name="ci" highlightColor="#00AA00"><entryRegEx>(?i)sel(?-i)ECT|(?i:wh)ERE</entryRegEx></highlightContext>
        <highlightContext name="at" highlightColor="#AA0000"><entryRegEx>(?&gt;a+)c|(?:ab|a)+?b|\d{2,}?\.|[\w.]*\$</entryRegEx></highlightContext>
        <highlightContext name="str" highlightColor="#00AAAA"><startRegEx>'</startRegEx>
          <endRegEx>[^'\\]*(?:\\.[^'\\]*)*'</endRegEx></highlightContext>
        <highlightContext name="eol" highlightColor="#AAAA00"><entryRegEx>\b_\w*\b|^#.*</entryRegEx></highlightContext>
        </contexts></highlightDefinition>)",
         true},
        {R"(<highlightDefinition><contexts>
        <highlightContext name="back" highlightColor="#0000AA"><entryRegEx>(a)\1</entryRegEx></highlightContext>
        <highlightContext name="w" highlightColor="#00AA00"><keywords><string>aa</string></keywords></highlightContext>
        </contexts></highlightDefinition>)",
         false},
        {R"(<highlightDefinition><contexts>
        <highlightContext name="end" highlightColor="#0000AA"><entryRegEx>x$</entryRegEx></highlightContext>
        <highlightContext name="blk" highlightColor="#00AA00"><startRegEx>\(</startRegEx><endRegEx>\)?</endRegEx></highlightContext>
        </contexts></highlightDefinition>)",
         false},
    };
    // Several lines aim at one definition above. In "{axxb xxx xy <a} b> c}" the outer entry ends
    // at the first closing brace, while the nested block opened by "<" has not met its ">". The
    // string opened before "open" runs on to the next line, where the escaped quote must not close
    // it and the one after "here" must.
    const std::string lines = "#a b# abc x abcx ab\n{axxb xxx xy <a} b> c}\n"
                              "SELECT Select sel selECT WHERE where WHere ABc AB.\n"
                              "aaabc abc aaac 12. 123.4 1.2 a.b.c$ $\n"
                              "'it\\'s' 'open\nstill\\' here' _x __ a_b _\n#start # mid\n"
                              "aa a x\nx (a) (b\n\t \r\n";
    for (const Case& c : cases) {
        auto def = LoadDefinition(c.xml);
        EXPECT_EQ(def->MatchesNatively(), c.native) << c.xml;
        EXPECT_EQ(CompareLines(*def, lines, c.xml), 0);
    }
}

// Checks the matcher alone, without a definition: each pattern, in both case modes, is tried at
// every offset of every subject and compared with the engine on match end, group starts and the
// first match of a search.
TEST(NativeMatching, PatternsMatchAsTheEngineAnchored) {
    const char* patterns[] = {
        // Whole words from a list, looked up rather than walked.
        "\\b(?:ab(?:c)?|x_1|AB|b)\\b",
        "\\b(a|b\\.c)\\b",
        "a|ab|abc",
        "(?:ab|a)c",
        "a*?b",
        "a{2}b{1,}c{0,2}",
        "[^a-c]+",
        "[]a]+",
        "[\\]x-]+",
        "\\bfoo\\b",
        "\\Bo+",
        "(?=ab)a",
        "(?!ab)a.",
        "(?<=a)b",
        "(?<!a|b)c",
        "(?>a*)a|b",
        "(?>a+)c",
        "x*+x|y",
        "(a|(b))+",
        "(a)|b(c)?",
        "\\x41\\x{62}\\t",
        "\\d+\\.?\\d*",
        "[\\w$]+",
        "(?i)SeL",
        "\\s+|\\S",
        "^ab",
        ".{3}",
        "(?i)[a-c]+[^x]",
        "a{,2}",
        "a{2,1}",
    };
    // The subjects are chosen to meet the patterns' edge cases. "a{,2} aa", for instance, shows
    // whether a{,2} is read as literal text or as a count.
    const std::u32string subjects[] = {U"abcabd",
                                       U"aab aac bbc",
                                       U"foo food afoo",
                                       U"]a]x-",
                                       U"AbC aBc sel SEL",
                                       U"  a\tb\r\nc",
                                       U"12.5 3. .7",
                                       U"Ab\tc ab",
                                       U"a{,2} aa",
                                       U"ba ca c",
                                       U"abc ab_ x_1 AB Ab b.c b"};
    for (const char* pattern : patterns) {
        for (const bool caseless : {false, true}) {
            AsciiPattern native;
            // \G holds the engine to the offset it is given, since MatchAt tries that one place
            // only. The group around the pattern is needed for alternations: in "\Ga|ab" the
            // anchor would bind to the first branch alone. It doesn't capture, so group numbers
            // stay the same on both sides.
            RegEx engine(std::string("\\G(?:") + pattern + ")", RegExOptions{!caseless, true});
            if (!native.Compile(pattern, caseless, true)) {
                // Refused only where the engine has rules of its own.
                EXPECT_TRUE(std::string(pattern) == "a{2,1}" || std::string(pattern) == "^ab" ||
                            !engine.IsValid())
                    << pattern;
                continue;
            }
            std::vector<AsciiPattern::Span> groups;
            for (const std::u32string& s : subjects)
                for (int64_t at = 0; at <= int64_t(s.size()); ++at) {
                    // The whole subject is passed with an offset, not a cut string, so that
                    // lookbehinds and \b can see what stands before it: (?<=a)b matches at 1 in
                    // "abcabd" and gives 2. The offset also runs to one past the last character,
                    // where there is nothing left to take.
                    const int64_t got = native.MatchAt(s.data(), int64_t(s.size()), at, &groups);
                    const bool found = engine.Find(s, at);
                    const RegExMatchView& m = engine.Match();
                    // MatchAt answers the end of the match, or -1 for none, so the engine's start
                    // and length are added up. The end also shows which branch won: a|ab|abc at 0
                    // in "abcabd" must give 1, because the first branch that fits is taken, not
                    // the longest.
                    ASSERT_EQ(got, found ? m.SubExpressionStartB(0) + m.SubExpressionLength(0) : -1)
                        << pattern << " at " << at << " in " << Text::Utf32ToUtf8(s);
                    // The quick look before a match never passes over one.
                    if (got >= 0) {
                        // The check goes one way only: MayStartAt may say yes where no match
                        // follows, but a no at a real match would make a search skip it.
                        EXPECT_TRUE(native.MayStartAt(s.data(), at)) << pattern << " at " << at;
                    }
                    if (found)
                        for (int g = 1; g <= native.GroupCount(); ++g) {
                            // The engine numbers groups from 1, with 0 for the whole match, while
                            // the vector starts at group 1, hence the minus one. Groups that took
                            // no part, such as the first in (a)|b(c)? when b matches, must agree
                            // too.
                            EXPECT_EQ(groups[size_t(g - 1)].Start, m.SubExpressionStartB(g))
                                << pattern << " group " << g;
                        }
                    // A search from here finds the first place that matches.
                    RegEx search(pattern, RegExOptions{!caseless, true});
                    // A search is imitated by trying each offset in turn until one matches. The
                    // loop stops before the end of the subject, since a match that takes a
                    // character can't begin there.
                    int64_t first = at, firstEnd = -1;
                    for (; first < int64_t(s.size()) && firstEnd < 0; ++first)
                        firstEnd = native.MatchAt(s.data(), int64_t(s.size()), first);
                    const bool searched = search.Find(s, at);
                    EXPECT_EQ(firstEnd, searched ? search.Match().SubExpressionStartB(0) +
                                                       search.Match().SubExpressionLength(0)
                                                 : -1)
                        << pattern << " searched from " << at << " in " << Text::Utf32ToUtf8(s);
                }
        }
    }
    // Refused: forms with rules of the engine's own.
    for (const char* refused : {"(a)\\1", "a$", "(?>a+|ab)c", "a?", "(a?)*", "\\Ka", "\\p{L}", "é",
                                "(?<n>a)", "(?<=a+)b", "[[:alpha:]]", "\\Qa\\E"}) {
        AsciiPattern native;
        // Some of these differ little from accepted patterns: (?>a+)c compiles above but an atomic
        // group with branches does not, and (?<=a)b compiles but a lookbehind of varying length
        // does not. a? and (a?)* can match nothing at all.
        EXPECT_FALSE(native.Compile(refused, false, false)) << refused;
    }
    AsciiPattern deep;
    EXPECT_FALSE(deep.Compile(std::string(40, '(') + "a" + std::string(40, ')'), false, false));
    // Nesting is bounded: 20 levels must compile and 40 must not, so the limit may move between
    // those two. The same object is used again after its refusal, so a failed Compile must leave
    // nothing behind that spoils the next.
    EXPECT_TRUE(deep.Compile(std::string(20, '(') + "a" + std::string(20, ')'), false, false));
}
