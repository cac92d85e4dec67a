// The colours the editor hands out, read back line by line through its
// line table, are those a line object coloured on its own gets from the
// same definition and context: for lines the highlighter left without
// objects (their runs kept in the table's packed form), on a table of small
// texts and on the shared 10 MB script (a slice of it), and after typing,
// deleting, pasting across lines and undoing.
#include "KeysFixture.h"

#include "platform/gui/Clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

using Run = std::tuple<int64_t, int64_t, int64_t, uint32_t, uint32_t, bool, bool, bool, bool>;

std::vector<Run> Runs(const TextLine& line) {
    std::vector<Run> out;
    for (const TextSegmentPtr& s : line.words)
        out.emplace_back(s->Offset(), s->Length(), s->Type, s->TextColor.RGB(),
                         s->BackgroundColor.RGB(), s->HasBackgroundColor, s->Bold, s->Italic,
                         s->Underline);
    return out;
}

// Every line of text coloured as a line object, top down, each in the
// context the line above ended in.
std::vector<std::vector<Run>> Fresh(const std::string& text) {
    auto storage = std::make_shared<GapBuffer>();
    auto table = std::make_shared<LineManager>(storage, 4);
    storage->setText(text);
    table->setText(storage->Length());
    const HighlightDefinitionPtr def = LoadSqlDefinition();
    std::vector<std::vector<Run>> out;
    HighlightContextPtr context;
    for (int64_t i = 0; i < table->Count(); ++i) {
        TextLinePtr line = table->getLine(i);
        const HighlightContextPtr end = line->Highlight(def.get(), storage.get(), context, Color());
        context = line->Length() ? end : line->Context;
        out.push_back(Runs(*line));
    }
    return out;
}

// Compares the editor's lines with a fresh colouring of its text; answers
// the number of lines that differ (the first few are reported).
int64_t Differences(CodeEditField& e, const char* what) {
    const std::vector<std::vector<Run>> expected = Fresh(e.Text());
    const LineManagerPtr& table = e.lines();
    EXPECT_EQ(table->Count(), int64_t(expected.size())) << what;
    int64_t differ = 0;
    for (int64_t i = 0; i < table->Count() && i < int64_t(expected.size()); ++i) {
        if (Runs(*table->getLine(i)) == expected[size_t(i)])
            continue;
        if (++differ <= 3)
            ADD_FAILURE() << what << ": line " << i << " \"" << e.GetLine(i) << "\"";
    }
    return differ;
}

int64_t LinesWithObjects(CodeEditField& e) {
    int64_t made = 0;
    for (int64_t i = 0; i < e.lines()->Count(); ++i)
        made += e.lines()->IsLineMade(i) ? 1 : 0;
    return made;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kScriptLines = 3000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int64_t kScriptLines = 3000;
#else
constexpr int64_t kScriptLines = 40000;
#endif
#else
constexpr int64_t kScriptLines = 40000;
#endif

// The first lines of the shared benchmark script, or none when it is not
// there.
std::string ScriptSlice(int64_t lines) {
    const char* dir = std::getenv("ORVANE_BENCH_INPUTS");
    const std::string path =
        std::string(dir ? dir : "/work/shared/bench-inputs") + "/script-10mb.sql.gz";
    std::string out;
    if (FILE* pipe = popen(("gzip -dc '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buffer[1 << 16];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    size_t at = 0;
    for (int64_t k = 0; k < lines && at != std::string::npos; ++k)
        at = out.find('\n', at == 0 && k == 0 ? 0 : at + 1);
    if (at != std::string::npos)
        out.resize(at + 1);
    return out;
}

const char* const kTexts[] = {
    "",
    "select 1;",
    "SELECT a, b FROM t WHERE x = 'it''s' AND y > 4.5e3; -- note\n",
    "/* open\n\n   still open */ select 2;\n",
    "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT DEFAULT 'x');\r\nCREATE VIEW v AS SELECT 1;",
    "insert into \"quoted name\" values (X'00ff', NULL, -1);\r\r\n\tselect\t*\tfrom   t;",
    "   \n\t\n  leading spaces and a very_long_identifier_that_runs_past_sixteen_chars\n",
    "select 'unterminated\nstring continues' from t;\n-- last line without end",
    "CREATE TRIGGER tr AFTER INSERT ON a\nBEGIN\n  select CASE WHEN 1 THEN 2 END;\nEND;\n",
    "select \xC3\xA9t\xC3\xA9, '\xE2\x82\xAC', \xF0\x9F\x98\x80 from t;\n",
};

} // namespace

TEST(EditorColourReadBack, LinesWithoutObjectsReadBackAsFreshlyColouredLines) {
    std::string all;
    for (const char* text : kTexts) {
        OpenEditor e;
        e->SetSyntaxDefinition(LoadSqlDefinition());
        e->SetText(text);
        e.FinishHighlighting();
        EXPECT_EQ(Differences(*e.editor, text), 0);
        all += text;
        all += "\n";
    }
    // The slice of the shared script, or the texts above over and over;
    // most lines keep no object until they are read back.
    std::string big = ScriptSlice(kScriptLines);
    if (big.empty())
        for (int64_t k = 0; int64_t(big.size()) < kScriptLines * 40; ++k)
            big += all;
    OpenEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e->SetText(big);
    e.FinishHighlighting();
    EXPECT_LT(LinesWithObjects(*e.editor), e->LineCount() / 10);
    EXPECT_EQ(Differences(*e.editor, "script"), 0);
}

TEST(EditorColourReadBack, EditedLinesColourAsAFreshHighlightingOfTheResult) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += std::string(kTexts[size_t(i) % std::size(kTexts)]) + "\n";
    KeyEditor e(text, 600, 300);
    e->SetSyntaxDefinition(LoadSqlDefinition());
    auto finish = [&] {
        Cooperative::RunThreadsUntilIdle();
        while (MessageBus::Queue() && !MessageBus::Queue()->queue.empty())
            MessageBus::Queue()->Event_Action();
    };
    finish();
    EXPECT_EQ(Differences(*e.editor, "loaded"), 0);

    // Typing opens a comment that runs down the text, then closes it.
    e->SetSelStart(e->LineOffset(5));
    e->SetSelLength(0);
    for (char c : std::string("/* x"))
        e.Key(c);
    finish();
    EXPECT_EQ(Differences(*e.editor, "typed"), 0);
    e.Key(Keys::Backspace);
    e.Key(Keys::Backspace);
    e.Key(Keys::Backspace);
    e.Key(Keys::Backspace);
    finish();
    EXPECT_EQ(Differences(*e.editor, "deleted"), 0);

    // Deleting across lines, pasting several lines, undoing both.
    e->SetSelStart(e->LineOffset(10) + 2);
    e->SetSelLength(e->LineOffset(14) - e->LineOffset(10));
    e.Key(Keys::Delete);
    finish();
    EXPECT_EQ(Differences(*e.editor, "deleted lines"), 0);
    Clipboard::SetText("'open string\nnext */ line\n/* and a comment");
    e->SetSelStart(e->LineOffset(20) + 3);
    e->SetSelLength(e->LineOffset(22) - e->LineOffset(20));
    e->Paste();
    finish();
    EXPECT_EQ(Differences(*e.editor, "pasted"), 0);
    e->Undo();
    finish();
    EXPECT_EQ(Differences(*e.editor, "undone paste"), 0);
    e->Undo();
    finish();
    EXPECT_EQ(Differences(*e.editor, "undone delete"), 0);
}
