// The grid base: shading and the clicked cell, click bookkeeping, Edit >
// Copy, line arrays, the tab-separated export, and values kept as values
// reading as the texts they show.
#include "pages/ListboxBase.h"
#include "PagesTestSupport.h"
#include "db/ValueText.h"
#include "platform/Hex.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "testkit/ListboxDrivers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>

using namespace PagesTest;

namespace {

struct Grid {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ListboxBase> grid = std::make_shared<ListboxBase>();
    explicit Grid(int rows = 5) {
        window->SetBounds(30, 30, 420, 300);
        window->AddControl(grid);
        grid->SetBounds(0, 0, 400, 280);
        grid->SetColumnCount(3);
        grid->SetHasHeading(true);
        grid->SetColumnWidths("100,100,100");
        for (int r = 0; r < rows; ++r)
            grid->AddRow({"a" + std::to_string(r), "", "c" + std::to_string(r)});
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~Grid() { window->CloseWindow(); }
    uint32_t CellColour(int64_t row, int column) {
        PicturePtr pic = ListboxTest::Render(*grid);
        int x, y, w, h;
        grid->CellBounds(row, column, x, y, w, h);
        return pic->Pixel(x + w - 3, y + h / 2).RGB();
    }
};

constexpr uint32_t kShade = 0xEDF3FE;
constexpr uint32_t kBevel = 0xA0A0A0;

TEST(ListboxBase, EvenRowsAreShadedUnlessSelectedAndTheClickedCellIsFilled) {
    Grid g;
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(g.CellColour(r, 0) == kShade, r % 2 == 0) << r;
    g.grid->SetListIndex(2);
    EXPECT_NE(g.CellColour(2, 0), kShade);
    g.grid->HighlightSelectedCell = true;
    ListboxTest::ClickCell(*g.grid, 3, 1);
    EXPECT_EQ(g.grid->mLastRow, 3);
    EXPECT_EQ(g.grid->mLastColumn, 1);
    EXPECT_EQ(g.CellColour(3, 1), kBevel); // odd and selected, still filled
    ListboxTest::ClickCell(*g.grid, 4, 1);
    g.grid->SetListIndex(-1);
    EXPECT_EQ(g.CellColour(4, 1), kBevel);
    EXPECT_EQ(g.CellColour(4, 0), kShade);
}

TEST(ListboxBase, BackgroundAnswerAndClickAnswer) {
    Grid g(1);
    Graphics none;
    struct Case {
        bool alternate, highlight;
        int owner; // -1 no handler, 0 False, 1 True
        bool expected;
    };
    for (Case c :
         {Case{false, false, -1, false}, Case{false, false, 0, false}, Case{false, false, 1, true},
          Case{true, false, 0, true}, Case{false, true, 0, true}}) {
        g.grid->AlternateHighlight = c.alternate;
        g.grid->HighlightSelectedCell = c.highlight;
        if (c.owner < 0)
            g.grid->CellBackgroundPaint.Detach();
        else
            g.grid->CellBackgroundPaint = [&](Graphics&, int64_t, int) { return c.owner == 1; };
        EXPECT_EQ(g.grid->Event_CellBackgroundPaint(none, 0, 0), c.expected);
    }
    // No CellClick handler: the row is selected and the cell recorded.
    ListboxTest::ClickCell(*g.grid, 0, 2);
    EXPECT_EQ(g.grid->ListIndex(), 0);
    EXPECT_EQ(g.grid->mLastColumn, 2);
}

TEST(ListboxBase, EditCopyCopiesTheClickedCellOrTheSelectedRow) {
    Grid g;
    Clipboard::SetText("before");
    EXPECT_TRUE(g.grid->HandleMenuAction("EditCopy")); // nothing selected
    EXPECT_EQ(Clipboard::Text(), "before");
    g.grid->SetListIndex(2);
    EXPECT_TRUE(g.grid->_EditCopy_Action());
    EXPECT_EQ(Clipboard::Text(), "a2\t\tc2");
    g.grid->HighlightSelectedCell = true;
    ListboxTest::ClickCell(*g.grid, 1, 2);
    g.grid->_EditCopy_Action();
    EXPECT_EQ(Clipboard::Text(), "c1");
    g.grid->Clear();
    EXPECT_EQ(g.grid->mLastRow, -1);
    EXPECT_EQ(g.grid->RowCount(), 0);
}

// Three-line cells: the middle line is red in the fourth column, green in
// the fifth and black in the others; the outer lines are grey.
// A NULL cell's editor, opened as any cell is, starts empty and shows NULL
// grey while nothing is typed; left so, the cell stays NULL; what is typed
// is the cell's new text, without "NULL" before it.
TEST(ListboxBase, ANullCellOpensEmptyWithNullAsItsPlaceholder) {
    Grid g(0);
    g.grid->AddValueRow({{Variant()}, {Variant()}, {Variant(std::string("NULL"))}});
    ASSERT_EQ(g.grid->CellStyle(0, 0), Listbox::StyleNull);
    g.grid->EditCell(0, 0);
    ASSERT_TRUE(g.grid->IsEditing());
    EXPECT_EQ(ListboxTest::EditorText(*g.grid), "");
    const CellInk ink = InkIn(*g.grid, 0, 0);
    EXPECT_GT(ink.grey, 20);
    EXPECT_LE(ink.dark, g.grid->RowHeight());
    ASSERT_TRUE(ListboxTest::PressKey(*g.grid, std::string(1, Keys::Return)));
    EXPECT_FALSE(g.grid->EditChangedCell());
    EXPECT_EQ(g.grid->CellStyle(0, 0), Listbox::StyleNull);
    EXPECT_EQ(g.grid->Cell(0, 0), "NULL");

    g.grid->EditCell(0, 1);
    ASSERT_TRUE(ListboxTest::PressKey(*g.grid, std::string(1, Keys::End)));
    ASSERT_TRUE(ListboxTest::PressKey(*g.grid, "x"));
    ASSERT_TRUE(ListboxTest::PressKey(*g.grid, std::string(1, Keys::Return)));
    EXPECT_TRUE(g.grid->EditChangedCell());
    EXPECT_EQ(g.grid->Cell(0, 1), "x");
    EXPECT_EQ(g.grid->CellStyle(0, 1), Listbox::StylePlain);
    // The text 'NULL' is a text: it opens as itself.
    g.grid->EditCell(0, 2);
    EXPECT_EQ(ListboxTest::EditorText(*g.grid), "NULL");
    ASSERT_TRUE(ListboxTest::PressKey(*g.grid, std::string(1, Keys::End))); // black, unselected
    EXPECT_GT(InkIn(*g.grid, 0, 2).dark, 2 * g.grid->RowHeight());
    g.grid->EndEditing(false);
}

TEST(ListboxBase, ThreeLineCellsColourTheirMiddleLineByColumn) {
    Grid g(0);
    g.grid->SetColumnCount(5);
    g.grid->SetColumnWidths("70,70,70,70,70");
    g.grid->SetRowHeight(48);
    g.grid->AddRow(std::string());
    g.grid->MultilineRows = true;
    for (int c = 0; c < 5; ++c) {
        g.grid->Cell(0, c, 1, "ii");
        g.grid->Cell(0, c, 2, "WWW");
    }
    PicturePtr pic = ListboxTest::Render(*g.grid);
    // The count of pixels near each pure colour in the cell.
    auto inked = [&](int column, uint32_t rgb) {
        int x, y, w, h, n = 0;
        g.grid->CellBounds(0, column, x, y, w, h);
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) {
                Color p = pic->Pixel(xx, yy);
                n += std::abs(p.Red - int(rgb >> 16)) < 40 &&
                     std::abs(p.Green - int((rgb >> 8) & 0xFF)) < 40 &&
                     std::abs(p.Blue - int(rgb & 0xFF)) < 40;
            }
        return n;
    };
    const uint32_t red = 0xFF0000, green = 0x008000, black = 0x000000, grey = 0x808080;
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(inked(c, red) > 5, c == 3);
        EXPECT_EQ(inked(c, green) > 5, c == 4);
        EXPECT_EQ(inked(c, black) > 5, c != 3 && c != 4);
        EXPECT_GT(inked(c, grey), 2);
    }
}

