#include "pages/ListboxBase.h"

#include "app/DialogFolders.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"
#include "platform/Yield.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// A field that holds a tab, a line end or a double quote goes between double
// quotes with its quotes doubled, as spreadsheet programs read tab-separated
// text; any other field is written as it is.
void AppendField(std::string& out, std::string_view field) {
    if (field.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char ch : field) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

constexpr Color kAlternateRowColor = Color::FromRGB(0xEDF3FE);
// The shadow colour of three-dimensional control edges.
constexpr Color kDarkBevelColor = Color::FromRGB(0xA0A0A0);

// Three-line cells: the outer lines are grey and the middle one takes the
// colour its column gives it (the fourth column red, the fifth green, any
// other black); a selected row draws all three white.
constexpr Color kSelectedLinesColor = Color::FromRGB(0xFFFFFF);
constexpr Color kOuterLineColor = Color::FromRGB(0x808080);
constexpr Color kMiddleLineColor = Color::FromRGB(0x000000);
struct ColumnLineColor {
    int column;
    Color color;
};
constexpr ColumnLineColor kMiddleLineColumnColors[] = {
    {3, Color::FromRGB(0xFF0000)},
    {4, Color::FromRGB(0x008000)},
};

Color MiddleLineColor(int column) {
    for (const ColumnLineColor& c : kMiddleLineColumnColors)
        if (c.column == column)
            return c.color;
    return kMiddleLineColor;
}

ArrayPtr NewLineArray() {
    return std::make_shared<Array>(4);
}
} // namespace

ListboxBase::ListboxBase() {
    BindMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
}

bool ListboxBase::Event_CellBackgroundPaint(Graphics& g, int64_t row, int column) {
    if (AlternateHighlight && row % 2 == 0 && !Selected(row)) {
        g.ForeColor = kAlternateRowColor;
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
    }
    if (HighlightSelectedCell && row == mLastRow && column == mLastColumn) {
        g.ForeColor = kDarkBevelColor;
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
    }
    bool answer = CellBackgroundPaint.Raise(g, row, column);
    if (AlternateHighlight || HighlightSelectedCell)
        return true;
    return answer;
}

bool ListboxBase::Event_CellClick(int64_t row, int column, int x, int y) {
    mLastRow = row;
    mLastColumn = column;
    return CellClick.Raise(row, column, x, y);
}

bool ListboxBase::Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) {
    if (!MultilineRows)
        return false;
    Variant tag = CellTag(row, column);
    ArrayPtr lines = tag.ArrayValue();
    if (!lines)
        throw NilObjectException("The cell has no line array.");
    auto line = [&](size_t n) { return n < lines->size() ? (*lines)[n].StringValue() : ""; };
    bool selected = Selected(row);
    bool right = ColumnAlignment(column) == AlignRight;
    auto place = [&](const std::string& text) { return right ? x - g.StringWidth(text) : x; };

    g.ForeColor = kSelectedLinesColor;
    g.TextSize = 10;
    if (!selected)
        g.ForeColor = kOuterLineColor;
    std::string one = line(1);
    double offset = 2;
    if (g.StringWidth(one) > g.Width())
        g.DrawString(one, place(one), g.TextSize + offset, g.Width());
    else
        g.DrawString(one, place(one), g.TextSize + offset);

    offset = std::trunc(g.TextSize + 4);
    g.TextSize = 14;
    if (!selected)
        g.ForeColor = MiddleLineColor(column);
    std::string two = line(2);
    g.DrawString(two, place(two), g.TextSize + offset);

    offset = std::trunc(g.TextSize + offset + 4);
    g.TextSize = 10;
    if (!selected)
        g.ForeColor = kOuterLineColor;
    std::string three = line(3);
    g.DrawString(three, place(three), g.TextSize + offset);

    CellTextPaint.Raise(g, row, column, x, y);
    return true;
}

bool ListboxBase::_EditCopy_Action() {
    if (HighlightSelectedCell && mLastRow >= 0 && mLastColumn >= 0) {
        Clipboard::SetText(FullCell(mLastRow, int(mLastColumn)));
        return true;
    }
    int64_t row = ListIndex();
    if (row < 0)
        return true;
    std::string text;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (c > 0)
            text += '\t';
        text += FullCell(row, c);
        Cooperative::YieldPoint();
    }
    Clipboard::SetText(text);
    return true;
}

void ListboxBase::AddRow(const std::string& text) {
    AddRow(std::vector<std::string>{text});
}

std::string ListboxBase::DisplayText(std::string_view text) {
    if (text.size() <= DisplayTextLimit)
        return std::string(text);
    // Back off to the first byte of a UTF-8 sequence, so no character is
    // split.
    size_t end = DisplayTextLimit;
    for (int back = 0; back < 3 && end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80; ++back)
        --end;
    std::string out(text.substr(0, end));
    out += "\u2026";
    return out;
}

