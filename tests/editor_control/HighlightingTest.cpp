#include "EditorFixture.h"

#include "platform/Ticks.h"
#include "platform/Yield.h"

#include <chrono>

namespace {
constexpr uint32_t kKeyword = 0x0000C0;

uint32_t FirstWordColour(CodeEditField& e, int64_t line) {
    const auto& words = e.lines()->getLine(line)->words;
    return words.empty() ? 0xFFFFFFFF : words.front()->TextColor.RGB();
}
} // namespace

TEST(EditorHighlighting, LoadedTextIsColouredAndCompletionReported) {
    OpenEditor e;
    int complete = 0;
    e->HighlightingComplete = [&] { ++complete; };
    e->SetSyntaxDefinition(LoadSqlDefinition());
    EXPECT_FALSE(e->HighLighterTaskBusy()); // a definition alone starts nothing
    e->SetText("select 1;\n-- note\ninsert into t values ('x');");
    EXPECT_TRUE(e->HighLighterTaskBusy());
    e.FinishHighlighting();
    EXPECT_FALSE(e->HighLighterTaskBusy());
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(FirstWordColour(*e.editor, 0), kKeyword);
    EXPECT_TRUE(e->lines()->getLine(2)->highlighted);
    // An edit queues its line again and the thread colours it.
    e->SetSelStart(e->LineOffset(1));
    e->SetSelLength(7);
    e->SetSelText("update");
    e.FinishHighlighting();
    EXPECT_EQ(FirstWordColour(*e.editor, 1), kKeyword);
}

TEST(EditorHighlighting, ATypedLineIsColouredBeforeTheThreadRuns) {
    // The paint an edit asks for shows its line coloured: no second paint
    // waits for the thread.
    OpenEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e->SetText("selec 1;\nselect 2;");
    e.FinishHighlighting();
    EXPECT_NE(FirstWordColour(*e.editor, 0), kKeyword);
    e->SetSelStart(5);
    e->SetSelText("t");
    EXPECT_EQ(FirstWordColour(*e.editor, 0), kKeyword);
    EXPECT_EQ(e->modifiedLines()->RangeCount(), 0);
    // A keyword typed away in the line below: coloured plain at once.
    e->SetSelStart(e->LineOffset(1) + 6);
    e->SetSelText("x");
    EXPECT_FALSE(e->lines()->getLine(1)->words.empty());
    EXPECT_NE(FirstWordColour(*e.editor, 1), kKeyword);
    e.FinishHighlighting();
    EXPECT_NE(FirstWordColour(*e.editor, 1), kKeyword);
}

TEST(EditorHighlighting, DefinitionChangesAndNoDefinition) {
    OpenEditor e;
    int complete = 0;
    e->HighlightingComplete = [&] { ++complete; };
    e->SetText("select 1;");
    e.FinishHighlighting();
    EXPECT_EQ(complete, 1);
    e->SetSyntaxDefinition(LoadSqlDefinition());
    e.FinishHighlighting();
    EXPECT_EQ(FirstWordColour(*e.editor, 0), kKeyword);
    complete = 0;
    e->SetSyntaxDefinition(LoadSqlDefinition()); // the same object: nothing
    EXPECT_EQ(complete, 0);
    EXPECT_FALSE(e->HighLighterTaskBusy());
    e->SetSyntaxDefinition(nullptr); // at once, then again when the run ends
    EXPECT_EQ(complete, 1);
    e.FinishHighlighting();
    EXPECT_EQ(complete, 2);
}

TEST(EditorHighlighting, LineTableNoticesReachTheOwner) {
    OpenEditor e;
    std::vector<int64_t> counts;
    std::vector<double> widths;
    e->LineCountChanged = [&](int64_t n) { counts.push_back(n); };
    e->MaxLineLengthChanged = [&](double w) { widths.push_back(w); };
    e->SetText("a\nbbbbbbbbbb");
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 2);
    ASSERT_FALSE(widths.empty());
    EXPECT_GT(widths.back(), 0);
    // Lines of a text loaded without definition are not queued; edited ones are.
    EXPECT_EQ(e->modifiedLines()->RangeCount(), 0);
    e->AppendText("\nc");
    EXPECT_EQ(counts.back(), 3);
    EXPECT_GT(e->modifiedLines()->RangeCount(), 0);
}

TEST(EditorHighlighting, ClosingWhileTheHighlighterRunsStopsItAtOnce) {
    auto e = std::make_shared<CodeEditField>();
    e->SetBounds(0, 0, 300, 100);
    e->Event_Open();
    e->SetSyntaxDefinition(LoadSqlDefinition());
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "select a, b from t where x = 'y'; -- c\n";
    int complete = 0;
    e->HighlightingComplete = [&] { ++complete; };
    e->SetText(text);
    // One turn that ends at the first yield point: the run is under way
    // however fast the machine colours.
    Cooperative::SetEveryYieldDueForTesting(true);
    Cooperative::RunThreadsTurn();
    Cooperative::SetEveryYieldDueForTesting(false);
    ASSERT_TRUE(e->HighLighterTaskBusy());
    LineHighlighterPtr thread = e->highLighterTask(false);
    e->Event_Close();
    EXPECT_EQ(thread->State(), Thread::ThreadStates::NotRunning);
    EXPECT_FALSE(e->highLighterTask(false));
    // Nothing the thread queued reaches the closed editor.
    while (MessageBus::Queue() && !MessageBus::Queue()->queue.empty())
        MessageBus::Queue()->Event_Action();
    EXPECT_EQ(complete, 0);
    std::weak_ptr<CodeEditField> weak = e;
    e.reset();
    EXPECT_TRUE(weak.expired()); // nothing holds a closed editor
}

