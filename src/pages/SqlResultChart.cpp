/*
 * Shows a query result as a chart in a view of its own, with a bar of controls to choose kind and
 * columns, and exports it. Shown compares the grid's columns and rows with those last read and
 * calls Read if they differ; Read fills mRead on a thread, and a timer then has FinishRead move it
 * into mData. Scene lays mData out when a paint or a mouse movement needs it, and keeps the layout
 * until the data, the kind or the canvas size changes. While a run is loading rows, reading is put
 * off and a second timer waits for its end.
 */
#include "pages/SqlResultChart.h"

#include "app/DialogFolders.h"
#include "chart/ChartSvg.h"
#include "pages/ListboxBase.h"
#include "pages/SqlResultTabs.h"
#include "platform/FolderItem.h"
#include "platform/GridModel.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Label.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TabPanel.h"

#include <algorithm>
#include <cmath>

namespace {

// The controls in the bar are 2 less than this in height.
constexpr int kBarHeight = 24;
constexpr int kNoteHeight = 18;
constexpr int kGap = 4;
// The exported picture when the canvas is too small to be worth copying.
constexpr int kExportWidth = 900, kExportHeight = 560;
// More columns than this go to Y only by choice.
constexpr size_t kDefaultSeries = 6;

// The row's index is cast straight to Chart::Kind, so the order here must be that of the enum.
const char* const kKinds[] = {"Line", "Bar", "Stacked Bar", "Scatter", "Histogram"};
// In the order of Chart::XAs, for the same reason.
const char* const kXAs[] = {"Automatic", "Numbers",     "Categories",
                            "ISO Dates", "Julian Days", "Unix Seconds"};
const char* const kRowNumber = "Row Number";

// The width of a text in the chart's font, from a context that draws
// nowhere (kept for the life of the program, so its fonts are too).
double MeasureText(const std::string& text) {
    // The font settings below are those Draw uses, so the widths the layout reckons with are the
    // widths drawn.
    static Graphics* const g = new Graphics();
    g->TextFont = "System";
    g->TextSize = Chart::kFontPoints;
    g->Bold = false;
    return g->StringWidth(text);
}

void Lock(Control& c, bool left, bool top, bool right, bool bottom) {
    c.LockLeft = left;
    c.LockTop = top;
    c.LockRight = right;
    c.LockBottom = bottom;
}

} // namespace

// The canvas hands everything to its chart.
class ChartCanvas : public Canvas {
public:
    // Draw fills the whole background before anything else, so erasing it first would be wasted.
    explicit ChartCanvas(SqlResultChart& chart) : mChart(chart) {
        EraseBackground = false;
        SetOpaquePaint(true);
    }
    const char* ClassName() const override { return "ChartCanvas"; }
    void Event_Paint(Graphics& g, const std::vector<::Rect>&) override { mChart.Paint(g); }
    void Event_MouseMove(int x, int y) override { mChart.MouseMove(x, y); }
    void Event_MouseExit() override { mChart.MouseExit(); }

private:
    // A plain reference: the chart's destructor takes the canvas out of the view before the chart
    // is gone.
    SqlResultChart& mChart;
};

