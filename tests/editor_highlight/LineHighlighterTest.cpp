#include "SupportHelpers.h"

#include "editor/highlight/LineHighlighter.h"
#include "editor/text/MessageBus.h"
#include "platform/Thread.h"
#include "platform/Yield.h"

#include <algorithm>
#include <functional>

namespace {

// A stand-in editor: a real line table over a real gap buffer, the queue of
// changed lines, and a record of what the highlighter asked and sent.
class FakeEditor : public LineHighlighterOwner, public MessageReceiver {
public:
    FakeEditor() {
        storage = std::make_shared<GapBuffer>();
        table = std::make_shared<LineManager>(storage, 4);
        queue = std::make_shared<ModifiedLineRangeManager>();
        range = std::make_shared<DataRange>(0, 0);
    }
    LineManagerPtr private_lines() override { return table; }
    bool EnableLineFoldings() override { return folding; }
    bool IndentVisually() override { return false; }
    int64_t MaxVisibleLines() override { return visible; }
    DataRangePtr VisibleLineRange() override { return range; }
    void InvalidateLine(int64_t line) override { invalidated.push_back(line); }
    void receiveMessage(const MessagePtr& m) override {
        const int64_t kind = m->Info(Message::kInfoKind).Int64Value();
        if (kind == LineHighlighter::kMsgLineHighlighted) {
            const int64_t first = m->Info(Message::kInfoArg).Int64Value();
            const int64_t count = m->Info(Message::kInfoArg2).Int64Value();
            EXPECT_GE(count, 1);
            ++notices;
            for (int64_t line = first; line < first + count; ++line) {
                coloured.push_back(line);
                if (onColoured)
                    onColoured(line);
            }
        } else if (kind == LineHighlighter::kMsgDoneWithScreenLines)
            coloured.push_back(-2);
        else
            ++done;
    }

    void Load(const std::string& text) {
        storage->setText(text);
        table->setText(storage->Length());
    }
    void Replace(int64_t offset, int64_t length, const std::string& text) {
        LinesLock lock(this);
        storage->replace(offset, length, text);
        table->replace(offset, length, text, true);
    }
    int64_t LineStart(int64_t line) { return table->getLine(line)->Offset(); }
    size_t LinesColoured() const {
        return size_t(
            std::count_if(coloured.begin(), coloured.end(), [](int64_t l) { return l >= 0; }));
    }
    // The text colour of the first segment of a line.
    uint32_t FirstColour(int64_t line) {
        const auto& words = table->getLine(line)->words;
        return words.empty() ? 0xFFFFFFFF : words.front()->TextColor.RGB();
    }

    GapBufferPtr storage;
    LineManagerPtr table;
    ModifiedLineRangeManagerPtr queue;
    DataRangePtr range;
    bool folding = false;
    int64_t visible = 30;
    std::vector<int64_t> invalidated;
    std::vector<int64_t> coloured; // line numbers; -2 for "done with screen lines"
    int64_t notices = 0;           // "lines highlighted" notices
    // Called as each "line highlighted" arrives (on the colouring thread).
    std::function<void(int64_t)> onColoured;
    int done = 0;
};

constexpr uint32_t kComment = 0x808080;
constexpr uint32_t kKeyword = 0x0000C0;

class HighlighterTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = std::make_shared<FakeEditor>();
        highlighter = std::make_shared<LineHighlighter>(editor, LoadSql(), editor->queue,
                                                        editor->storage, editor->table);
        MessageBus::RegisterReceiver(editor, Variant(ObjectPtr(highlighter)));
    }
    void TearDown() override {
        highlighter->Kill();
        MessageBus::UnregisterReceiverFromAll(editor.get());
        // Deliver or drop what waits in the message queue.
        if (MessageBus::Queue())
            MessageBus::Queue()->queue.clear();
    }
    void Document(int lines, const std::string& line = "select x from t;") {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += line + (i + 1 < lines ? "\n" : "");
        editor->Load(text);
    }
    void RunToEnd() {
        highlighter->Run();
        Cooperative::RunThreadsUntilIdle();
        ASSERT_EQ(highlighter->State(), Thread::ThreadStates::NotRunning);
    }
    bool DoneQueued() {
        return MessageBus::IsMessageQueued(Variant(ObjectPtr(highlighter)),
                                           Variant(Message::kInfoKind), Variant(int64_t(0)));
    }

    std::shared_ptr<FakeEditor> editor;
    LineHighlighterPtr highlighter;
};

} // namespace

