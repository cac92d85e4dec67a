#include "pages/ListboxBase.h"

#include "app/DialogFolders.h"
#include "db/BlockCopy.h"
#include "db/DataExport.h"
#include "db/GlobalHelpers.h"
#include "db/GridSort.h"
#include "db/ValueText.h"
#include "platform/Exceptions.h"
#include "platform/GridModel.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"
#include "platform/Xml.h"
#include "platform/Yield.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {
// Three-line cells: the outer lines are grey and the middle one takes the
// colour its column gives it (the fourth column red, the fifth green, any
// other black); a selected row draws all three white.
constexpr Color kSelectedLinesColor = Color::FromRGB(0xFFFFFF);
Color MiddleLineColor(int column) {
    const ColorScheme::Palette& scheme = ColorScheme::Current();
    return column == 3   ? scheme.gridRedLine
           : column == 4 ? scheme.gridGreenLine
                         : scheme.gridMiddleLine;
}

ArrayPtr NewLineArray() {
    return std::make_shared<Array>(4);
}
} // namespace

ListboxBase::ListboxBase() {
    BindMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
}

bool ListboxBase::Event_CellBackgroundPaint(Graphics& g, int64_t row, int column) {
    if (AlternateHighlight && row % 2 == 0 && !DrawnSelected(row, column)) {
        g.ForeColor = ColorScheme::Current().alternateRow;
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
    }
    if (HighlightSelectedCell && row == mLastRow && column == mLastColumn) {
        g.ForeColor = ColorScheme::Current().gridBevel;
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
    bool selected = DrawnSelected(row, column);
    bool right = ColumnAlignment(column) == AlignRight;
    auto place = [&](const std::string& text) { return right ? x - g.StringWidth(text) : x; };

    g.ForeColor = kSelectedLinesColor;
    g.TextSize = 10;
    if (!selected)
        g.ForeColor = ColorScheme::Current().gridOuterLine;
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
        g.ForeColor = ColorScheme::Current().gridOuterLine;
    std::string three = line(3);
    g.DrawString(three, place(three), g.TextSize + offset);

    CellTextPaint.Raise(g, row, column, x, y);
    return true;
}

bool ListboxBase::_EditCopy_Action() {
    if (CellSelection() && !SelectedRows().empty()) {
        CopySelection(false);
        return true;
    }
    if (HighlightSelectedCell && mLastRow >= 0 && mLastColumn >= 0) {
        Clipboard::SetText(ExportField(mLastRow, int(mLastColumn)));
        return true;
    }
    int64_t row = ListIndex();
    if (row < 0)
        return true;
    std::string text;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (c > 0)
            text += '\t';
        DataExport::AppendTsvField(text, ExportField(row, c), IsNullCell(row, c));
        Cooperative::YieldPoint();
    }
    Clipboard::SetText(text);
    return true;
}

namespace {
// A cell as HTML text: the XML escapes, each line end a line break.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (size_t from = 0;;) {
        const size_t nl = text.find('\n', from);
        out += Xml::Escape(std::string(text.substr(from, nl - from)));
        if (nl == std::string_view::npos)
            return out;
        out += "<br>";
        from = nl + 1;
    }
}
} // namespace

bool ListboxBase::IsNullCell(int64_t row, int column) {
    return !CellsAreValues || ValueText::Kind(CellStyle(row, column)) == ValueText::Kind::Null;
}

std::string ListboxBase::ExportField(int64_t row, int column) {
    const auto kind = ValueText::Kind(CellStyle(row, column));
    if (kind == ValueText::Kind::Null)
        return std::string();
    if (IsCut(row, column))
        return ValueText::Field(kind, FullCell(row, column));
    return ValueText::Field(kind, CellExactView(row, column));
}

