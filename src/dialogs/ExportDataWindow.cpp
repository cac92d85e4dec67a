/*
 * Asks what to export and how, without exporting anything itself. The Kind given at construction
 * decides the title and, through AsksTables and AsksCsv, which controls exist; those not needed
 * stay null, so the methods reading them test for that first. OK only checks that a table is
 * ticked and closes. The answers are not copied anywhere: TickedTables and CsvOptions work them
 * out from the controls on each call.
 */
#include "dialogs/ExportDataWindow.h"

#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/Label.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {

const char* WindowTitleFor(ExportDataWindow::Kind kind) {
    // With no default label, a compiler can warn about a Kind that has no case; the return at the
    // end serves a value that matches none.
    switch (kind) {
    case ExportDataWindow::Kind::TablesAsCSV:
        return "Export Tables as CSV";
    case ExportDataWindow::Kind::QueryAsCSV:
        return "Export Query Result as CSV";
    case ExportDataWindow::Kind::JSON:
        return "Export as JSON";
    case ExportDataWindow::Kind::SQLDump:
        return "Export Database as SQL Dump";
    }
    return "Export";
}

} // namespace

ExportDataWindow::ExportDataWindow(Kind kind, std::vector<std::string> tables,
                                   std::vector<std::string> ticked)
    : mKind(kind), mTables(std::move(tables)), mTicked(std::move(ticked)) {}

void ExportDataWindow::Layout() {
    SetTitle(WindowTitleFor(mKind));
    SetBounds(100, 100, 520, 420);
    SetMinimumSize(420, 300);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, true, false);
}

std::shared_ptr<PopupMenu> ExportDataWindow::AddPopup(const std::string& label,
                                                      const std::string& name, int top,
                                                      const std::vector<std::string>& rows) {
    // Beside the table list the options form a right-hand column: caption at 290, menu from 380 to
    // 500, 20 short of the window's 520. Without the list they start at 20. The locks follow the
    // same choice, so the column keeps to the edge it stands at when the window is resized.
    const int left = AsksTables() ? 290 : 20;
    auto caption = std::make_shared<Label>();
    AddControl(caption);
    caption->SetBounds(left, top + 2, 90, 20);
    caption->SetText(label);
    caption->LockLeft = !AsksTables();
    caption->LockRight = AsksTables();
    caption->SetTabIndex(mTabIndex++);
    auto menu = std::make_shared<PopupMenu>();
    menu->Name = name;
    AddControl(menu);
    menu->SetBounds(left + 90, top, 120, 24);
    menu->LockLeft = !AsksTables();
    menu->LockRight = AsksTables();
    for (const std::string& r : rows)
        menu->AddRow(r);
    // The first row is the default, so the order of rows passed in also decides what an untouched
    // window yields.
    menu->SetListIndex(0);
    menu->SetTabIndex(mTabIndex++);
    caption->SetBuddy(menu);
    return menu;
}