TEST(ListboxBase, EveryAddedCellHasItsOwnLineArray) {
    Grid g(0);
    g.grid->AddRow("x");
    g.grid->MultilineRows = true;
    g.grid->Cell(0, 1, 1, "line one");
    EXPECT_EQ(g.grid->Listbox::Cell(0, 1), ""); // the text stays
    EXPECT_EQ((*g.grid->CellTag(0, 1).ArrayValue())[1].StringValue(), "line one");
    EXPECT_TRUE((*g.grid->CellTag(0, 0).ArrayValue())[1].IsNil());
    EXPECT_TRUE((*g.grid->CellTag(0, 2).ArrayValue())[1].IsNil());
    EXPECT_THROW(g.grid->Cell(0, 1, 4, "x"), OutOfBoundsException);
    g.grid->AddRowValues(nullptr);
    EXPECT_EQ(g.grid->RowCount(), 2);
    EXPECT_EQ(g.grid->CellTag(1, 2).ArrayValue()->size(), 4u);
    // A column added later has none in the older rows.
    g.grid->SetColumnCount(4);
    EXPECT_TRUE(g.grid->CellTag(0, 3).IsNil());
    EXPECT_THROW(g.grid->Cell(0, 3, 1, "x"), NilObjectException);
    g.grid->MultilineRows = false;
    g.grid->Cell(0, 1, 2, "plain");
    EXPECT_EQ(g.grid->Listbox::Cell(0, 1), "plain");
    Graphics none;
    EXPECT_FALSE(g.grid->Event_CellTextPaint(none, 0, 0, 0, 0));
}

