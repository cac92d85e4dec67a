// SourceList painting: background, the row walk, border, then the scroll
// bar is fitted to the content height.
//
// Geometry: R is RowHeight, M margin, A indentAmount, S scrollY, Y the
// running y (dRowTop) where a row starts, T = Y - S its canvas top. Real
// results that become coordinates are truncated toward zero.
//
// The graphics state (colour, font, size, bold) is never restored: each
// routine sets what it needs, and the text height measured at the start of
// a title's or row's text is that of whatever the row before left. Rows
// that do not meet the canvas are laid out (rowTop, triangle, selectedRow,
// extrasWidths) and leave the state as their drawing would, but draw and
// measure nothing they do not need.
#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListBadge.h"
#include "widgets/SourceListDivider.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListTitle.h"
#include "widgets/VisibleName.h"

#include <cctype>

namespace {
// A selected row's text: white over a black shadow on the selection's
// gradient, in either scheme.
constexpr Color kWhite = Color::FromRGB(0xFFFFFF);
constexpr Color kBlack = Color::FromRGB(0x000000);
const ColorScheme::Palette& ListScheme() {
    return ColorScheme::Current();
}

// Whether the number at the start of text is greater than 0 (no number: 0).
bool StartsWithPositiveNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool digits = false, nonZero = false;
    for (bool point = false; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            nonZero = nonZero || c != '0';
        } else {
            break;
        }
    }
    return digits && nonZero && !negative;
}

std::vector<int> PointArray(const Polygon& p) {
    return std::vector<int>(p.Points.begin(), p.Points.end());
}
} // namespace

void SourceList::Event_Paint(Graphics& g, const std::vector<Rect>&) {
    if (mPainting)
        return;
    mPainting = true;
    mRefreshPending = false;
    // The running y starts from 0 even after a paint that an error ended.
    dRowTop = 0;
    struct End {
        SourceList& list;
        ~End() {
            list.dRowTop = 0;
            list.mDrawRow = true;
            list.mPainting = false;
        }
    } end{*this};
    mActive = Active();
    mSkipped.row = nullptr;
    mPaintHeight = mLayoutOnly ? 0 : g.Height();
    mListWidth = Width();
    gDrawBackground(g);
    // Every row starts out left out; the walk gives the drawn ones a top.
    removeRowTopEntries(items);
    gDrawRows(g, items);
    gDrawBorder(g);
    SetupScroller();
    dRowTop = 0;
}

bool SourceList::RowMeetsCanvas() const {
    if (mLayoutOnly)
        return false;
    int64_t r = mRowheight;
    if (r <= 0)
        return true;
    // A row's drawing reaches a little past its band (the selection band's
    // last line, the second line of a two-line row): keep a margin.
    int64_t top = dRowTop - mScrolly;
    return top + 3 * r > 0 && double(top) < mPaintHeight + double(2 * r);
}

void SourceList::gDrawBackground(Graphics& g) {
    g.ForeColor = mActive ? BackgroundColor() : BackgroundColorDisabled();
    g.FillRect(0, 0, int(g.Width()), int(g.Height()));
}

void SourceList::gDrawBorder(Graphics& g) {
    g.ForeColor = ListScheme().listRule;
    g.DrawRect(0, 0, int(g.Width()), int(g.Height()));
}

void SourceList::removeRowTopEntries(const SourceListRows& rows) {
    for (const SourceListElementPtr& row : rows) {
        switch (row->RowKind()) {
        case SourceListElement::Kind::Title:
            row->rowTop = -1;
            removeRowTopEntries(static_cast<SourceListTitle&>(*row).Rows());
            break;
        case SourceListElement::Kind::Folder:
            row->rowTop = -1;
            removeRowTopEntries(static_cast<SourceListFolder&>(*row).Rows());
            break;
        case SourceListElement::Kind::Divider:
        case SourceListElement::Kind::Item:
            row->rowTop = -1;
            break;
        default:
            break;
        }
    }
}

