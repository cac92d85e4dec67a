/*
 * Checks how the editor loads, addresses, edits and saves its text. Offsets and lengths count code
 * points, not bytes, and a CR LF pair counts as two. SetText replaces everything, picks the line
 * delimiter and normally clears the undo history, whereas edits through the selection or
 * AppendText convert line ends, raise events and make the text dirty. Save clears the dirty state
 * only when it succeeds.
 */
#include "EditorFixture.h"

#include "platform/Exceptions.h"
#include "testkit/TestSupport.h"

#include <filesystem>

TEST(EditorText, LinesOffsetsAndDelimitersOfLoadedTexts) {
    struct Case {
        const char* text;
        int64_t lineCount;
        const char* delimiter;
        std::vector<std::pair<int64_t, int64_t>> offsetToLine;
    };
    const Case cases[] = {
        {"", 1, "\r", {{0, 0}, {-5, -1}, {10, 0}}},
        {"a\r\nb", 2, "\r\n", {{2, 0}, {3, 1}, {4, 1}}},
        {"x\n", 2, "\n", {{1, 0}, {2, 1}}},
        {"x\ny\r\n", 3, "\n", {{2, 1}, {5, 2}, {15, 2}}},
    };
    for (const Case& c : cases) {
        OpenEditor e;
        e->SetText(c.text);
        EXPECT_EQ(e->LineCount(), c.lineCount) << c.text;
        EXPECT_EQ(e->LineDelimiter(), c.delimiter) << c.text;
        for (auto [offset, line] : c.offsetToLine)
            EXPECT_EQ(e->LineNumAtCharPos(offset), line) << c.text << " @" << offset;
        EXPECT_EQ(e->GetLine(e->LineCount()), "");
        EXPECT_EQ(e->GetLine(-1), "");
        // For a line past the end the two lookups differ: CharPosAtLineNum answers -1, LineOffset
        // answers 0. A caller that must tell a missing line from the first one needs the former.
        EXPECT_EQ(e->CharPosAtLineNum(e->LineCount()), -1);
        EXPECT_EQ(e->LineOffset(e->LineCount()), 0);
        EXPECT_FALSE(e->CanUndo());
    }
    OpenEditor e;
    e->SetText("a\r\nb");
    EXPECT_EQ(e->GetLine(0), "a\r\n");
    EXPECT_EQ(e->LineOffset(1), 3);
}

TEST(EditorText, OffsetsCountCodePointsAtTheEdges) {
    OpenEditor e;
    // A non-BMP character (4 bytes in UTF-8, one character) before CR LF.
    const std::string text = "\xF0\x9F\x98\x80"
                             "é\r\nz";
    e->SetText(text);
    // Two characters, CR, LF and z make 5, although the UTF-8 text has 9 bytes.
    EXPECT_EQ(e->TextLength(), 5);
    EXPECT_EQ(e->Text(), text);
    EXPECT_EQ(e->Text(0, 1), "\xF0\x9F\x98\x80");
    EXPECT_EQ(e->Text(1, 1), "é");
    EXPECT_EQ(e->LineOffset(1), 4);
    EXPECT_EQ(e->LineNumAtCharPos(3), 0); // inside the line end
    e->SetSelStart(1);
    e->SetSelLength(1);
    EXPECT_EQ(e->SelText(), "é");
    e->SetSelText("\xF0\x9F\x98\x81");
    EXPECT_EQ(e->Text(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\r\nz");
    EXPECT_EQ(e->CaretPos(), 2);
    // A UTF-16 text reads back as the same characters in UTF-8.
    const std::u16string wide = u"x\U0001F600";
    // The string is three UTF-16 units, x and a surrogate pair, so six bytes are passed. They are
    // in the byte order of the machine, which matches UTF16LE on little-endian hosts.
    e->SetText(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2),
               TextEncoding::UTF16LE);
    EXPECT_EQ(e->Text(), "x\xF0\x9F\x98\x80");
}

TEST(EditorText, StretchReadsAndTheirErrors) {
    OpenEditor e;
    EXPECT_EQ(e->Text(0, 1), ""); // an empty text
    e->SetText("abc");
    EXPECT_EQ(e->Text(0, 0), "");
    EXPECT_EQ(e->Text(-1, 5), "");
    // A length that runs past the end is cut to what is there, and a negative offset reads
    // nothing. Only an offset beyond the length throws, as 4 does for a text of 3.
    EXPECT_EQ(e->Text(1, 10), "bc");
    try {
        e->Text(4, 1);
        FAIL() << "no exception";
    } catch (const OutOfBoundsException& ex) {
        EXPECT_NE(std::string(ex.what()).find("Logic length = 3, index = 4"), std::string::npos);
    }
}

TEST(EditorText, InsertionsConvertLineEndsAndRaiseTheEditEvents) {
    OpenEditor e;
    e->SetText("a\r\nb");
    std::vector<std::string> log;
    e->TextChanged = [&] { log.push_back("changed"); };
    e->TextRemoved = [&](int64_t o, const std::string& t) {
        log.push_back("removed " + std::to_string(o) + " " + t);
    };
    e->TextInserted = [&](int64_t o, const std::string& t) {
        log.push_back("inserted " + std::to_string(o) + " " + t);
    };
    e->SetSelStart(0);
    e->SetSelLength(1);
    // The LF becomes the CR LF of the loaded text, so four characters go in for the one removed.
    // The log fixes the order of events: changed, then removed, then inserted with the converted
    // text.
    e->SetSelText("x\ny");
    EXPECT_EQ(e->Text(), "x\r\ny\r\nb");
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "removed 0 a", "inserted 0 x\r\ny"}));
    log.clear();
    e->AppendText("!");
    // The text was 7 characters long, so the appended one lands at offset 7 and the caret ends
    // behind it at 8.
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "inserted 7 !"}));
    EXPECT_EQ(e->CaretPos(), 8);
    // Read-only: neither changes nor reports anything; Text still loads.
    log.clear();
    e->SetReadOnly(true);
    e->SetSelText("zzz");
    e->AppendText("zzz");
    EXPECT_TRUE(log.empty());
    e->SetText("loaded");
    EXPECT_EQ(e->Text(), "loaded");
}