void ExportDataWindow::CreateControls() {
    AddOKCancelControl(308, 366, 0);
    if (AsksTables()) {
        mTableList = std::make_shared<CheckBoxListbox>();
        mTableList->Name = "TableList";
        mTableList->SetAccessibleName("Tables to Export");
        AddControl(mTableList);
        // Next to the CSV options the list ends at 270, 20 before their column. Alone it runs to
        // 500 and is locked to the right edge as well, to widen with the window.
        mTableList->SetBounds(20, 20, AsksCsv() ? 250 : 480, 330);
        mTableList->LockRight = !AsksCsv();
        mTableList->LockBottom = true;
        mTableList->SetColumnCount(2);
        mTableList->SetColumnType(0, CheckBoxListbox::TypeCheckbox);
        mTableList->SetColumnWidths("24,*");
        mTableList->SetHasHeading(true);
        mTableList->SetHeading(0, "");
        mTableList->SetHeading(1, "Table");
        mTableList->SetTabIndex(mTabIndex++);
        for (const std::string& t : mTables) {
            // The cell shows a form of the name made for display, which may differ from the real
            // one. Rows are added in the order of mTables, and TickedTables relies on that to get
            // back to the real name.
            mTableList->AddRow(std::vector<std::string>{"", VisibleText::Of(t)});
            // Compared without regard to case, as SQLite compares table names. A name in mTicked
            // that matches no table has no effect.
            const bool tick = std::any_of(mTicked.begin(), mTicked.end(), [&](const auto& x) {
                return Text::EqualsIgnoreCase(x, t);
            });
            mTableList->SetCellCheck(mTableList->LastIndex(), 0, tick);
        }
    }
    if (AsksCsv()) {
        // The rows of these menus are read back by position in CsvOptions, so adding or reordering
        // one means changing the matching choice there too.
        mSeparatorMenu =
            AddPopup("Separator:", "SeparatorMenu", 20, {"Comma", "Semicolon", "Tab", "Pipe"});
        mQuoteMenu = AddPopup("Quote:", "QuoteMenu", 54, {"\"", "'", "None"});
        mLineEndMenu = AddPopup("Line end:", "LineEndMenu", 88, {"CR LF", "LF"});
        mEncodingMenu = AddPopup("Encoding:", "EncodingMenu", 122,
                                 {"UTF-8", "UTF-8 with BOM", "UTF-16 with BOM", "Latin-1"});
        mHeaderCheck = std::make_shared<CheckBox>();
        mHeaderCheck->Name = "HeaderCheck";
        AddControl(mHeaderCheck);
        mHeaderCheck->SetBounds(AsksTables() ? 290 : 20, 158, 210, 20);
        mHeaderCheck->LockLeft = !AsksTables();
        mHeaderCheck->LockRight = AsksTables();
        mHeaderCheck->SetCaption("First row: the column names");
        mHeaderCheck->SetValue(true);
        mHeaderCheck->SetTabIndex(mTabIndex++);
    }
    if (mKind == Kind::SQLDump) {
        mSchemaOnly = std::make_shared<CheckBox>();
        mSchemaOnly->Name = "SchemaOnlyCheck";
        AddControl(mSchemaOnly);
        mSchemaOnly->SetBounds(20, 360, 110, 20);
        // Unlocked from the top and locked to the bottom, the check box moves down with the
        // window's lower edge instead of stretching.
        mSchemaOnly->LockTop = false;
        mSchemaOnly->LockBottom = true;
        mSchemaOnly->SetCaption("Schema only");
        mSchemaOnly->SetTabIndex(mTabIndex++);
    }
}

std::vector<std::string> ExportDataWindow::TickedTables() const {
    std::vector<std::string> out;
    if (!mTableList)
        return out;
    // Row i belongs to mTables[i]: with tables a, b, c and rows 0 and 2 ticked the result is a, c.
    // The second bound keeps the index inside mTables should the list have more rows.
    for (int64_t i = 0; i < mTableList->RowCount() && size_t(i) < mTables.size(); ++i)
        if (mTableList->CellCheck(i, 0))
            out.push_back(mTables[size_t(i)]);
    return out;
}

CsvExportOptions ExportDataWindow::CsvOptions() const {
    CsvExportOptions o;
    // Without CSV options the menus were never made, so the defaults are returned before any of
    // them is touched.
    if (!AsksCsv())
        return o;
    static const char separators[] = {',', ';', '\t', '|'};
    // A menu with no selection gives -1, which the clamp turns into 0, the comma. The upper bound
    // 3 is the array's last index and has to grow with it.
    o.Separator = separators[std::clamp(mSeparatorMenu->ListIndex(), 0, 3)];
    const int quote = mQuoteMenu->ListIndex();
    // '\0' stands for the row "None". Anything but rows 1 and 2, no selection included, gives the
    // double quote; the line end likewise falls back to CR LF.
    o.Quote = quote == 1 ? '\'' : quote == 2 ? '\0' : '"';
    o.LineEnd = mLineEndMenu->ListIndex() == 1 ? "\n" : "\r\n";
    static const TextEncoding encodings[] = {TextEncoding::UTF8, TextEncoding::UTF8BOM,
                                             TextEncoding::UTF16LE, TextEncoding::Latin1};
    o.Encoding = encodings[std::clamp(mEncodingMenu->ListIndex(), 0, 3)];
    o.Header = mHeaderCheck->Value();
    return o;
}

void ExportDataWindow::OKCancelControl1_OKAction(OKCancelControl&) {
    // AsksTables has to be tested too: a window without a table list also gets an empty result
    // from TickedTables and would otherwise refuse to close. Returning before CloseDialog keeps
    // the window open with its settings for another try.
    if (AsksTables() && TickedTables().empty()) {
        MessageBox::Show("Tick at least one table to export.");
        return;
    }
    CloseDialog();
}

void ExportDataWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonText("Export");
}
