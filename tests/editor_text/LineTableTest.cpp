// The line table: splitting on every line-end form, look-ups, the longest
// line and the messages of a whole new text.
#include "EditorTextTestSupport.h"

#include <gtest/gtest.h>

using RM = RecordedMessage;

TEST_F(TextFixture, SplitsEveryLineEndForm) {
    struct Case {
        std::string text;
        std::vector<LineTuple> lines;
        std::string lineEnding;
    } cases[] = {
        {"", {{0, 0, 0}}, "\r"},
        {"abc", {{0, 3, 0}}, "\r"},
        {"a\n", {{0, 2, 1}, {2, 0, 0}}, "\n"},
        {"a\rb", {{0, 2, 1}, {2, 1, 0}}, "\r"},
        {"a\r\nb\rc", {{0, 3, 2}, {3, 2, 1}, {5, 1, 0}}, "\r\n"},
        {"x\ry\nz", {{0, 2, 1}, {2, 2, 1}, {4, 1, 0}}, "\r"},
        {"\r\r\n", {{0, 1, 1}, {1, 2, 2}, {3, 0, 0}}, "\r"},
        {"\n\r", {{0, 1, 1}, {1, 1, 1}, {2, 0, 0}}, "\n"},
        {"ab\r\n\r\n", {{0, 4, 2}, {4, 2, 2}, {6, 0, 0}}, "\r\n"},
        {"\xF0\x9F\x98\x80\n\xC3\xA9", {{0, 2, 1}, {2, 1, 0}}, "\n"},
    };
    for (const Case& c : cases) {
        Load(c.text);
        EXPECT_EQ(Lines(), c.lines) << c.text;
        EXPECT_EQ(table->lineEnding, c.lineEnding) << c.text;
    }
}

// A text split in two pieces at every place, and one character at a time,
// splits as the whole text does.
TEST(LineSplitTest, PiecesSplitAsTheWholeText) {
    const std::u32string texts[] = {U"",     U"abc",        U"a\r\nb",    U"\r\r\n", U"\r",
                                    U"\n\r", U"ab\r\n\r\n", U"x\ry\nz\r", U"\r\n",   U"\r\r"};
    for (const std::u32string& text : texts) {
        LineSplit whole;
        whole.Add(text.data(), text.size());
        whole.Finish();
        std::vector<int64_t> expected;
        for (const LineTuple& line : ExpectedLines(text))
            expected.push_back(std::get<1>(line));
        EXPECT_EQ(whole.lengths, expected);
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            LineSplit two;
            two.Add(text.data(), cut);
            two.Add(text.data() + cut, text.size() - cut);
            two.Finish();
            EXPECT_EQ(two.lengths, whole.lengths) << cut;
            EXPECT_EQ(two.delimiters, whole.delimiters) << cut;
            EXPECT_EQ(two.first, whole.first) << cut;
        }
        LineSplit single;
        for (char32_t c : text)
            single.Add(&c, 1);
        single.Finish();
        EXPECT_EQ(single.lengths, whole.lengths);
        EXPECT_EQ(single.delimiters, whole.delimiters);
    }
}

// Texts given one byte a character split as their code points do, with
// line ends on and across the edges of the 64-byte chunks the byte split
// scans, whole and cut in two at every place.
TEST(LineSplitTest, BytesSplitAsCodePoints) {
    uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 12; ++round) {
        std::string bytes(size_t(150 + next() % 150), 'a');
        for (char& c : bytes) {
            const uint32_t r = next() % (round % 3 == 0 ? 4 : 24);
            c = r == 0 ? '\r' : r == 1 ? '\n' : char('a' + r);
        }
        if (round == 1)
            bytes[63] = '\r', bytes[64] = '\n'; // a CR LF across a chunk's edge
        const std::u32string chars(bytes.begin(), bytes.end());
        LineSplit expected;
        expected.Add(chars.data(), chars.size());
        expected.Finish();
        const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            LineSplit split;
            split.Add(units, cut);
            split.Add(units + cut, bytes.size() - cut);
            split.Finish();
            ASSERT_EQ(split.lengths, expected.lengths) << round << " " << cut;
            ASSERT_EQ(split.delimiters, expected.delimiters) << round << " " << cut;
            ASSERT_EQ(split.first, expected.first) << round << " " << cut;
        }
    }
}