// Each row keeps the column count it was added with, through removals that
// take out the last row of a count, join two runs of one count, or empty the
// grid; the grid answers as a plain list of counts would.
TEST(ListboxBase, RowsKeepTheColumnCountTheyWereAddedWithThroughRemovals) {
    Grid g(0);
    std::vector<int> model;
    auto add = [&](int columns, int rows) {
        g.grid->SetColumnCount(columns);
        for (int i = 0; i < rows; ++i)
            g.grid->AddRow("x");
        model.insert(model.end(), size_t(rows), columns);
    };
    auto expectModel = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(g.grid->RowCount(), int64_t(model.size()));
        for (size_t r = 0; r < model.size(); ++r)
            EXPECT_EQ(g.grid->LineArrayColumns(int64_t(r)), model[r]) << "row " << r;
        EXPECT_EQ(g.grid->LineArrayColumns(-1), 0);
        EXPECT_EQ(g.grid->LineArrayColumns(int64_t(model.size())), 0);
    };
    add(3, 2);
    add(4, 1);
    add(3, 2);
    add(5, 3);
    expectModel("added");
    const struct {
        int64_t row;
        const char* step;
    } removals[] = {
        {2, "the only row of a count: its neighbours' runs join"},
        {0, "the first row"},
        {6, "the last row"},
        {9, "a row that is not there"},
        {2, "the last row of a run"},
        {0, "the first row again"},
    };
    for (const auto& r : removals) {
        g.grid->RemoveRow(r.row);
        if (r.row < int64_t(model.size()))
            model.erase(model.begin() + r.row);
        expectModel(r.step);
    }
    while (!model.empty()) {
        g.grid->RemoveRow(0);
        model.erase(model.begin());
    }
    expectModel("emptied");
    add(2, 1);
    expectModel("added after");
    // A line array exists for the columns the row was added with only.
    EXPECT_FALSE(g.grid->CellTag(0, 1).IsNil());
    g.grid->SetColumnCount(3);
    EXPECT_TRUE(g.grid->CellTag(0, 2).IsNil());
}