void ListboxBase::CopySelection(bool withHeadings) {
    std::vector<int64_t> rows = SelectedRows();
    std::vector<int> columns = SelectedColumns();
    if (rows.empty() || columns.empty())
        return;
    std::string text;
    std::string html = "<table>";
    // A NULL's field, or that of a cell a ragged selection leaves out, is
    // marked so in `nulls`.
    std::vector<bool> nulls;
    auto addLine = [&](const std::vector<std::string>& fields, const char* cellTag) {
        html += "<tr>";
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += '\t';
            DataExport::AppendTsvField(text, fields[i], i < nulls.size() && nulls[i]);
            html +=
                std::string("<") + cellTag + ">" + HtmlEscaped(fields[i]) + "</" + cellTag + ">";
        }
        text += '\n';
        html += "</tr>";
    };
    std::vector<std::string> fields;
    if (withHeadings) {
        for (int c : columns)
            fields.push_back(Heading(c));
        nulls.assign(fields.size(), true); // a heading is written as it is
        addLine(fields, "th");
    }
    for (int64_t r : rows) {
        fields.clear();
        nulls.clear();
        // A block's cells, and in a row of a ragged selection empty fields
        // for the columns it leaves out.
        for (int c : columns) {
            const bool selected = IsCellSelected(r, c);
            fields.push_back(selected ? ExportField(r, c) : std::string());
            nulls.push_back(!selected || IsNullCell(r, c));
        }
        addLine(fields, "td");
    }
    html += "</table>";
    // One line needs no line end after it.
    if (rows.size() == 1 && !withHeadings && !text.empty())
        text.pop_back();
    Clipboard::SetTextAndHtml(text, html);
}

FieldValueView ListboxBase::CellValue(int64_t row, int column) {
    FieldValueView v;
    const auto kind = ValueText::Kind(CellStyle(row, column));
    if (CellsAreValues && kind == ValueText::Kind::Null)
        return v;
    if (CellsAreValues && row >= 0 && row < RowCount()) {
        // A number the store keeps as a number is read as it is.
        RowStore::Value held;
        Model().Rows().Read(size_t(row), column, held);
        if (held.held == RowStore::Cell::Held::Integer) {
            v.type = FieldValueView::Type::Integer;
            v.integer = held.integer;
        } else if (held.held == RowStore::Cell::Held::Real) {
            v.type = FieldValueView::Type::Real;
            v.real = held.real;
        }
        if (held.held != RowStore::Cell::Held::Text) {
            char buf[RowStore::kTextSlotSize];
            v.own.assign(buf, RowStore::HeldText(held, true, buf));
            v.bytes = v.own;
            return v;
        }
    }
    v.own = IsCut(row, column) ? FullCell(row, column) : std::string(CellExactView(row, column));
    v.type = FieldValueView::Type::Text;
    if (CellsAreValues && (kind == ValueText::Kind::Integer || kind == ValueText::Kind::Real)) {
        // The exact text is the value's every digit: it reads back as the
        // same number ("inf" and "-inf" for the infinities).
        const char* first = v.own.data();
        const char* last = first + v.own.size();
        if (kind == ValueText::Kind::Integer) {
            const auto [end, ec] = std::from_chars(first, last, v.integer);
            if (ec == std::errc() && end == last)
                v.type = FieldValueView::Type::Integer;
        } else {
            const auto [end, ec] = std::from_chars(first, last, v.real);
            if (ec == std::errc() && end == last)
                v.type = FieldValueView::Type::Real;
        }
    } else if (CellsAreValues && kind == ValueText::Kind::Blob) {
        v.type = FieldValueView::Type::Blob;
    }
    v.bytes = v.own;
    return v;
}