SqlResultChart::SqlResultChart(SqlResultTabs& tabs, ListboxBase& grid,
                               std::function<bool()> running)
    : mTabs(tabs), mGrid(grid), mRunning(std::move(running)) {
    mView = tabs.AddView("Chart", [this] { Shown(); });
    const int top = tabs.TopOfPages() + kGap;
    const int width = std::max(mView->Width(), 400), height = mView->Height();
    int x = kGap;
    // Puts a control at x and moves x past it: the four controls placed this way start at 4, 112,
    // 246 and 360.
    const auto place = [&](const std::shared_ptr<Control>& c, const char* name, int w) {
        c->Name = name;
        mView->AddControl(c);
        c->SetBounds(x, top, w, kBarHeight - 2);
        Lock(*c, true, true, false, false);
        x += w + kGap;
    };
    mKindMenu = std::make_shared<PopupMenu>();
    for (const char* kind : kKinds)
        mKindMenu->AddRow(kind);
    place(mKindMenu, "ChartKind", 104);
    mKindMenu->SetAccessibleName("Chart kind");
    mXMenu = std::make_shared<PopupMenu>();
    place(mXMenu, "ChartX", 130);
    mXMenu->SetAccessibleName("X column");
    mXAsMenu = std::make_shared<PopupMenu>();
    for (const char* as : kXAs)
        mXAsMenu->AddRow(as);
    place(mXAsMenu, "ChartXAs", 110);
    mXAsMenu->SetAccessibleName("Read X as");
    mYButton = std::make_shared<PushButton>();
    place(mYButton, "ChartY", 120);
    mYButton->SetAccessibleName("Y columns");
    mExportButton = std::make_shared<PushButton>();
    mExportButton->SetCaption("Export\u2026");
    mExportButton->Name = "ChartExport";
    mView->AddControl(mExportButton);
    mExportButton->SetBounds(width - 80 - kGap, top, 80, kBarHeight - 2);
    Lock(*mExportButton, false, true, true, false);

    mCanvas = std::make_shared<ChartCanvas>(*this);
    mCanvas->Name = "ChartCanvas";
    mView->AddControl(mCanvas);
    const int canvasTop = top + kBarHeight + 2;
    // What is left between the bar and the note line, but at least 20, so a low view does not give
    // a negative height.
    mCanvas->SetBounds(0, canvasTop, width, std::max(20, height - canvasTop - kNoteHeight));
    Lock(*mCanvas, true, true, true, true);
    mCanvas->SetAccessibleName("Chart");
    mNote = std::make_shared<Label>();
    mNote->Name = "ChartNote";
    mView->AddControl(mNote);
    mNote->SetBounds(kGap, std::max(canvasTop + 20, height - kNoteHeight), width - 2 * kGap,
                     kNoteHeight);
    Lock(*mNote, true, false, true, true);

    // UpdateBar sets these menus from the state; the flag keeps such a change from being taken for
    // the user's choice.
    mKindMenu->Change = [this] {
        if (!mSettingBar)
            SetKind(Chart::Kind(std::max(0, mKindMenu->ListIndex())));
    };
    mXMenu->Change = [this] {
        // Row 0 is the row number, which mX holds as -1, so row 3 means column 2. No selection
        // gives -2, which SetXColumn turns down.
        if (!mSettingBar)
            SetXColumn(mXMenu->ListIndex() - 1);
    };
    mXAsMenu->Change = [this] {
        if (!mSettingBar)
            SetXAs(Chart::XAs(std::max(0, mXAsMenu->ListIndex())));
    };
    mYButton->Action = [this] { ChooseY(); };
    mExportButton->Action = [this] { AskExport(); };

    // FinishRead releases the thread, so it runs from this timer and not from within the thread's
    // own RunEvent.
    mFinishTimer = std::make_shared<Timer>();
    mFinishTimer->SetPeriod(0);
    mFinishTimer->Action = [this] { FinishRead(); };
    // While a run loads the rows, the chart waits for its end.
    mWaitTimer = std::make_shared<Timer>();
    mWaitTimer->SetPeriod(200);
    mWaitTimer->Action = [this] {
        // Polled every 200 ms until the run ends. If another view is in front by then nothing is
        // read; that is left to the next time this one is shown.
        if (mRunning && mRunning())
            return;
        mWaitTimer->SetMode(Timer::kModeOff);
        if (IsFront())
            Shown();
    };
    UpdateBar();
}

// Both timers' actions hold a bare this, so they are turned off before the members go.
SqlResultChart::~SqlResultChart() {
    Stop();
    mFinishTimer->SetMode(Timer::kModeOff);
    mWaitTimer->SetMode(Timer::kModeOff);
    // The canvas calls back into the chart: it goes with it.
    mView->RemoveControl(mCanvas);
}

// Drops a read at whatever stage it is: the finish timer goes off as well, or a result already
// waiting would be delivered after a newer read has begun.
void SqlResultChart::Stop() {
    mFinishTimer->SetMode(Timer::kModeOff);
    if (mThread) {
        mThread->Kill();
        mThread.reset();
    }
    mRead.reset();
}

bool SqlResultChart::IsFront() const {
    const TabPanel& panel = mTabs.Panel();
    const int shown = panel.Value();
    // The index is checked against the page count first, so Page is not asked for a page that does
    // not exist.
    return shown >= 0 && shown < panel.PanelCount() && panel.Page(shown) == mView;
}

Canvas& SqlResultChart::CanvasControl() const {
    return *mCanvas;
}

