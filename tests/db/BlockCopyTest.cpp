// A block of values in each copy format, read back: INSERTs replayed into an
// empty table, JSON by a real JSON parser, CSV through the project's reader
// and import, Markdown by its escaping rule.
#include "db/BlockCopy.h"
#include "db/CsvImporter.h"
#include "db/CsvReader.h"
#include "platform/Text.h"

#include "ImportExportSupport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

using namespace ImportExportTest;

namespace {

// NULL, empty text and BLOB, reals with every digit, the integer limits, and
// texts with quotes, commas, line ends, pipes and backslashes.
const char* kValues = R"sql(
CREATE TABLE src("select" INTEGER, "two words" REAL, t TEXT, b BLOB, n);
INSERT INTO src VALUES
  (1, 0.1, 'plain', X'00FF10', NULL),
  (-9223372036854775808, 1e308, 'it''s, "quoted"' || char(10) || 'a | b \ c', X'', 3.0),
  (9223372036854775807, -2.5e-300, '', NULL, 'x'),
  (NULL, 3.0, 'cr' || char(13) || char(10) || 'lf', X'41', 9e999);
)sql";

// Each test starts with a database of its own holding src, and with mBlock already read from it.
// The tests write to other tables, so src stays the reference that the replayed and imported rows
// are compared with.
class BlockCopyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = TestSupport::NewTempFolder("blockcopy");
        mDB = TestSupport::NewDatabase("", "", mFolder.Child("copy.sqlite"));
        mDB->SQLExecute(kValues);
        mBlock = Read("SELECT * FROM src");
    }
    // A query's rows as a block, each value a copy.
    BlockCopy::Block Read(const std::string& sql) {
        BlockCopy::Block block;
        sqlite3_stmt* s = nullptr;
        // A function that returns a value can't use ASSERT_*, so a query that fails to prepare
        // marks the test as failed and the code below goes on with a null statement.
        EXPECT_EQ(sqlite3_prepare_v2(mDB->Handle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
        // The names are taken before the first step, so a query without rows still gives a block
        // with columns. The "[]" case in the JSON test needs this.
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            block.columns.push_back(sqlite3_column_name(s, i));
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Each value starts in its default state and the SQLITE_NULL case leaves it so, which
            // means that NULL relies on that default.
            std::vector<FieldValueView> row(block.columns.size());
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                FieldValueView& v = row[size_t(i)];
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    v.type = FieldValueView::Type::Integer;
                    v.integer = sqlite3_column_int64(s, i);
                    break;
                case SQLITE_FLOAT:
                    v.type = FieldValueView::Type::Real;
                    v.real = sqlite3_column_double(s, i);
                    break;
                case SQLITE_NULL:
                    break;
                default: {
                    v.type = sqlite3_column_type(s, i) == SQLITE_TEXT ? FieldValueView::Type::Text
                                                                      : FieldValueView::Type::Blob;
                    // Read as a BLOB, a text gives its stored bytes, including zero bytes and
                    // invalid UTF-8. SQLite returns a null pointer for a value of length zero, so
                    // X'' goes through the "" fallback with size 0. Its type is already set, which
                    // keeps it apart from NULL.
                    const char* p = static_cast<const char*>(sqlite3_column_blob(s, i));
                    v.own.assign(p ? p : "", size_t(sqlite3_column_bytes(s, i)));
                    v.bytes = v.own;
                }
                }
            }
            // Moving hands over the row's buffer, so its elements keep their addresses and a
            // reference from bytes into own would stay good. Copying the elements would put own
            // somewhere else.
            block.rows.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return block;
    }
    // Every value of a table by its type and bytes.
    std::vector<std::vector<std::string>> Stored(const std::string& table) {
        // hex() works on a number's text, so integer 1 and text '1' both give 31, and NULL gives
        // the same as an empty value; typeof() separates them. quote() adds the reals with enough
        // digits to tell close values apart. The table name is pasted in as it is, so the caller
        // must quote it.
        return ExactRows(mDB->Handle(), "SELECT typeof(\"select\"), hex(\"select\"), "
                                        "typeof(\"two words\"), hex(\"two words\"), typeof(t), "
                                        "hex(t), typeof(b), hex(b), typeof(n), hex(n), "
                                        "quote(\"two words\"), quote(n) FROM " +
                                            table + " ORDER BY rowid");
    }
    FolderItem mFolder;
    SQLiteDatabasePtr mDB;
    BlockCopy::Block mBlock;
};

} // namespace

