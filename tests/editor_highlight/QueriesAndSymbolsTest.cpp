#include "SupportHelpers.h"

#include "editor/text/DocumentSymbol.h"

TEST(BlockQueries, StatesRulesAndOrder) {
    auto d = LoadDefinition(
        "<highlightDefinition>"
        "<blockStartMarker indent=\"2\">^begin</blockStartMarker>"
        "<blockEndMarker>^end</blockEndMarker>"
        "<blockStartMarker indent=\"5\">^b</blockStartMarker>"
        "<blockEndMarker>^e</blockEndMarker>"
        "<blockStartMarker condition=\"in\" indent=\"1\" newstate=\"\">^open</blockStartMarker>"
        "<blockEndMarker condition=\"in\" newstate=\"out\">close$</blockEndMarker>"
        "<blockStartMarker indent=\"0\" newstate=\"in\">^enter</blockStartMarker>"
        "<lineContinuationMarker indent=\"2\">,\\s*$</lineContinuationMarker>"
        "<lineContinuationMarker indent=\"9\">x</lineContinuationMarker>"
        "</highlightDefinition>");
    const auto& starts = d->BlockStartDef();
    const BlockRule beginRule = starts[0].second[0].expression;
    const BlockRule bRule = starts[0].second[1].expression;

    std::string state;
    BlockRule rule;
    // The first matching marker of the state decides: "begin" also matches "^b".
    EXPECT_EQ(d->IsBlockStart("begin x", "", state, rule), 2);
    EXPECT_EQ(rule, beginRule);
    EXPECT_EQ(state, "");
    EXPECT_EQ(d->IsBlockStart("bx", "", state, rule), 5);
    EXPECT_EQ(rule, bRule);
    // No match leaves the rule alone; a condition applies only in its state.
    EXPECT_EQ(d->IsBlockStart("open", "", state, rule), 0);
    EXPECT_EQ(rule, bRule);
    EXPECT_EQ(d->IsBlockStart("begin", "in", state, rule), 0);
    EXPECT_EQ(state, "in");
    EXPECT_EQ(d->IsBlockStart("open", "IN", state, rule), 1);
    EXPECT_EQ(state, "");
    // Indent 0 with a new state: not a block start, yet state and rule set.
    rule.reset();
    EXPECT_EQ(d->IsBlockStart("enter", "", state, rule), 0);
    EXPECT_EQ(state, "in");
    EXPECT_TRUE(rule);
    // An end hands out the rule of the start it pairs with.
    EXPECT_TRUE(d->IsBlockEnd("end", "", state, rule));
    EXPECT_EQ(rule, beginRule);
    EXPECT_EQ(state, "");
    EXPECT_TRUE(d->IsBlockEnd("e;", "", state, rule));
    EXPECT_EQ(rule, bRule);
    EXPECT_FALSE(d->IsBlockEnd("close", "", state, rule));
    EXPECT_TRUE(d->IsBlockEnd("now close", "in", state, rule));
    EXPECT_EQ(state, "out");
    // Only the first continuation marker is tried; the text has its line end.
    EXPECT_EQ(d->IsLineContinuation("a,\n"), 2);
    EXPECT_EQ(d->IsLineContinuation("x\n"), 0);
    EXPECT_EQ(d->LineContinuationIndent(), 2);
    EXPECT_TRUE(d->SupportsCodeBlocks());
    auto startsOnly = LoadDefinition(
        "<highlightDefinition><blockStartMarker>a</blockStartMarker></highlightDefinition>");
    EXPECT_FALSE(startsOnly->SupportsCodeBlocks());
}

TEST(BlockQueries, SqlMarkers) {
    auto sql = LoadSql();
    struct Case {
        const char* text;
        int64_t start;
        bool end;
    } cases[] = {
        {"BEGIN", 1, false},
        {"begin transaction;", 1, false},
        {"CASE WHEN a THEN 1", 1, false},
        {"CASE WHEN a THEN 1 END", 0, false},
        {"END;", 0, true},
        {"end", 0, true},
        {"COMMIT;", 0, true},
        {"ending", 0, false},
        {"CREATE TABLE t (", 1, false},
        {"CREATE TABLE t (a)", 0, false},
        {");", 0, true},
        {"select 1", 0, false},
    };
    for (const Case& c : cases) {
        std::string state;
        BlockRule rule;
        EXPECT_EQ(sql->IsBlockStart(c.text, "", state, rule), c.start) << c.text;
        EXPECT_EQ(sql->IsBlockEnd(c.text, state, state, rule), c.end) << c.text;
    }
    EXPECT_EQ(sql->IsLineContinuation("select a,\n"), 0);
}