TEST_F(TextFixture, AnEditBetweenTheTwoSetTextsIsSeen) {
    // The table's first split comes from the storage's setText unless the
    // storage was edited in between.
    storage->setText("a\nb\nc");
    storage->insert(1, "\r\r");
    table->setText(storage->Length());
    EXPECT_EQ(Lines(), ExpectedLines(U"a\r\r\nb\nc"));
    storage->setText("a\nb\nc");
    table->setText(storage->Length());
    EXPECT_EQ(Lines(), ExpectedLines(U"a\nb\nc"));
    table->setText(storage->Length()); // split again: the storage's is taken
    EXPECT_EQ(Lines(), ExpectedLines(U"a\nb\nc"));
}

TEST_F(TextFixture, LineEndingKeptForATextWithoutDelimiter) {
    Load("a\nb");
    EXPECT_EQ(table->lineEnding, "\n");
    storage->setText("plain");
    std::vector<int64_t> lengths, delimiters;
    table->FindLineLengths(U"plain", lengths, delimiters);
    EXPECT_EQ(table->lineEnding, "\n");
    EXPECT_EQ(lengths, std::vector<int64_t>{5});
    table->lineEnding.clear();
    lengths.clear();
    delimiters.clear();
    table->FindLineLengths(U"plain", lengths, delimiters);
    EXPECT_EQ(table->lineEnding, "\r\n");
}

TEST_F(TextFixture, SetTextOfAnEmptyTextSendsItsMessages) {
    storage->setText("");
    table->setText(0);
    EXPECT_EQ(Lines(), (std::vector<LineTuple>{{0, 0, 0}}));
    EXPECT_EQ(table->LongestLineIdx(), -1);
    EXPECT_EQ(Sent(), (std::vector<RM>{{2, 0, 1}, {1, 1, 0}, {3, -1, 0}}));
}

TEST_F(TextFixture, SetTextReportsOldSymbolsFirst) {
    Load("a\nb\nc");
    table->getLine(1)->LineSymbols = Dictionary::Create();
    table->getLine(1)->LineSymbols->SetValue("x", Variant(1));
    storage->setText("z");
    table->setText(1);
    // Three old lines: reported at once, before the new lines.
    EXPECT_EQ(Sent(), (std::vector<RM>{{4, 1, 0}, {3, 0, 0}, {2, 0, 1}, {1, 1, 0}, {3, 0, 0}}));
}