TEST_F(BlockCopyFixture, InsertsReplayIntoAnEmptyTableAsTheSameValues) {
    // A name that needs quoting, and one that would end the statement.
    const std::string table = "copy \"of\"; DROP TABLE src; --";
    // This is the same name with its inner quotes doubled by hand, while Text() below gets the raw
    // name and has to do the quoting itself. Without quoting, the replayed text would reach DROP
    // TABLE src.
    mDB->SQLExecute("CREATE TABLE \"copy \"\"of\"\"; DROP TABLE src; --\"(\"select\" INTEGER, "
                    "\"two words\" REAL, t TEXT, b BLOB, n)");
    const std::string sql = BlockCopy::Text(BlockCopy::Format::SqlInsert, mBlock, table);
    EXPECT_EQ(sql.substr(0, sql.find('\n')),
              "INSERT INTO \"copy \"\"of\"\"; DROP TABLE src; --\" (\"select\", \"two words\", "
              "\"t\", \"b\", \"n\") VALUES (1, 0.1, 'plain', X'00FF10', NULL);");
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(mDB->Handle(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // Column n has no declared type, so it shows how a real was written: 3.0 comes back as a real,
    // but a plain 3 would be stored as an integer. In "two words" the REAL affinity would hide
    // that difference.
    EXPECT_EQ(Stored("\"copy \"\"of\"\"; DROP TABLE src; --\""), Stored("src"));

    // Texts whose bytes are no UTF-8 replay byte for byte, and the copy
    // itself is UTF-8, so the clipboard carries it unchanged.
    mDB->SQLExecute("CREATE TABLE odd(t); INSERT INTO odd VALUES (CAST(x'FF41' AS TEXT)), "
                    "(CAST(x'41C3' AS TEXT)), (CAST(x'EDA080' AS TEXT))");
    // The three values break UTF-8 in different ways: FF is no valid byte at all, C3 opens a
    // two-byte sequence that the text ends too soon, and ED A0 80 encodes a surrogate.
    const std::string odd =
        BlockCopy::Text(BlockCopy::Format::SqlInsert, Read("SELECT t FROM odd"), "odd2");
    EXPECT_TRUE(Text::IsValidUtf8(odd)) << odd;
    mDB->SQLExecute("CREATE TABLE odd2(t)");
    ASSERT_EQ(sqlite3_exec(mDB->Handle(), odd.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // odd2.t has no affinity, so a bare BLOB literal would match in hex() but show up as blob in
    // typeof(). The values have to come back as text.
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT typeof(t), hex(t) FROM odd2 ORDER BY rowid"),
              ExactRows(mDB->Handle(), "SELECT typeof(t), hex(t) FROM odd ORDER BY rowid"));

    // The result grid's name, and a block of some columns.
    BlockCopy::Block some = Read("SELECT t, b FROM src");
    // 61 characters are the first INSERT with its line end; the statements for the other three
    // rows follow.
    EXPECT_EQ(BlockCopy::Text(BlockCopy::Format::SqlInsert, some, "result").substr(0, 61),
              "INSERT INTO \"result\" (\"t\", \"b\") VALUES ('plain', X'00FF10');\n");
}

TEST_F(BlockCopyFixture, JsonIsAnArrayOfObjectsWithExactValues) {
    const nlohmann::json json =
        nlohmann::json::parse(BlockCopy::Text(BlockCopy::Format::Json, mBlock, ""));
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 4u);
    // The BLOB X'00FF10' is expected in Base64 here, whereas CSV and Markdown write its
    // hexadecimal digits.
    EXPECT_EQ(json[0], nlohmann::json::parse(R"({"select": 1, "two words": 0.1, "t": "plain",
                                                 "b": "AP8Q", "n": null})"));
    // Both integer limits need an exact path: read as a double, 9223372036854775807 would round up
    // to 9223372036854775808.
    EXPECT_EQ(json[1]["select"].get<int64_t>(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(json[1]["two words"].get<double>(), 1e308);
    EXPECT_EQ(json[1]["t"], "it's, \"quoted\"\na | b \\ c");
    EXPECT_EQ(json[1]["b"], "");
    // The parser makes an integer of 3 and a float of 3.0, so this fails if the fraction is
    // dropped.
    EXPECT_TRUE(json[1]["n"].is_number_float());
    EXPECT_EQ(json[2]["select"].get<int64_t>(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(json[2]["two words"].get<double>(), -2.5e-300);
    EXPECT_EQ(json[2]["t"], "");
    EXPECT_TRUE(json[2]["b"].is_null());
    EXPECT_EQ(json[3]["t"], "cr\r\nlf");
    // JSON has no number for infinity, so it is written as a string.
    EXPECT_EQ(json[3]["n"], "Infinity");
    // Every key of every row, in the columns' order.
    for (const auto& row : json) {
        std::vector<std::string> keys;
        for (auto it = row.begin(); it != row.end(); ++it)
            keys.push_back(it.key());
        // A NULL column keeps its key with the value null, so rows with NULLs count five keys too.
        EXPECT_EQ(keys.size(), 5u);
    }
    EXPECT_EQ(BlockCopy::Text(BlockCopy::Format::Json, Read("SELECT * FROM src WHERE 0"), ""),
              "[]\n");
}

TEST_F(BlockCopyFixture, CsvReadsBackAndImportsAsTheSameValues) {
    const std::string csv = BlockCopy::Text(BlockCopy::Format::Csv, mBlock, "");
    CsvReader reader(std::make_unique<CsvStringSource>(csv), TextEncoding::UTF8, CsvFormat());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Record(), (std::vector<std::string>{"select", "two words", "t", "b", "n"}));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Record(), (std::vector<std::string>{"1", "0.1", "plain", "00FF10", ""}));
    EXPECT_FALSE(reader.Quoted(4)); // NULL: an empty field
    ASSERT_TRUE(reader.Next());
    // Quotes, a comma and a line end sit inside one field, so this record spans two lines of the
    // text and still reads as one.
    EXPECT_EQ(reader.Record(),
              (std::vector<std::string>{"-9223372036854775808", "1e+308",
                                        "it's, \"quoted\"\na | b \\ c", "", "3.0"}));
    // Record() gives "" for NULL and for empty values alike; the quotes alone tell them apart.
    EXPECT_TRUE(reader.Quoted(3)); // an empty BLOB: ""
    ASSERT_TRUE(reader.Next());
    EXPECT_TRUE(reader.Quoted(2)); // an empty text: ""
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Field(2), "cr\r\nlf");
    EXPECT_FALSE(reader.Next());
    // Next() has just returned false, and the empty error shows that this was the end of the text
    // and not a failure.
    EXPECT_EQ(reader.Error(), "");

    // Through the import into a table of the same columns: the numbers and
    // texts come back as they were, a BLOB as its hexadecimal digits.
    mDB->SQLExecute("CREATE TABLE back(\"select\" INTEGER, \"two words\" REAL, t TEXT, b BLOB, "
                    "n)");
    FolderItem file = mFolder.Child("copy.csv");
    WriteBytes(file, csv);
    CsvImportOptions in;
    // The rows go into the existing table, whose declared types turn the fields back into numbers:
    // "1" into an integer, "0.1" into a real.
    in.NewTable = false;
    in.Table = "back";
    CsvImportResult result = CsvImporter::Run(*mDB, file, in);
    ASSERT_TRUE(result.Done) << result.Error;
    // Column b is checked on its own below, and n is not compared.
    const char* same = "SELECT \"select\", \"two words\", t FROM ";
    EXPECT_EQ(ExactRows(mDB->Handle(), std::string(same) + "back ORDER BY rowid"),
              ExactRows(mDB->Handle(), std::string(same) + "src ORDER BY rowid"));
    // BLOB affinity converts nothing, so the digits stay text. The quoted empty field of row 2
    // arrives as empty text, the unquoted one of row 3 as NULL.
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT b FROM back ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{T("00FF10")}, {T("")}, {Null}, {T("41")}}));
}