TEST(SymbolScan, GroupsNamesAndOffsets) {
    auto d = LoadDefinition(
        "<highlightDefinition><symbols>"
        "<symbol type=\"table\"><entryRegEx>CREATE TABLE (\\w+)</entryRegEx></symbol>"
        "<symbol type=\"view\"><entryRegEx>VIEW \\w+</entryRegEx></symbol>"
        "<symbol type=\"word\"><entryRegEx>  \\w+</entryRegEx></symbol>"
        "</symbols></highlightDefinition>");
    EXPECT_EQ(d->SymbolRegex().SearchPattern(), "(CREATE TABLE (\\w+))|(VIEW \\w+)|(  \\w+)");
    EXPECT_EQ(d->SymbolIndex(), (std::vector<int64_t>{1, 3, 4}));
    EXPECT_EQ(d->SymbolCount(), 4);
    using S = std::vector<FoundSymbol>;
    EXPECT_EQ(d->FindSymbols(U32("CREATE TABLE t1 (a);\n")), (S{{"CREATE TABLE t1", 0, "table"}}));
    // Leading white space is trimmed from the name, not from the offset;
    // characters of several bytes count once.
    EXPECT_EQ(d->FindSymbols(U32("éééé  word\n")), (S{{"word", 4, "word"}}));
    // The later match of a name replaces the earlier one.
    EXPECT_EQ(d->FindSymbols(U32("VIEW v; VIEW v\n")), (S{{"VIEW v", 8, "view"}}));
    EXPECT_TRUE(d->FindSymbols(U32("nothing\n")).empty());

    // A named group shifts the numbers: matches of the later symbol end the
    // scan; an empty expression never gives a symbol.
    auto shifted =
        LoadDefinition("<highlightDefinition><symbols>"
                       "<symbol type=\"a\"><entryRegEx>(?&lt;n&gt;A)\\d</entryRegEx></symbol>"
                       "<symbol type=\"b\"><entryRegEx>B\\d</entryRegEx></symbol>"
                       "<symbol type=\"e\"/>"
                       "</symbols></highlightDefinition>");
    EXPECT_EQ(shifted->FindSymbols(U32("A1 B2 A3")), (S{{"A1", 0, "a"}}));

    auto sql = LoadSql();
    EXPECT_EQ(sql->FindSymbols(U32("create temp table if not exists [My T](a);\n")),
              (S{{"create temp table if not exists [My T]", 0, "table"}}));
    EXPECT_EQ(sql->FindSymbols(U32("CREATE INDEX \"s\".i ON t(a);\n")),
              (S{{"CREATE INDEX \"s\".i", 0, "index"}}));
    EXPECT_EQ(sql->FindSymbols(U32("  CREATE VIEW v AS SELECT 1;\n")),
              (S{{"CREATE VIEW v", 2, "view"}}));

    // Only spaces, tabs, CRs and LFs are trimmed from the ends of a name (a
    // no-break space stays), the offset is the match's; a match of white
    // space only gives no symbol.
    auto padded = LoadDefinition("<highlightDefinition><symbols>"
                                 "<symbol type=\"p\"><entryRegEx>[ \\t\\r\\n\\x{a0}]*P\\w*"
                                 "[ \\t\\r\\n]*|\\t+</entryRegEx></symbol>"
                                 "</symbols></highlightDefinition>");
    const struct {
        const char* text;
        S expected;
    } trims[] = {
        {"x \t P\xc3\xa9 \r\n", {{"P\xc3\xa9", 1, "p"}}},
        {"\r\nPq", {{"Pq", 0, "p"}}},
        {"a \xc2\xa0Pq\t", {{"\xc2\xa0Pq", 1, "p"}}},
        {"a\t\tb", {}},
    };
    for (const auto& t : trims)
        EXPECT_EQ(padded->FindSymbols(U32(t.text)), t.expected) << t.text;
}

TEST(SymbolScan, LineModelFormGivesDocumentSymbols) {
    auto sql = LoadSql();
    EXPECT_FALSE(sql->ScanSymbols("select 1;\n"));
    DictionaryPtr symbols = sql->ScanSymbols("CREATE TABLE a(x); CREATE VIEW v AS SELECT 1;\n");
    ASSERT_TRUE(symbols);
    ASSERT_EQ(symbols->Count(), 2u);
    auto view =
        std::dynamic_pointer_cast<DocumentSymbol>(symbols->Value("CREATE VIEW v").ObjectValue());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Offset, 19);
    EXPECT_EQ(view->Type, "view");
}