namespace {
// Every line's runs: offset, length, kind, colour, bold, italic.
std::vector<std::string> LineColours(CodeEditField& e) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < e.LineCount(); ++i) {
        std::string line;
        for (const TextSegmentPtr& s : e.lines()->getLine(i)->words)
            line += std::to_string(s->Offset()) + "+" + std::to_string(s->Length()) + ":" +
                    std::to_string(s->Type) + ":" + std::to_string(s->TextColor.RGB()) +
                    (s->Bold ? "b" : "") + (s->Italic ? "i" : "") + " ";
        out.push_back(line);
    }
    return out;
}

// The colours a fresh editor gives the text once its highlighting is done.
std::vector<std::string> FreshRunColours(const std::string& text) {
    OpenEditor fresh;
    fresh->SetSyntaxDefinition(LoadSqlDefinition());
    fresh->SetText(text);
    fresh.FinishHighlighting();
    return LineColours(*fresh.editor);
}
} // namespace

TEST(EditorHighlighting, EditsWhileTheThreadColoursEndInTheColoursOfTheNewText) {
    // The thread colours batches of lines between its yields; edits made
    // between two of them (comments opened and closed above where it is,
    // where it is and below it, a line retyped) still end in every line
    // coloured as a fresh run colours the final text.
    OpenEditor e;
    e->SetSyntaxDefinition(LoadSqlDefinition());
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += i % 40 == 7   ? "/* opens\n"
                : i % 40 == 9 ? "closes */ select 1;\n"
                              : "select " + std::to_string(i) + " from t; -- c\n";
    e->SetText(text);
    Cooperative::SetEveryYieldDueForTesting(true);
    for (int turn = 0; turn < 100000 && !e->lines()->IsLineHighlightedAt(200); ++turn)
        Cooperative::RunThreadsTurn();
    ASSERT_TRUE(e->lines()->IsLineHighlightedAt(200));
    ASSERT_TRUE(e->HighLighterTaskBusy());
    ASSERT_FALSE(e->lines()->IsLineHighlightedAt(400));
    auto type = [&](int64_t line, const std::string& what) {
        e->SetSelStart(e->LineOffset(line));
        e->SetSelText(what);
    };
    type(20, "/* ");
    Cooperative::RunThreadsTurn();
    type(150, "*/ ");
    Cooperative::RunThreadsTurn();
    type(201, "/* ");
    type(250, "*/ ");
    Cooperative::RunThreadsTurn();
    e->SetSelStart(e->LineOffset(300));
    e->SetSelLength(6);
    e->SetSelText("update");
    type(420, "/* ");
    Cooperative::SetEveryYieldDueForTesting(false);
    e.FinishHighlighting();

    const std::vector<std::string> got = LineColours(*e.editor), want = FreshRunColours(e->Text());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i;
}

TEST(EditorHighlighting, LinesAddedOrRemovedWhileTheThreadColoursEndColouredAsAFreshRun) {
    // Lines typed in or deleted above, at and below where the thread is
    // while it works down a long text: the lines still waiting for it move
    // with the edit, so every line, the last ones too, ends coloured as a
    // fresh run colours the final text.
    struct Edit {
        int64_t line;      // where the edit starts
        int64_t removed;   // whole lines removed there
        std::string added; // text put in their place
    };
    const std::string five = "select 1;\n/* a\nb */ select 2;\nupdate t set a = 1;\n-- x\n";
    const std::vector<std::vector<Edit>> cases = {
        {{10, 0, five}},                          // lines added above the thread
        {{30, 7, ""}},                            // lines removed above it
        {{10, 0, five}, {40, 12, "select 3;\n"}}, // both, one after the other
        {{190, 30, ""}},                          // a removal across where it is
        {{450, 0, five + five}, {500, 3, ""}},    // in the lines it has yet to colour
        {{5, 0, "/* opens\n"}, {520, 20, ""}},    // a comment opened above, lines cut below
    };
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += i % 40 == 7   ? "/* opens\n"
                : i % 40 == 9 ? "closes */ select 1;\n"
                              : "select " + std::to_string(i) + " from t; -- c\n";
    for (size_t c = 0; c < cases.size(); ++c) {
        OpenEditor e;
        e->SetSyntaxDefinition(LoadSqlDefinition());
        e->SetText(text);
        Cooperative::SetEveryYieldDueForTesting(true);
        for (int turn = 0; turn < 100000 && !e->lines()->IsLineHighlightedAt(200); ++turn)
            Cooperative::RunThreadsTurn();
        ASSERT_TRUE(e->lines()->IsLineHighlightedAt(200)) << "case " << c;
        ASSERT_TRUE(e->HighLighterTaskBusy()) << "case " << c;
        ASSERT_FALSE(e->lines()->IsLineHighlightedAt(400)) << "case " << c;
        for (const Edit& edit : cases[c]) {
            const int64_t from = e->LineOffset(edit.line);
            e->SetSelStart(from);
            e->SetSelLength(e->LineOffset(edit.line + edit.removed) - from);
            e->SetSelText(edit.added);
            Cooperative::RunThreadsTurn();
        }
        Cooperative::SetEveryYieldDueForTesting(false);
        e.FinishHighlighting();

        const std::vector<std::string> got = LineColours(*e.editor),
                                       want = FreshRunColours(e->Text());
        EXPECT_EQ(got.size(), want.size()) << "case " << c;
        size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i])
            ++i;
        if (i < got.size() && i < want.size())
            ADD_FAILURE() << "case " << c << ", line " << i << ": " << got[i] << " instead of "
                          << want[i];
    }
}