// Called when the view comes to the front and again by the wait timer. It may be called at any
// time: with nothing changed since the last read it does no work.
void SqlResultChart::Shown() {
    if (mRunning && mRunning()) {
        // The rows are still coming: read them once they are all in.
        mWaiting = true;
        mWaitTimer->SetMode(Timer::kModeMultiple);
        mCanvas->Refresh(false);
        return;
    }
    mWaiting = false;
    const GridModel& model = mGrid.Model();
    std::vector<std::string> columns;
    for (int c = 0; c < model.IdentifiedColumns(); ++c)
        columns.push_back(model.ColumnName(c));
    // Compared by name and order, so running a query again with the same columns keeps the user's
    // choice of X and Y.
    if (columns != mColumns) {
        mColumns = std::move(columns);
        ColumnsChanged();
    }
    // The change count and the number of rows are those noted by the last read; either one
    // differing means the chart's data is out of date.
    if (mChoicesChanged || model.Rows().Changes() != mReadChanges ||
        model.Rows().Size() != mReadRows)
        Read();
}

// Picks the starting choices. With the columns month, sales and cost, the last two numeric, X
// becomes 0 and Y becomes 1 and 2. A single numeric column gives X -1 and Y 0.
void SqlResultChart::ColumnsChanged() {
    const GridModel& model = mGrid.Model();
    std::vector<int> numeric = Chart::NumericColumns(model);
    mXAs = Chart::XAs::Automatic;
    mY.clear();
    if (mColumns.size() >= 2) {
        mX = 0;
        for (int c : numeric)
            if (c != mX && mY.size() < kDefaultSeries)
                mY.push_back(c);
    }
    if (mY.empty()) {
        // One column, or no numbers beside the first: the first numbers
        // over their row numbers.
        mX = -1;
        if (!numeric.empty())
            mY.push_back(numeric.front());
    }
    // Makes Shown read even if the row count and change count happen to match those of the last
    // read.
    mChoicesChanged = true;
    UpdateBar();
}

void SqlResultChart::UpdateBar() {
    // Held while the menus are refilled, since setting a list index can call the Change handlers.
    mSettingBar = true;
    mKindMenu->SetListIndex(int(mKind));
    mXMenu->DeleteAllRows();
    mXMenu->AddRow(kRowNumber);
    for (const std::string& name : mColumns)
        mXMenu->AddRow(name);
    mXMenu->SetListIndex(mX + 1);
    mXAsMenu->SetListIndex(int(mXAs));
    const bool withX = mKind != Chart::Kind::Histogram;
    mXMenu->SetEnabled(withX);
    // How X is read matters just for a real column, not for row numbers.
    mXAsMenu->SetEnabled(withX && mX >= 0);
    std::vector<std::string> names;
    for (int c : mY)
        if (c >= 0 && size_t(c) < mColumns.size())
            names.push_back(mColumns[size_t(c)]);
    mYButton->SetCaption("Y: " + (names.empty() ? std::string("none") : Text::Join(names, ", ")));
    mYButton->SetEnabled(!mColumns.empty());
    mSettingBar = false;
}

void SqlResultChart::SetKind(Chart::Kind kind) {
    if (kind == mKind)
        return;
    // A histogram reads no X: a change to or from one reads again.
    const bool readAgain = (kind == Chart::Kind::Histogram) != (mKind == Chart::Kind::Histogram);
    mKind = kind;
    UpdateBar();
    if (readAgain) {
        mChoicesChanged = true;
        Read();
    } else {
        Relayout();
    }
}

// Accepts -1 for the row number and any existing column; anything else, or the present choice,
// changes nothing.
void SqlResultChart::SetXColumn(int column) {
    if (column < -1 || column >= int(mColumns.size()) || column == mX)
        return;
    mX = column;
    // A reading chosen for the old column need not suit the new one.
    mXAs = Chart::XAs::Automatic;
    UpdateBar();
    mChoicesChanged = true;
    Read();
}

void SqlResultChart::SetXAs(Chart::XAs as) {
    if (as == mXAs)
        return;
    mXAs = as;
    UpdateBar();
    mChoicesChanged = true;
    Read();
}

void SqlResultChart::SetYColumns(const std::vector<int>& columns) {
    std::vector<int> y;
    // Drops columns out of range and repeats, keeping the order given: with three columns, 2, 2,
    // 5, 0 becomes 2, 0. An empty result is allowed and the button then says "none".
    for (int c : columns)
        if (c >= 0 && size_t(c) < mColumns.size() && std::find(y.begin(), y.end(), c) == y.end())
            y.push_back(c);
    mY = std::move(y);
    UpdateBar();
    mChoicesChanged = true;
    Read();
}