TEST(SymbolScan, TheQuickLookBeforeASearchNeverHidesASymbol) {
    // What a symbol's expression must find in a line before it is searched:
    // the plain start of the expression, in lower case, short of letters
    // that match other characters without regard to case and of an optional
    // last character; nothing for any other form.
    struct Case {
        const char* pattern;
        const char* literal;
    };
    const Case cases[] = {
        {"(?i)\\bCREATE[ \\t]+TABLE", "create"},
        {"CREATE TABLE (\\w+)", "create"},
        {"colou?r", "colo"},
        {"ab*c", "a"},
        {"x_1{2}", "x_"},
        {"VIEW \\w+", "v"},
        {"(?i)kelvin", ""},
        {"tasks", "ta"},
        {"ab|cd", ""},
        {"(ab|cd)ef", ""},
        {"[|]ab|", ""},
        {"ab[|]", "ab"},
        {"ab\\|cd", "ab"},
        {"\\Qab|\\E", ""},
        {"  \\w+", ""},
        {"(?x) ab", ""},
        {"ab)", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HighlightPatterns::RequiredLiteral(c.pattern), c.literal) << c.pattern;

    EXPECT_TRUE(HighlightPatterns::ContainsLiteral(U"  CrEaTe x", "create"));
    EXPECT_FALSE(HighlightPatterns::ContainsLiteral(U"crea te", "create"));
    EXPECT_FALSE(HighlightPatterns::ContainsLiteral(U"creat", "create"));
    EXPECT_TRUE(HighlightPatterns::ContainsLiteral(U"a x_1", "x_1"));
    EXPECT_FALSE(HighlightPatterns::ContainsLiteral(U"a X\x7F"
                                                    U"1",
                                                    "x_1"));
    // The literal at every place in texts of many lengths (the scan looks
    // at several places at a time), in any case, and broken at each of its
    // characters; a first character like it in every other place.
    for (size_t length = 6; length < 40; ++length) {
        for (size_t at = 0; at + 6 <= length; ++at) {
            std::u32string text(length, U'c');
            for (size_t k = 0; k < length; ++k)
                text[k] = k % 3 == 0 ? U'C' : k % 3 == 1 ? U'\x63' + 0x100 : U' ';
            std::u32string with = text;
            with.replace(at, 6, at % 2 ? U"CrEaTe" : U"create");
            EXPECT_TRUE(HighlightPatterns::ContainsLiteral(with, "create")) << length << " " << at;
            for (size_t broken = 0; broken < 6; ++broken) {
                std::u32string without = with;
                without[at + broken] = U'-';
                EXPECT_FALSE(HighlightPatterns::ContainsLiteral(without, "create"))
                    << length << " " << at << " " << broken;
            }
        }
    }

    // Symbols that start with such text, or not, each found where it is and
    // only there.
    auto d = LoadDefinition(
        "<highlightDefinition><symbols>"
        "<symbol type=\"t\"><entryRegEx>(?i)\\bCREATE TABLE \\w+</entryRegEx></symbol>"
        "<symbol type=\"k\"><entryRegEx>(?i)key\\d</entryRegEx></symbol>"
        "</symbols></highlightDefinition>");
    using S = std::vector<FoundSymbol>;
    EXPECT_EQ(d->FindSymbols(U32("x; create table t1;\n")), (S{{"create table t1", 3, "t"}}));
    // The kelvin sign is a "k" without regard to case.
    EXPECT_EQ(d->FindSymbols(U"\u212Aey1\n"), (S{{"\u212Aey1", 0, "k"}}));
    EXPECT_TRUE(d->FindSymbols(U32("select 1;\n")).empty());
    auto sql = LoadSql();
    EXPECT_FALSE(sql->MayHoldSymbol(U"select 1 from t;"));
    EXPECT_TRUE(sql->MayHoldSymbol(U"-- Create"));
    EXPECT_TRUE(sql->FindSymbols(U32("-- Create\n")).empty());
    EXPECT_EQ(sql->FindSymbols(U32("\tcReAtE view v;\n")), (S{{"cReAtE view v", 1, "view"}}));
}