TEST_F(HighlighterTest, ColoursVisibleLinesFirstThenTheRest) {
    Document(100);
    editor->range->SetOffset(50);
    editor->queue->AddRange(0, 100);
    RunToEnd();
    // Lines 50 to 81 (on screen and two below), one screen message, then the
    // rest from the top; one "done" message waits for the main thread.
    std::vector<int64_t> expected;
    for (int64_t i = 50; i <= 81; ++i)
        expected.push_back(i);
    expected.push_back(-2);
    for (int64_t i = 0; i < 100; ++i)
        if (i < 50 || i > 81)
            expected.push_back(i);
    EXPECT_EQ(::testing::PrintToString(editor->coloured), ::testing::PrintToString(expected));
    // One notice per line on screen (each is coloured on its own), then one
    // per batch of eight consecutive lines: 0-7 ... 48-49, 82-89, 90-97, 98-99.
    EXPECT_EQ(editor->notices, 32 + 7 + 3);
    EXPECT_EQ(editor->queue->RangeCount(), 0);
    EXPECT_TRUE(DoneQueued());
    for (int64_t i = 0; i < 100; ++i)
        ASSERT_EQ(editor->FirstColour(i), kKeyword) << i;
    EXPECT_TRUE(editor->table->getLine(99)->highlighted);
    // A second run while the first "done" still waits adds no second one.
    editor->queue->AddRange(3, 1);
    editor->coloured.clear();
    RunToEnd();
    EXPECT_EQ(editor->coloured, (std::vector<int64_t>{3}));
    ASSERT_TRUE(MessageBus::Queue());
    while (!MessageBus::Queue()->queue.empty())
        MessageBus::Queue()->Event_Action();
    EXPECT_EQ(editor->done, 1);
    // Out-of-range lines do nothing.
    editor->coloured.clear();
    highlighter->HighlightLine(-1);
    highlighter->HighlightLine(100);
    EXPECT_TRUE(editor->coloured.empty());
}

TEST_F(HighlighterTest, CarriesAnOpenedCommentDownAndBack) {
    Document(100);
    editor->queue->AddRange(0, 100);
    RunToEnd();
    // Line 10 opens a comment that never closes: every line below follows.
    editor->Replace(editor->LineStart(10), 0, "/* ");
    editor->queue->AddRange(10, 1);
    editor->coloured.clear();
    RunToEnd();
    EXPECT_EQ(editor->LinesColoured(), 90u);
    for (int64_t i = 11; i < 100; ++i)
        ASSERT_EQ(editor->FirstColour(i), kComment) << i;
    EXPECT_EQ(editor->FirstColour(9), kKeyword);
    // Closing it on line 60: lines 11 to 59 keep their colours; 61 on are
    // coloured again as code.
    editor->Replace(editor->LineStart(60), 0, "*/ ");
    editor->queue->AddRange(60, 1);
    editor->coloured.clear();
    RunToEnd();
    EXPECT_EQ(editor->LinesColoured(), 40u);
    EXPECT_EQ(editor->FirstColour(59), kComment);
    EXPECT_EQ(editor->FirstColour(60), kComment);
    EXPECT_EQ(editor->FirstColour(61), kKeyword);
    EXPECT_EQ(editor->FirstColour(99), kKeyword);
    // Removing the opener: lines 11 to 60 follow back to code.
    editor->Replace(editor->LineStart(10), 3, "");
    editor->queue->AddRange(10, 1);
    editor->coloured.clear();
    RunToEnd();
    EXPECT_EQ(editor->LinesColoured(), 51u);
    for (int64_t i = 0; i < 100; ++i)
        ASSERT_TRUE(editor->FirstColour(i) == kKeyword || i == 60) << i;
    EXPECT_EQ(editor->FirstColour(60), 0u); // the stray "*/" is plain text now
}