bool ListboxBase::IsCut(int64_t row, int column) const {
    auto it = mCutCells.find(row);
    return it != mCutCells.end() && it->second.count(column) > 0;
}

std::string ListboxBase::FullCell(int64_t row, int column) {
    auto it = mCutCells.find(row);
    if (it != mCutCells.end() && column < ColumnCount()) {
        auto c = it->second.find(column);
        if (c != it->second.end()) {
            if (!c->second.empty())
                return c->second;
            std::string text;
            if (CellFullText.Raise(row, column, text))
                return text;
        }
    }
    return Listbox::Cell(row, column);
}

std::string ListboxBase::EditText(int64_t row, int column) {
    return FullCell(row, column);
}

void ListboxBase::NoteCut(int64_t row, int column, const std::string& text, bool keep) {
    mCutCells[row][column] = keep ? text : std::string();
}

void ListboxBase::SetCutCell(int64_t row, int column, const std::string& text, bool keep) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return;
    auto it = mCutCells.find(row);
    if (it != mCutCells.end()) {
        it->second.erase(column);
        if (it->second.empty())
            mCutCells.erase(it);
    }
    if (text.size() <= DisplayTextLimit) {
        SetCell(row, column, text);
        return;
    }
    SetCell(row, column, DisplayText(text));
    NoteCut(row, column, text, keep);
}

void ListboxBase::Event_CellAction(int64_t row, int column) {
    // The edit stored its whole text; the owner's handler reads it through
    // FullCell, so the copy is kept whatever KeepFullTexts says.
    // An edit that left its text as it was changed nothing: a cut cell
    // keeps its whole text.
    if (EditChangedCell() &&
        (CellView(row, column).size() > DisplayTextLimit || IsCut(row, column)))
        SetCutCell(row, column, Listbox::Cell(row, column), true);
    Listbox::Event_CellAction(row, column);
}

void ListboxBase::AddRow(const std::vector<std::string>& texts) {
    const int shownColumns = ColumnCount();
    size_t longest = 0;
    for (size_t i = 0; i < texts.size() && i < size_t(shownColumns); ++i)
        longest = std::max(longest, texts[i].size());
    if (longest <= DisplayTextLimit) {
        Listbox::AddRow(texts);
    } else {
        std::vector<std::string> shown;
        shown.reserve(texts.size());
        for (const std::string& t : texts)
            shown.push_back(DisplayText(t));
        Listbox::AddRow(shown);
        for (size_t i = 0; i < texts.size() && i < size_t(shownColumns); ++i)
            if (texts[i].size() > DisplayTextLimit)
                NoteCut(LastIndex(), int(i), texts[i], KeepFullTexts);
    }
    // The arrays themselves are made on first use (CellTag).
    const auto columns = uint16_t(std::min(ColumnCount(), 0xFFFF));
    if (mLineArrayRuns.empty() || mLineArrayRuns.back().columns != columns)
        mLineArrayRuns.push_back({mLineArrayRows, columns});
    ++mLineArrayRows;
    // Nothing of the list is read after the yield: it may run the event
    // loop, and an owner that loads rows may be released there with its grid.
    Cooperative::YieldPoint();
}

void ListboxBase::AddRowValues(const std::vector<std::string>* values) {
    AddRow(std::string());
    if (!values)
        return;
    for (size_t i = 0; i < values->size(); ++i) {
        Cell(LastIndex(), int64_t(i), 1, (*values)[i]);
        Cooperative::YieldPoint();
    }
}

void ListboxBase::Cell(int64_t row, int64_t column, int64_t slot, const std::string& text) {
    if (!MultilineRows) {
        SetCutCell(row, int(column), text, KeepFullTexts);
        return;
    }
    ArrayPtr lines = CellTag(row, int(column)).ArrayValue();
    if (!lines)
        throw NilObjectException("The cell has no line array.");
    if (slot < 0 || slot > 3 || size_t(slot) >= lines->size())
        throw OutOfBoundsException("Line slot out of range.");
    (*lines)[size_t(slot)] = Variant(text);
    SetCellTag(row, int(column), Variant(lines));
}

void ListboxBase::Clear() {
    mLastRow = -1;
    mLastColumn = -1;
    DeleteAllRows();
}

Variant ListboxBase::CellTag(int64_t row, int column) {
    Variant tag = Listbox::CellTag(row, column);
    if (!tag.IsNil() || column < 0 || column >= LineArrayColumns(row) || column >= ColumnCount())
        return tag;
    Variant lines(NewLineArray());
    SetCellTag(row, column, lines);
    return lines;
}

