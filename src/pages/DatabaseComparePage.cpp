/*
 * Compares the open database with another file and shows the differences in a list at the left,
 * with the details of the selected one at the right. Start, WriteScript and Apply hand their work
 * to RunOnThread, which runs one job at a time and ends each in WorkEnded. Both lists are views of
 * mResult: tags in the left list index into it, so FillList has to run whenever it is replaced.
 * Apply takes hold of the connection, compares afresh, runs the script and, on success, starts a
 * new comparison.
 */
#include "pages/DatabaseComparePage.h"

#include "db/ValueText.h"
#include "pages/PageLife.h"
#include "platform/NumberText.h"
#include "platform/VisibleText.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/MessageBox.h"

#include <cmath>

namespace {

using namespace DatabaseCompare;

constexpr int kWidth = 600, kHeight = 400, kMargin = 8, kButtonHeight = 26;
// The left buttons end at 3 * 8 + 118 + 128 + 70 = 340 and the right one needs 124 + 8, so the
// bottom row takes 472 pixels. A wider caption has to fit in what remains of 480.
constexpr int kScriptToWidth = 118, kScriptFromWidth = 128, kApplyWidth = 70, kMoreWidth = 124;

const char* SideText(Side s) {
    return s == Side::OnlyHere ? "only here" : s == Side::OnlyThere ? "only there" : "changed";
}

std::string Count(int64_t n, const char* what) {
    return std::to_string(n) + " " + what;
}

// How is looked at before the counts, so a table that was not compared is never described as
// having the same rows. A compared table that differs reads like "2 only here, 0 only there, 1
// changed", and a note follows in brackets whichever form was chosen.
std::string TableSummary(const TableDifference& t) {
    std::string s;
    if (t.How == Method::OnlyHere)
        s = "only here, " + Count(t.OnlyHere, t.OnlyHere == 1 ? "row" : "rows");
    else if (t.How == Method::OnlyThere)
        s = "only there, " + Count(t.OnlyThere, t.OnlyThere == 1 ? "row" : "rows");
    else if (t.How == Method::NotCompared)
        s = "not compared";
    else if (!t.Differs())
        s = "same rows";
    else
        s = Count(t.OnlyHere, "only here") + ", " + Count(t.OnlyThere, "only there") + ", " +
            Count(t.Changed, "changed");
    if (!t.Note.empty())
        s += " (" + t.Note + ")";
    return s;
}

// An object on one side gets just that side's words. A changed one starts with "SQL differs" and
// adds the column lists that are not empty, as in "SQL differs; added email, phone; dropped fax".
std::string SchemaSummary(const SchemaDifference& d) {
    if (d.Change != Side::Changed)
        return SideText(d.Change);
    std::string s = "SQL differs";
    auto names = [](const std::vector<std::string>& list) {
        std::string out;
        for (auto& n : list)
            out += (out.empty() ? "" : ", ") + n;
        return out;
    };
    if (!d.ColumnsAdded.empty())
        s += "; added " + names(d.ColumnsAdded);
    if (!d.ColumnsDropped.empty())
        s += "; dropped " + names(d.ColumnsDropped);
    if (!d.ColumnsRetyped.empty())
        s += "; retyped " + names(d.ColumnsRetyped);
    return s;
}

// A value's text in a changed cell, as the grid shows it (a long text cut
// as the grid cuts it).
std::string Shown(const Variant& v) {
    if (ValueText::KindOf(v) == ValueText::Kind::Text)
        return ListboxBase::DisplayText(v.StringValue());
    return ValueText::GridText(v);
}

// Two numbers whose bytes differ that SQLite calls equal (= and IS): an
// integer and a real of the same value, or -0.0 and 0.0.
bool SQLiteCallsEqual(const Variant& a, const Variant& b) {
    using K = ValueText::Kind;
    const K ka = ValueText::KindOf(a), kb = ValueText::KindOf(b);
    auto number = [](K k) { return k == K::Integer || k == K::Real; };
    // Two integers with different bytes have different values, so only a pair with at least one
    // real goes on.
    if (!number(ka) || !number(kb) || (ka == K::Integer && kb == K::Integer))
        return false;
    // Floating point comparison already treats -0.0 and 0.0 as equal.
    if (ka == K::Real && kb == K::Real)
        return a.DoubleValue() == b.DoubleValue();
    // One value is an integer and the other a real here; these two lines sort them out whichever
    // side each came from.
    const int64_t i = ka == K::Integer ? a.Int64Value() : b.Int64Value();
    // The real is turned into an integer and not the reverse, because a double has 53 bits of
    // precision: 9007199254740993 would round to 9007199254740992 and match it wrongly. The range
    // is tested before the cast, which is undefined for a value that does not fit.
    const double d = ka == K::Real ? a.DoubleValue() : b.DoubleValue();
    // 2^63 is no int64: a real that large is no integer's value.
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d) &&
           int64_t(d) == i;
}