void SourceList::gDrawRows(Graphics& g, const SourceListRows& rows) {
    for (const SourceListElementPtr& row : rows) {
        switch (row->RowKind()) {
        case SourceListElement::Kind::Title:
            gDrawTitle(g, static_cast<SourceListTitle&>(*row));
            break;
        case SourceListElement::Kind::Divider:
            gDrawDivider(g, static_cast<SourceListDivider&>(*row));
            break;
        case SourceListElement::Kind::Folder:
            gDrawFolder(g, row);
            break;
        case SourceListElement::Kind::Item:
            gDrawItem(g, row, false);
            break;
        default:
            break;
        }
    }
}

void SourceList::gDrawTitle(Graphics& g, SourceListTitle& title) {
    const double r = double(mRowheight);
    title.rowTop = dRowTop - mScrolly;
    mDrawRow = RowMeetsCanvas();
    // The title measures the state the row before it left, then sets the
    // whole font state itself.
    if (mDrawRow)
        ApplySkippedRow(g);
    mSkipped.row = nullptr;
    double h = mDrawRow ? g.TextHeight() : 0;
    int64_t baseline = int64_t(double(dRowTop) + r / 2 + h / 2 - 2 - double(mScrolly));
    int64_t textX = mMargin;
    if (title.expandable()) {
        textX = mMargin + 14;
        title.DisclosureArrow = subDrawDisclosureArrow(g, mMargin + 2, title.expanded());
    }
    g.Bold = true;
    g.TextFont = mFont;
    g.TextSize = double(mTextsize);
    if (mDrawRow) {
        std::string caption = Text::Uppercase(title.text());
        g.ForeColor = ListScheme().listTitleShadow;
        g.DrawString(caption, double(textX), double(baseline + 1), 0, false);
        g.ForeColor = ListScheme().listTitle;
        g.DrawString(caption, double(textX), double(baseline), 0, false);
    } else {
        g.ForeColor = ListScheme().listTitle;
    }
    dRowTop += mRowheight;
    if (title.expanded())
        gDrawRows(g, title.Rows());
}

void SourceList::gDrawDivider(Graphics& g, SourceListDivider& divider) {
    mDrawRow = RowMeetsCanvas();
    dRowTop += mRowheight;
    divider.rowTop = dRowTop - mScrolly;
    g.ForeColor = ListScheme().listRule;
    if (mDrawRow) {
        int y = int(double(dRowTop) - double(mRowheight) / 2 - double(mScrolly));
        g.DrawLine(int(pDividerIndent), y, int(g.Width() - double(pDividerIndent)), y);
    }
}

void SourceList::gDrawFolder(Graphics& g, const SourceListElementPtr& row) {
    auto& folder = static_cast<SourceListFolder&>(*row);
    folder.rowTop = dRowTop - mScrolly;
    mDrawRow = RowMeetsCanvas();
    bool selected = folder.selected();
    if (selected) {
        subDrawSelection(g);
        selectedRow = row;
    }
    bool expanded = folder.expanded();
    int64_t indent = folder.indentLevel() * mIndentamount;
    folder.DisclosureArrow = subDrawDisclosureArrow(g, indent, expanded);
    if (mDrawRow) {
        ApplySkippedRow(g);
        subDrawIcon(g, indent, folder.icon());
        subDrawText(g, indent, folder.text(), selected, folder.extrasWidths);
        subDrawRowExtras(g, folder, selected);
    } else {
        SkipRow(g, folder, selected);
    }
    dRowTop += mRowheight;
    if (expanded)
        gDrawRows(g, folder.Rows());
}

void SourceList::gDrawItem(Graphics& g, const SourceListElementPtr& row, bool keepRowTop) {
    auto& item = static_cast<SourceListItem&>(*row);
    if (!keepRowTop)
        item.rowTop = dRowTop - mScrolly;
    mDrawRow = RowMeetsCanvas();
    bool selected = item.selected();
    if (selected) {
        subDrawSelection(g);
        selectedRow = row;
    }
    if (mDrawRow) {
        ApplySkippedRow(g);
        int64_t indent = item.indentLevel() * mIndentamount;
        subDrawIcon(g, indent, item.icon());
        subDrawText(g, indent, item.text(), selected, item.extrasWidths);
        subDrawRowExtras(g, item, selected);
    } else {
        SkipRow(g, item, selected);
    }
    dRowTop += mRowheight;
}