int ListboxBase::LineArrayColumns(int64_t row) const {
    if (row < 0 || row >= mLineArrayRows)
        return 0;
    // The last run that starts at or before the row.
    auto after =
        std::upper_bound(mLineArrayRuns.begin(), mLineArrayRuns.end(), row,
                         [](int64_t r, const LineArrayRun& run) { return r < run.firstRow; });
    return std::prev(after)->columns;
}

void ListboxBase::RemoveRow(int64_t row) {
    if (row >= 0 && row < mLineArrayRows) {
        // The runs after the row's start one row earlier; a run left without
        // rows goes, and two runs of one count that then meet become one.
        auto after =
            std::upper_bound(mLineArrayRuns.begin(), mLineArrayRuns.end(), row,
                             [](int64_t r, const LineArrayRun& run) { return r < run.firstRow; });
        for (auto it = after; it != mLineArrayRuns.end(); ++it)
            --it->firstRow;
        --mLineArrayRows;
        auto run = std::prev(after);
        const int64_t end = after == mLineArrayRuns.end() ? mLineArrayRows : after->firstRow;
        if (run->firstRow == end)
            after = mLineArrayRuns.erase(run);
        if (after != mLineArrayRuns.begin() && after != mLineArrayRuns.end() &&
            std::prev(after)->columns == after->columns)
            mLineArrayRuns.erase(after);
    }
    Listbox::RemoveRow(row); // ends an open edit first, at the old indexes
    if (row < 0 || mCutCells.empty())
        return;
    std::map<int64_t, std::map<int, std::string>> moved;
    for (auto& [r, cells] : mCutCells)
        if (r != row)
            moved.emplace(r > row ? r - 1 : r, std::move(cells));
    mCutCells.swap(moved);
}

ListboxBase::~ListboxBase() {
    StopExport();
}

void ListboxBase::StopExport() {
    if (mExportThread) {
        // Unwinds the export at once; its stream goes without renaming its
        // file into place.
        mExportThread->Kill();
        mExportThread.reset();
    }
}

void ListboxBase::DeleteAllRows() {
    StopExport();
    std::vector<LineArrayRun>().swap(mLineArrayRuns);
    mLineArrayRows = 0;
    mCutCells.clear();
    Listbox::DeleteAllRows();
}

void ListboxBase::ExportDataAskingForFile(const FolderItem& databaseFile) {
    SaveAsDialog dialog;
    dialog.SuggestedFileName = "data.txt";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Export, databaseFile);
    FolderItem file = dialog.ShowModalWithin(TrueWindow());
    if (!file.IsValid())
        return;
    DialogFolders::Remember(DialogFolders::Kind::Export, file);
    StopExport();
    // The grid owns the thread and kills it before it goes.
    mExportThread = std::make_shared<Thread>();
    mExportThread->RunEvent = [this, file] { ExportData(file); };
    mExportThread->Run();
}

void ListboxBase::ExportData(const FolderItem& file) {
    if (!file.IsValid())
        return;
    std::unique_ptr<TextOutputStream> out;
    try {
        out = TextOutputStream::Create(file);
    } catch (const IOException&) {
        MessageBox::Show("There was an error creating the export file.");
        return;
    }
    try {
        // Lines are gathered into a block of about a megabyte per write.
        const std::string& end = out->Delimiter;
        const int columns = ColumnCount();
        std::string block;
        block.reserve(size_t(1) << 20);
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                block += '\t';
            AppendField(block, Heading(c));
            Cooperative::YieldPoint();
        }
        block += end;
        // Rows removed at a yield are not written.
        for (int64_t r = 0; r < RowCount(); ++r) {
            for (int c = 0; c < columns && c < ColumnCount() && r < RowCount(); ++c) {
                if (c > 0)
                    block += '\t';
                if (IsCut(r, c))
                    AppendField(block, FullCell(r, c));
                else
                    AppendField(block, CellView(r, c));
                Cooperative::YieldPoint();
            }
            block += end;
            if (block.size() >= (size_t(1) << 20)) {
                out->Write(block);
                block.clear();
            }
            Cooperative::YieldPoint();
        }
        out->Write(block);
        out->Close();
    } catch (const IOException& e) {
        MessageBox::Show(std::string("There was an error writing the export file. ") + e.what());
    }
}

bool ListboxBase::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "AlternateHighlight"))
        AlternateHighlight = Layout::AsBool(value);
    else if (Text::EqualsIgnoreCase(name, "HighlightSelectedCell"))
        HighlightSelectedCell = Layout::AsBool(value);
    else if (Text::EqualsIgnoreCase(name, "MultilineRows"))
        MultilineRows = Layout::AsBool(value);
    else
        return Listbox::ApplySetting(name, value);
    return true;
}