// The two texts of a changed cell: the grid's, unless they are the same
// for two numbers (1 and 1.0, -0.0 and 0.0 show alike there): then the
// numbers as exact SQL literals.
std::pair<std::string, std::string> ChangedTexts(const Variant& a, const Variant& b) {
    std::pair<std::string, std::string> out{Shown(a), Shown(b)};
    using K = ValueText::Kind;
    auto number = [](const Variant& v) {
        return ValueText::KindOf(v) == K::Integer || ValueText::KindOf(v) == K::Real;
    };
    // Texts that look alike for other kinds, such as two long texts cut at the same place, stay as
    // the grid shows them.
    if (out.first == out.second && number(a) && number(b))
        out = {Literal(a), Literal(b)};
    return out;
}

const char kCalledEqual[] = " (SQLite calls them equal)";
const char kArrow[] = " \u2192 ";

// The detail list: a grid of values, whose changed cells draw their two
// values each as the grid draws it (NULL grey and italic, a BLOB's
// description grey) with the arrow between them.
class DetailGrid : public ListboxBase {
public:
    // Answers true for a cell that holds two values and fills in both; false leaves the cell to
    // the ordinary drawing.
    std::function<bool(int64_t row, int column, Variant& before, Variant& after)> ChangedCell;

    bool Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) override {
        Variant before, after;
        if (!ChangedCell || !ChangedCell(row, column, before, after))
            return ListboxBase::Event_CellTextPaint(g, row, column, x, y);
        const bool selected = DrawnSelected(row, column);
        const Color plain = g.ForeColor;
        double at = x;
        // The space left free at the right equals the inset at the left: with a width of 120 and x
        // at 4, drawing stops at 116.
        const double right = g.Width() - x;
        // Draws one piece and moves the position on by its width, so the pieces line up. Once the
        // cell is full, the remaining ones are skipped.
        auto part = [&](const std::string& text, ValueText::Kind kind) {
            if (at >= right)
                return;
            // Set for every piece, so that an italic NULL does not slant the arrow after it.
            g.Italic = kind == ValueText::Kind::Null;
            // In a selected cell each piece keeps the colour the list had set for it.
            g.ForeColor =
                !selected && (kind == ValueText::Kind::Null || kind == ValueText::Kind::Blob)
                    ? Listbox::MissingValueColor()
                    : plain;
            g.DrawString(text, at, y, right - at, true);
            at += g.StringWidth(text);
        };
        const auto [one, two] = ChangedTexts(before, after);
        part(one, ValueText::KindOf(before));
        part(kArrow, ValueText::Kind::Text);
        part(two, ValueText::KindOf(after));
        // The remark is passed as a Blob only to be drawn grey and upright.
        if (SQLiteCallsEqual(before, after))
            part(kCalledEqual, ValueText::Kind::Blob);
        // The same Graphics may draw more after this cell, so the last piece's style must not stay
        // in it.
        g.Italic = false;
        g.ForeColor = plain;
        return true;
    }
};

