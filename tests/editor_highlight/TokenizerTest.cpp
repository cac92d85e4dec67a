#include "SupportHelpers.h"

#include "editor/text/LineRuns.h"

#include <sqlite3.h>

#include <tuple>

namespace {

// Keywords blue (0000C0), strings green (008000), comments grey (808080),
// identifiers dark red (800000), numbers C00000, functions 8000C0, types
// 007070, blobs A05000, default black.
struct LineCase {
    const char* line;
    const char* expected;
};

std::string Tokenise(HighlightDefinition& def, const std::string& line,
                     HighlightContextPtr start = nullptr, HighlightContextPtr* open = nullptr) {
    const std::u32string text = Text::Utf8ToUtf32(line + "\r");
    HighlightRunList runs;
    HighlightContextPtr left = def.Highlight(text, runs, start);
    if (open)
        *open = left;
    ExpectCovers(text, runs);
    return Describe(text, runs);
}

} // namespace

TEST(Tokenizer, SqlLines) {
    auto def = LoadSql();
    const LineCase cases[] = {
        {"select a from t", "select|0000C0 _ a|000000 _ from|0000C0 _ t|000000 /"},
        {"SeLeCt 1;", "SeLeCt|0000C0 _ 1|C00000 ;|000000 /"},
        // Doubled quotes stay inside the string.
        {"'it''s' x", "'it''s'|008000 _ x|000000 /"},
        // Inside a context, white space is a text run of its whitespace
        // sub-context (which holds the placeholder context), shown as "~".
        {"'a b'", "'a|008000 ~ b'|008000 /"},
        // A line comment at the end stops before the line end.
        {"x -- note it\n", "x|000000 _ --|808080 ~ note|808080 ~ it|808080 / /"},
        {"x--y", "x|000000 --y|808080 /"},
        // A quoted identifier holding a keyword is an identifier.
        {"\"select\" [from] `where`", "\"select\"|800000 _ [from]|800000 _ `where`|800000 /"},
        {"\"a\"\"b\"", "\"a\"\"b\"|800000 /"},
        {"x'00ff' X'AB'", "x'00ff'|A05000 _ X'AB'|A05000 /"},
        {"1.5e3 .5 0x1F a1", "1.5e3|C00000 _ .5|C00000 _ 0x1F|C00000 _ a1|000000 /"},
        {"count(*) count", "count|8000C0 (*)|000000 _ count|000000 /"},
        {"CAST(a AS integer)", "CAST|0000C0 (a|000000 _ AS|0000C0 _ integer|007070 )|000000 /"},
        // Keywords inside longer words are plain text.
        {"selected fromage", "selected|000000 _ fromage|000000 /"},
        {"/* c */ x", "/*|808080 ~ c|808080 ~ */|808080 _ x|000000 /"},
        {"a\tb", "a|000000 \\t b|000000 /"},
        {"x\r\n", "x|000000 / /"},
        {"é select", "é|000000 _ select|0000C0 /"},
        {"where :name = ?1", "where|0000C0 _ :name|A000A0 _ =|000000 _ ?1|A000A0 /"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Tokenise(*def, c.line), c.expected) << c.line;
}

TEST(Tokenizer, BlockCommentAcrossLines) {
    auto def = LoadSql();
    HighlightContextPtr open;
    EXPECT_EQ(Tokenise(*def, "a /* one\n", nullptr, &open),
              "a|000000 _ /*|808080 ~ one|808080 / /");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->Name(), "BlockComment");
    HighlightContextPtr still;
    EXPECT_EQ(Tokenise(*def, "select\n", open, &still), "select|808080 / /");
    EXPECT_EQ(still, open);
    HighlightContextPtr closed;
    EXPECT_EQ(Tokenise(*def, "two */ select\n", open, &closed),
              "two|808080 ~ */|808080 _ select|0000C0 / /");
    EXPECT_FALSE(closed);
    // A string left open carries over in the same way.
    HighlightContextPtr str;
    Tokenise(*def, "'abc\n", nullptr, &str);
    ASSERT_TRUE(str);
    EXPECT_EQ(str->Name(), "String");
    EXPECT_EQ(Tokenise(*def, "d' x\n", str, &closed), "d'|008000 _ x|000000 / /");
    // A context that is no block cannot be open at a line's start.
    auto notBlock = HighlightContext::Create(false, false);
    notBlock->SetEntryRegEx("x");
    EXPECT_EQ(Tokenise(*def, "select\n", notBlock), "select|0000C0 / /");
    // An empty text gives no run and hands the block back.
    HighlightRunList none;
    EXPECT_EQ(def->Highlight(std::u32string(), none, open), open);
    EXPECT_TRUE(none.Segments.empty());
}

