/*
 * Lets the user settle how a CSV file is read and where its rows go. The constructor guesses the
 * settings from the file, and CreateControls puts those guesses into the controls, which hold the
 * state from then on. CurrentOptions turns the controls back into a CsvImportOptions, and both
 * RefreshPreview and the Import button go through it, so the preview and the accepted options come
 * from the same reading. A separator of '\0' stands for a missing or unusable one in both.
 */
#include "dialogs/ImportCSVWindow.h"

#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {

// Matched by index with kSeparatorChars, which has no entry for the last row. A new separator goes
// into both at the same place, before "Other", and the bound of 4 in CurrentOptions moves with it.
const std::vector<std::string> kSeparators = {"Comma", "Semicolon", "Tab", "Pipe", "Other"};
const char kSeparatorChars[] = {',', ';', '\t', '|'};
const std::vector<std::string> kQuotes = {"\"", "'", "None"};
const std::vector<std::string> kEncodings = {"UTF-8", "UTF-8 with BOM", "UTF-16 with BOM",
                                             "Latin-1"};

// The reverse of the switch in CurrentOptions; both follow the rows of kEncodings. The two UTF-16
// byte orders share row 2, so the row alone can't tell them apart and CurrentOptions looks at
// mDetected again. An encoding without a row starts as UTF-8.
int EncodingIndex(TextEncoding e) {
    switch (e) {
    case TextEncoding::UTF8:
        return 0;
    case TextEncoding::UTF8BOM:
        return 1;
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE:
        return 2;
    case TextEncoding::Latin1:
        return 3;
    default:
        return 0;
    }
}

// What a cell of the preview shows: line ends and tabs as visible marks.
std::string PreviewText(const std::string& s) {
    // The pair goes first: "a\r\nb" gets one mark, where replacing "\n" or "\r" first would leave
    // two.
    std::string out = Text::ReplaceAll(s, "\r\n", "\u21B5");
    out = Text::ReplaceAll(out, "\n", "\u21B5");
    out = Text::ReplaceAll(out, "\r", "\u21B5");
    return Text::ReplaceAll(out, "\t", "\u21E5");
}

} // namespace

ImportCSVWindow::ImportCSVWindow(FolderItem file, std::vector<std::string> tables,
                                 std::string selected)
    : mFile(std::move(file)), mTables(std::move(tables)), mSelected(std::move(selected)) {
    // A failed detection leaves mDetected at its defaults and drops the message; RefreshPreview
    // reads the file itself and shows the error of that reading.
    std::string error;
    if (auto detected = CsvImporter::Detect(mFile, error))
        mDetected = *detected;
    // Set after the assignment above, which replaces the whole struct, the table name included.
    mDetected.Table = CsvImporter::ProposedTableName(mFile.Name(), mTables);
}

void ImportCSVWindow::Layout() {
    SetTitle("Import Table from CSV File");
    SetBounds(100, 100, 700, 540);
    SetMinimumSize(600, 400);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, true, false);
}

// Takes the next tab index, as AddPopup does, so the tab order follows the order of the calls in
// CreateControls.
std::shared_ptr<Label> ImportCSVWindow::AddLabel(const std::string& text, int left, int top,
                                                 int width) {
    auto label = std::make_shared<Label>();
    AddControl(label);
    label->SetBounds(left, top, width, 20);
    label->SetText(text);
    label->SetTabIndex(mTabIndex++);
    return label;
}

std::shared_ptr<PopupMenu> ImportCSVWindow::AddPopup(const std::string& name, int left, int top,
                                                     int width,
                                                     const std::vector<std::string>& rows) {
    auto menu = std::make_shared<PopupMenu>();
    menu->Name = name;
    AddControl(menu);
    menu->SetBounds(left, top, width, 24);
    for (const std::string& r : rows)
        menu->AddRow(r);
    menu->SetTabIndex(mTabIndex++);
    return menu;
}