// The lines of a text with the byte range each covers.
std::vector<std::pair<std::string, std::pair<size_t, size_t>>> Lines(const std::string& text) {
    std::vector<std::pair<std::string, std::pair<size_t, size_t>>> out;
    size_t at = 0;
    // Letting the position equal the size gives a text that ends in a newline its last, empty
    // line: "a\n" yields "a" with 0 to 1 and "" with 2 to 2. An empty text yields no lines.
    while (at <= text.size() && !text.empty()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // The end is the offset of the newline itself, which is not part of the line's text.
        out.push_back({text.substr(at, end - at), {at, end}});
        at = end + 1;
    }
    return out;
}

} // namespace

DatabaseComparePage::DatabaseComparePage(DatabaseControllerPtr controller)
    : mController(std::move(controller)) {
    SetBounds(0, 0, kWidth, kHeight);
    LockLeft = LockTop = LockRight = LockBottom = true;

    mStatus = std::make_shared<Label>();
    mStatus->Name = "CompareStatus";
    AddControl(mStatus);
    mStatus->SetBounds(kMargin, kMargin, 380, 20);
    mStatus->LockRight = true;

    mProgress = std::make_shared<ProgressBar>();
    AddControl(mProgress);
    mProgress->SetBounds(396, kMargin + 2, 110, 16);
    mProgress->LockLeft = false;
    mProgress->LockRight = true;

    auto button = [this](std::shared_ptr<PushButton>& b, const char* name, const char* caption,
                         int x, int y, int w) {
        b = std::make_shared<PushButton>();
        b->Name = name;
        b->SetCaption(caption);
        AddControl(b);
        b->SetBounds(x, y, w, kButtonHeight);
    };
    button(mCancel, "CancelButton", "Cancel", 514, kMargin - 3, 78);
    mCancel->LockLeft = false;
    mCancel->LockRight = true;
    mCancel->Action = [this] { Cancel(); };

    // The lists run from 36 to 400 - 8 - 26 - 8 = 358, which leaves the button row a margin above
    // and below.
    const int top = 36, bottom = kHeight - kMargin - kButtonHeight - kMargin;
    mList = std::make_shared<CheckBoxListbox>();
    mList->Name = "DifferenceList";
    AddControl(mList);
    // Named for a screen reader: no label stands by the lists.
    mList->SetAccessibleName("Differences");
    mList->SetBounds(kMargin, top, 236, bottom - top);
    mList->LockBottom = true;
    mList->SetColumnCount(3);
    mList->SetHasHeading(true);
    mList->SetHeading(0, "");
    mList->SetHeading(1, "Object");
    mList->SetHeading(2, "Difference");
    mList->SetColumnWidths("22,90,*");
    mList->SetColumnType(0, CheckBoxListbox::TypeCheckbox);
    // The right-hand list is filled from here alone, by the selection, and not by ticking a box.
    mList->Change = [this] { ShowDetails(mList->ListIndex()); };

    auto detail = std::make_shared<DetailGrid>();
    // Called while painting, so it reads the comparison directly and has to refuse whatever is not
    // a changed value: a schema view (no shown table), a row not yet added, and column 0, which
    // names the kind of change.
    detail->ChangedCell = [this](int64_t row, int column, Variant& before, Variant& after) {
        if (mShownTable < 0 || row < 0 || row >= mRowsShown || column < 1)
            return false;
        const TableDifference& t = mResult.Tables[size_t(mShownTable)];
        const RowDifference& r = t.Rows[size_t(row)];
        // Column 0 is taken by the kind of change, so the table's first column stands in list
        // column 1.
        const size_t c = size_t(column - 1);
        if (r.Change != Side::Changed || c >= r.Differs.size() || !r.Differs[c])
            return false;
        before = r.Here[c];
        after = r.There[c];
        return true;
    };
    mDetail = detail;
    mDetail->CellsAreValues = true;
    mDetail->Name = "DetailList";
    AddControl(mDetail);
    mDetail->SetAccessibleName("Difference details");
    mDetail->SetBounds(kMargin * 2 + 236, top, kWidth - 3 * kMargin - 236, bottom - top);
    mDetail->LockRight = mDetail->LockBottom = true;
    mDetail->SetHasHeading(true);
    // mMarked and mRowKind run parallel to the detail rows. The bounds are tested because painting
    // can also ask about places without a row; false leaves the background as it was.
    mDetail->CellBackgroundPaint = [this](Graphics& g, int64_t row, int column) {
        if (row < 0 || row >= int64_t(mMarked.size()) || column < 0 ||
            size_t(column) >= mMarked[size_t(row)].size() || !mMarked[size_t(row)][size_t(column)])
            return false;
        int kind = mRowKind[size_t(row)];
        g.ForeColor = kind == int(Side::OnlyHere)    ? ColorScheme::Current().onlyHere
                      : kind == int(Side::OnlyThere) ? ColorScheme::Current().onlyThere
                                                     : ColorScheme::Current().changed;
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
        return true;
    };

    const int y = kHeight - kMargin - kButtonHeight;
    // The scripts and Apply at the left, Show More Rows (of the detail
    // list) at the right: the row fits a page of 480 pixels, which a
    // window on a 1400 x 900 screen at scale 2 leaves it.
    button(mScriptTo, "ScriptToOtherButton", "Script to Other", kMargin, y, kScriptToWidth);
    button(mScriptFrom, "ScriptFromOtherButton", "Script from Other", kMargin * 2 + kScriptToWidth,
           y, kScriptFromWidth);
    button(mApply, "ApplyButton", "Apply\u2026", kMargin * 3 + kScriptToWidth + kScriptFromWidth, y,
           kApplyWidth);
    button(mMore, "MoreRowsButton", "Show More Rows", kWidth - kMargin - kMoreWidth, y, kMoreWidth);
    for (auto* b : {&mScriptTo, &mScriptFrom, &mApply, &mMore}) {
        (*b)->LockTop = false;
        (*b)->LockBottom = true;
    }
    mMore->LockLeft = false;
    mMore->LockRight = true;
    mScriptTo->Action = [this] { WriteScript(true); };
    mScriptFrom->Action = [this] { WriteScript(false); };
    mApply->Action = [this] { Apply(); };
    mMore->Action = [this] { ShowMoreRows(); };
    EnableButtons();
}