void ListboxBase::CopySelectionAs(BlockCopy::Format format, const std::string& table) {
    const std::vector<int64_t> rows = SelectedRows();
    const std::vector<int> columns = SelectedColumns();
    if (rows.empty() || columns.empty())
        return;
    BlockCopy::Block block;
    for (int c : columns) {
        const GridColumn* identity = Model().Column(c);
        block.columns.push_back(identity && !identity->name.empty() ? identity->name : Heading(c));
    }
    block.rows.reserve(rows.size());
    for (int64_t r : rows) {
        std::vector<FieldValueView> values(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            if (IsCellSelected(r, columns[i]))
                values[i] = CellValue(r, columns[i]);
        }
        block.rows.push_back(std::move(values));
        Cooperative::YieldPoint();
    }
    // A value moved out of CellValue views its old copy (a short string's
    // bytes move with it): each view is pointed at its own copy here.
    for (std::vector<FieldValueView>& values : block.rows)
        for (FieldValueView& v : values)
            v.bytes = v.own;
    Clipboard::SetText(BlockCopy::Text(format, block, table));
}

namespace {
struct CopyAsItem {
    const char* name;
    const char* caption;
    BlockCopy::Format format;
};
constexpr CopyAsItem kCopyAsItems[] = {
    {"CopyAsCsv", "CSV", BlockCopy::Format::Csv},
    {"CopyAsMarkdown", "Markdown Table", BlockCopy::Format::Markdown},
    {"CopyAsJson", "JSON", BlockCopy::Format::Json},
    {"CopyAsSqlInsert", "SQL INSERT Statements", BlockCopy::Format::SqlInsert},
};
} // namespace

MenuItemPtr ListboxBase::CopyAsMenu(bool enabled) {
    MenuItemPtr menu = MenuItem::Create("Copy As");
    menu->Name = "CopyAs";
    menu->Enabled = enabled;
    for (const CopyAsItem& entry : kCopyAsItems) {
        MenuItemPtr item = MenuItem::Create(entry.caption);
        item->Name = entry.name;
        item->Enabled = enabled;
        menu->Append(item);
    }
    return menu;
}

bool ListboxBase::CopyAsAction(const MenuItemPtr& item, const std::string& table) {
    if (!item)
        return false;
    for (const CopyAsItem& entry : kCopyAsItems)
        if (item->Name == entry.name) {
            if (item->Enabled)
                CopySelectionAs(entry.format, table);
            return true;
        }
    return false;
}