TEST(Tokenizer, PlaceholdersAtTopAndInsideContexts) {
    auto def = LoadSql();
    const std::u32string text = U"é <#name#> '<#v#>'\r";
    HighlightRunList runs;
    def->Highlight(text, runs, nullptr);
    ExpectCovers(text, runs);
    ASSERT_EQ(runs.Placeholders.size(), 2u);
    EXPECT_EQ(runs.Placeholders[0].Offset, 2);
    EXPECT_EQ(runs.Placeholders[0].Length, 8);
    EXPECT_EQ(runs.Placeholders[0].LabelOffset, 4);
    EXPECT_EQ(runs.Placeholders[0].LabelLength, 4);
    EXPECT_EQ(runs.Placeholders[0].BackColor, Color::FromRGB(0xD8E4F8));
    EXPECT_EQ(runs.Placeholders[1].Offset, 12);
    EXPECT_EQ(runs.Placeholders[1].LabelOffset, 14);
    EXPECT_EQ(Describe(text, runs), "é|000000 _ <name> _ '|008000 <v> '|008000 /");
}

TEST(Tokenizer, EveryKeywordOfTheEngineIsCoveredInAnyCase) {
    auto def = LoadSql();
    for (int i = 0; i < sqlite3_keyword_count(); ++i) {
        const char* name = nullptr;
        int length = 0;
        ASSERT_EQ(sqlite3_keyword_name(i, &name, &length), SQLITE_OK);
        const std::string keyword(name, size_t(length));
        for (const std::string& form : {keyword, Text::Lowercase(keyword)}) {
            const std::string got = Tokenise(*def, form);
            // Keywords are blue; a few are also functions or types.
            EXPECT_TRUE(got == form + "|0000C0 /" || got == form + "|007070 /") << got;
        }
    }
}

TEST(Tokenizer, SmallDefinitionsMatchByPrecedence) {
    // Start before entry, entry before keywords; the first alternative wins
    // at one place; a single delimiter does not close its own block.
    auto def = LoadDefinition(R"(<highlightDefinition><contexts defaultColor="#111111">
        <highlightContext name="q" highlightColor="#0000AA">
          <startRegEx>#</startRegEx><endRegEx>#</endRegEx><entryRegEx>zzz</entryRegEx>
        </highlightContext>
        <highlightContext name="k" highlightColor="#00AA00"><entryRegEx>ab</entryRegEx>
          <keywords><string>never</string></keywords></highlightContext>
        <highlightContext name="k2" highlightColor="#AA0000"><keywords><string>abc</string>
          </keywords></highlightContext>
        <highlightContext name="nest" highlightColor="#222222"><entryRegEx>\{[^}]*\}</entryRegEx>
          <highlightContext name="inner" highlightColor="#333333"><entryRegEx>x+</entryRegEx>
          </highlightContext></highlightContext>
        </contexts></highlightDefinition>)");
    const LineCase cases[] = {
        {"#a b# abc", "#a|0000AA _ b#|0000AA _ ab|00AA00 c|111111 /"},
        {"zzz never", "zzz|111111 _ never|111111 /"},
        {"{axxb}", "{a|222222 xx|333333 b}|222222 /"},
        {"{a x}", "{a|222222 _ x|333333 }|222222 /"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Tokenise(*def, c.line), c.expected) << c.line;
}

TEST(Tokenizer, NestedBlocksEndInsideTheirEnclosingText) {
    // A block inside a context looks for its end in the context's text and
    // its runs keep line positions.
    auto def = LoadDefinition(R"(<highlightDefinition><contexts>
        <highlightContext name="outer" highlightColor="#000001"><entryRegEx>\[[^\]]*\]</entryRegEx>
          <highlightContext name="b" highlightColor="#000002">
            <startRegEx>&lt;</startRegEx><endRegEx>&gt;</endRegEx></highlightContext>
        </highlightContext></contexts></highlightDefinition>)");
    EXPECT_EQ(Tokenise(*def, "ab [c<d>e<f] g>"),
              "ab|000000 _ [c|000001 <d>|000002 e|000001 <f]|000002 _ g>|000000 /");
}