// A running job works on this page's members, so it is stopped before they go.
DatabaseComparePage::~DatabaseComparePage() {
    if (mThread && mBusy)
        mThread->Kill();
}

// Passed to the comparison as its callback; the answer false asks it to stop.
bool DatabaseComparePage::Progress(int64_t done, int64_t total) {
    // Without a total there is nothing to show, and the call only passes on whether a cancel was
    // asked for.
    if (total > 0) {
        mProgress->SetMaximum(int(total));
        mProgress->SetValue(double(done));
        // The count of finished tables becomes the number of the current one: 0 of 5 reads "table
        // 1 of 5". The minimum keeps the last report, 5 of 5, from reading 6.
        mStatus->SetText("Comparing table " + std::to_string(std::min(done + 1, total)) + " of " +
                         std::to_string(total) + "\u2026");
    }
    return !mCancelAsked;
}

void DatabaseComparePage::RunOnThread(const std::string& status, std::function<void()> work) {
    // A job asked for while another runs is dropped, not queued.
    if (mBusy)
        return;
    mBusy = true;
    mCancelAsked = false;
    mStatus->SetText(status);
    mProgress->SetValue(0);
    // The thread before has ended (mBusy was false): it can go.
    mThread = std::make_shared<Thread>();
    PageLife::Watch watch = PageLife::WatchOf(*this);
    // The work is captured by value, since this call returns before the thread is done with it.
    mThread->RunEvent = [this, watch, work] {
        // Also when Cancel stops the thread inside the work.
        struct Ended {
            DatabaseComparePage* page;
            PageLife::Watch watch;
            ~Ended() {
                // The page can be closed before the work ends, so the watch is asked before the
                // pointer is used.
                if (!PageLife::Gone(watch))
                    page->WorkEnded();
            }
        } ended{this, watch};
        work();
    };
    // With mBusy already set, this turns Cancel on (unless changes are being applied) and the
    // script buttons off before the thread starts.
    EnableButtons();
    mThread->Run();
}