TEST_F(HighlighterTest, ALineThatOpensACommentItselfIsColouredAgain) {
    // Line 5 ends inside a comment it opens; when line 2 opens one too, line
    // 5's end context is the same as before but it now starts inside the
    // comment, so it must not keep its old colours.
    Document(10);
    editor->Replace(editor->LineStart(5), 0, "select /* ");
    editor->queue->AddRange(0, 10);
    RunToEnd();
    EXPECT_EQ(editor->FirstColour(5), kKeyword);
    editor->Replace(editor->LineStart(2), 0, "/* ");
    editor->queue->AddRange(2, 1);
    RunToEnd();
    for (int64_t i = 2; i < 10; ++i)
        ASSERT_EQ(editor->FirstColour(i), kComment) << i;
}

TEST_F(HighlighterTest, TheMainThreadColoursOnlyTheScreenAndQueuesTheRest) {
    Document(2000);
    editor->queue->AddRange(0, 2000);
    RunToEnd();
    editor->Replace(editor->LineStart(0), 0, "/* ");
    editor->coloured.clear();
    highlighter->HighlightLine(0); // on the main thread, as the editor does for the caret line
    EXPECT_EQ(editor->LinesColoured(), 32u);
    EXPECT_EQ(editor->FirstColour(31), kComment);
    EXPECT_EQ(editor->FirstColour(32), kKeyword);
    EXPECT_EQ(editor->queue->Ranges().size(), 1u);
    EXPECT_EQ(editor->queue->Ranges()[0].Offset(), 32);
    RunToEnd();
    EXPECT_EQ(editor->FirstColour(1999), kComment);
}

TEST_F(HighlighterTest, StopsAtAYieldWithItsLockReleasedAndRestarts) {
    Document(20000);
    editor->queue->AddRange(0, 20000);
    highlighter->Run();
    // A few slices, then a stop, as the editor does before replacing its text.
    // Every yield point ends a slice, so three turns colour a few lines
    // whatever the machine's speed and the run is certain to be mid-way.
    Cooperative::SetEveryYieldDueForTesting(true);
    for (int turn = 0; turn < 3; ++turn)
        Cooperative::RunThreadsTurn();
    Cooperative::SetEveryYieldDueForTesting(false);
    ASSERT_EQ(highlighter->State(), Thread::ThreadStates::Running);
    const size_t before = editor->coloured.size();
    highlighter->Kill();
    EXPECT_EQ(highlighter->State(), Thread::ThreadStates::NotRunning);
    EXPECT_FALSE(editor->table->linesLock && editor->table->linesLock->IsHeld());
    EXPECT_EQ(editor->coloured.size(), before);
    EXPECT_GT(editor->queue->RangeCount(), 0);
    EXPECT_FALSE(DoneQueued());
    {
        LinesLock lock(editor.get()); // the main thread can take it at once
    }
    // A new definition, every line marked, another run.
    auto other = LoadDefinition(R"(<highlightDefinition><contexts>
        <highlightContext name="x" highlightColor="#123456"><keywords><string>select</string>
        </keywords></highlightContext></contexts></highlightDefinition>)");
    highlighter->definition = other;
    editor->table->linesLock.reset();
    editor->queue->AddRange(0, 20000);
    RunToEnd();
    EXPECT_EQ(editor->FirstColour(0), 0x123456u);
    EXPECT_EQ(editor->FirstColour(19999), 0x123456u);
    EXPECT_TRUE(DoneQueued());
}