void SqlResultChart::ChooseY() {
    MenuItemPtr menu = MenuItem::Create();
    for (size_t c = 0; c < mColumns.size(); ++c) {
        // The tag holds the column's index, so two columns of the same name are still told apart.
        MenuItemPtr item = MenuItem::Create(mColumns[c], Variant(int(c)));
        item->Checked = std::find(mY.begin(), mY.end(), int(c)) != mY.end();
        menu->Append(item);
    }
    MenuItemPtr chosen = menu->PopUp();
    if (!chosen)
        return;
    const int column = chosen->Tag.IntegerValue();
    // Choosing a column toggles it: one already on Y is taken off, another is added.
    std::vector<int> y = mY;
    const auto at = std::find(y.begin(), y.end(), column);
    if (at != y.end())
        y.erase(at);
    else
        y.push_back(column);
    // In the grid's order.
    std::sort(y.begin(), y.end());
    SetYColumns(y);
}

// Starts a fresh read, ending one under way first. The request is captured by value, so a later
// change of choices does not alter a read in progress.
void SqlResultChart::Read() {
    Stop();
    mChoicesChanged = false;
    Chart::Request request{mX, mY, mXAs, mKind == Chart::Kind::Histogram || mX < 0};
    const bool rowNumbers = mX < 0 && mKind != Chart::Kind::Histogram;
    mThread = std::make_shared<Thread>();
    mThread->RunEvent = [this, request, rowNumbers] {
        const RowStore& rows = mGrid.Model().Rows();
        Chart::Data data;
        uint64_t changes = 0;
        size_t count = 0;
        // A sort at a yield changes the rows: read them again. A run that
        // began meanwhile loads new rows: wait for its end.
        do {
            // Leaves mRead empty, which is how FinishRead learns that the read was given up.
            if (mRunning && mRunning()) {
                mFinishTimer->SetMode(Timer::kModeSingle);
                return;
            }
            // Noted before the rows are read and renewed at each attempt, so the values stored
            // below describe the very rows the data came from.
            changes = rows.Changes();
            count = rows.Size();
        } while (!Chart::Read(mGrid.Model(), request, data, true));
        if (rowNumbers)
            data.xName = kRowNumber;
        mReadChanges = changes;
        mReadRows = count;
        mRead = std::move(data);
        mFinishTimer->SetMode(Timer::kModeSingle);
    };
    // The repaint that follows lets the canvas say that the rows are being read.
    mThread->Run();
    mCanvas->Refresh(false);
}

void SqlResultChart::FinishRead() {
    mThread.reset();
    if (!mRead) {
        // Given up for a run: read again once it has ended.
        mChoicesChanged = true;
        mWaiting = true;
        // Once the run is over the wait timer calls Shown, which reads because mChoicesChanged is
        // set.
        mWaitTimer->SetMode(Timer::kModeMultiple);
        mCanvas->Refresh(false);
        return;
    }
    // The old data stays in place up to here, so a read that is given up does not leave mData half
    // filled.
    mData = std::move(*mRead);
    mRead.reset();
    mNote->SetText(mData.Note());
    Relayout();
}

// Just marks the layout as out of date; Scene makes the new one when it is next asked for. The
// hover goes too, as its position belongs to the old layout.
void SqlResultChart::Relayout() {
    mSceneValid = false;
    mHover.reset();
    mCanvas->Refresh(false);
}

std::string SqlResultChart::Note() const {
    return mNote->Text();
}

// Also compares the canvas size, so a resize needs no handler of its own: the next paint finds the
// difference and lays the chart out again.
const Chart::Scene& SqlResultChart::Scene() {
    const int w = mCanvas->Width(), h = mCanvas->Height();
    if (!mSceneValid || mScene.width != w || mScene.height != h) {
        mScene = Chart::Lay(mData, mKind, w, h, MeasureText);
        mSceneValid = true;
        mHover.reset();
    }
    return mScene;
}