TEST(ListboxBase, ExportWritesHeadingsAndRowsExactly) {
    Grid g(0);
    g.grid->SetHeading(0, "id");
    g.grid->SetHeading(1, "name");
    g.grid->SetHeading(2, "note");
    FolderItem dir = TestSupport::NewTempFolder("export");
    FolderItem f = dir.Child("data.txt");
    g.grid->ExportData(f);
    EXPECT_EQ(ReadFile(f), "id\tname\tnote\n");
    g.grid->AddRow({"1", "Ann", ""});
    g.grid->AddRow({"2", "tab\there", "é"});
    g.grid->SetColumnWidth(2, "0"); // hidden columns are written too
    g.grid->ExportData(f);          // replaces the whole file
    EXPECT_EQ(ReadFile(f), "id\tname\tnote\n1\tAnn\t\n2\t\"tab\there\"\té\n");
    MessageBox::BeginScript();
    g.grid->ExportData(FolderItem());
    EXPECT_TRUE(MessageBox::ShownMessages().empty());
    MessageBox::EndScript();
}

// Reads tab-separated text by the spreadsheet quoting rule: a field that
// starts with a double quote runs to the next lone quote, "" inside it being
// one quote; lines end at LF outside quotes.
std::vector<std::vector<std::string>> ReadQuotedTSV(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    size_t i = 0;
    bool fieldStart = true;
    while (i < text.size()) {
        char c = text[i];
        if (fieldStart && c == '"') {
            ++i;
            for (; i < text.size(); ++i) {
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
                    rows.back().back() += text[++i];
                else if (text[i] == '"')
                    break;
                else
                    rows.back().back() += text[i];
            }
            ++i;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        if (c == '\t') {
            rows.back().emplace_back();
            fieldStart = true;
        } else if (c == '\n') {
            rows.emplace_back(1);
            fieldStart = true;
        } else {
            rows.back().back() += c;
        }
        ++i;
    }
    if (rows.back().size() == 1 && rows.back()[0].empty())
        rows.pop_back(); // after the last line end
    return rows;
}

TEST(ListboxBase, ExportQuotesFieldsThatHoldTabsLineEndsOrQuotes) {
    Grid g(0);
    const std::vector<std::vector<std::string>> table = {
        {"plain", "say \"hi\"", "a\tb"},
        {"two\nlines", "crlf\r\nend", "\"\""},
        {"", "x\"", "\t"},
        {"O'Brien", "trailing\r", "é ü"},
    };
    g.grid->SetHeading(0, "id");
    g.grid->SetHeading(1, "the \"name\"");
    g.grid->SetHeading(2, "tab\there");
    for (const auto& row : table)
        g.grid->AddRow(row);
    FolderItem f = TestSupport::NewTempFolder("export").Child("data.txt");
    g.grid->ExportData(f);
    std::string text = ReadFile(f);
    // Plain fields are written as they are.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "id\t\"the \"\"name\"\"\"\t\"tab\there\"\n");
    EXPECT_NE(text.find("\nplain\t"), std::string::npos);
    auto rows = ReadQuotedTSV(text);
    ASSERT_EQ(rows.size(), table.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"id", "the \"name\"", "tab\there"}));
    for (size_t r = 0; r < table.size(); ++r)
        EXPECT_EQ(rows[r + 1], table[r]) << "row " << r;
}