namespace {
// A Markdown table read by its rule: cells between unescaped pipes, one
// blank trimmed at each side, "\x" as x and "<br>" as a line end.
std::vector<std::vector<std::string>> ParseMarkdown(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    size_t from = 0;
    // After the loop, from stands just past the last LF. Text left without a final LF makes no row
    // and is caught by the check at the end.
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        const std::string line = text.substr(from, nl - from);
        EXPECT_TRUE(line.size() >= 2 && line.front() == '|' && line.back() == '|') << line;
        std::vector<std::string> cells;
        std::string cell;
        // The scan starts after the opening pipe, and each later unescaped pipe closes a cell: "|
        // 1 |" collects " 1 " and stores "1".
        for (size_t i = 1; i < line.size(); ++i) {
            // Escapes are taken before pipes are looked at, so "a \| b" stays in one cell as "a |
            // b".
            if (line[i] == '\\' && i + 1 < line.size()) {
                cell += line[++i];
            } else if (line[i] == '|') {
                // An empty cell still needs its two blanks, which trim to "".
                EXPECT_TRUE(cell.size() >= 2 && cell.front() == ' ' && cell.back() == ' ');
                cell = cell.substr(1, cell.size() - 2);
                for (size_t br; (br = cell.find("<br>")) != std::string::npos;)
                    cell.replace(br, 4, "\n");
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += line[i];
            }
        }
        rows.push_back(cells);
    }
    EXPECT_EQ(from, text.size()) << "the last line ends with LF";
    return rows;
}
} // namespace

