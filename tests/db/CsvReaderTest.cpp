// The streaming CSV reader: records, quoting, line ends, encodings, pieces
// cut anywhere, line numbers and its errors; the format detection.
#include "db/CsvReader.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<std::string>>;

// Gives its bytes a few at a time, so records, quotes, line ends, byte-order
// marks and characters are cut between pieces.
class TrickleSource : public CsvSource {
public:
    // The step must be above 0: with 0 a read would add nothing, still report success and never
    // come to the end.
    TrickleSource(std::string bytes, size_t step) : mBytes(std::move(bytes)), mStep(step) {}
    // Appends to what the reader still holds and does not replace it. The size asked for is
    // ignored, so a piece is never longer than the step, and the last one may be shorter.
    bool Read(std::string& out, size_t) override {
        if (mAt >= mBytes.size())
            return false;
        size_t n = std::min(mStep, mBytes.size() - mAt);
        out.append(mBytes, mAt, n);
        mAt += n;
        return true;
    }
    int64_t Position() const override { return int64_t(mAt); }

private:
    std::string mBytes;
    size_t mStep;
    size_t mAt = 0;
};

// Next() returns false at the end and on an error alike, so a caller that cares has to look at
// Error() afterwards. The line numbers, when wanted, run parallel to the records.
Records ReadAll(CsvReader& reader, std::vector<int64_t>* lines = nullptr) {
    Records out;
    while (reader.Next()) {
        out.push_back(reader.Record());
        if (lines)
            lines->push_back(reader.LineNumber());
    }
    return out;
}

// A step of 0 hands the bytes over through a CsvStringSource, any other value cuts them into
// pieces of that size. The check for an error sits here, so each comparison made with this helper
// also proves a clean end.
Records ReadCsv(const std::string& bytes, CsvFormat format = {},
                TextEncoding encoding = TextEncoding::UTF8, size_t step = 0) {
    std::unique_ptr<CsvSource> source;
    if (step)
        source = std::make_unique<TrickleSource>(bytes, step);
    else
        source = std::make_unique<CsvStringSource>(bytes);
    CsvReader reader(std::move(source), encoding, format);
    Records out = ReadAll(reader);
    EXPECT_EQ(reader.Error(), "");
    return out;
}

struct RecordCase {
    const char* name;
    std::string input;
    Records expected;
    char separator = ',';
    bool trim = false;
};

} // namespace