void DatabaseComparePage::Start(const FolderItem& other) {
    // Kept beyond this call: the reverse script, Apply and the comparison after it read the other
    // file again.
    mOther = other;
    RunOnThread("Comparing with \u201c" + VisibleText::Of(other.Name()) + "\u201d\u2026", [this] {
        // Finished runs as part of the work, so its status text is in place before WorkEnded,
        // which replaces it only after a cancel.
        Finished(mController->CompareWith(
            mOther, [this](int64_t done, int64_t total) { return Progress(done, total); }));
    });
}

void DatabaseComparePage::Cancel() {
    // Changes being applied are not stopped from here; only the callback given to Hold and the
    // destructor do that.
    if (!mBusy || mApplying)
        return;
    // The work stops at its next yield, inside a long statement too (a
    // thread that had not begun yet ends without running it).
    mCancelAsked = true;
    // mCancelAsked is set by now, so a WorkEnded that runs during this call already reports the
    // cancel.
    mThread->Kill();
    // Still busy means that nothing has reported the end yet, so the page is released here.
    if (mBusy)
        WorkEnded();
}

void DatabaseComparePage::WorkEnded() {
    mBusy = false;
    mApplying = false;
    // Otherwise the status keeps the message the work itself left there.
    if (mCancelAsked) {
        mStatus->SetText("Cancelled.");
        mProgress->SetValue(0);
    }
    // Both flags are cleared first, because the buttons are set from them.
    EnableButtons();
}

void DatabaseComparePage::Finished(Comparison result) {
    mResult = std::move(result);
    mProgress->SetValue(0);
    // A cancel is tested before Ok, so that it is reported as one and not as an error.
    if (mResult.Cancelled)
        mStatus->SetText("Cancelled.");
    else if (!mResult.Ok)
        mStatus->SetText(VisibleText::Of(mResult.Error));
    else if (mResult.Identical())
        mStatus->SetText("The databases hold the same schema and rows.");
    else
        mStatus->SetText("Compared with \u201c" + VisibleText::Of(mOther.Name()) + "\u201d.");
    // Done for a failed comparison too, which leaves the lists empty instead of showing the rows
    // of the one before.
    FillList();
}

void DatabaseComparePage::FillList() {
    mList->DeleteAllRows();
    mDetail->DeleteAllRows();
    mMarked.clear();
    mRowKind.clear();
    // An old index might lie beyond the new result's tables.
    mShownTable = -1;
    if (!mResult.Ok)
        return;
    for (size_t i = 0; i < mResult.Schema.size(); ++i) {
        const SchemaDifference& d = mResult.Schema[i];
        mList->AddRow({"", d.Type + " " + VisibleText::Of(d.Name), SchemaSummary(d)});
        // One number holds the kind and the index: schema differences get odd tags and tables even
        // ones. Index 3 becomes 7 for a schema difference and 6 for a table; halving gives 3 for
        // both, and the remainder tells them apart.
        mList->SetRowIntegerTag(mList->LastIndex(), int64_t(i) * 2 + 1);
        mList->SetCellCheck(mList->LastIndex(), 0, true);
    }
    for (size_t i = 0; i < mResult.Tables.size(); ++i) {
        const TableDifference& t = mResult.Tables[i];
        mList->AddRow({"", VisibleText::Of(t.Name), TableSummary(t)});
        mList->SetRowIntegerTag(mList->LastIndex(), int64_t(i) * 2);
        // A table starts ticked only if its rows differ, whereas schema differences all start
        // ticked.
        mList->SetCellCheck(mList->LastIndex(), 0, t.Differs());
    }
}

// Gives names and not indexes, because the choice is also applied to other comparisons (the
// reverse one in WriteScript, the fresh one in Apply), where a table may stand at another index.
std::vector<std::string> DatabaseComparePage::ChosenTables() const {
    std::vector<std::string> out;
    for (int64_t r = 0; r < mList->RowCount(); ++r) {
        int64_t tag = mList->RowTag(r).Int64Value();
        if (tag % 2 == 0 && mList->CellCheck(r, 0))
            out.push_back(mResult.Tables[size_t(tag / 2)].Name);
    }
    return out;
}