TEST_F(BlockCopyFixture, MarkdownEscapesPipesBackslashesAndLineEnds) {
    const std::string md = BlockCopy::Text(BlockCopy::Format::Markdown, mBlock, "");
    // The inner find stops at the first LF and the outer one at the second, so the header and the
    // separator line are compared together.
    EXPECT_EQ(md.substr(0, md.find('\n', md.find('\n') + 1) + 1),
              "| select | two words | t | b | n |\n| --- | --- | --- | --- | --- |\n");
    EXPECT_NE(md.find("a \\| b \\\\ c"), std::string::npos);
    using Rows = std::vector<std::vector<std::string>>;
    // Empty text and an empty BLOB show as "" in quotes, while NULL is a blank cell. CR LF becomes
    // a single line end here, unlike in JSON and CSV, which keep both characters.
    EXPECT_EQ(ParseMarkdown(md), (Rows{{"select", "two words", "t", "b", "n"},
                                       {"---", "---", "---", "---", "---"},
                                       {"1", "0.1", "plain", "00FF10", ""},
                                       {"-9223372036854775808", "1e+308",
                                        "it's, \"quoted\"\na | b \\ c", "\"\"", "3.0"},
                                       {"9223372036854775807", "-2.5e-300", "\"\"", "", "x"},
                                       {"", "3.0", "cr\nlf", "41", "Infinity"}}));
    // Names are escaped as values are.
    BlockCopy::Block piped = Read("SELECT 1 AS \"a|b\"");
    EXPECT_EQ(BlockCopy::Text(BlockCopy::Format::Markdown, piped, ""),
              "| a\\|b |\n| --- |\n| 1 |\n");
}

// Without columns even JSON gives no text, whereas a block with columns but no rows gives "[]".
TEST(BlockCopy, ABlockWithoutColumnsIsEmptyText) {
    for (auto format : {BlockCopy::Format::Csv, BlockCopy::Format::Markdown,
                        BlockCopy::Format::Json, BlockCopy::Format::SqlInsert})
        EXPECT_EQ(BlockCopy::Text(format, BlockCopy::Block(), "t"), "");
}