void ImportCSVWindow::CreateControls() {
    AddOKCancelControl(488, 486, 0);
    AddLabel("File:", 20, 14, 80);
    AddLabel(VisibleText::Of(mFile.NativePath()), 100, 14, 580)->LockRight = true;

    auto separatorMenuLabel = AddLabel("Separator:", 20, 46, 80);
    mSeparatorMenu = AddPopup("SeparatorMenu", 100, 44, 120, kSeparators);
    separatorMenuLabel->SetBuddy(mSeparatorMenu);
    mOtherSeparatorField = std::make_shared<TextField>();
    mOtherSeparatorField->Name = "OtherSeparatorField";
    AddControl(mOtherSeparatorField);
    mOtherSeparatorField->SetBounds(225, 45, 40, 22);
    mOtherSeparatorField->SetTabIndex(mTabIndex++);
    // The fields no label is linked to are named for a screen reader.
    mOtherSeparatorField->SetAccessibleName("Other separator");
    auto quoteMenuLabel = AddLabel("Quote:", 285, 46, 55);
    mQuoteMenu = AddPopup("QuoteMenu", 340, 44, 80, kQuotes);
    quoteMenuLabel->SetBuddy(mQuoteMenu);
    auto encodingMenuLabel = AddLabel("Encoding:", 435, 46, 70);
    mEncodingMenu = AddPopup("EncodingMenu", 505, 44, 175, kEncodings);
    encodingMenuLabel->SetBuddy(mEncodingMenu);

    mHeaderCheck = std::make_shared<CheckBox>();
    mHeaderCheck->Name = "HeaderCheck";
    AddControl(mHeaderCheck);
    mHeaderCheck->SetBounds(20, 78, 260, 20);
    mHeaderCheck->SetCaption("First row holds the column names");
    mHeaderCheck->SetTabIndex(mTabIndex++);
    mTrimCheck = std::make_shared<CheckBox>();
    mTrimCheck->Name = "TrimCheck";
    AddControl(mTrimCheck);
    mTrimCheck->SetBounds(290, 78, 130, 20);
    mTrimCheck->SetCaption("Trim spaces");
    mTrimCheck->SetTabIndex(mTabIndex++);
    auto emptyMenuLabel = AddLabel("Empty fields:", 420, 78, 85);
    mEmptyMenu = AddPopup("EmptyMenu", 505, 76, 175, {"NULL", "Empty text ('')"});
    emptyMenuLabel->SetBuddy(mEmptyMenu);

    auto targetMenuLabel = AddLabel("Into:", 20, 112, 80);
    mTargetMenu = AddPopup("TargetMenu", 100, 110, 160, {"A new table", "An existing table"});
    targetMenuLabel->SetBuddy(mTargetMenu);
    mTableField = std::make_shared<TextField>();
    mTableField->Name = "TableField";
    AddControl(mTableField);
    mTableField->SetBounds(270, 111, 220, 22);
    mTableField->SetTabIndex(mTabIndex++);
    mTableField->SetAccessibleName("New table name");
    // Stands in the same place as mTableField; ShowTarget shows one of the two.
    mTableMenu = AddPopup("TableMenu", 270, 110, 220, {});
    for (const std::string& t : mTables)
        mTableMenu->AddRow(t);
    mTableMenu->SetAccessibleName("Existing table");
    mMatchMenu = AddPopup("MatchMenu", 500, 110, 180, {"Columns by name", "Columns by position"});
    mMatchMenu->SetAccessibleName("Match columns");

    auto raggedMenuLabel = AddLabel("Ragged rows:", 20, 146, 88);
    mRaggedMenu = AddPopup("RaggedMenu", 110, 144, 200, {"Stop the import", "Skip them"});
    raggedMenuLabel->SetBuddy(mRaggedMenu);

    mPreviewList = std::make_shared<Listbox>();
    mPreviewList->Name = "PreviewList";
    AddControl(mPreviewList);
    mPreviewList->SetBounds(20, 180, 660, 270);
    mPreviewList->LockRight = true;
    mPreviewList->LockBottom = true;
    mPreviewList->SetTabIndex(mTabIndex++);
    mPreviewList->SetAccessibleName("Preview");
    mPreviewNote = AddLabel("", 20, 456, 660);
    mPreviewNote->Name = "PreviewNote";
    mPreviewNote->LockRight = true;
    mPreviewNote->LockBottom = true;
    mPreviewNote->LockTop = false;

    // The detected settings.
    auto sep = std::find(std::begin(kSeparatorChars), std::end(kSeparatorChars),
                         mDetected.Format.Separator);
    // A semicolon is found at index 1, its row in the menu. A separator that is none of the four
    // gives the end, index 4, which is the row "Other".
    mSeparatorMenu->SetListIndex(int(sep - std::begin(kSeparatorChars)));
    mQuoteMenu->SetListIndex(0);
    mEncodingMenu->SetListIndex(EncodingIndex(mDetected.Encoding));
    mHeaderCheck->SetValue(mDetected.Header);
    mEmptyMenu->SetListIndex(0);
    // The table selected in the window, when there is one, else a new table.
    const auto selected = std::find(mTables.begin(), mTables.end(), mSelected);
    // An empty name, or one not among the tables, falls back to a new table. With tables a, b, c
    // and b selected, the target is an existing table and the table menu starts at row 1.
    const bool onSelected = !mSelected.empty() && selected != mTables.end();
    mTargetMenu->SetListIndex(onSelected ? 1 : 0);
    mTableField->SetText(mDetected.Table);
    if (!mTables.empty())
        mTableMenu->SetListIndex(onSelected ? int(selected - mTables.begin()) : 0);
    mMatchMenu->SetListIndex(0);
    mRaggedMenu->SetListIndex(0);
    ShowTarget();
    RefreshPreview();

    // Connected after the controls are filled, so setting them can't read the file once for each
    // setting; the first preview is asked for directly above.
    auto refresh = [this] { RefreshPreview(); };
    mSeparatorMenu->Change = refresh;
    mOtherSeparatorField->TextChanged = refresh;
    mQuoteMenu->Change = refresh;
    mEncodingMenu->Change = refresh;
    mHeaderCheck->Action = refresh;
    mTrimCheck->Action = refresh;
    mTargetMenu->Change = [this] { ShowTarget(); };
}