// Works from its arguments alone, so the same code draws the canvas, the message screens and the
// exported picture.
void SqlResultChart::Draw(Graphics& g, const Chart::Scene& scene,
                          const ColorScheme::Palette& colours) const {
    // In the dark scheme the frame, the grid, the axes and the texts take
    // its colours; the series keep theirs.
    auto colourOf = [&](const Chart::Mark& m) {
        if (!colours.dark || m.role == Chart::Mark::Role::Series)
            return m.color;
        // Text is tested before the role, so a legend's words take the scheme's text colour while
        // its other marks keep their own.
        if (m.type == Chart::Mark::Type::Text)
            return colours.chartText;
        if (m.role == Chart::Mark::Role::Grid)
            return colours.chartGrid;
        if (m.role == Chart::Mark::Role::Legend)
            return m.color;
        return colours.chartAxis;
    };
    g.ForeColor = colours.chartBack;
    g.FillRect(0, 0, scene.width, scene.height);
    g.TextFont = "System";
    g.TextSize = Chart::kFontPoints;
    g.Bold = false;
    g.Italic = false;
    if (!scene.message.empty()) {
        g.ForeColor = colours.chartMessage;
        const double w = g.StringWidth(scene.message);
        // Centred, but at least 8 from the left edge: a message 100 wide in a scene of 400 starts
        // at 150.
        g.DrawString(scene.message, std::max(8.0, (scene.width - w) / 2), scene.height / 2.0);
        return;
    }
    const Chart::Rect& p = scene.plot;
    const int px = int(p.x), py = int(p.y);
    // The series inside the plot, drawn on a context clipped to it.
    Graphics plot = g.Clip(px, py, int(std::ceil(p.width)) + 1, int(std::ceil(p.height)) + 1);
    plot.TextFont = g.TextFont;
    plot.TextSize = g.TextSize;
    std::vector<std::pair<double, double>> points;
    for (const Chart::Mark& m : scene.marks) {
        const bool inPlot = m.role == Chart::Mark::Role::Series;
        Graphics& on = inPlot ? plot : g;
        const double dx = inPlot ? px : 0, dy = inPlot ? py : 0;
        on.ForeColor = colourOf(m);
        on.PenWidth = on.PenHeight = m.penWidth;
        switch (m.type) {
        case Chart::Mark::Type::Line:
            on.DrawLine(int(std::lround(m.x - dx)), int(std::lround(m.y - dy)),
                        int(std::lround(m.x2 - dx)), int(std::lround(m.y2 - dy)));
            break;
        case Chart::Mark::Type::Polyline:
            points.clear();
            for (const auto& [x, y] : m.points)
                points.emplace_back(x - dx, y - dy);
            on.DrawPolyline(points);
            break;
        case Chart::Mark::Type::Rect:
            // At least one pixel each way, so a very small value still shows.
            on.FillRect(int(std::lround(m.x - dx)), int(std::lround(m.y - dy)),
                        std::max(1, int(std::lround(m.w))), std::max(1, int(std::lround(m.h))));
            break;
        case Chart::Mark::Type::Text: {
            const double w = on.StringWidth(m.text);
            // Anchor 0 starts the text at x, 1 centres it and any other value ends it there: with
            // x 100 and a width of 40 it begins at 100, 80 or 60.
            const double x = m.anchor == 0 ? m.x : m.anchor == 1 ? m.x - w / 2 : m.x - w;
            on.DrawString(m.text, x - dx, m.y - dy);
            break;
        }
        }
    }
    // The context is the caller's, and Paint draws the hover box on it next; without this it would
    // get the last mark's pen.
    g.PenWidth = g.PenHeight = 1;
}