TEST(Tokenizer, EmptyMatchesAndMiscountedGroupsEnd) {
    // An empty context and a pattern that can match nothing never loop; a
    // named group (not counted by the table) ends the line's work quietly.
    auto def = LoadDefinition(R"(<highlightDefinition><contexts>
        <highlightContext name="empty"/>
        <highlightContext name="opt" highlightColor="#0000AA"><entryRegEx>a*</entryRegEx>
        </highlightContext></contexts></highlightDefinition>)");
    EXPECT_EQ(Tokenise(*def, "baab"), "b|000000 aa|0000AA b|000000 /");
    auto named = LoadDefinition(R"(<highlightDefinition><contexts>
        <highlightContext name="n" highlightColor="#0000AA"><entryRegEx>(?&lt;x&gt;q)</entryRegEx>
        </highlightContext>
        <highlightContext name="after" highlightColor="#00AA00"><entryRegEx>w</entryRegEx>
        </highlightContext></contexts></highlightDefinition>)");
    EXPECT_EQ(Tokenise(*named, "q w q"), "q|0000AA _ w q|000000 /");
}

TEST(Tokenizer, WrappingGroupTableAgreesWithTheGroupSearch) {
    // The table finds a match's alternative from its highest group; over
    // every match of these alternations it must answer what the search of
    // the wrapping groups answers, also where it cannot apply (groups the
    // count misses or adds, \K, look-arounds, empty matches, an alternative
    // left out).
    const std::vector<std::vector<std::string>> alternations = {
        {"a(b)?c", "(x)(y)|z", "\\d+"},
        {"(?<=(p))q", "q(?=(r))", "(s)\\K(t)"},
        {"", "(u)*", "v"},
        {"(?<n>w)", "w(w)", "k"},
        {"m(*PRUNE)", "(m)n", "o"},
        {"(?|(f)|(g)(h))", "fg", "(?i:F)"},
    };
    const std::string text = "abc ac xy z 12 pq qr st u uu v ww w k mn m o fgh g F fg";
    for (const auto& patterns : alternations) {
        for (size_t off = 0; off <= patterns.size(); ++off) {
            std::string pattern;
            std::vector<int64_t> index;
            int64_t next = 1;
            for (size_t k = 0; k < patterns.size(); ++k) {
                if (k == off) {
                    index.push_back(-1);
                    continue;
                }
                index.push_back(next);
                next += 1 + HighlightPatterns::CountCaptureGroups(patterns[k]);
                pattern += (pattern.empty() ? "(" : "|(") + patterns[k] + ")";
            }
            std::vector<std::string> enabled = patterns;
            if (off < enabled.size())
                enabled[off].clear();
            WrappingGroups table;
            table.Build(enabled, index, RegExOptions{true, true});
            RegEx re(pattern, RegExOptions{true, true});
            const std::u32string target = Text::Utf8ToUtf32(text);
            int matches = 0;
            for (bool found = re.Find(target); found && matches < 200; found = re.FindNext()) {
                ++matches;
                EXPECT_EQ(table.IndexFor(re.Match(), index), WrappingGroupIndex(re.Match(), index))
                    << pattern << " at " << re.Match().SubExpressionStartB(0);
            }
            EXPECT_GT(matches, 0) << pattern;
        }
    }
}

