// The import dialog (detected settings, the live preview, the choice it
// gives back) and the export dialog (tables ticked, CSV settings).
#include "dialogs/ExportDataWindow.h"
#include "dialogs/ImportCSVWindow.h"

#include "DialogTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <fstream>

namespace {

// Drives the import and export dialogs as a user would, by menus, fields and clicks, and then
// reads the options they give back. Csv writes the input into the test's temporary folder, the
// dialog is made and shown on it, and its preview, note and messages are compared before a button
// closes it. Options are read after closing, which works because the test still holds the window's
// shared pointer.
class ImportExportWindowsTest : public DialogTest {
protected:
    FolderItem Csv(const std::string& name, const std::string& bytes) {
        FolderItem f = mFolder.Child(name);
        // Binary mode keeps the bytes as given; in text mode Windows would turn each \n into \r\n
        // and change what the dialog detects.
        std::ofstream(f.NativePath(), std::ios::binary) << bytes;
        return f;
    }
    static std::vector<std::string> Headings(Listbox& list) {
        std::vector<std::string> out;
        for (int c = 0; c < list.ColumnCount(); ++c)
            out.push_back(list.Heading(c));
        return out;
    }
};

TEST_F(ImportExportWindowsTest, StartsFromTheDetectedSettingsAndPreviewsAsTheyChange) {
    // The data is chosen to mislead a simple count: one semicolon stands inside quotes, and 1,5
    // holds a comma that is not a separator.
    FolderItem file = Csv("prices.csv", "name;price\n\"x;y\";1,5\nz;2\n");
    auto w = Shown(Window::New<ImportCSVWindow>(file, std::vector<std::string>{"prices"}));
    EXPECT_EQ(w->SeparatorMenu()->Text(), "Semicolon");
    EXPECT_EQ(w->EncodingMenu()->Text(), "UTF-8");
    EXPECT_TRUE(w->HeaderCheck()->Value());
    EXPECT_EQ(w->TableField()->Text(), "prices_2") << "the name is taken";
    EXPECT_TRUE(w->TableField()->Visible());
    EXPECT_FALSE(w->TableMenu()->Visible());
    EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Import");
    // The same list control is refilled on each change of setting, so this reference is good for
    // the whole test.
    Listbox& preview = *w->PreviewList();
    EXPECT_EQ(Headings(preview), (std::vector<std::string>{"name", "price"}));
    ASSERT_EQ(preview.RowCount(), 2);
    EXPECT_EQ(preview.RowTexts(0), (std::vector<std::string>{"x;y", "1,5"}));

    // The header row becomes data; another separator cuts the rows anew.
    GuiTest::Click(*w->HeaderCheck());
    EXPECT_EQ(Headings(preview), (std::vector<std::string>{"Column1", "Column2"}));
    EXPECT_EQ(preview.RowCount(), 3);
    // Cut at commas, the three lines have 1, 2 and 1 fields. The widest one sets the number of
    // columns, hence still two headings, and it is the one row that the note below counts as
    // different from the first.
    w->SeparatorMenu()->SetListIndex(0);
    EXPECT_EQ(Headings(preview), (std::vector<std::string>{"Column1", "Column2"}));
    // Text after a closing quote stays with its field.
    EXPECT_EQ(preview.RowTexts(1), (std::vector<std::string>{"x;y;1", "5"}));
    EXPECT_EQ(w->PreviewNote()->Text(),
              "1 row of the preview have another number of fields than the first.");
    // The last choice hands the separator over to the text field. While that is empty the note
    // asks for a character; typing the semicolon brings the three rows back.
    w->SeparatorMenu()->SetListIndex(4);
    w->OtherSeparatorField()->SetText("");
    EXPECT_EQ(w->PreviewNote()->Text(), "Type the separator: one character.");
    w->OtherSeparatorField()->SetText(";");
    EXPECT_EQ(preview.RowCount(), 3);

    // These settings differ from what the dialog started with where the checks below need it, so
    // the options must come from the controls and not from defaults.
    w->TrimCheck()->SetValue(true);
    w->EmptyMenu()->SetListIndex(1);
    w->RaggedMenu()->SetListIndex(1);
    w->TableField()->SetText("bought");
    GuiTest::Click(*w->OKCancelControl1()->LeftButton());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->Cancelled);
    const CsvImportOptions& o = w->Options();
    EXPECT_EQ(o.Format.Separator, ';');
    EXPECT_EQ(o.Format.Quote, '"');
    EXPECT_TRUE(o.Format.Trim);
    // The click on the header box near the start of the test is still in force.
    EXPECT_FALSE(o.Header);
    EXPECT_FALSE(o.EmptyAsNull);
    EXPECT_TRUE(o.SkipRagged);
    EXPECT_TRUE(o.NewTable);
    EXPECT_EQ(o.Table, "bought");
}

