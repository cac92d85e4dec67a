// Edits of the line table and their change messages.
#include "EditorTextTestSupport.h"
#include "editor/text/CodePoints.h"

#include <gtest/gtest.h>

using RM = RecordedMessage;

TEST_F(TextFixture, TypingInsideALineKeepsTheLine) {
    Load("abc\ndefg\nij");
    TextLinePtr before = table->getLine(0);
    Insert(1, "x");
    EXPECT_EQ(table->getLine(0), before);
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 5, 1}, {5, 5, 1}, {10, 2, 0}}));
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 1}}));
    Sent().clear();
    Insert(2, "y"); // now longer than the longest
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 1}, {3, 0, 0}}));
    EXPECT_TRUE(before->isDirty);
}

// Characters replaced inside a line by text without a line break (a
// find's replacement) change that line alone, in place.
TEST_F(TextFixture, ReplacingInsideALineKeepsTheLine) {
    Load("abc\ndefg\nij");
    TextLinePtr second = table->getLine(1), last = table->getLine(2);
    Replace(5, 2, "XYZ"); // "defg" -> "dXYZg", now the longest
    EXPECT_EQ(table->getLine(1), second);
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 4, 1}, {4, 6, 1}, {10, 2, 0}}));
    EXPECT_EQ(last->Offset(), 10);
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 1, 1}, {3, 1, 0}}));
    EXPECT_EQ(table->LongestLineIdx(), 1);
    Sent().clear();
    Replace(5, 3, "q"); // the longest cut: rescanned
    EXPECT_EQ(table->getLine(1), second);
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 4, 1}, {4, 4, 1}, {8, 2, 0}}));
    EXPECT_EQ(table->LongestLineIdx(), 0);
    EXPECT_EQ(Sent().front(), (RM{2, 1, 1}));
    // The whole text of a line, up to its delimiter, and of the last line.
    Replace(4, 3, "");
    Replace(5, 2, "tail");
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 4, 1}, {4, 1, 1}, {5, 4, 0}}));
    EXPECT_EQ(CodePoints::Decode(storage->getText(0, storage->Length())), U"abc\n\ntail");
}

TEST_F(TextFixture, TypingALineBreakAtTheEndOfALine) {
    Load("abc\rdefgh");
    Insert(3, "\r");
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 4, 1}, {4, 1, 1}, {5, 5, 0}}));
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 2}, {1, 3, 0}}));
    EXPECT_TRUE(table->getLine(0)->isDirty);
    EXPECT_FALSE(table->getLine(1)->isDirty);
}

TEST_F(TextFixture, TypingALineBreakAtTheEndOfTheText) {
    Load("ab\rcd");
    Insert(5, "\r");
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 3, 1}, {3, 3, 1}, {6, 0, 0}}));
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 1, 2}, {1, 3, 0}}));
}

TEST_F(TextFixture, TypingIntoAnEmptyText) {
    Load("");
    Insert(0, "q");
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 1, 0}}));
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 1}, {3, 0, 0}}));
}

TEST_F(TextFixture, DeletingCharactersAndDelimiters) {
    Load("abcde\nfg\nh");
    TextLinePtr first = table->getLine(0);
    Remove(2, 1);
    EXPECT_EQ(table->getLine(0), first);
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 5, 1}, {5, 3, 1}, {8, 1, 0}}));
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 1}, {3, 0, 0}})); // the longest was cut: rescan
    Sent().clear();
    Remove(4, 1); // the delimiter of line 0 joins line 1
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 7, 1}, {7, 1, 0}}));
    EXPECT_EQ(Sent().back(), (RM{1, 2, 0}));
}

TEST_F(TextFixture, RemovingAcrossLinesKeepsTheFollowingLines) {
    Load("aaaa\nbbbb\ncccc\ndddd\neeee");
    TextLinePtr fourth = table->getLine(3), last = table->getLine(4);
    Remove(2, 10); // from the middle of line 0 to the middle of line 2
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 5, 1}, {5, 5, 1}, {10, 4, 0}}));
    EXPECT_EQ(table->getLine(1), fourth);
    EXPECT_EQ(table->getLine(2), last);
    EXPECT_EQ(Sent().back(), (RM{1, 3, 0}));
}

TEST_F(TextFixture, ARangeEndingAfterADelimiterResplitsTheNextLine) {
    Load("ab\ncd\nef");
    Replace(0, 3, "X\n");
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 2, 1}, {2, 3, 1}, {5, 2, 0}}));
}