TEST(Tokenizer, LineModelRunsFollowStyleChanges) {
    // The line model's runs keep each style's index: after a context's or
    // the default's style changes they must show the new values, as the
    // plain runs do.
    auto def = LoadSql();
    const std::vector<std::string> lines = {
        "select 'a b', x -- c", "/* q */ 1\t2", "\r\n",   "a\tb \r c\nd",
        "'x\ty'\r\n'\r'",       "  \t",         "-- \t\r"};
    auto compare = [&](const char* when) {
        for (const std::string& line : lines) {
            const std::u32string text = U32(line + "\r");
            HighlightRunList plain;
            def->Highlight(text, plain, nullptr);
            LineRuns runs;
            def->HighlightCodePoints(text, runs, nullptr);
            std::vector<TextSegmentPtr> segments;
            runs.MakeSegments(segments);
            ASSERT_EQ(segments.size(), plain.Segments.size()) << when << line;
            for (size_t i = 0; i < segments.size(); ++i) {
                const TextSegment& s = *segments[i];
                const HighlightRun& r = plain.Segments[i];
                EXPECT_EQ(std::make_tuple(s.Offset(), s.Length(), s.Type, s.TextColor.RGB(),
                                          s.BackgroundColor.RGB(), s.Bold, s.Italic, s.Underline),
                          std::make_tuple(r.Offset, r.Length, int64_t(r.Type), r.TextColor.RGB(),
                                          r.BackColor.RGB(), r.Bold, r.Italic, r.Underline))
                    << when << " " << line << " run " << i;
            }
        }
    };
    compare("as loaded");
    for (const auto& c : def->SubContexts()) {
        c->SetHighlightColor(Color::FromRGB(0x123456));
        c->SetBold(!c->Bold());
        c->SetItalic(!c->Italic());
        c->SetUnderline(true);
        c->SetBackgroundColor(Color::FromRGB(0x0000AA));
    }
    def->SetDefaultColor(Color::FromRGB(0x654321));
    compare("changed");
    EXPECT_EQ(Tokenise(*def, "select"), "select|123456 /");
}

TEST(Tokenizer, WhitespaceTakenWithoutSearchColoursAsTheSearch) {
    // White space where a search goes on is taken as the whitespace
    // context's match without searching; the runs (through a sink and
    // packed), their colours and the context left open must be those of a
    // definition that searches for every match, line after line.
    const std::string small = R"(<highlightDefinition><contexts>
        <highlightContext name="sp" highlightColor="#0000AA"><entryRegEx> x</entryRegEx>
        </highlightContext>
        <highlightContext name="blk" highlightColor="#00AA00">
          <startRegEx>\[</startRegEx><endRegEx>\s</endRegEx></highlightContext>
        <highlightContext name="nest" highlightColor="#222222"><entryRegEx>\{[^}]*\}</entryRegEx>
          <highlightContext name="inner" highlightColor="#333333"><entryRegEx>x+</entryRegEx>
          </highlightContext></highlightContext>
        <highlightContext name="opt" highlightColor="#AA0000"><entryRegEx>q*</entryRegEx>
        </highlightContext></contexts></highlightDefinition>)";
    const std::vector<std::string> lines = {
        "select 'a  b', x -- c  d\r\n",
        "INSERT INTO t (a, b) VALUES (1, 'it''s', 2.5);\n",
        "a /* open\n",
        "  still \t in\r",
        "  */ \t\tselect\r\n",
        "\r\n",
        "\n",
        "\r",
        " \xc2\xa0\xe3\x80\x80x \xe3\x80\x80",
        "select \"q  u\" , [b  c]  from\t\tt\n",
        "{x  x} [a b  x y ]z  qq q\tx\r\n",
        "[ open\r",
        "   ",
    };
    for (const std::string& xml : {SqlDefinitionText(), small}) {
        HighlightPatterns::SetWhitespaceShortcutForTesting(false);
        auto searched = LoadDefinition(xml);
        HighlightPatterns::SetWhitespaceShortcutForTesting(true);
        auto taken = LoadDefinition(xml);
        HighlightContextPtr openSearched, openTaken;
        for (const std::string& line : lines) {
            const std::u32string text = U32(line + "\r");
            HighlightRunList expected, got;
            const HighlightContextPtr startSearched = openSearched;
            openSearched = searched->Highlight(text, expected, startSearched);
            const HighlightContextPtr startTaken = openTaken;
            openTaken = taken->Highlight(text, got, startTaken);
            EXPECT_EQ(Describe(text, got), Describe(text, expected)) << line;
            EXPECT_EQ(got.Segments, expected.Segments) << line;
            EXPECT_EQ(openTaken ? openTaken->Name() : "-",
                      openSearched ? openSearched->Name() : "-")
                << line;
            LineRuns packedSearched, packedTaken;
            searched->HighlightCodePoints(text, packedSearched, startSearched);
            taken->HighlightCodePoints(text, packedTaken, startTaken);
            std::string a, b;
            packedSearched.Pack(a);
            packedTaken.Pack(b);
            EXPECT_EQ(b, a) << line;
        }
    }
}