Choice DatabaseComparePage::Chosen() const {
    Choice out;
    out.Rows = ChosenTables();
    for (int64_t r = 0; r < mList->RowCount(); ++r) {
        int64_t tag = mList->RowTag(r).Int64Value();
        if (tag % 2 == 1 && mList->CellCheck(r, 0)) {
            const SchemaDifference& d = mResult.Schema[size_t(tag / 2)];
            // The type goes along with the name, so that the pair says which kind of object is
            // meant.
            out.Objects.push_back({d.Type, d.Name});
        }
    }
    return out;
}

void DatabaseComparePage::EnableButtons() {
    const bool idle = !mBusy;
    const bool ok = idle && mResult.Ok;
    // Cancel stays off while changes are applied, in line with the test in Cancel.
    mCancel->SetEnabled(!idle && !mApplying);
    mScriptTo->SetEnabled(ok);
    mScriptFrom->SetEnabled(ok);
    // Apply needs more than the scripts do: something that differs and a database that can be
    // written.
    mApply->SetEnabled(ok && !mResult.Identical() && !mController->IsReadOnly());
    // Stays null while a schema difference or nothing is shown, which also turns Show More Rows
    // off.
    const TableDifference* t = mShownTable >= 0 ? &mResult.Tables[size_t(mShownTable)] : nullptr;
    mMore->SetEnabled(t && mRowsShown < int64_t(t->Rows.size()));
}

void DatabaseComparePage::ShowDetails(int64_t row) {
    // Losing the selection (-1) leaves the details as they are.
    if (row < 0 || row >= mList->RowCount() || !mResult.Ok)
        return;
    int64_t tag = mList->RowTag(row).Int64Value();
    if (tag % 2 == 0) {
        mShownTable = tag / 2;
        // Zero tells ShowTable to set up the columns anew and begin at the first row.
        mRowsShown = 0;
        ShowTable(mResult.Tables[size_t(mShownTable)]);
    } else {
        mShownTable = -1;
        ShowSchema(mResult.Schema[size_t(tag / 2)]);
    }
    EnableButtons();
}

// Adds the next batch of rows to the detail list. The first batch, with mRowsShown at 0, also
// clears the list and lays out its columns; later ones only append.
void DatabaseComparePage::ShowTable(const TableDifference& t) {
    if (mRowsShown == 0) {
        mDetail->DeleteAllRows();
        mMarked.clear();
        mRowKind.clear();
        mDetail->SetColumnCount(int(t.Columns.size()) + 1);
        mDetail->SetHeading(0, "");
        // Column 0 takes 80 and each table column 120, so a table with two columns gives
        // "80,120,120".
        std::string widths = "80";
        for (size_t i = 0; i < t.Columns.size(); ++i) {
            mDetail->SetHeading(int(i) + 1, VisibleText::Of(t.Columns[i]));
            widths += ",120";
        }
        mDetail->SetColumnWidths(widths);
    }
    // The last batch may be shorter than kRowsShown.
    const int64_t end = std::min<int64_t>(int64_t(t.Rows.size()), mRowsShown + kRowsShown);
    std::vector<ListboxBase::ShownValue> cells;
    for (int64_t i = mRowsShown; i < end; ++i) {
        const RowDifference& r = t.Rows[size_t(i)];
        cells.clear();
        cells.push_back({Variant(std::string(SideText(r.Change)))});
        // The kind of change is marked on every row. A row on one side has all its cells marked, a
        // changed row only those that differ.
        std::vector<bool> marked{true};
        // A row that is only there has no values here. For a changed row this side's values go in
        // first, and the differing cells are overwritten below.
        const auto& values = r.Here.empty() ? r.There : r.Here;
        for (size_t c = 0; c < t.Columns.size(); ++c) {
            cells.push_back({values[c]});
            marked.push_back(r.Change != Side::Changed || r.Differs[c]);
        }
        mDetail->AddValueRow(cells);
        // A changed cell holds both values (DetailGrid draws them).
        if (r.Change == Side::Changed)
            for (size_t c = 0; c < t.Columns.size(); ++c)
                if (r.Differs[c]) {
                    // The cell's own text comes from the same helper that DetailGrid draws with,
                    // so the two agree. An integer 1 against a real 1.0 reads "1 → 1.0 (SQLite
                    // calls them equal)".
                    const auto [one, two] = ChangedTexts(r.Here[c], r.There[c]);
                    std::string text = one + kArrow + two;
                    if (SQLiteCallsEqual(r.Here[c], r.There[c]))
                        text += kCalledEqual;
                    mDetail->SetStyledCell(mDetail->LastIndex(), int(c) + 1, text,
                                           Listbox::StylePlain, text);
                }
        // One entry is added for each row of the list; a row without one would shift the colours
        // of those after it.
        mMarked.push_back(std::move(marked));
        mRowKind.push_back(int(r.Change));
    }
    // Moved on only after the rows exist, since ChangedCell takes every row below this count as
    // present.
    mRowsShown = end;
}