void SourceList::subDrawSelection(Graphics& g) {
    if (!mDrawRow)
        return;
    int64_t top = dRowTop - mScrolly;
    int64_t right = int64_t(g.Width()) - 1;
    if (mActive)
        gradient(g, 1, top, right, mRowheight, selectionGradientStart(), selectionGradientFinish(),
                 selectionGradientFinish());
    else
        gradient(g, 1, top, right, mRowheight, selectionGradientStartDisabled(),
                 selectionGradientFinishDisabled(), selectionGradientFinishDisabled());
}

void SourceList::gradient(Graphics& g, int64_t x1, int64_t y, int64_t x2, int64_t n, Color c0,
                          Color c1, Color ce) {
    // A band of no height would divide by zero: it shows its edge line only.
    for (int64_t i = 0; n > 0 && i <= n; ++i) {
        double p = double(i) / double(n);
        double q = double(n - i) / double(n);
        auto mix = [&](uint8_t finish, uint8_t start) {
            return uint8_t(double(finish) * p + double(start) * q);
        };
        g.ForeColor = Color(mix(c1.Red, c0.Red), mix(c1.Green, c0.Green), mix(c1.Blue, c0.Blue));
        g.DrawLine(int(x1), int(y + i), int(x2), int(y + i));
    }
    g.ForeColor = ce;
    g.DrawLine(int(x1), int(y), int(x2), int(y));
}

std::shared_ptr<Polygon> SourceList::subDrawDisclosureArrow(Graphics& g, int64_t x, bool expanded) {
    int64_t refX = x + mMargin;
    int64_t y0 = int64_t(double(dRowTop) + double(mRowheight) / 2 - 5 - double(mScrolly));
    auto triangle = std::make_shared<Polygon>();
    if (expanded) {
        triangle->AddPoint(refX - 11, y0 + 2);
        triangle->AddPoint(refX - 1, y0 + 2);
        triangle->AddPoint(refX - 6, y0 + 10);
    } else {
        triangle->AddPoint(refX - 11, y0);
        triangle->AddPoint(refX - 3, y0 + 5);
        triangle->AddPoint(refX - 11, y0 + 10);
    }
    g.ForeColor = ListScheme().listTriangle;
    if (mDrawRow)
        g.FillPolygon(PointArray(*triangle));
    return triangle;
}

void SourceList::subDrawIcon(Graphics& g, int64_t indent, const PicturePtr& icon) {
    if (!icon)
        return;
    const double r = double(mRowheight);
    double x = double(indent + mMargin) + (r / 2 - (r - 4) / 2);
    double y = double(dRowTop) + r / 2 - (r - 4) / 2 - double(mScrolly);
    if (ScaleIcon)
        g.DrawPicture(icon, x, y, r - 4, r - 4);
    else
        g.DrawPicture(icon, x, y);
}

void SourceList::setupForText(Graphics& g) {
    g.ForeColor = ListScheme().listText;
    g.TextSize = double(mTextsize);
    g.TextFont = mFont;
    g.Bold = false;
}

int64_t SourceList::TextLimit(const Graphics& g, int64_t indent, int64_t extrasWidth) const {
    int64_t x = indent + mMargin + mRowheight + 3;
    // A layout pass draws nowhere; its rows are as wide as the list.
    double width = mLayoutOnly ? double(mListWidth) : g.Width();
    return int64_t(width - double(x) - double(mMargin) - double(extrasWidth));
}