TEST(EditorText, LoadingFollowsTheFoldingRuleBySize) {
    OpenEditor e;
    auto lines = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += i + 1 < n ? "x\n" : "x";
        return t;
    };
    e->SetEnableLineFoldings(true);
    e->SetText(lines(15000));
    EXPECT_TRUE(e->EnableLineFoldings());
    e->SetText(lines(15001));
    EXPECT_FALSE(e->EnableLineFoldings());
    // The load switches foldings off but keeps the user's setting apart. That is how the 10-line
    // text below gets them back without another call.
    EXPECT_TRUE(e->Options().enableLineFoldingSetting);
    e->SetText(lines(10));
    EXPECT_TRUE(e->EnableLineFoldings());
}

TEST(EditorText, ARefusedLoadLeavesNoRepaintSuppression) {
    OpenEditor e;
    e->SetText("kept");
    const int64_t level = e->IgnoreRepaintCount();
    EXPECT_THROW(e->SetText("raw", TextEncoding::None), TextHasNoEncodingException);
    EXPECT_EQ(e->IgnoreRepaintCount(), level);
    EXPECT_EQ(e->Text(), "kept");
    e->SetText("next"); // the lock and the editor still work
    EXPECT_EQ(e->Text(), "next");
}

TEST(EditorText, DisableResetRecordsTheLoadOnce) {
    OpenEditor e;
    e->SetText("old");
    // The flag holds for one load: SetText clears it and records the replacement as an undoable
    // step.
    e->Options().disableReset = true;
    e->SetText("new");
    EXPECT_FALSE(e->Options().disableReset);
    ASSERT_TRUE(e->CanUndo());
    e->Undo();
    EXPECT_EQ(e->Text(), "old");
}

TEST(EditorText, SaveWritesAtomicallyAndReportsEncodingFailures) {
    const std::string dir = TestSupport::NewTempFolder("save").NativePath();
    const FolderItem file = FolderItem::FromPath(dir + "/out.sql");
    OpenEditor e;
    // An empty target is reported by a false result, not by the exception that a failed write
    // raises.
    EXPECT_FALSE(e->Save(FolderItem(), TextEncoding::UTF8));
    {
        std::string longer(100, 'x');
        // The old file is longer than the new text, so any tail left from it would show in the
        // bytes read back.
        ASSERT_TRUE(Files::WriteAtomically(file, longer));
    }
    e->SetText("é\r\nb");
    e->AppendText("c");
    ASSERT_TRUE(e->IsDirty());
    EXPECT_TRUE(e->Save(file, TextEncoding::UTF8));
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(file, bytes));
    EXPECT_EQ(bytes, "\xC3\xA9\r\nbc"); // no byte-order mark, line ends as stored
    EXPECT_FALSE(e->IsDirty());
    EXPECT_TRUE(e->Save(file, TextEncoding::Latin1));
    ASSERT_TRUE(Files::ReadAll(file, bytes));
    EXPECT_EQ(bytes, "\xE9\r\nbc");
    // A character Latin-1 cannot hold: an error, the old file untouched.
    e->AppendText("\xE2\x82\xAC"); // the euro sign
    EXPECT_THROW(e->Save(file, TextEncoding::Latin1), IOException);
    ASSERT_TRUE(Files::ReadAll(file, bytes));
    EXPECT_EQ(bytes, "\xE9\r\nbc");
    EXPECT_TRUE(e->IsDirty());
    // An unwritable target is an error too, and leaves the editor dirty.
    EXPECT_THROW(e->Save(FolderItem::FromPath(dir + "/missing/x.sql"), TextEncoding::UTF8),
                 IOException);
    EXPECT_TRUE(e->IsDirty());
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u); // no temporary file left behind
}