TEST_F(TextFixture, ReplaceOnATableWithoutLines) {
    storage->insert(0, "x");
    table->replace(0, 0, "x", true);
    EXPECT_EQ(table->Count(), 0);
    EXPECT_TRUE(Sent().empty());
}

// The edits that could join or split a CR LF pair always re-split.
TEST_F(TextFixture, CrLfPairsAreNeverSplitByTheLineAccounting) {
    struct Case {
        std::string text;
        int64_t offset, length;
        std::string insert;
    } cases[] = {
        {"ab\r\ncd", 3, 0, "x"},  // typed between CR and LF
        {"ab\r\ncd", 2, 1, ""},   // the CR of a pair deleted
        {"ab\r\ncd", 3, 1, ""},   // the LF of a pair deleted
        {"a\rX\nb", 2, 1, ""},    // deleting brings CR and LF together
        {"a\rXY\nb", 2, 2, ""},   // the same, a line's whole text at once
        {"a\rXY\nb", 2, 2, "Z"},  // replaced: no pair
        {"a\rb", 2, 0, "\n"},     // an LF typed after a lone CR
        {"a\r", 2, 0, "\n"},      // the same at the end of the text
        {"a\r\nb", 1, 1, ""},     // CR removed, LF stays
        {"ab\r\ncd", 2, 0, "\r"}, // CR typed before a CR LF
        {"ab\ncd", 2, 1, "\r"},   // LF replaced by CR
        {"a\n\nb", 1, 1, "\r"},   // makes CR LF with the next line's LF
    };
    for (const Case& c : cases) {
        Load(c.text);
        Replace(c.offset, c.length, c.insert);
        std::u32string now = CodePoints::Decode(storage->getText(0, storage->Length()));
        EXPECT_EQ(Lines(), ExpectedLines(now)) << c.text << " @" << c.offset;
    }
}

TEST_F(TextFixture, SymbolsOfRemovedLinesAreReported) {
    Load("0\n1\n2\n3\n4\n5\n6\n7\n8");
    for (int64_t i : {5}) {
        table->getLine(i)->LineSymbols = Dictionary::Create();
        table->getLine(i)->LineSymbols->SetValue("s", Variant(1));
    }
    table->RemoveLineSymbols(4, 6);
    EXPECT_EQ(Sent(), (std::vector<RM>{{4, 1, 0}}));
    Sent().clear();
    table->RemoveLineSymbols(4, 7); // more than three lines: queued
    EXPECT_TRUE(Sent().empty());
    ASSERT_NE(MessageBus::Queue(), nullptr);
    while (!MessageBus::Queue()->queue.empty())
        MessageBus::Queue()->Event_Action();
    EXPECT_EQ(Sent(), (std::vector<RM>{{4, 1, 0}}));
    Sent().clear();
    table->RemoveLineSymbols(0, 3);
    EXPECT_TRUE(Sent().empty());
    table->NotifyLineChangedRange(3, 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TextFixture, ReSplitLinesAdoptTheOldLineState) {
    Load("abc\ndef");
    TextLinePtr old = table->getLine(0);
    auto attributes = old->getAttributes();
    old->setIndent(3);
    old->isContinuedFromLine = 7;
    Replace(1, 1, "X\nY");
    TextLinePtr head = table->getLine(0);
    EXPECT_NE(head, old);
    EXPECT_EQ(head->getAttributes(), attributes);
    EXPECT_EQ(head->indent(), 3);
    EXPECT_EQ(table->getLine(1)->indent(), 3);
    EXPECT_EQ(head->isContinuedFromLine, 7);
    // A line taken out keeps the offset it had.
    EXPECT_EQ(old->Offset(), 0);
    EXPECT_EQ(old->Owner(), nullptr);
}

TEST_F(TextFixture, OffsetsStayRightWhenEditsJumpAround) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    Load(text);
    for (int64_t line : {150, 10, 180, 11, 0, 199, 100}) {
        Insert(table->getLine(line)->Offset() + 1, "z");
        std::u32string now = CodePoints::Decode(storage->getText(0, storage->Length()));
        ASSERT_EQ(Lines(), ExpectedLines(now)) << line;
        ASSERT_EQ(table->findLineNumberForOffset(table->getLine(line)->Offset()), line);
    }
}