void DatabaseComparePage::ShowMoreRows() {
    if (mShownTable < 0)
        return;
    // mRowsShown is above 0 after a first batch, so the rows are appended to those on show.
    ShowTable(mResult.Tables[size_t(mShownTable)]);
    // Turns the button off once the last row is in.
    EnableButtons();
}

void DatabaseComparePage::ShowSchema(const SchemaDifference& d) {
    mDetail->DeleteAllRows();
    mMarked.clear();
    mRowKind.clear();
    mDetail->SetColumnCount(2);
    mDetail->SetHeading(0, "This database");
    mDetail->SetHeading(1, "The other database");
    mDetail->SetColumnWidths("*,*");
    // Lines stand side by side by their number, so a line added on one side moves that side's
    // later lines down against the other.
    auto here = Lines(d.SQLHere), there = Lines(d.SQLThere);
    // A line is marked when it holds part of the bytes that differ.
    auto marked = [](const std::pair<size_t, size_t>& range, size_t from, size_t to) {
        return range.first <= to && range.second >= from;
    };
    // Prefix and Suffix count the equal bytes at the start and end, so the differing part runs
    // from Prefix to the size less Suffix, which can be another place on each side.
    const size_t hereEnd = d.SQLHere.size() - d.Suffix, thereEnd = d.SQLThere.size() - d.Suffix;
    // The shorter side is filled up with empty, unmarked cells.
    for (size_t i = 0; i < std::max(here.size(), there.size()); ++i) {
        std::vector<std::string> cells(2);
        std::vector<bool> marks(2, false);
        if (i < here.size()) {
            cells[0] = VisibleText::Of(here[i].first);
            marks[0] = d.Change != Side::Changed || marked(here[i].second, d.Prefix, hereEnd);
        }
        if (i < there.size()) {
            cells[1] = VisibleText::Of(there[i].first);
            marks[1] = d.Change != Side::Changed || marked(there[i].second, d.Prefix, thereEnd);
        }
        mDetail->AddRow(cells);
        mMarked.push_back(marks);
        mRowKind.push_back(int(d.Change));
    }
}

void DatabaseComparePage::WriteScript(bool toOther) {
    RunOnThread("Writing the script\u2026", [this, toOther] {
        Script script;
        if (toOther) {
            // This direction needs no new reading: the comparison on show already runs from this
            // database to the other.
            script = MakeScript(mResult, Chosen());
        } else {
            // The other way round is a comparison of its own: what the
            // other file holds that this one lacks is read there.
            Comparison back = Compare(mOther, mController->DatabaseFile(),
                                      [this](int64_t d, int64_t t) { return Progress(d, t); });
            if (back.Cancelled) {
                mStatus->SetText("The script was cancelled.");
                return;
            }
            if (!back.Ok) {
                script.Error = back.Error;
            } else {
                // The ticks were made on the comparison on show, and their names pick out the same
                // objects in the reverse one.
                script = MakeScript(back, Chosen());
            }
        }
        mProgress->SetValue(0);
        if (!script.Ok) {
            mStatus->SetText(VisibleText::Of("The script cannot be written: " + script.Error));
            return;
        }
        mStatus->SetText(std::to_string(script.Statements.size()) + " statements written.");
        // The text is handed on through a callback the owner may leave unset.
        if (OpenScript)
            OpenScript(script.Text());
    });
}