// A pasted block is read as Copy writes it (and as spreadsheets do): a
// copy of cells with tabs, line ends and quotes in them reads back as the
// same texts, and the line ends and quotes of other programs too.
TEST(ListboxBase, APastedBlockReadsBackWhatCopyWrote) {
    Grid g(0);
    g.grid->SetCellSelection(true);
    const std::vector<std::vector<std::string>> table = {
        {"plain", "say \"hi\"", "a\tb"},
        {"two\nlines", "crlf\r\nend", "\"\""},
        {"", "x\"", "\t"},
    };
    for (const auto& row : table)
        g.grid->AddRow(row);
    g.grid->SelectBlock(0, 0, 2, 2);
    g.grid->CopySelection(false);
    const auto texts = [](const std::vector<std::vector<ListboxBase::PastedField>>& block) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : block) {
            out.emplace_back();
            for (const auto& field : row)
                out.back().push_back(field.quoted ? "[" + field.text + "]" : field.text);
        }
        return out;
    };
    EXPECT_EQ(texts(ListboxBase::PastedBlock(Clipboard::Text())),
              (std::vector<std::vector<std::string>>{{"plain", "[say \"hi\"]", "[a\tb]"},
                                                     {"[two\nlines]", "[crlf\r\nend]", "[\"\"]"},
                                                     {"", "[x\"]", "[\t]"}}));
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"", {}},
        {"one", {{"one"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\rb", {{"a"}, {"b"}}},
        // A column with an empty cell: its line is a row.
        {"1\n\n3\n", {{"1"}, {""}, {"3"}}},
        {"a\t\n", {{"a", ""}}},
        {"\"\"\t\"q\"\"\"x\n", {{"[]", "[q\"x]"}}},
        // An open quote runs to the end.
        {"\"a\tb", {{"[a\tb]"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(texts(ListboxBase::PastedBlock(c.text)), c.rows);
    }
}

TEST(ListboxBase, HugeTextsShowCutAndCopyAndExportWhole) {
    Grid g(0);
    // A character of two bytes straddles the limit: the cut never splits it.
    std::string huge =
        std::string(ListboxBase::DisplayTextLimit - 1, 'a') + "\xC3\xA9" + std::string(300000, 'b');
    g.grid->AddRow({"1", huge, "z"});
    g.grid->AddRow({"2", "short", ""});
    std::string shown = g.grid->Listbox::Cell(0, 1);
    EXPECT_EQ(shown, std::string(ListboxBase::DisplayTextLimit - 1, 'a') + "\u2026");
    EXPECT_TRUE(g.grid->IsCut(0, 1));
    EXPECT_FALSE(g.grid->IsCut(0, 2));
    EXPECT_EQ(g.grid->FullCell(0, 1), huge);
    EXPECT_EQ(g.grid->FullCell(1, 1), "short");
    // The grid paints the cut text.
    PicturePtr pic = ListboxTest::Render(*g.grid);
    EXPECT_EQ(pic->Width(), 400);
    // Edit > Copy of the row and of the clicked cell: the whole text.
    g.grid->SetListIndex(0);
    g.grid->_EditCopy_Action();
    EXPECT_EQ(Clipboard::Text(), "1\t" + huge + "\tz");
    g.grid->HighlightSelectedCell = true;
    ListboxTest::ClickCell(*g.grid, 0, 1);
    g.grid->_EditCopy_Action();
    EXPECT_EQ(Clipboard::Text().size(), huge.size());
    FolderItem f = TestSupport::NewTempFolder("export").Child("data.txt");
    g.grid->ExportData(f);
    EXPECT_EQ(ReadFile(f), "\t\t\n1\t" + huge + "\tz\n2\tshort\t\n");
    // A cell opened for editing starts with the whole text; what the edit
    // ends with is kept whole and shown cut.
    // (Longer than the line editor's own limit of 32767 characters.)
    const std::string edited = std::string(40000, 'e');
    g.grid->Cell(1, 2, 1, edited);
    EXPECT_TRUE(g.grid->IsCut(1, 2));
    g.grid->EditCell(1, 2);
    EXPECT_EQ(ListboxTest::EditorText(*g.grid), edited);
    ListboxTest::PressKey(*g.grid, std::string(1, Keys::End));
    ListboxTest::PressKey(*g.grid, "c");
    ListboxTest::PressKey(*g.grid, std::string(1, Keys::Return));
    EXPECT_EQ(g.grid->FullCell(1, 2), edited + "c");
    EXPECT_LE(g.grid->Listbox::Cell(1, 2).size(), ListboxBase::DisplayTextLimit + 3);
    // Rows removed above a cut cell move its whole text with it.
    g.grid->RemoveRow(0);
    EXPECT_EQ(g.grid->FullCell(0, 2), edited + "c");
    EXPECT_EQ(g.grid->FullCell(0, 1), "short");
    EXPECT_FALSE(g.grid->IsCut(0, 1));
    // Without a kept copy the owner is asked for the whole text.
    g.grid->KeepFullTexts = false;
    g.grid->CellFullText = [&](int64_t row, int column, std::string& text) {
        text = "from the owner " + std::to_string(row) + "," + std::to_string(column);
        return true;
    };
    g.grid->Cell(0, 2, 1, huge);
    EXPECT_EQ(g.grid->FullCell(0, 2), "from the owner 0,2");
    g.grid->Cell(0, 2, 1, "small again");
    EXPECT_FALSE(g.grid->IsCut(0, 2));
    EXPECT_EQ(g.grid->FullCell(0, 2), "small again");
}

TEST(ListboxBase, ExportIntoAFolderThatCannotBeWrittenShowsTheMessageAndLeavesNoFile) {
    Grid g(1);
    FolderItem dir = TestSupport::NewTempFolder("unwritable");
    // A folder whose files cannot be made: read-only (for users other than
    // the superuser) or, for everyone, a "folder" that is a plain file.
    FolderItem plain = dir.Child("plain");
    std::ofstream(plain.Path()) << "x";
    std::vector<FolderItem> targets{plain.Child("data.txt")};
    FolderItem locked = dir.Child("locked");
    locked.CreateAsFolder();
    chmod(locked.NativePath().c_str(), 0500);
    if (geteuid() != 0)
        targets.push_back(locked.Child("data.txt"));
    MessageBox::BeginScript();
    for (const FolderItem& t : targets)
        g.grid->ExportData(t);
    ASSERT_EQ(MessageBox::ShownMessages().size(), targets.size());
    for (auto& shown : MessageBox::ShownMessages())
        EXPECT_EQ(shown.message, "There was an error creating the export file.");
    MessageBox::EndScript();
    chmod(locked.NativePath().c_str(), 0700);
    EXPECT_TRUE(std::filesystem::is_empty(locked.Path()));
}

} // namespace

// A load keeps NULLs and numbers as the values themselves and makes their
// texts as they are read. Against the same values stored as the texts the
// grid has always shown and copied for them (the cell texts below), every
// reading of a cell is the same: its text, exact text, style, copied and
// exported field, tooltip, value, editor text, and the column's sort.
TEST(ListboxBase, HeldValuesReadAsTheTextsTheyAlwaysShowed) {
    struct Case {
        Variant value;
        const char* shown;
        const char* exact;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {Variant(), "NULL", "NULL"},
        {Variant(0LL), "0", "0"},
        {Variant(-1LL), "-1", "-1"},
        {Variant(INT64_MIN), "-9223372036854775808", "-9223372036854775808"},
        {Variant(INT64_MAX), "9223372036854775807", "9223372036854775807"},
        {Variant(0x0p+0), "0", "0"},
        {Variant(-0x0p+0), "0", "-0"},
        {Variant(0x1.4p+0), "1.25", "1.25"},
        {Variant(0x1.999999999999ap-4), "0.1", "0.1"},
        {Variant(0x1.5555555555555p-2), "0.3333", "0.3333333333333333"},
        {Variant(0x1.5555555555555p-1), "0.6667", "0.6666666666666666"},
        {Variant(0x1.56e1fc2f8f359p-997), "1e-300", "1e-300"},
        {Variant(-0x1.4f8b588e368f1p-15), "-4e-05", "-4e-05"},
        {Variant(0x1.a36e2eb1c432dp-15), "0.0001", "5e-05"},
        {Variant(-0x1.a36e2eb1c432dp-15), "-0.0001", "-5e-05"},
        {Variant(0x1.fff972474538fp-1), "1", "0.99995"},
        {Variant(0x1.a25e1898cp+49), "9.2e+14", "9.2e+14"},
        {Variant(-0x1.a25e1898cp+49), "-9.2e+14", "-9.2e+14"},
        {Variant(0x1.a25dfacb5bp+49), "919999000000000", "9.19999e+14"},
        {Variant(0x1.a25e1898bffffp+49), "919999999999999.875", "919999999999999.9"},
        {Variant(0x1.7e43c8800759cp+996), "1e+300", "1e+300"},
        {Variant(-0x1.7e43c8800759cp+996), "-1e+300", "-1e+300"},
        {Variant(inf), "INF", "inf"},
        {Variant(-inf), "-INF", "-inf"},
        {Variant(0x1.e240c9ff2e48fp+16), "123456.7891", "123456.78905"},
        {Variant(-0x1.4p+1), "-2.5", "-2.5"},
        {Variant(0x1.674e79c5fe523p+43), "12345678901234.5684", "12345678901234.568"},
        {Variant(0x1p+53), "9007199254740992", "9007199254740992"},
        {Variant(0x1.421f5f40d8376p-23), "1.5e-07", "1.5e-07"},
        {Variant(0x1.9p+6), "100", "100"},
        {Variant(0x1.b1ae4d6e2ef5p+69), "1e+21", "1e+21"},
        {Variant(0x1.3333333333334p-2), "0.3", "0.30000000000000004"},
        {Variant(-0x1.edd3be22e5de1p+6), "-123.4568", "-123.45678"},
        {Variant(0x1.0001a36e2eb1cp+1), "2", "2.00005"},
        {Variant(0x1.869ffffcb923ap+16), "99999.9999", "99999.99995"},
        {Variant("text"), "text", "text"},
        {Variant(""), "", ""},
        {Variant("NULL"), "NULL", "NULL"},
        {Variant("12"), "12", "12"},
        {Variant::FromData("\x01\x02"), "x'0102'", "\x01\x02"},
    };
    // Each row: the value, then a text and a BLOB after it, so that reading
    // them walks past the held value.
    Grid held(0), texts(0);
    for (Grid* g : {&held, &texts})
        g->grid->CellsAreValues = true;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string note = "r" + std::to_string(i);
        const std::string bytes(1, char(i));
        held.grid->AddValueRow({{cases[i].value}, {Variant(note)}, {Variant::FromData(bytes)}});
        const auto style = uint8_t(ValueText::KindOf(cases[i].value));
        texts.grid->AddStyledRow({cases[i].shown, note, "x'" + Hex::Of(bytes) + "'"},
                                 {style, 0, Listbox::StyleBlob}, {cases[i].exact, note, bytes});
    }
    for (int64_t r = 0; r < int64_t(cases.size()); ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            ListboxBase& a = *held.grid;
            ListboxBase& b = *texts.grid;
            if (c == 0) {
                EXPECT_EQ(a.CellView(r, c), cases[size_t(r)].shown);
            }
            EXPECT_EQ(a.CellView(r, c), b.CellView(r, c));
            EXPECT_EQ(a.CellExactView(r, c), b.CellExactView(r, c));
            EXPECT_EQ(a.CellStyle(r, c), b.CellStyle(r, c));
            EXPECT_EQ(a.ExportField(r, c), b.ExportField(r, c));
            EXPECT_EQ(a.CellHelpText(r, c), b.CellHelpText(r, c));
            EXPECT_EQ(a.EditText(r, c), b.EditText(r, c));
            EXPECT_EQ(a.IsNullCell(r, c), b.IsNullCell(r, c));
            const FieldValueView va = a.CellValue(r, c), vb = b.CellValue(r, c);
            EXPECT_EQ(va.type, vb.type);
            EXPECT_EQ(va.integer, vb.integer);
            EXPECT_EQ(std::memcmp(&va.real, &vb.real, sizeof(double)), 0);
            EXPECT_EQ(va.bytes, vb.bytes);
        }
    }
    for (int direction : {1, -1})
        EXPECT_EQ(held.grid->SortOrder(0, direction), texts.grid->SortOrder(0, direction));
    FolderItem dir = TestSupport::NewTempFolder("export");
    held.grid->ExportData(dir.Child("held.txt"));
    texts.grid->ExportData(dir.Child("texts.txt"));
    EXPECT_EQ(ReadFile(dir.Child("held.txt")), ReadFile(dir.Child("texts.txt")));
    // A value written into a cell shows as a loaded one does.
    held.grid->SetValueCell(1, 1, {Variant(0x1.5555555555555p-2)});
    EXPECT_EQ(held.grid->CellView(1, 1), "0.3333");
    EXPECT_EQ(held.grid->CellExactView(1, 1), "0.3333333333333333");
    EXPECT_EQ(held.grid->CellView(1, 0), "0");
}