// Nothing is cleared when the target changes, so a typed name survives a switch to an existing
// table and back. Matching columns has a meaning for an existing table only, so its menu is hidden
// for a new one.
void ImportCSVWindow::ShowTarget() {
    const bool existing = mTargetMenu->ListIndex() == 1;
    mTableField->SetVisible(!existing);
    mTableMenu->SetVisible(existing);
    mMatchMenu->SetVisible(existing);
}

// Built anew from the controls on each call and may return options that can't be used; the Import
// action does the refusing. A menu without a selection counts as its first row, except the
// separator menu, where it counts as "Other".
CsvImportOptions ImportCSVWindow::CurrentOptions() const {
    CsvImportOptions o;
    const int sep = mSeparatorMenu->ListIndex();
    if (sep >= 0 && sep < 4) {
        o.Format.Separator = kSeparatorChars[sep];
    } else {
        // The length is in bytes: "#" passes, while an empty field, "::" or an é, two bytes in
        // UTF-8, gives '\0'.
        const std::string other = mOtherSeparatorField->Text();
        o.Format.Separator = other.size() == 1 ? other[0] : '\0';
    }
    const int quote = mQuoteMenu->ListIndex();
    o.Format.Quote = quote == 1 ? '\'' : quote == 2 ? '\0' : '"';
    o.Format.Trim = mTrimCheck->Value();
    switch (mEncodingMenu->ListIndex()) {
    case 1:
        o.Encoding = TextEncoding::UTF8BOM;
        break;
    case 2:
        // The byte-order mark tells the byte order; a file without one is
        // taken as little-endian.
        o.Encoding = mDetected.Encoding == TextEncoding::UTF16BE ? TextEncoding::UTF16BE
                                                                 : TextEncoding::UTF16LE;
        break;
    case 3:
        o.Encoding = TextEncoding::Latin1;
        break;
    default:
        o.Encoding = TextEncoding::UTF8;
    }
    o.Header = mHeaderCheck->Value();
    o.EmptyAsNull = mEmptyMenu->ListIndex() != 1;
    o.NewTable = mTargetMenu->ListIndex() != 1;
    o.Table = o.NewTable ? mTableField->Text() : mTableMenu->Text();
    o.MatchByName = mMatchMenu->ListIndex() != 1;
    o.SkipRagged = mRaggedMenu->ListIndex() == 1;
    return o;
}