TEST_F(HighlighterTest, NeverHoldsTheMainThreadForLong) {
    // A test-sized run: the highlighter gives the main thread back many
    // times, even through a carry-down of a comment over every line. How long
    // its turns last is measured by the highlighter benchmark (the longest
    // turn of the whole script and of the carry-down), not here.
    // The slices run on a clock that moves 1 ms at each look, so a slice
    // ends after a set number of yield points however fast the machine is:
    // a run that gave the main thread back nowhere would take one turn.
    auto now = std::make_shared<int64_t>(0);
    Cooperative::SetSliceClocksForTesting([now] { return *now += 1000000; },
                                          [now] { return *now; });
    Document(20000);
    editor->queue->AddRange(0, 20000);
    highlighter->Run();
    auto runAll = [&] {
        int turns = 0;
        while (highlighter->State() != Thread::ThreadStates::NotRunning && turns < 1000000) {
            Cooperative::RunThreadsTurn();
            ++turns;
        }
        return turns;
    };
    EXPECT_GT(runAll(), 2);
    editor->Replace(editor->LineStart(100), 0, "/* ");
    editor->queue->AddRange(100, 1);
    highlighter->Run();
    EXPECT_GT(runAll(), 2) << "the carry-down of the comment yields too";
    Cooperative::SetSliceClocksForTesting(nullptr, nullptr);
    EXPECT_EQ(editor->FirstColour(19999), kComment);
}

TEST_F(HighlighterTest, FoldRepairAndEditorGone) {
    editor->folding = true;
    editor->Load("select (\n a\n);\nx");
    // Indentation state of the lines, as the editor would have it.
    for (int64_t i = 0; i < editor->table->Count(); ++i) {
        TextLinePtr l = editor->table->getLine(i);
        std::string text = editor->storage->getText(l->Offset(), l->Length());
        text = Text::Trim(Text::ReplaceAll(text, "\n", ""));
        l->UpdateIndentationState(highlighter->definition.get(), "", text);
    }
    ASSERT_TRUE(editor->table->getLine(0)->isBlockStart(nullptr));
    ASSERT_NE(editor->table->toggleLineFolding(0), -1);
    ASSERT_TRUE(editor->table->getLine(0)->folded);
    ASSERT_FALSE(editor->table->getLine(2)->visible);
    // A folded block whose end line is shown is set right.
    editor->table->getLine(2)->visible = true;
    editor->queue->AddRange(0, 1);
    RunToEnd();
    EXPECT_NE(editor->table->getLine(0)->folded, editor->table->getLine(2)->visible);

    // The editor gone before the run: nothing is coloured or sent.
    editor->queue->AddRange(0, 4);
    editor->coloured.clear();
    auto orphan = std::make_shared<LineHighlighter>(std::shared_ptr<FakeEditor>(), nullptr,
                                                    editor->queue, editor->storage, editor->table);
    orphan->Run();
    Cooperative::RunThreadsUntilIdle();
    EXPECT_EQ(orphan->State(), Thread::ThreadStates::NotRunning);
    EXPECT_EQ(editor->queue->RangeCount(), 1);
    EXPECT_TRUE(editor->coloured.empty());
}

TEST_F(HighlighterTest, LinesKeepTheirLineEndAndSymbols) {
    // Through the line model: the run of the appended carriage return is the
    // one dropped, so a comment at the end keeps its text and the line end
    // its own segment; symbols land in the line.
    editor->Load("create table t(a); -- note\r\nselect 1");
    editor->queue->AddRange(0, 2);
    RunToEnd();
    const TextLinePtr first = editor->table->getLine(0);
    ASSERT_GE(first->words.size(), 2u);
    const TextSegmentPtr last = first->words.back();
    EXPECT_EQ(last->Type, TextSegment::kTypeLineEnd);
    EXPECT_EQ(last->Offset(), 26);
    EXPECT_EQ(last->Length(), 2);
    const TextSegmentPtr note = first->words[first->words.size() - 2];
    EXPECT_EQ(note->TextColor.RGB(), kComment);
    EXPECT_EQ(note->EndOffset(), 26);
    ASSERT_TRUE(first->LineSymbols);
    EXPECT_EQ(first->LineSymbols->Count(), 1u);
    const TextLinePtr second = editor->table->getLine(1);
    EXPECT_EQ(second->words.back()->EndOffset(), 8);
    EXPECT_FALSE(second->LineSymbols);
}

