#include "pages/ListboxBase.h"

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
constexpr Color kAlternateRowColor = Color::FromRGB(0xEDF3FE);
// The shadow colour of three-dimensional control edges.
constexpr Color kDarkBevelColor = Color::FromRGB(0xA0A0A0);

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

    g.ForeColor = Color::FromRGB(0xFFFFFF);
    g.TextSize = 10;
    if (!selected)
        g.ForeColor = Color::FromRGB(0x808080);
    std::string one = line(1);
    double offset = 2;
    if (g.StringWidth(one) > g.Width())
        g.DrawString(one, place(one), g.TextSize + offset, g.Width());
    else
        g.DrawString(one, place(one), g.TextSize + offset);

    offset = std::trunc(g.TextSize + 4);
    g.TextSize = 14;
    if (!selected)
        g.ForeColor = column == 3   ? Color::FromRGB(0xFF0000)
                      : column == 4 ? Color::FromRGB(0x008000)
                                    : Color::FromRGB(0x000000);
    std::string two = line(2);
    g.DrawString(two, place(two), g.TextSize + offset);

    offset = std::trunc(g.TextSize + offset + 4);
    g.TextSize = 10;
    if (!selected)
        g.ForeColor = Color::FromRGB(0x808080);
    std::string three = line(3);
    g.DrawString(three, place(three), g.TextSize + offset);

    CellTextPaint.Raise(g, row, column, x, y);
    return true;
}

bool ListboxBase::_EditCopy_Action() {
    if (HighlightSelectedCell && mLastRow >= 0 && mLastColumn >= 0) {
        Clipboard::SetText(Listbox::Cell(mLastRow, int(mLastColumn)));
        return true;
    }
    int64_t row = ListIndex();
    if (row < 0)
        return true;
    std::string text;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (c > 0)
            text += '\t';
        text += Listbox::Cell(row, c);
        Cooperative::YieldPoint();
    }
    Clipboard::SetText(text);
    return true;
}

void ListboxBase::AddRow(const std::string& text) {
    AddRow(std::vector<std::string>{text});
}

void ListboxBase::AddRow(const std::vector<std::string>& texts) {
    Listbox::AddRow(texts);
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
        SetCell(row, int(column), text);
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
    Listbox::RemoveRow(row);
}

void ListboxBase::DeleteAllRows() {
    std::vector<LineArrayRun>().swap(mLineArrayRuns);
    mLineArrayRows = 0;
    Listbox::DeleteAllRows();
}

void ListboxBase::ExportDataAskingForFile() {
    SaveAsDialog dialog;
    dialog.SuggestedFileName = "data.txt";
    FolderItem file = dialog.ShowModalWithin(TrueWindow());
    if (file.IsValid())
        ExportData(file);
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
            block += Heading(c);
            Cooperative::YieldPoint();
        }
        block += end;
        const int64_t rows = RowCount();
        for (int64_t r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    block += '\t';
                block += CellView(r, c);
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