void SqlResultChart::Paint(Graphics& g) {
    std::string message;
    // The order matters: a run in progress comes before a read in progress, and both before the
    // hint for an empty result.
    if (mWaiting || (mRunning && mRunning()))
        message = "The result is still loading.";
    else if (IsReading())
        message = "Reading the result\u2019s rows\u2026";
    else if (mColumns.empty())
        message = "Run a query to chart its result.";
    if (!message.empty()) {
        Chart::Scene blank;
        blank.width = mCanvas->Width();
        blank.height = mCanvas->Height();
        blank.message = message;
        Draw(g, blank, ColorScheme::Current());
        return;
    }
    // Scene has to be called before mHover is tested, as a new layout clears it.
    Draw(g, Scene(), ColorScheme::Current());
    if (!mHover)
        return;
    // The point's mark and a box of its values beside the pointer.
    const Chart::Hover& h = *mHover;
    const ColorScheme::Palette& colours = ColorScheme::Current();
    g.ForeColor = colours.hoverFrame;
    g.DrawOval(int(h.x) - 4, int(h.y) - 4, 9, 9);
    g.TextFont = "System";
    g.TextSize = Chart::kFontPoints;
    double w = 0;
    for (const std::string& line : h.lines)
        w = std::max(w, g.StringWidth(line));
    const int boxW = int(w) + 12, boxH = int(h.lines.size()) * int(Chart::kLineHeight) + 8;
    int bx = int(h.x) + 12, by = int(h.y) + 12;
    // A box that would pass the right edge goes to the left of the point: on a canvas 400 wide, a
    // point at 350 and a box of 100 move bx from 362 to 238. The bottom edge is handled likewise,
    // and neither goes below 0.
    if (bx + boxW > mCanvas->Width())
        bx = std::max(0, int(h.x) - 12 - boxW);
    if (by + boxH > mCanvas->Height())
        by = std::max(0, int(h.y) - 12 - boxH);
    g.ForeColor = colours.hoverFill;
    g.FillRect(bx, by, boxW, boxH);
    g.ForeColor = colours.hoverFrame;
    g.DrawRect(bx, by, boxW, boxH);
    g.ForeColor = colours.hoverText;
    for (size_t i = 0; i < h.lines.size(); ++i)
        g.DrawString(h.lines[i], bx + 6,
                     by + 4 + Chart::kFontPixels + double(i) * Chart::kLineHeight);
}

void SqlResultChart::MouseMove(int x, int y) {
    // While a read or a run is pending the canvas shows a message, so there is no point to hover
    // over.
    if (IsReading() || mWaiting || mColumns.empty())
        return;
    std::optional<Chart::Hover> hover = Chart::HoverAt(mData, mKind, Scene(), x, y);
    // The presence test comes first, so mHover is looked into just when both have a value. Equal
    // hovers end here, which spares a repaint at each small movement.
    const bool same = hover.has_value() == mHover.has_value() &&
                      (!hover || (hover->lines == mHover->lines && hover->x == mHover->x &&
                                  hover->y == mHover->y));
    if (same)
        return;
    mHover = std::move(hover);
    mCanvas->Refresh(false);
}

void SqlResultChart::MouseExit() {
    if (!mHover)
        return;
    mHover.reset();
    mCanvas->Refresh(false);
}

// Lays out a scene of its own at the size asked for, leaving the canvas's cached scene and hover
// alone.
PicturePtr SqlResultChart::ChartPicture(int width, int height) {
    auto picture = std::make_shared<Picture>(std::max(1, width), std::max(1, height));
    // A picture to keep or share: in the light colours, whatever the scheme.
    Draw(picture->GetGraphics(), Chart::Lay(mData, mKind, width, height, MeasureText),
         ColorScheme::Light());
    return picture;
}

// Returns an empty string on success, otherwise the message to show.
std::string SqlResultChart::Export(const FolderItem& file) {
    if (IsReading() || mColumns.empty() || mData.Points() == 0)
        return "There is no chart to export.";
    int w = mCanvas->Width(), h = mCanvas->Height();
    // One side too small is enough to change both: 300 by 500 is exported as 900 by 560.
    if (w < 320 || h < 200)
        w = kExportWidth, h = kExportHeight;
    // Lowercased first, so "Chart.SVG" is written as SVG; "chart.svg.png" ends differently and
    // becomes PNG.
    const std::string name = Text::Lowercase(file.Name());
    const bool svg = name.size() >= 4 && name.compare(name.size() - 4, 4, ".svg") == 0;
    const bool written =
        svg ? Files::WriteAtomically(file,
                                     Chart::Svg(mData, Chart::Lay(mData, mKind, w, h, MeasureText)))
            : ChartPicture(w, h)->SaveAsPNG(file);
    return written ? "" : "The chart could not be written to \"" + file.NativePath() + "\".";
}

void SqlResultChart::AskExport() {
    SaveAsDialog dialog;
    dialog.Title = "Export Chart";
    dialog.SuggestedFileName = "chart.png";
    dialog.PromptText = "A name ending in .svg saves the chart as SVG, any other as PNG.";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Export, FolderItem());
    const FolderItem file = dialog.ShowModalWithin(mCanvas->TrueWindow());
    // An invalid item means the dialog gave no file, so neither the folder nor a picture is saved.
    if (!file.IsValid())
        return;
    // Remembered before the export, so the folder is kept for next time even if writing fails.
    DialogFolders::Remember(DialogFolders::Kind::Export, file);
    const std::string failure = Export(file);
    if (!failure.empty())
        MessageBox::ShowError(failure);
}
