/*
 * Checks which symbols an editor collects from SQL text while it highlights, and which symbol each
 * line belongs to. The set exists only once highlighting has run with a definition, so the tests
 * set a definition, then the text, then call FinishHighlighting before reading, and call it again
 * after an edit. Counts are per line, while the set itself holds single symbols, and its offsets
 * count from the start of the text.
 */
#include "EditorFixture.h"

#include <set>

namespace {
// The block state of every line, as the indentation code keeps it.
void MarkLineBlocks(CodeEditField& e) {
    std::string state;
    for (int64_t i = 0; i < e.LineCount(); ++i) {
        TextLinePtr line = e.lines()->getLine(i);
        line->UpdateIndentationState(e.SyntaxDefinition().get(), state, e.GetLine(i));
        state = line->IndentationStateOut();
    }
}
} // namespace

TEST(EditorSymbols, NoneBeforeHighlighting) {
    OpenEditor e;
    e->SetText("CREATE TABLE a(x);");
    // No set at all gives a null result, which differs from the empty set that a new definition
    // leaves behind.
    EXPECT_FALSE(e->DocumentSymbols());
    EXPECT_EQ(e->SymbolCount(), 0);
    EXPECT_FALSE(e->SymbolAtLine(0));
    EXPECT_FALSE(e->CaretSymbol());
}

TEST(EditorSymbols, DocumentSymbolsAndTheSymbolGoverningALine) {
    OpenEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e->SetText("select 0;\n"                                     // 0
               "CREATE TABLE a(x); CREATE VIEW v AS SELECT 1;\n" // 1: two symbols
               "CREATE TRIGGER tr AFTER INSERT ON a\n"           // 2: symbol
               "BEGIN\n"                                         // 3: opens a block
               "select CASE\n"                                   // 4: opens a nested block
               "x\n"                                             // 5: inside both
               "END;\n"                                          // 6
               "END;\n"                                          // 7
               "select 2;");                                     // 8: outside every block
    e.FinishHighlighting();
    MarkLineBlocks(*e.editor);
    auto all = e->DocumentSymbols();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ(e->SymbolCount(), 2); // lines, not symbols
    const int64_t line1 = e->LineOffset(1);
    bool sawView = false;
    for (const auto& s : *all)
        if (s->Type == "view") {
            EXPECT_EQ(s->Offset, line1 + 19); // absolute
            sawView = true;
        }
    EXPECT_TRUE(sawView);
    // A returned symbol is a copy.
    (*all)[0]->Offset = -100;
    EXPECT_NE((*e->DocumentSymbols())[0]->Offset, -100);

    struct Case {
        int64_t line;
        const char* type; // none for no symbol
    };
    const Case cases[] = {{-1, nullptr},  {0, nullptr},   {1, "table"},
                          {2, "trigger"}, {3, "trigger"}, {4, "trigger"},
                          {5, "trigger"}, {8, nullptr},   {9, nullptr}};
    for (const Case& c : cases) {
        DocumentSymbolPtr s = e->SymbolAtLine(c.line);
        if (!c.type) {
            EXPECT_FALSE(s) << c.line;
        } else {
            ASSERT_TRUE(s) << c.line;
            EXPECT_EQ(s->Type, c.type) << c.line;
        }
    }
    // A new definition empties the set without removing it.
    e->SetSyntaxDefinition(std::make_shared<HighlightDefinition>());
    ASSERT_TRUE(e->DocumentSymbols());
    EXPECT_TRUE(e->DocumentSymbols()->empty());
}

TEST(EditorSymbols, EditedLinesLeaveTheSet) {
    OpenEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e->SetText("CREATE TABLE a(x);\nselect 1;");
    e.FinishHighlighting();
    ASSERT_EQ(e->SymbolCount(), 1);
    e->SetSelStart(0);
    e->SetSelLength(e->LineOffset(1));
    e->SetSelText("");
    e.FinishHighlighting();
    EXPECT_EQ(e->SymbolCount(), 0);
}

TEST(EditorSymbols, ManyLinesLeaveTheSetAtOnce) {
    // Dropping many lines at once (a removed stretch, a new text) keeps the
    // lines that stay, in their order.
    OpenEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "CREATE TABLE t" + std::to_string(i) + "(x);\n";
    e->SetText(text + "select 1;");
    e.FinishHighlighting();
    ASSERT_EQ(e->SymbolCount(), 40);
    e->SetSelStart(e->LineOffset(10));
    e->SetSelLength(e->LineOffset(20) - e->LineOffset(10));
    e->SetSelText("");
    e.FinishHighlighting();
    EXPECT_EQ(e->SymbolCount(), 30);
    std::set<std::string> names, expected;
    const auto symbols = e->DocumentSymbols();
    ASSERT_TRUE(symbols);
    for (const auto& s : *symbols)
        names.insert(s->Name);
    // A name is the text the definition matched, without the column list: "CREATE TABLE t5", not
    // "CREATE TABLE t5(x)".
    for (int i = 0; i < 40; ++i)
        if (i < 10 || i >= 20)
            expected.insert("CREATE TABLE t" + std::to_string(i));
    EXPECT_EQ(names, expected);
    e->SetText("CREATE VIEW v AS SELECT 1;\nselect 2;");
    e.FinishHighlighting();
    ASSERT_EQ(e->SymbolCount(), 1);
    EXPECT_EQ((*e->DocumentSymbols())[0]->Name, "CREATE VIEW v");
}