void SourceList::subDrawText(Graphics& g, int64_t indent, const std::string& text, bool selected,
                             int64_t extrasWidth) {
    size_t bar = text.find('|');
    bool twoLines = bar != std::string::npos;
    double h = g.TextHeight();
    int64_t baseline =
        int64_t(double(dRowTop) + double(mRowheight) / 2 + h / 2 - 2 - double(mScrolly));
    if (twoLines)
        baseline -= 8;
    double x = double(indent + mMargin + mRowheight + 3);
    int64_t limit = TextLimit(g, indent, extrasWidth);
    setupForText(g);
    if (limit <= 0)
        return;
    double width = double(limit), b = double(baseline);
    std::string first = twoLines ? text.substr(0, bar) : text;
    std::string second;
    if (twoLines) {
        size_t end = text.find('|', bar + 1);
        second = text.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    }
    bool note = !second.empty() && second[0] == '(';
    // Names come from the file: what would hide or reorder them is drawn
    // as escapes, in a colour of their own.
    using VisibleName::Draw;
    if (!selected) {
        Draw(g, first, x, b, width, ListScheme().escape);
        if (twoLines) {
            g.TextFont = "SmallSystem";
            g.TextSize = 9;
            if (note)
                g.ForeColor = ListScheme().listNote;
            Draw(g, second, x, b + 15, width, ListScheme().escape);
        }
        return;
    }
    g.Bold = true;
    if (!twoLines) {
        g.ForeColor = kBlack;
        Draw(g, first, x, b + 1, width, kBlack);
        g.ForeColor = kWhite;
        Draw(g, first, x, b, width, VisibleName::kSelectedEscapeColor);
        return;
    }
    g.ForeColor = kBlack;
    Draw(g, first, x, b, width, kBlack);
    g.ForeColor = kWhite;
    Draw(g, first, x, b, width, VisibleName::kSelectedEscapeColor);
    g.TextFont = "SmallSystem";
    g.TextSize = 9;
    if (note)
        g.ForeColor = ListScheme().listSelectedNote;
    Draw(g, second, x, b + 15, width, VisibleName::kSelectedEscapeColor);
}

void SourceList::skipText(Graphics& g, SourceListElement& row, const std::string& text,
                          bool selected, int64_t extrasWidth) {
    setupForText(g);
    if (text.find('|') == std::string::npos)
        return;
    // Only a two-line row that has room for its text leaves another font.
    int64_t level = row.RowKind() == SourceListElement::Kind::Folder
                        ? static_cast<SourceListFolder&>(row).indentLevel()
                        : static_cast<SourceListItem&>(row).indentLevel();
    if (TextLimit(g, level * mIndentamount, extrasWidth) <= 0)
        return;
    g.Bold = selected;
    g.TextFont = "SmallSystem";
    g.TextSize = 9;
}

void SourceList::SkipRow(Graphics& g, SourceListElement& row, bool selected) {
    if (row.Badges.empty()) {
        // What the row's text and extras would do to the drawing state is
        // worked out only if a drawn row follows it directly.
        mSkipped = {&row, selected, row.extrasWidths};
        row.extrasWidths = 4;
        return;
    }
    // Badges are measured in the font the row's text leaves.
    mSkipped = {&row, selected, row.extrasWidths};
    ApplySkippedRow(g);
    subDrawRowExtras(g, row, selected);
}

void SourceList::ApplySkippedRow(Graphics& g) {
    if (!mSkipped.row)
        return;
    SourceListElement& row = *mSkipped.row;
    mSkipped.row = nullptr;
    std::string text = row.RowKind() == SourceListElement::Kind::Folder
                           ? static_cast<SourceListFolder&>(row).text()
                           : static_cast<SourceListItem&>(row).text();
    skipText(g, row, text, mSkipped.selected, mSkipped.extrasWidth);
    // The extras end with bold off.
    g.Bold = false;
}

void SourceList::subDrawRowExtras(Graphics& g, SourceListElement& element, bool selected) {
    auto kind = element.RowKind();
    if (kind != SourceListElement::Kind::Folder && kind != SourceListElement::Kind::Item)
        return;
    g.Bold = true;
    int64_t right = 4;
    int64_t top = int64_t(double(element.rowTop) + double(mRowheight - 14) / 2);
    int64_t listWidth = mListWidth;
    for (auto it = element.Badges.rbegin(); it != element.Badges.rend(); ++it) {
        const SourceListBadge& badge = **it;
        std::string text = badge.display.StringValue();
        int64_t w = int64_t(g.StringWidth(text) + 14);
        if (mDrawRow) {
            g.ForeColor = selected ? kWhite : badge.badgeColor;
            g.FillRoundRect(int(listWidth - right - w), int(top), int(w), 14, 14, 14);
            g.ForeColor = selected ? cSelectionGradientStart : kWhite;
            double ascent = g.TextAscent();
            double baseline = double(top) + ascent - (StartsWithPositiveNumber(text) ? 0 : 1);
            g.DrawString(text, double(listWidth - right - w + 7), baseline, 0, false);
        }
        right += w + 4;
    }
    element.extrasWidths = right;
    g.Bold = false;
}