void DatabaseComparePage::Apply() {
    if (mBusy || !mResult.Ok)
        return;
    if (mController->IsReadOnly()) {
        MessageBox::ShowError("The database is open read-only: it cannot be changed.");
        return;
    }
    // Another holder has the connection, and its own message says what it is busy with.
    if (mController->IsHeld()) {
        MessageBox::ShowError(mController->BusyMessage());
        return;
    }
    // The comparison reads the file as committed: changes pending on the
    // window's connection would not be in the script.
    if (mController->HasPendingChanges()) {
        MessageBox::ShowError("Commit or roll back the pending changes first: the comparison "
                              "reads the database as it is committed.");
        return;
    }
    // The question names every table the script drops with its rows.
    const Choice chosen = Chosen();
    std::string explanation = "The chosen tables and their objects are changed as one unit. "
                              "The other file is not changed.";
    for (auto& [type, name] : chosen.Objects) {
        if (type != "table")
            continue;
        for (auto& t : mResult.Tables)
            if (t.Name == name && t.How == Method::OnlyHere && t.OnlyHere > 0)
                explanation += "\nThe table \u201c" + VisibleText::Of(name) + "\u201d is dropped " +
                               "with its " + NumberText::Format(t.OnlyHere) +
                               (t.OnlyHere == 1 ? " row." : " rows.");
    }
    // Any answer but Apply leaves before the connection is held.
    if (MessageBox::AskAction("Change this database to match \u201c" +
                                  VisibleText::Of(mOther.Name()) + "\u201d?",
                              "Apply", explanation) != MessageBox::Button::OK)
        return;
    // The callback stops the job only while it runs; a thread that has ended is left alone.
    mHolding = mController->Hold("applying a comparison's changes", [this] {
        if (mThread && mBusy)
            mThread->Kill();
    });
    if (!mHolding)
        return;
    // Set before RunOnThread, whose EnableButtons call would otherwise turn Cancel on.
    mApplying = true;
    // WhenFree below takes any text here for a failure, so one from an earlier try must not
    // remain.
    mApplyError.clear();
    RunOnThread("Applying the changes\u2026", [this, chosen] {
        // The connection is given back when the work ends, also when the
        // thread is stopped.
        struct Release {
            DatabaseController::HoldingPtr& holding;
            // This local belongs to the work itself, so the connection is given back before the
            // guard in RunOnThread calls WorkEnded.
            ~Release() { holding.reset(); }
        } release{mHolding};
        // The files are compared again: the script is made of what they
        // hold now.
        Comparison now = mController->CompareWith(mOther, nullptr);
        Script script;
        if (now.Ok)
            script = MakeScript(now, chosen);
        else
            script.Error = now.Error;
        std::string error = script.Error;
        // The statements run only if a script could be made. The holding is passed along because
        // the connection is held by this very job.
        bool ok = script.Ok && mController->ApplyStatements(script.Statements, error, mHolding);
        if (!ok) {
            // Kept besides the status text, because the step that runs after the release needs to
            // know how this went.
            mApplyError = "Nothing was changed: " + error;
            mStatus->SetText(VisibleText::Of(mApplyError));
            return;
        }
        mStatus->SetText("The changes were applied.");
    });
    // Once the connection is free again (the work has ended), the window
    // hears of the change and the comparison runs again. A failed Apply
    // changed nothing: its message stays, and nothing compares over it.
    PageLife::Watch watch = PageLife::WatchOf(*this);
    mController->WhenFree(PageLife::HoldOf(*this), "CompareApplied", [this, watch] {
        if (PageLife::Gone(watch))
            return;
        // A failure is shown here and not from the work, so the connection is free by the time the
        // message appears.
        if (!mApplyError.empty()) {
            MessageBox::ShowError(VisibleText::Of(mApplyError));
            return;
        }
        if (Applied)
            Applied();
        // mResult still describes the database as it was before the changes, so a new comparison
        // replaces it.
        Start(mOther);
    });
}