TEST_F(TextFixture, OffsetToLine) {
    Load("abcd\nefgh\nijklmnop");
    struct Case {
        int64_t offset, line;
    } cases[] = {{5, 1}, {4, 0}, {0, 0}, {12, 2}, {1000, 2}, {-3, -1}, {10, 2}, {9, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(table->findLineNumberForOffset(c.offset), c.line) << c.offset;
    EXPECT_EQ(table->getLineNumberForOffset(0, 0), 0);
    EXPECT_EQ(table->getLineNumberForOffset(table->TextLength(), 0), 2);
    LineManager empty(storage, 4);
    EXPECT_EQ(empty.findLineNumberForOffset(3), -1);
    EXPECT_EQ(empty.getLineNumberForOffset(0, 0), 0);
    EXPECT_EQ(table->getLine(-1), nullptr);
    EXPECT_EQ(table->getLine(3), nullptr);
}

TEST_F(TextFixture, AffectedLinesAndLinesInRange) {
    Load("abcd\nefgh\nijkl");
    EXPECT_EQ(table->getNumberOfAffectedLines(0, 1, 0), 1);
    EXPECT_EQ(table->getNumberOfAffectedLines(0, 1, 2), 1);
    EXPECT_EQ(table->getNumberOfAffectedLines(0, 1, 4), 2); // ends just after the delimiter
    EXPECT_EQ(table->getNumberOfAffectedLines(0, 1, 9), 3);
    EXPECT_EQ(table->getNumberOfAffectedLines(2, 11, 2), 1); // the last line
    EXPECT_EQ(table->linesInRange(6, 0).size(), 1u);
    EXPECT_EQ(table->linesInRange(6, 4).size(), 2u); // ends at the next line's start
    EXPECT_EQ(table->linesInRange(0, 14).size(), 3u);
}

TEST_F(TextFixture, RescanFindsTheFirstLongestLineAnywhere) {
    // The rescan looks at lengths eight at a time: the longest line (and
    // the first of several as long) is found at every place of a group, in
    // the group of the last, shorter, lines and in a table of one line.
    for (int64_t count : {1, 7, 8, 9, 23}) {
        for (int64_t longest = 0; longest < count; ++longest) {
            for (int64_t tie : {int64_t(-1), longest + 1, longest + 8}) {
                std::string text;
                for (int64_t i = 0; i < count; ++i) {
                    const bool isLong = i == longest || i == tie;
                    text += std::string(size_t(isLong ? 20 : 1 + i % 5), 'x');
                    if (i + 1 < count)
                        text += '\n';
                }
                Load(text);
                table->rescanLengths();
                EXPECT_EQ(table->LongestLineIdx(), longest)
                    << count << " lines, longest " << longest << ", tie " << tie;
            }
        }
    }
}

TEST_F(TextFixture, LongestLineIsTrackedIncrementally) {
    Load("aaa\nbbb\ncc");
    EXPECT_EQ(table->LongestLineIdx(), 0); // equal length: the first wins
    table->rescanLengths();
    EXPECT_EQ(table->LongestLineIdx(), 0);
    Sent().clear();
    auto extra = std::make_shared<TextLine>(10, 4, 0, 4, 0, -1);
    table->appendLine(extra); // same length as the longest: no change
    EXPECT_EQ(table->LongestLineIdx(), 0);
    EXPECT_TRUE(Sent().empty());
    table->insertLine(0, std::make_shared<TextLine>(0, 1, 1, 4, 0, -1));
    EXPECT_EQ(table->LongestLineIdx(), 1);
    table->removeLine(0);
    EXPECT_EQ(table->LongestLineIdx(), 0);
    table->removeLine(0);
    EXPECT_TRUE(table->needsLongestRescan);
    table->rescanLengths();
    EXPECT_FALSE(table->needsLongestRescan);
    EXPECT_EQ(table->getLongestLine()->Length(), 4);
}

TEST_F(TextFixture, TabWidthReachesEveryLine) {
    Load("a\tb\nc");
    table->SetTabWidth(2);
    for (int64_t i = 0; i < table->Count(); ++i)
        EXPECT_EQ(table->getLine(i)->TABCHAR(), "  ");
}

TEST_F(TextFixture, FixOffsetsAndLineSlices) {
    Load("a\nb\nc\nd\ne\nf\ng\n");
    table->fixOffsets(5, 100);
    EXPECT_EQ(table->getLine(5)->Offset(), 100);
    EXPECT_EQ(table->getLine(6)->Offset(), 102);
    EXPECT_EQ(table->getLine(4)->Offset(), 8);
    Load("a\nb\nc\nd\ne\nf\ng\n");
    const int64_t n = table->Count(); // 8
    table->RemoveLineSlice(3, 3);
    EXPECT_EQ(table->Count(), n);
    table->RemoveLineSlice(-2, 0);
    EXPECT_EQ(table->Count(), n - 2);
    table->RemoveLineSlice(2, 0);
    EXPECT_EQ(table->Count(), 2);
}