void ImportCSVWindow::RefreshPreview() {
    CsvImportOptions o = CurrentOptions();
    mPreviewList->DeleteAllRows();
    if (o.Format.Separator == '\0') {
        mPreviewList->SetColumnCount(1);
        mPreviewNote->SetText("Type the separator: one character.");
        return;
    }
    std::string error;
    // With a header one more record is read, 21 instead of 20, since the first one becomes the
    // headings.
    std::vector<std::vector<std::string>> rows =
        CsvImporter::Preview(mFile, o, PreviewRecords + (o.Header ? 1 : 0), error);
    // The widest record sets the width, at least 1 even without rows. PreviewColumns then caps
    // what is drawn: 130 fields give columns 130 and shown 100.
    size_t columns = 1;
    for (const auto& r : rows)
        columns = std::max(columns, r.size());
    const int shown = int(std::min<size_t>(columns, PreviewColumns));
    mPreviewList->SetColumnCount(shown);
    mPreviewList->SetHasHeading(true);
    std::vector<std::string> header;
    if (o.Header && !rows.empty())
        header = rows.front();
    std::vector<std::string> names = CsvImporter::ColumnNames(header, columns);
    for (int c = 0; c < shown; ++c)
        mPreviewList->SetHeading(c, VisibleText::Of(names[size_t(c)]));
    size_t ragged = 0;
    // Starts past the header record. Short records are filled up with empty cells and long ones
    // cut at shown. Field counts are compared with the first record, header or not: under a header
    // of 3 fields, a record of 2 or of 4 counts as ragged.
    for (size_t i = o.Header ? 1 : 0; i < rows.size(); ++i) {
        std::vector<std::string> texts;
        for (int c = 0; c < shown; ++c)
            texts.push_back(size_t(c) < rows[i].size() ? PreviewText(rows[i][size_t(c)]) : "");
        mPreviewList->AddRow(texts);
        ragged += rows[i].size() != rows.front().size() ? 1 : 0;
    }
    // One message by rank: a read error, then an empty result, then ragged rows. The remark on
    // hidden columns is added to whichever stands.
    std::string note;
    if (!error.empty())
        note = error;
    else if (rows.empty())
        note = "The file holds no rows.";
    else if (ragged)
        note = std::to_string(ragged) + (ragged == 1 ? " row" : " rows") +
               " of the preview have another number of fields than the first.";
    if (columns > size_t(shown))
        note += (note.empty() ? "" : " ") + std::string("The preview shows the first ") +
                std::to_string(shown) + " of " + std::to_string(columns) + " columns.";
    mPreviewNote->SetText(note);
}

// Stops at the first failed check and leaves the dialog open with its settings. What the preview
// note says is not looked at, so ragged rows don't hold up the import here.
void ImportCSVWindow::OKCancelControl1_OKAction(OKCancelControl&) {
    CsvImportOptions o = CurrentOptions();
    if (o.Format.Separator == '\0') {
        MessageBox::Show("The separator must be one character.");
        return;
    }
    // A quote of "None" is '\0' too, but a '\0' separator has returned above, so this catches real
    // clashes, such as ' typed under "Other" with ' as the quote.
    if (o.Format.Separator == o.Format.Quote) {
        MessageBox::Show("The separator and the quote must differ.");
        return;
    }
    if (Text::Trim(o.Table).empty()) {
        MessageBox::Show(o.NewTable ? "The new table needs a name."
                                    : "The database has no table to import into.");
        return;
    }
    // Stored before closing, for the caller to read through Options(); a refused attempt leaves
    // mOptions as it was.
    mOptions = o;
    CloseDialog();
}

void ImportCSVWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonText("Import");
}