TEST_F(ImportExportWindowsTest, StartsOnTheSelectedTable) {
    FolderItem file = Csv("data.csv", "a,b\n1,2\n");
    const std::vector<std::string> tables{"one", "two"};
    struct Case {
        const char* selected;
        bool newTable;
        std::string table;
    };
    // Only a selected table that is in the list makes the dialog start on an existing one. No
    // selection, or a name not in the list, leads to a new table named after the file, data.csv
    // giving "data".
    const Case cases[] = {{"two", false, "two"}, {"", true, "data"}, {"gone", true, "data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        auto w = Shown(Window::New<ImportCSVWindow>(file, tables, c.selected));
        EXPECT_EQ(w->TableMenu()->Visible(), !c.newTable);
        // Confirmed without touching anything, so the options show the dialog's starting state.
        GuiTest::Click(*w->OKCancelControl1()->LeftButton());
        ASSERT_FALSE(w->IsOpen());
        EXPECT_EQ(w->Options().NewTable, c.newTable);
        EXPECT_EQ(w->Options().Table, c.table);
    }
}

TEST_F(ImportExportWindowsTest, IntoAnExistingTableAndWhatItRefuses) {
    FolderItem file = Csv("data.csv", "a\n\"open\n");
    auto w = Shown(Window::New<ImportCSVWindow>(file, std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(w->PreviewNote()->Text(),
              "The quoted field that starts on line 2 has no closing quote");
    // Spaces alone count as no name: the dialog shows the message and stays open, so the test can
    // go on with the same window.
    w->TableField()->SetText("  ");
    GuiTest::Click(*w->OKCancelControl1()->LeftButton());
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The new table needs a name."}));

    // The second target is an existing table; the name field gives way to the table and match
    // menus.
    w->TargetMenu()->SetListIndex(1);
    EXPECT_FALSE(w->TableField()->Visible());
    EXPECT_TRUE(w->TableMenu()->Visible());
    EXPECT_TRUE(w->MatchMenu()->Visible());
    w->TableMenu()->SetListIndex(1);
    w->MatchMenu()->SetListIndex(1);
    // The file still has its open quote, yet the dialog accepts: the note about the preview does
    // not hold back the choice.
    GuiTest::Click(*w->OKCancelControl1()->LeftButton());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->Options().NewTable);
    EXPECT_EQ(w->Options().Table, "two");
    EXPECT_FALSE(w->Options().MatchByName);

    auto cancelled = Shown(Window::New<ImportCSVWindow>(file, std::vector<std::string>{}));
    GuiTest::Click(*cancelled->OKCancelControl1()->RightButton());
    EXPECT_TRUE(cancelled->Cancelled);
}

TEST_F(ImportExportWindowsTest, AHugeFieldShowsItsFirstPartAndTheDialogGoesOn) {
    // One field of 8 MB (quoted, with a line break) between short ones.
    std::string huge = "start\r\n";
    // The text starts at 7 bytes and grows by 16, so it ends at 8,388,615 bytes, just past 8 MB.
    while (huge.size() < (8u << 20))
        huge += "0123456789abcdef";
    FolderItem file = Csv("huge.csv", "id,body,tail\n1,\"" + huge + "\",end\n2,short,x\n");
    auto w = Shown(Window::New<ImportCSVWindow>(file, std::vector<std::string>{}));
    Listbox& preview = *w->PreviewList();
    ASSERT_EQ(preview.RowCount(), 2);
    const std::vector<std::string> first = preview.RowTexts(0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[2], "end");
    // The cell holds the field's first part and a mark that it goes on.
    EXPECT_LE(Text::Length(first[1]), CsvImporter::PreviewFieldBytes + 1);
    // The line break \r\n shows as a single arrow sign, so "start" is followed by one character
    // and then the digits. The 1 added to the limit above is for the ellipsis at the end.
    EXPECT_TRUE(Text::StartsWith(first[1], "start\u21B50123456789abcdef", false))
        << first[1].substr(0, 40);
    EXPECT_TRUE(Text::EndsWith(first[1], "\u2026", false));
    // The row after the huge field is intact, so reading went on past the whole field and not just
    // past the part shown.
    EXPECT_EQ(preview.RowTexts(1), (std::vector<std::string>{"2", "short", "x"}));
    // A change of setting reads the preview again; Cancel closes it.
    GuiTest::Click(*w->TrimCheck());
    ASSERT_EQ(preview.RowCount(), 2);
    EXPECT_LE(Text::Length(preview.RowTexts(0)[1]), CsvImporter::PreviewFieldBytes + 1);
    GuiTest::Click(*w->OKCancelControl1()->RightButton());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(w->Cancelled);
}

TEST_F(ImportExportWindowsTest, TheExportDialogGivesTheTicksAndTheCsvSettings) {
    auto w = Shown(Window::New<ExportDataWindow>(ExportDataWindow::Kind::TablesAsCSV,
                                                 std::vector<std::string>{"t1", "t2"},
                                                 std::vector<std::string>{"T2"}));
    EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Export");
    // The table to tick was given as "T2": the match ignores case, and the result has the spelling
    // of the list.
    EXPECT_EQ(w->TickedTables(), (std::vector<std::string>{"t2"}));
    ListboxTest::ClickCell(*w->TableList(), 0, 0);
    EXPECT_EQ(w->TickedTables(), (std::vector<std::string>{"t1", "t2"}));
    w->SeparatorMenu()->SetListIndex(2);
    w->QuoteMenu()->SetListIndex(2);
    w->LineEndMenu()->SetListIndex(1);
    w->EncodingMenu()->SetListIndex(2);
    GuiTest::Click(*w->HeaderCheck());
    // The options can be read while the dialog is open; no button has been clicked yet. A quote of
    // '\0' stands for the menu's choice of no quoting.
    CsvExportOptions o = w->CsvOptions();
    EXPECT_EQ(o.Separator, '\t');
    EXPECT_EQ(o.Quote, '\0');
    EXPECT_EQ(o.LineEnd, "\n");
    EXPECT_EQ(o.Encoding, TextEncoding::UTF16LE);
    EXPECT_FALSE(o.Header);
    // Controls that do not belong to the dialog's kind are null, so callers have to test them
    // before use. The dump below has no separator menu and the query no table list.
    EXPECT_FALSE(w->SchemaOnlyCheck());

    // Nothing ticked: nothing to export.
    ListboxTest::ClickCell(*w->TableList(), 0, 0);
    // Both tables were ticked, so these two clicks take both ticks away.
    ListboxTest::ClickCell(*w->TableList(), 1, 0);
    GuiTest::Click(*w->OKCancelControl1()->LeftButton());
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Tick at least one table to export."}));

    auto dump = Shown(Window::New<ExportDataWindow>(ExportDataWindow::Kind::SQLDump,
                                                    std::vector<std::string>{"a"},
                                                    std::vector<std::string>{"a"}));
    EXPECT_FALSE(dump->SeparatorMenu());
    GuiTest::Click(*dump->SchemaOnlyCheck());
    GuiTest::Click(*dump->OKCancelControl1()->LeftButton());
    EXPECT_FALSE(dump->IsOpen());
    EXPECT_TRUE(dump->SchemaOnly());
    auto query = Shown(Window::New<ExportDataWindow>(ExportDataWindow::Kind::QueryAsCSV,
                                                     std::vector<std::string>{},
                                                     std::vector<std::string>{}));
    EXPECT_FALSE(query->TableList());
    // Without a table list there is nothing to tick, and the dialog accepts at once.
    GuiTest::Click(*query->OKCancelControl1()->LeftButton());
    EXPECT_FALSE(query->IsOpen());
}

} // namespace