std::vector<std::vector<ListboxBase::PastedField>> ListboxBase::PastedBlock(std::string_view text) {
    std::vector<std::vector<PastedField>> rows;
    std::vector<PastedField> row;
    PastedField field;
    bool fieldStart = true;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const char ch = text[i];
        if (fieldStart && ch == '"') {
            // Up to the closing quote; what follows it before the tab is
            // kept too (AppendTsvField writes nothing there).
            field.quoted = true;
            fieldStart = false;
            for (++i; i < n; ++i) {
                if (text[i] != '"') {
                    field.text += text[i];
                } else if (i + 1 < n && text[i + 1] == '"') {
                    field.text += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        fieldStart = false;
        if (ch == '\t' || ch == '\r' || ch == '\n') {
            row.push_back(std::move(field));
            field = PastedField();
            fieldStart = true;
            ++i;
            if (ch != '\t') {
                rows.push_back(std::move(row));
                row.clear();
                if (ch == '\r' && i < n && text[i] == '\n')
                    ++i;
            }
            continue;
        }
        field.text += ch;
        ++i;
    }
    // A last line without a line end is a row too.
    if (!fieldStart || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string ListboxBase::CellHelpText(int64_t row, int column) {
    const uint8_t style = CellStyle(row, column);
    if (style == StyleReal) {
        // A real shown to four decimals tells every digit it has here (the
        // infinities differ from their exact texts only in case).
        const std::string exact(CellExactView(row, column));
        return Text::EqualsIgnoreCase(exact, Listbox::Cell(row, column)) ? std::string() : exact;
    }
    if (style != StyleBlob)
        return std::string();
    // The size is in the description ("BLOB (n bytes)") of one shown in
    // part; a short one is whole.
    std::string_view bytes = CellExactView(row, column);
    int64_t size = int64_t(bytes.size());
    if (IsCut(row, column)) {
        std::string_view shown = CellView(row, column);
        size_t at = shown.find('(');
        size = 0;
        for (size_t i = at == std::string_view::npos ? shown.size() : at + 1;
             i < shown.size() && shown[i] >= '0' && shown[i] <= '9'; ++i)
            size = size * 10 + (shown[i] - '0');
    }
    return ValueText::BlobTooltip(bytes, size);
}

namespace {
// How a value shows in a cell: a NULL or a number as the value itself,
// which the store keeps so and makes its texts from when they are read;
// a text or BLOB as its text, style and exact text (as views, into the value
// itself where the cell shows it as it is, else into the cell's own
// strings), and whether the grid notes it as cut (then whole is its whole
// text, or empty when the owner is to give it). The strings are assigned,
// not made anew, so a load that prepares every row into the same strings
// allocates nothing for most cells, and a text is copied only into the
// grid's store.
struct PreparedCell {
    // Written in place, where the row's cells are gathered: a copy read
    // back at once from the fields just written would wait on each store.
    Listbox::StyledCell* cell;
    std::string* text;
    bool cut = false;
    std::string whole;
};

void Prepare(const FieldValueView& v, bool cut, int64_t cutSize, PreparedCell& out) {
    using T = FieldValueView::Type;
    std::string& text = *out.text;
    Listbox::StyledCell& cell = *out.cell;
    cell.hasExact = false;
    cell.held = Listbox::StyledCell::Held::Text;
    out.cut = false;
    out.whole.clear();
    switch (v.type) {
    case T::Null:
        cell.style = uint8_t(ValueText::Kind::Null);
        cell.held = Listbox::StyledCell::Held::Null;
        break;
    case T::Integer:
        cell.style = uint8_t(ValueText::Kind::Integer);
        cell.held = Listbox::StyledCell::Held::Integer;
        cell.integer = v.integer;
        break;
    case T::Real:
        cell.style = uint8_t(ValueText::Kind::Real);
        cell.held = Listbox::StyledCell::Held::Real;
        cell.real = v.real;
        break;
    case T::Blob: {
        cell.style = uint8_t(ValueText::Kind::Blob);
        const std::string_view bytes = v.bytes;
        const int64_t size = cut ? cutSize : int64_t(bytes.size());
        text = ValueText::BlobText(bytes, size);
        cell.text = text;
        cell.hasExact = true;
        if (cut || bytes.size() > ListboxBase::DisplayTextLimit) {
            // The grid keeps the first bytes for the tooltip; the whole
            // value comes from the grid's copy or the owner.
            cell.exact = bytes.substr(0, ValueText::ShownBlobBytes);
            out.cut = true;
            if (!cut)
                out.whole.assign(bytes);
        } else {
            cell.exact = bytes;
        }
        break;
    }
    case T::Text: {
        cell.style = uint8_t(ValueText::Kind::Text);
        const std::string_view t = v.bytes;
        if (cut || t.size() > ListboxBase::DisplayTextLimit) {
            text = ListboxBase::DisplayText(t);
            cell.text = text;
            out.cut = true;
            if (!cut)
                out.whole.assign(t);
        } else {
            cell.text = t;
        }
        break;
    }
    }
}
} // namespace

void ListboxBase::AddValueRow(const std::vector<ShownValue>& cells) {
    mRowViews.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        mRowViews[i].view.Set(cells[i].value);
        mRowViews[i].cut = cells[i].cut;
        mRowViews[i].size = cells[i].size;
    }
    AddViewedRow(mRowViews);
}

void ListboxBase::AddViewedRow(const std::vector<ViewedValue>& cells) {
    AddViewed(cells, nullptr);
}

void ListboxBase::AddViewedRow(const std::vector<ViewedValue>& cells, int64_t tag) {
    AddViewed(cells, &tag);
}

void ListboxBase::AddViewed(const std::vector<ViewedValue>& cells, const int64_t* tag) {
    const size_t n = cells.size();
    mRowTexts.resize(n);
    mRowCells.resize(n);
    PreparedCell p;
    bool anyCut = false;
    for (size_t i = 0; i < n; ++i) {
        // The values of most cells go to the store as they are: a NULL, a
        // number, a whole text short enough to show.
        const FieldValueView& v = cells[i].view;
        Listbox::StyledCell& cell = mRowCells[i];
        using T = FieldValueView::Type;
        using Held = Listbox::StyledCell::Held;
        if (v.type == T::Integer || v.type == T::Real || v.type == T::Null) {
            cell.hasExact = false;
            cell.held = v.type == T::Integer ? Held::Integer
                        : v.type == T::Real  ? Held::Real
                                             : Held::Null;
            cell.integer = v.integer;
            cell.real = v.real;
            continue;
        }
        if (v.type == T::Text && !cells[i].cut && v.bytes.size() <= DisplayTextLimit) {
            cell.style = uint8_t(ValueText::Kind::Text);
            cell.hasExact = false;
            cell.held = Held::Text;
            cell.text = v.bytes;
            continue;
        }
        p.text = &mRowTexts[i];
        p.cell = &cell;
        Prepare(v, cells[i].cut, cells[i].size, p);
        if (p.cut) {
            if (!anyCut)
                mRowCuts.clear();
            anyCut = true;
            mRowCuts.emplace_back(int(i), std::move(p.whole));
        }
    }
    if (tag)
        Listbox::AddStyledCells(mRowCells.data(), n, *tag);
    else
        Listbox::AddStyledCells(mRowCells.data(), n);
    if (anyCut)
        for (auto& [column, whole] : mRowCuts)
            NoteCut(LastIndex(), column, whole, KeepFullTexts && !whole.empty());
    const auto columns = uint16_t(std::min(ColumnCount(), 0xFFFF));
    if (mLineArrayRuns.empty() || mLineArrayRuns.back().columns != columns)
        mLineArrayRuns.push_back({mLineArrayRows, columns});
    ++mLineArrayRows;
    Cooperative::YieldPoint();
}

void ListboxBase::SetValueCell(int64_t row, int column, const ShownValue& cell) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return;
    auto it = mCutCells.find(row);
    if (it != mCutCells.end()) {
        it->second.erase(column);
        if (it->second.empty())
            mCutCells.erase(it);
    }
    FieldValueView view;
    view.Set(cell.value);
    std::string textBuffer, exactBuffer;
    Listbox::StyledCell shown;
    PreparedCell p;
    p.cell = &shown;
    p.text = &textBuffer;
    Prepare(view, cell.cut, cell.size, p);
    if (shown.held != Listbox::StyledCell::Held::Text) {
        // Written as the texts the store would make of the value.
        RowStore::Value held;
        held.held = shown.held;
        held.integer = shown.integer;
        held.real = shown.real;
        char buf[RowStore::kTextSlotSize];
        textBuffer.assign(buf, RowStore::HeldText(held, false, buf));
        exactBuffer.assign(buf, RowStore::HeldText(held, true, buf));
        shown.text = textBuffer;
        shown.exact = exactBuffer;
        shown.hasExact = shown.held == Listbox::StyledCell::Held::Real;
    }
    const std::string text(shown.text);
    SetStyledCell(row, column, text, shown.style, shown.hasExact ? std::string(shown.exact) : text);
    if (p.cut)
        NoteCut(row, column, p.whole, KeepFullTexts && !p.whole.empty());
}

std::vector<int64_t> ListboxBase::SortOrder(int column, int direction) {
    // The keys point into the rows' texts, which must stay while the sort
    // yields.
    TextsKept kept(*this);
    const int64_t n = RowCount();
    GridSort::Sorter sorter(static_cast<size_t>(n));
    for (int64_t r = 0; r < n; ++r) {
        if (r >= RowCount()) {
            // Rows went at a yield: the rest sort last, as they are.
            sorter.Add(GridSort::Key());
        } else if (direction == 0) {
            GridSort::Key k = GridSort::KeyOf(ValueText::Kind::Integer, std::string_view());
            k.integer = RowTag(r).Int64Value();
            sorter.Add(k);
        } else {
            // A number the store keeps as a number is its own key.
            RowStore::Value v;
            Model().Rows().Read(size_t(r), column, v);
            GridSort::Key k;
            if (v.held == RowStore::Cell::Held::Integer) {
                k.kind = ValueText::Kind::Integer;
                k.integer = v.integer;
            } else if (v.held == RowStore::Cell::Held::Real) {
                k.kind = ValueText::Kind::Real;
                k.real = v.real;
            } else if (v.held == RowStore::Cell::Held::Text) {
                k = GridSort::KeyOf(ValueText::Kind(v.style), v.exact.data() ? v.exact : v.text);
            }
            sorter.Add(k);
        }
        Cooperative::YieldPoint();
    }
    return sorter.Order(direction < 0);
}

void ListboxBase::MoveCutCells(const std::vector<int64_t>& order) {
    if (mCutCells.empty() || int64_t(order.size()) != RowCount())
        return;
    std::vector<int64_t> placeOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf[size_t(order[i])] = int64_t(i);
    std::map<int64_t, std::map<int, std::string>> moved;
    for (auto& [r, cells] : mCutCells)
        if (r >= 0 && size_t(r) < placeOf.size())
            moved.emplace(placeOf[size_t(r)], std::move(cells));
    mCutCells.swap(moved);
}

void ListboxBase::ReorderRows(const std::vector<int64_t>& order) {
    if (int64_t(order.size()) != RowCount())
        return;
    // Refused (no permutation of the rows), nothing changes.
    const uint64_t before = ChangeCount();
    Listbox::ReorderRows(order);
    if (ChangeCount() != before)
        MoveCutCells(order);
}

bool ListboxBase::ReorderRowsYielding(const std::vector<int64_t>& order) {
    if (!Listbox::ReorderRowsYielding(order))
        return false;
    // In the same turn as the rows, so nothing reads the notes between.
    MoveCutCells(order);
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
    return std::string(CellExactView(row, column));
}

std::string ListboxBase::EditText(int64_t row, int column) {
    if (CellStyle(row, column) == StyleNull)
        return std::string();
    return FullCell(row, column);
}

std::string ListboxBase::EditPlaceholder(int64_t row, int column) {
    return CellStyle(row, column) == StyleNull ? std::string(Listbox::Cell(row, column))
                                               : std::string();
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
        MessageBox::ShowError("There was an error creating the export file.");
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
            DataExport::AppendTsvField(block, Heading(c), true);
            Cooperative::YieldPoint();
        }
        block += end;
        // Rows removed at a yield are not written.
        const RowStore& store = Model().Rows();
        RowStore::Value v;
        char digits[RowStore::kTextSlotSize];
        for (int64_t r = 0; r < RowCount(); ++r) {
            for (int c = 0; c < columns && c < ColumnCount() && r < RowCount(); ++c) {
                if (c > 0)
                    block += '\t';
                // NULL is an empty field, a BLOB its hexadecimal digits, a
                // real every digit it has (a number's digits need no quotes).
                store.Read(size_t(r), c, v);
                const bool number =
                    v.held == RowStore::Cell::Held::Integer || v.held == RowStore::Cell::Held::Real;
                if (number)
                    block.append(digits, RowStore::HeldText(v, true, digits));
                else if (v.style == StyleBlob || IsCut(r, c))
                    DataExport::AppendTsvField(block, ExportField(r, c));
                else if (v.style != StyleNull)
                    DataExport::AppendTsvField(block, v.exact.data() ? v.exact : v.text,
                                               !CellsAreValues);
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
        MessageBox::ShowError(std::string("There was an error writing the export file. ") +
                              e.what());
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