// Joining two lines by deleting the delimiter between them can make the
// longest line; the table names it and reports it.
TEST_F(TextFixture, JoiningLinesCanMakeANewLongestLine) {
    Load("aaa\nbbb\nccc");
    ASSERT_EQ(table->LongestLineIdx(), 0);
    Remove(7, 1);
    EXPECT_EQ(table->LongestLineIdx(), 1);
    EXPECT_EQ(table->getLongestLine()->Length(), 6);
    EXPECT_EQ(Sent().back(), (RM{1, 2, 0}));
    EXPECT_NE(std::find(Sent().begin(), Sent().end(), RM{3, 1, 0}), Sent().end());
}

// A line held beyond its table keeps the offset it had, also while the
// table still owed it a pending shift.
TEST(LineTableLifetimeTest, LinesOutliveTheirTable) {
    auto storage = std::make_shared<GapBuffer>();
    storage->setText("ab\ncd\nef");
    TextLinePtr last;
    {
        auto table = std::make_shared<LineManager>(storage, 4);
        table->setText(storage->Length());
        storage->insert(0, "x");
        table->insert(0, "x", true);
        last = table->getLine(2);
        ASSERT_EQ(last->Offset(), 7);
    }
    EXPECT_EQ(last->Offset(), 7);
    EXPECT_EQ(last->Owner(), nullptr);
}

// A notice batch sends one notice at its end, and its runs name the lines
// that the notices one by one would have named, moved as the edits after
// them inserted and erased lines.
TEST(LineNoticeBatch, GathersTheChangedLinesOfManyEditsIntoOneNotice) {
    const std::string text = "a1\na2\na3\na4\na5\na6\na7\na8\na9\na10\n";
    const std::vector<std::tuple<int64_t, int64_t, std::string>> edits = {
        {0, 1, "b"}, {6, 2, "x\ny\nz"}, {3, 1, "c"}, {20, 5, ""}, {9, 1, "d"}, {2, 1, "\n"},
    };
    struct Run {
        GapBufferPtr storage = std::make_shared<GapBuffer>();
        LineManagerPtr table = std::make_shared<LineManager>(storage, 4);
        ModifiedLineRangeManagerPtr changed = std::make_shared<ModifiedLineRangeManager>();
        std::shared_ptr<MessageRecorder> recorder = std::make_shared<MessageRecorder>();
        // Records the notices heard since the last call, as the editor does.
        int Record() {
            int batches = 0;
            for (const RecordedMessage& m : recorder->messages) {
                if (m.kind == LineManager::kMsgLinesChanged)
                    changed->AddRange(m.arg, m.arg2);
                if (m.kind == LineManager::kMsgLineRangesChanged) {
                    ++batches;
                    EXPECT_EQ(m.arg, int64_t(table->BatchedLines().size()));
                    for (const DataRange& d : table->BatchedLines())
                        changed->AddRange(d.Offset(), d.Length());
                }
            }
            recorder->messages.clear();
            return batches;
        }
        std::vector<std::pair<int64_t, int64_t>> Changed() const {
            std::vector<std::pair<int64_t, int64_t>> out;
            for (const DataRange& d : changed->Ranges())
                out.emplace_back(d.Offset(), d.Length());
            return out;
        }
    } one, batched;
    for (Run* r : {&one, &batched}) {
        r->storage->setText(text);
        r->table->setText(r->storage->Length());
        r->table->SetChangedLines(r->changed);
        MessageBus::RegisterReceiver(r->recorder, Variant(r->table));
        r->recorder->messages.clear();
    }
    for (const auto& [offset, length, with] : edits) {
        one.storage->replace(offset, length, with);
        one.table->replace(offset, length, with, true);
        EXPECT_EQ(one.Record(), 0);
    }
    {
        LineNoticeBatch batch(*batched.table);
        LineNoticeBatch nested(*batched.table);
        for (const auto& [offset, length, with] : edits) {
            batched.storage->replace(offset, length, with);
            batched.table->replace(offset, length, with, true);
        }
        for (const RecordedMessage& m : batched.recorder->messages)
            EXPECT_NE(m.kind, LineManager::kMsgLinesChanged) << "held back by the batch";
    }
    EXPECT_EQ(batched.Record(), 1);
    EXPECT_FALSE(one.Changed().empty());
    EXPECT_EQ(batched.Changed(), one.Changed());
    for (Run* r : {&one, &batched})
        MessageBus::UnregisterReceiverFromAll(r->recorder.get());
}