TEST(CsvReader, ReadsRecordsAsFilesWriteThem) {
    // A few results are a choice and not a matter of course: text after a closing quote joins the
    // field, a quote inside an unquoted field is plain text, and a line with just "" is a record
    // of one empty field while a blank line is none. Trimming removes blanks outside the quotes,
    // keeps those inside, and leaves a tab alone when it is the separator.
    const RecordCase cases[] = {
        {"plain", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"no final line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"CR LF and lone CR", "a,b\r\n1,2\r3,4\r", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        {"empty fields", ",a,,\n", {{"", "a", "", ""}}},
        {"quoted separator and line ends",
         "\"x,y\",\"line1\nline2\",\"cr\r\nlf\"\n",
         {{"x,y", "line1\nline2", "cr\r\nlf"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
        {"empty quoted field", "\"\",a\n", {{"", "a"}}},
        {"quote inside an unquoted field", "a\"b,c\n", {{"a\"b", "c"}}},
        {"text after the closing quote", "\"a\"b,c\n", {{"ab", "c"}}},
        {"blank lines are no records", "\n\na,b\n\r\n\n1,2\n\n", {{"a", "b"}, {"1", "2"}}},
        {"blanks kept without trim", " a , b \n", {{" a ", " b "}}},
        {"trim", " a ,\t\" b \" , c\t\n", {{"a", " b ", "c"}}, ',', true},
        {"semicolon", "a;b,c\n", {{"a", "b,c"}}, ';'},
        {"tab kept by trim when it separates", "a\t b\n", {{"a", "b"}}, '\t', true},
        {"pipe", "1|\"2|3\"\n", {{"1", "2|3"}}, '|'},
        {"one empty field line", "\"\"\n", {{""}}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        CsvFormat format;
        format.Separator = c.separator;
        format.Trim = c.trim;
        EXPECT_EQ(ReadCsv(c.input, format), c.expected);
        // Cut into pieces of one and of three bytes, the records are the same.
        EXPECT_EQ(ReadCsv(c.input, format, TextEncoding::UTF8, 1), c.expected);
        // Pieces this small part a CR from its LF and a closing quote from the one that doubles
        // it, so the reader has to carry its state over from one piece to the next.
        EXPECT_EQ(ReadCsv(c.input, format, TextEncoding::UTF8, 3), c.expected);
    }
}

TEST(CsvReader, TellsQuotedEmptyFieldsFromMissingOnes) {
    CsvReader reader(std::make_unique<CsvStringSource>("\"\",,\"x\"\n"), TextEncoding::UTF8, {});
    ASSERT_TRUE(reader.Next());
    ASSERT_EQ(reader.Count(), 3u);
    // Fields 0 and 1 are both empty strings, so this flag is the one thing that lets an import
    // store the first as text and the second as NULL.
    EXPECT_TRUE(reader.Quoted(0));
    EXPECT_FALSE(reader.Quoted(1));
    EXPECT_TRUE(reader.Quoted(2));
}

TEST(CsvReader, WithoutAQuoteCharacterQuotesAreText) {
    CsvFormat format;
    // A zero character switches quoting off, so the comma splits the text and both quotes stay in
    // their fields.
    format.Quote = '\0';
    EXPECT_EQ(ReadCsv("\"a,b\"\n", format), (Records{{"\"a", "b\""}}));
}

TEST(CsvReader, DecodesEveryEncodingAndDropsTheByteOrderMark) {
    const Records expected = {{"na\xC3\xAFve", "\xE2\x82\xAC"}, {"\xF0\x9F\x98\x80", "x"}};
    const std::string utf8 = "na\xC3\xAFve,\xE2\x82\xAC\n\xF0\x9F\x98\x80,x\n";
    // The same text in UTF-16, little- and big-endian, with a byte-order mark.
    const std::u16string units = u"na\u00EFve,\u20AC\n\U0001F600,x\n";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    // The euro sign 20AC goes out as AC 20 and as 20 AC. U+1F600 is two units, so with steps of 1
    // and 3 the cuts fall inside units and between the halves of a pair.
    for (char16_t u : units) {
        le += char(u & 0xFF);
        le += char(u >> 8);
        be += char(u >> 8);
        be += char(u & 0xFF);
    }
    for (size_t step : {0u, 1u, 3u}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(ReadCsv(utf8, {}, TextEncoding::UTF8, step), expected);
        EXPECT_EQ(ReadCsv("\xEF\xBB\xBF" + utf8, {}, TextEncoding::UTF8BOM, step), expected);
        // The mark is dropped even when the encoding was given as plain UTF-8; otherwise it would
        // end up in the first field.
        EXPECT_EQ(ReadCsv("\xEF\xBB\xBF" + utf8, {}, TextEncoding::UTF8, step), expected);
        EXPECT_EQ(ReadCsv(le, {}, TextEncoding::UTF16LE, step), expected);
        EXPECT_EQ(ReadCsv(be, {}, TextEncoding::UTF16BE, step), expected);
    }
    // Each Latin-1 byte is the code point of the same number, so FF becomes U+00FF, which is C3 BF
    // in UTF-8.
    EXPECT_EQ(ReadCsv("caf\xE9,\xFF\n", {}, TextEncoding::Latin1),
              (Records{{"caf\xC3\xA9", "\xC3\xBF"}}));
    // A lone surrogate and a cut last unit become U+FFFD.
    EXPECT_EQ(ReadCsv(std::string("\xFF\xFE"
                                  "a\0\x00\xD8"
                                  "b\0c",
                                  9),
                      {}, TextEncoding::UTF16LE),
              (Records{{"a\xEF\xBF\xBD"
                        "b\xEF\xBF\xBD"}}));
}

TEST(CsvReader, CountsLinesInsideQuotedFields) {
    std::vector<int64_t> lines;
    CsvReader reader(std::make_unique<CsvStringSource>("a\n\"b\nc\r\nd\rx\"\n\ne\r\nf"),
                     TextEncoding::UTF8, {});
    Records records = ReadAll(reader, &lines);
    EXPECT_EQ(records, (Records{{"a"}, {"b\nc\r\nd\rx"}, {"e"}, {"f"}}));
    EXPECT_EQ(lines, (std::vector<int64_t>{1, 2, 7, 8}));
}

TEST(CsvReader, StopsAtAnOpenQuoteWithItsLine) {
    CsvReader reader(std::make_unique<CsvStringSource>("a,b\n1,\"never\nclosed\n"),
                     TextEncoding::UTF8, {});
    ASSERT_TRUE(reader.Next());
    EXPECT_FALSE(reader.Next());
    // The line named is the one where the quote opens, as the reader notices the missing end only
    // after the last line.
    EXPECT_EQ(reader.Error(), "The quoted field that starts on line 2 has no closing quote");
    // The error is final: a further call does not go on with the next record.
    EXPECT_FALSE(reader.Next());
}

TEST(CsvReader, RefusesARecordTooLongToHold) {
    // A stray quote near the start would otherwise take the whole file in.
    std::string big = "\"" + std::string(CsvReader::MaxRecordBytes + 10, 'x') + "\"\n";
    // The field is closed properly, so its length is the one reason to refuse it.
    CsvReader reader(std::make_unique<CsvStringSource>(std::move(big)), TextEncoding::UTF8, {});
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Error(), "The record that starts on line 1 is longer than 64 MiB");
}

TEST(CsvReader, ReadsTenThousandColumns) {
    std::string line;
    for (int i = 0; i < 10000; ++i)
        line += (i ? "," : "") + std::to_string(i);
    CsvReader reader(std::make_unique<CsvStringSource>(line + "\n" + line + "\n"),
                     TextEncoding::UTF8, {});
    // The second record must come out as wide as the first, so the fields of one record are not
    // carried into the next.
    for (int r = 0; r < 2; ++r) {
        ASSERT_TRUE(reader.Next());
        ASSERT_EQ(reader.Count(), 10000u);
        EXPECT_EQ(reader.Field(9999), "9999");
    }
    EXPECT_FALSE(reader.Next());
}

TEST(CsvReader, DetectsEncodingAndSeparator) {
    // The literals are split because a hexadecimal escape takes in every hex digit that follows,
    // and the letter a is one.
    EXPECT_EQ(CsvReader::DetectEncoding("\xEF\xBB\xBF"
                                        "a"),
              TextEncoding::UTF8BOM);
    EXPECT_EQ(CsvReader::DetectEncoding("\xFF\xFE"
                                        "a"),
              TextEncoding::UTF16LE);
    EXPECT_EQ(CsvReader::DetectEncoding("\xFE\xFF"
                                        "a"),
              TextEncoding::UTF16BE);
    EXPECT_EQ(CsvReader::DetectEncoding("plain \xC3\xA9"), TextEncoding::UTF8);
    // A sample cut inside a character is still UTF-8.
    EXPECT_EQ(CsvReader::DetectEncoding("cut \xE2\x82"), TextEncoding::UTF8);
    // E9 would open a three-byte character in UTF-8, but a space follows it and not a continuation
    // byte, so the sample cannot be UTF-8.
    EXPECT_EQ(CsvReader::DetectEncoding("caf\xE9 au lait"), TextEncoding::Latin1);

    EXPECT_EQ(CsvReader::DetectSeparator("a,b,c\n1,2,3\n"), ',');
    // Semicolons occur twice on both lines, commas not at all on the first and twice on the
    // second, so the even count wins.
    EXPECT_EQ(CsvReader::DetectSeparator("a;b;c\n1,5;2,5;3\n"), ';');
    EXPECT_EQ(CsvReader::DetectSeparator("a\tb\n1\t2\n"), '\t');
    // The commas stand inside quotes and do not count as separators.
    EXPECT_EQ(CsvReader::DetectSeparator("a|b\n\"x,y,z\"|2\n"), '|');
    // With no separator in sight the comma is the fallback.
    EXPECT_EQ(CsvReader::DetectSeparator("one column\nonly\n"), ',');
}

TEST(CsvReaderTest, AFieldLimitKeepsTheFirstPartOfALongFieldAndReadsPastTheRest) {
    // 3 MB of two-byte characters in a quoted field with line ends and
    // doubled quotes, then an unquoted one as long, then short ones.
    std::string quoted, content;
    int64_t breaks = 0;
    for (int i = 0; i < 1000000; ++i) {
        // The quote is tested before the line end in the next two lines, so a number divisible by
        // both 97 and 89 gives a quote and must not be counted here.
        breaks += i % 97 != 0 && i % 89 == 0 ? 1 : 0;
        quoted += i % 97 == 0 ? "\"\"" : i % 89 == 0 ? "\r\n" : "\xC3\xA9";
        content += i % 97 == 0 ? "\"" : i % 89 == 0 ? "\r\n" : "\xC3\xA9";
    }
    const std::string unquoted(3000000, 'u');
    const std::string bytes = "\"" + quoted + "\"," + unquoted + ",x\nnext,  two  ,3\n";
    for (size_t step : {size_t(0), size_t(4093)}) {
        SCOPED_TRACE(step);
        std::unique_ptr<CsvSource> source;
        if (step)
            source = std::make_unique<TrickleSource>(bytes, step);
        else
            source = std::make_unique<CsvStringSource>(bytes);
        CsvFormat format;
        format.Trim = true;
        CsvReader reader(std::move(source), TextEncoding::UTF8, format);
        // The limit is set before the first record is read, so it holds for that record as well.
        reader.SetFieldLimit(1001);
        ASSERT_TRUE(reader.Next()) << reader.Error();
        ASSERT_EQ(reader.Count(), 3u);
        // Cut on a whole character, and no more than the limit kept.
        EXPECT_TRUE(reader.Cut(0));
        EXPECT_LE(reader.Field(0).size(), 1001u);
        // The cut may fall short of the limit by a few bytes, because a character that would cross
        // it is left out whole.
        EXPECT_GE(reader.Field(0).size(), 997u);
        EXPECT_EQ(reader.Field(0), content.substr(0, reader.Field(0).size()));
        EXPECT_TRUE(Text::IsValidUtf8(reader.Field(0))) << "no character split";
        EXPECT_TRUE(reader.Cut(1));
        EXPECT_EQ(reader.Field(1), std::string(1001, 'u'));
        // The capacity shows that the reader dropped the surplus while reading and did not first
        // collect three million bytes and shorten them afterwards.
        EXPECT_LE(reader.Field(1).capacity(), 4096u) << "the rest was never kept";
        EXPECT_FALSE(reader.Cut(2));
        EXPECT_EQ(reader.Field(2), "x");
        EXPECT_EQ(reader.LineNumber(), 1);
        ASSERT_TRUE(reader.Next());
        EXPECT_EQ(reader.Record(), (std::vector<std::string>{"next", "two", "3"}));
        // The mark of a cut field belongs to one record and must not stay set for the next.
        EXPECT_FALSE(reader.Cut(0));
        EXPECT_EQ(reader.LineNumber(), 2 + breaks) << "the line ends read past count";
        EXPECT_FALSE(reader.Next());
        EXPECT_EQ(reader.Error(), "");
    }
}