TEST_F(HighlighterTest, AStopInsideABatchLosesNoLine) {
    // The queued-lines pass takes 8 lines at a time out of the queue and
    // yields after them: a stop asked for while line 35 is coloured ends the
    // run at that yield, with 32 to 39 coloured and 40 on still queued.
    Document(200);
    editor->queue->AddRange(0, 200);
    editor->onColoured = [&](int64_t line) {
        if (line == 35)
            highlighter->Kill();
    };
    RunToEnd();
    std::vector<int64_t> expected;
    for (int64_t i = 0; i <= 39; ++i) {
        expected.push_back(i);
        if (i == 31)
            expected.push_back(-2);
    }
    EXPECT_EQ(editor->coloured, expected);
    ASSERT_EQ(editor->queue->Ranges().size(), 1u);
    EXPECT_EQ(editor->queue->Ranges()[0].Offset(), 40);
    EXPECT_EQ(editor->queue->Ranges()[0].Length(), 160);
    for (int64_t i = 0; i < 200; ++i)
        ASSERT_EQ(editor->table->IsLineHighlightedAt(i), i < 40) << i;
    EXPECT_FALSE(DoneQueued());
    // The next run colours the rest, each line once.
    editor->onColoured = nullptr;
    editor->coloured.clear();
    RunToEnd();
    std::vector<int64_t> rest;
    for (int64_t i = 40; i < 200; ++i)
        rest.push_back(i);
    EXPECT_EQ(editor->coloured, rest);
    EXPECT_EQ(editor->FirstColour(199), kKeyword);
}

TEST_F(HighlighterTest, AReceiverThatComesOrGoesDuringARunHearsTheLinesColouredMeanwhile) {
    // Nobody listens while the run begins; a receiver registers between two
    // slices and leaves while one of its notices is delivered: it hears
    // every line coloured in between, each once, and nothing after that
    // notice.
    Document(400);
    editor->queue->AddRange(0, 400);
    MessageBus::UnregisterReceiverFromAll(editor.get());
    Cooperative::SetEveryYieldDueForTesting(true);
    highlighter->Run();
    for (int turn = 0; turn < 100000 && !editor->table->IsLineHighlightedAt(100); ++turn)
        Cooperative::RunThreadsTurn();
    ASSERT_TRUE(editor->table->IsLineHighlightedAt(100));
    ASSERT_FALSE(editor->table->IsLineHighlightedAt(300));
    ASSERT_NE(highlighter->State(), Thread::ThreadStates::NotRunning);
    EXPECT_TRUE(editor->coloured.empty());
    std::vector<int64_t> waiting;
    for (int64_t i = 0; i < 400; ++i)
        if (!editor->table->IsLineHighlightedAt(i))
            waiting.push_back(i);
    MessageBus::RegisterReceiver(editor, Variant(ObjectPtr(highlighter)));
    editor->onColoured = [&](int64_t) {
        if (editor->LinesColoured() >= 50)
            MessageBus::UnregisterReceiver(editor.get(), Variant(ObjectPtr(highlighter)));
    };
    Cooperative::SetEveryYieldDueForTesting(false);
    Cooperative::RunThreadsUntilIdle();
    ASSERT_EQ(highlighter->State(), Thread::ThreadStates::NotRunning);
    // It left during the notice of the batch holding its 50th line, and
    // heard that notice whole (a batch is at most eight lines).
    ASSERT_GE(editor->coloured.size(), 50u);
    ASSERT_LT(editor->coloured.size(), 58u);
    waiting.resize(editor->coloured.size());
    EXPECT_EQ(editor->coloured, waiting);
    for (int64_t i = 0; i < 400; ++i)
        ASSERT_TRUE(editor->table->IsLineHighlightedAt(i)) << i;
}
