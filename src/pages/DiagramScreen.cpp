/*
 * Shows a database schema as boxes joined by links on a canvas that scrolls, zooms and lets boxes
 * be dragged. A load reads, measures and lays out the schema on a thread, leaves the result in
 * mLoaded and arms a timer, whose FinishLoad moves it into mScene. A non-empty mMessage means
 * there is a text to show instead of a diagram, and painting and most mouse input check it first.
 * While a neighbourhood is shown, mFull keeps the whole diagram, from which the places are saved.
 * Box numbers are valid within one scene only, so a selection is carried to another scene by name.
 */
#include "pages/DiagramScreen.h"

#include "diagram/DiagramSvg.h"
#include "pages/PageLife.h"
#include "platform/Text.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Keys.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using Diagram::Point;

namespace {

constexpr double kFontSize = 9;
constexpr double kDiagramMargin = 30;
constexpr double kMinZoom = 0.05, kMaxZoom = 4;
constexpr int kBar = 16;

// The width of a text in the diagram's font, from a context that draws
// nowhere (kept for the life of the program, so its fonts are too).
double MeasureText(const std::string& text, bool bold) {
    static Graphics* const g = new Graphics();
    // The context is shared by all calls, so the font is set each time: the call before may have
    // left it bold.
    g->TextFont = "System";
    g->TextSize = kFontSize;
    g->Bold = bold;
    return g->StringWidth(text);
}

// Lowers A to Z and leaves other bytes alone, so UTF-8 names pass through whole. Saved places and
// schema names are both folded before they are compared, which lets a place kept for "Orders"
// serve a table now spelt "ORDERS".
std::string AsciiFold(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

// The canvas hands everything to its page.
class DiagramCanvas : public Canvas {
public:
    explicit DiagramCanvas(DiagramScreen& page) : mPage(page) {
        SetAcceptFocus(true);
        // Paint fills the whole canvas before it draws, so an erase beforehand would only add
        // flicker.
        EraseBackground = false;
        SetOpaquePaint(true);
    }
    const char* ClassName() const override { return "DiagramCanvas"; }
    void Event_Paint(Graphics& g, const std::vector<::Rect>&) override { mPage.Paint(g); }
    bool Event_MouseDown(int x, int y) override { return mPage.MouseDown(x, y); }
    void Event_MouseDrag(int x, int y) override { mPage.MouseDrag(x, y); }
    void Event_MouseUp(int x, int y) override { mPage.MouseUp(x, y); }
    void Event_DoubleClick(int x, int y) override { mPage.DoubleClick(x, y); }
    // "box NAME": where the box's header shows, for the end-to-end cases.
    bool PartBounds(const std::string& part, ::Rect& bounds) override {
        // rfind with position 0 tests for the prefix alone; what follows its four characters is
        // the box's name, spaces included.
        if (part.rfind("box ", 0) != 0)
            return false;
        const std::optional<Diagram::Rect> box = mPage.BoxOnCanvas(part.substr(4));
        if (!box)
            return false;
        // The metrics are in diagram units and the box is already in canvas pixels, so the header
        // is scaled to match. The smaller height is used below in case the box is shorter than a
        // header.
        const double header = mPage.Metrics().headerHeight * mPage.Zoom();
        bounds = ::Rect{box->x, box->y, box->width, std::min(box->height, header)};
        return true;
    }
    bool Event_MouseWheel(int x, int y, int dx, int dy) override {
        return mPage.MouseWheel(x, y, dx, dy);
    }
    bool Event_KeyDown(const std::string& key) override { return mPage.KeyDown(key); }
    bool Event_ConstructContextualMenu(const MenuItemPtr& base, int x, int y) override {
        return mPage.ContextMenu(base, x, y);
    }

private:
    // A plain reference: the page holds the canvas, and the canvas does not keep the page alive.
    DiagramScreen& mPage;
};

DiagramScreen::DiagramScreen() {
    SetBounds(0, 0, 600, 400);
    LockLeft = LockTop = LockRight = LockBottom = true;
    // Widths are measured at the diagram's own font size, as at a zoom of 1; drawing multiplies
    // them by its scale.
    mMetrics.textWidth = MeasureText;
    // The canvas leaves a strip of kBar at the right and bottom for the bars: 584 by 384 of the
    // initial 600 by 400.
    mCanvas = PlaceIn(*this, std::make_shared<DiagramCanvas>(*this), "DiagramCanvas",
                      Bounds{0, 0, 600 - kBar, 400 - kBar}, "LTRB", 0);
    mVBar = PlaceIn(*this, std::make_shared<ScrollBar>(true), "DiagramVerticalBar",
                    Bounds{600 - kBar, 0, kBar, 400 - kBar}, "TRB", 1);
    mHBar = PlaceIn(*this, std::make_shared<ScrollBar>(false), "DiagramHorizontalBar",
                    Bounds{0, 400 - kBar, 600 - kBar, kBar}, "LRB", 2);
    // With a maximum of 0 there is nothing to scroll until UpdateScrollBars sets the real range. A
    // change of value needs no more than a repaint, because the scroll position is kept in the
    // bars themselves and read from them on each conversion of coordinates.
    for (const auto& bar : {mHBar, mVBar}) {
        bar->SetMinimum(0);
        bar->SetMaximum(0);
        bar->SetLineStep(20);
        bar->ValueChanged = [this] { mCanvas->Refresh(false); };
    }
    mCancel = PlaceIn(*this, std::make_shared<PushButton>(), "DiagramCancel",
                      Bounds{250, 200, 100, 24}, "", 3);
    mCancel->SetCaption("Cancel");
    mCancel->SetVisible(false);
    mCancel->Action = [this] { CancelLoad(); };
    // The thread arms this timer rather than calling FinishLoad itself, because FinishLoad lets go
    // of mLoadThread, the very thread that would be running it.
    mFinishTimer = std::make_shared<Timer>();
    mFinishTimer->SetPeriod(0);
    mFinishTimer->Action = [this] { FinishLoad(); };
}

DiagramScreen::~DiagramScreen() {
    // The thread's body works on this page's members, so it is stopped before they go and before
    // the places are read for saving.
    if (mLoadThread)
        mLoadThread->Kill();
    if (mUnsaved)
        SaveAllPlaces();
}

void DiagramScreen::Constructor(DatabaseControllerPtr db) {
    mDB = std::move(db);
}

Canvas& DiagramScreen::DiagramCanvasControl() const {
    return *mCanvas;
}

// ---- loading

void DiagramScreen::Load(const std::vector<DBObjectPtr>& objects) {
    if (!mDB)
        return;
    // An earlier load is dropped with its thread and its hold on the connection, so that the new
    // one can take the hold and two threads never fill mLoaded together.
    if (mLoadThread) {
        mLoadThread->Kill();
        mLoadThread.reset();
    }
    mHolding.reset();
    // The places shown are those the load starts from.
    if (mUnsaved)
        SaveAllPlaces();
    StartLoad(objects);
}

// Runs once when the connection is free. When it is held by something else, the same call is
// queued with WhenFree and starts over from the top, with the message and the Cancel button
// already showing.
void DiagramScreen::StartLoad(const std::vector<DBObjectPtr>& objects) {
    mMessage = "Reading the schema…";
    mCancel->SetVisible(true);
    mCanvas->Refresh(false);
    // The watch lets the callbacks learn that the page has gone without touching the page. The
    // thread asks it again after its long steps, before it uses members.
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    // The read holds the connection (a run's statement must not be
    // interleaved with ours); a held one is waited for.
    mHolding = mDB->Hold("a read of the schema diagram", [this, watch] {
        if (!PageLife::Gone(watch))
            CancelLoad();
    });
    if (!mHolding) {
        mWaitingToLoad = true;
        if (const PageLife::Hold self = PageLife::HoldOf(*this))
            mDB->WhenFree(self, "DiagramLoad", [this, objects] {
                mWaitingToLoad = false;
                StartLoad(objects);
            });
        return;
    }
    mWaitingToLoad = false;
    // The thread's body gets its own shared pointer to the database and its own copy of the
    // objects, so neither depends on what the page does with them meanwhile.
    const DatabaseControllerPtr db = mDB;
    mLoadThread = std::make_shared<Thread>();
    mLoadThread->RunEvent = [this, watch, db, objects] {
        size_t shownAt = 0;
        std::optional<Diagram::Schema> schema =
            Diagram::ReadSchema(*db, objects, [&](size_t done, size_t total) {
                // Progress is shown at steps of 256 or more and at the end, to keep repaints few.
                // With 600 objects counted one by one, the text changes at 256, 512 and 600.
                if (done - shownAt >= 256 || done == total) {
                    shownAt = done;
                    mMessage = "Reading the schema: " + std::to_string(done) + " of " +
                               std::to_string(total) + " tables and views…";
                    mCanvas->Refresh(false);
                }
                return true;
            });
        if (PageLife::Gone(watch))
            return;
        // The connection is given back as soon as the read is over, since measuring and layout
        // work on the schema in memory.
        mHolding.reset();
        if (!schema) {
            mMessage = "The schema could not be read. " + db->ErrorMessage();
            // An empty mLoaded tells FinishLoad that the load failed: it then keeps the error
            // message set here and leaves mScene as it was.
            mLoaded.reset();
            mFinishTimer->SetMode(Timer::kModeSingle);
            return;
        }
        Diagram::Scene scene;
        scene.schema = std::move(*schema);
        mMessage = "Laying out " + std::to_string(scene.schema.boxes.size()) + " tables and views…";
        mCanvas->Refresh(false);
        scene.shapes = Diagram::MeasureBoxes(scene.schema, mMetrics);
        // Without a LoadPlaces callback there are no stored places, and the layout chooses one for
        // each box.
        std::vector<Place> places = LoadPlaces ? LoadPlaces() : std::vector<Place>();
        if (PageLife::Gone(watch))
            return;
        // The map points into places, which must stay unchanged while the map is used. If two
        // stored names fold to the same key, emplace keeps the first.
        std::unordered_map<std::string, const Place*> byName;
        for (const Place& p : places)
            byName.emplace(AsciiFold(p.table), &p);
        // A box without a stored place keeps an empty entry here, which leaves its place to the
        // layout, and it stays shown.
        std::vector<std::optional<Point>> fixed(scene.schema.boxes.size());
        scene.shown.assign(scene.schema.boxes.size(), true);
        // The places are written again only when a box got a new one.
        mSaveAfterLoad = false;
        for (size_t b = 0; b < scene.schema.boxes.size(); ++b) {
            auto it = byName.find(AsciiFold(scene.schema.boxes[b].name));
            // One box without a stored place is enough to set this: with three boxes and two of
            // them stored it ends up true. Stored places whose table no longer exists do not set
            // it.
            mSaveAfterLoad = mSaveAfterLoad || it == byName.end();
            if (it == byName.end())
                continue;
            fixed[b] = Point{it->second->x, it->second->y};
            scene.shown[b] = !it->second->hidden;
        }
        Diagram::Placement placement = Diagram::Layout(scene.schema, scene.shapes, fixed);
        if (PageLife::Gone(watch))
            return;
        scene.at = std::move(placement.at);
        scene.bends = std::move(placement.bends);
        // The result must be in place before the timer is armed, as FinishLoad takes an empty
        // mLoaded for a failure.
        mLoaded = std::move(scene);
        mFinishTimer->SetMode(Timer::kModeSingle);
    };
    mLoadThread->Run();
}

// Ends both a load and a new layout. It runs from the timer, after the thread has left its result
// or its error message.
void DiagramScreen::FinishLoad() {
    mLoadThread.reset();
    mCancel->SetVisible(false);
    if (!mLoaded) {
        mCanvas->Refresh(false);
        return;
    }
    // The name is taken while the old scene is still there, because the new scene may number its
    // boxes differently.
    const std::string selected = SelectedBox();
    mScene = std::move(*mLoaded);
    mLoaded.reset();
    // The new scene is a whole diagram, so a neighbourhood shown before ends here and its stored
    // whole is dropped.
    mFull.reset();
    mSelected = selected.empty() ? -1 : mScene.schema.Find(selected);
    // An empty message is what allows the diagram to be painted and clicked.
    mMessage = mScene.schema.boxes.empty() ? "There are no tables or views in this database." : "";
    // New places are written later (before the next load, at a change, when
    // the page goes): a write of the settings file waits for the disk, which
    // the opening of a big diagram should not.
    mUnsaved = mSaveAfterLoad;
    Changed();
}

void DiagramScreen::CancelLoad() {
    if (mLoadThread) {
        mLoadThread->Kill();
        mLoadThread.reset();
    }
    // Releases the connection for a load stopped in the middle of its read, where the thread no
    // longer gets to do it.
    mHolding.reset();
    mWaitingToLoad = false;
    // The thread may already have finished and armed the timer; switching it off keeps that result
    // from replacing the cancelled message.
    mFinishTimer->SetMode(Timer::kModeOff);
    mCancel->SetVisible(false);
    mMessage = "The diagram was not drawn: its load was cancelled.";
    mCanvas->Refresh(false);
}

void DiagramScreen::SaveAllPlaces() {
    // A neighbourhood is laid out for the moment only: the whole diagram's
    // places are the ones kept.
    const Diagram::Scene& whole = mFull ? *mFull : mScene;
    // Cleared before the callback is looked at, so a page without SavePlaces does not keep coming
    // back to save.
    mUnsaved = false;
    if (!SavePlaces)
        return;
    std::vector<Place> places;
    places.reserve(whole.schema.boxes.size());
    for (size_t b = 0; b < whole.schema.boxes.size(); ++b)
        places.push_back(
            {whole.schema.boxes[b].name, whole.at[b].x, whole.at[b].y, !whole.Shows(b)});
    SavePlaces(places);
}

// ---- the view: zoom and scrolling

void DiagramScreen::Changed() {
    UpdateScrollBars();
    mCanvas->Refresh(false);
}

// Fits the origin and the bars to the boxes shown, then scrolls so that the view keeps its corner.
// At a zoom of 1, if the origin's x moves from -30 to -80 with the bar at 100, the corner at 70
// stays put by setting the bar to 150.
void DiagramScreen::UpdateScrollBars() {
    // Paint compares the canvas with this remembered size to notice a resize.
    mViewWidth = mCanvas->Width();
    mViewHeight = mCanvas->Height();
    const Diagram::Rect around = Diagram::Bounds(mScene.shapes, mScene.at, mScene.shown);
    // The point at the view's corner stays where it is.
    const Point corner = ToDiagram(0, 0);
    mOrigin = {around.x - kDiagramMargin, around.y - kDiagramMargin};
    const double width = (around.width + 2 * kDiagramMargin) * mZoom;
    const double height = (around.height + 2 * kDiagramMargin) * mZoom;
    // The range is what does not fit in the view. Boxes 1000 wide at a zoom of 0.5 need (1000 +
    // 60) * 0.5 = 530 pixels, so a view of 400 can scroll by 130; a view of 530 or more gets 0.
    mHBar->SetMaximum(std::max<int64_t>(0, int64_t(std::ceil(width)) - mViewWidth));
    mVBar->SetMaximum(std::max<int64_t>(0, int64_t(std::ceil(height)) - mViewHeight));
    mHBar->SetPageStep(std::max(1, mViewWidth));
    mVBar->SetPageStep(std::max(1, mViewHeight));
    ScrollTo((corner.x - mOrigin.x) * mZoom, (corner.y - mOrigin.y) * mZoom);
}

// Takes canvas pixels counted from mOrigin, not diagram units, so callers multiply by the zoom
// first.
void DiagramScreen::ScrollTo(double x, double y) {
    mHBar->SetValue(int64_t(std::lround(x)));
    mVBar->SetValue(int64_t(std::lround(y)));
}

// The bars count zoomed pixels, so their value is added before the division. With the origin at
// -30, the bar at 100 and a zoom of 2, canvas x 20 is diagram x -30 + 120 / 2 = 30. ToCanvas is
// the exact inverse.
Point DiagramScreen::ToDiagram(int x, int y) const {
    return {mOrigin.x + (double(x) + double(mHBar->Value())) / mZoom,
            mOrigin.y + (double(y) + double(mVBar->Value())) / mZoom};
}

Point DiagramScreen::ToCanvas(Point p) const {
    return {(p.x - mOrigin.x) * mZoom - double(mHBar->Value()),
            (p.y - mOrigin.y) * mZoom - double(mVBar->Value())};
}

void DiagramScreen::ZoomBy(double factor, int x, int y) {
    // The point under (x, y) has to be taken at the old zoom; the scroll afterwards brings it back
    // under the same pixel. With the origin at -30, the bar at 0 and x 130, it is 100; doubling a
    // zoom of 1 puts the bar at 130 * 2 - 130 = 130.
    const Point at = ToDiagram(x, y);
    mZoom = std::clamp(mZoom * factor, kMinZoom, kMaxZoom);
    UpdateScrollBars();
    ScrollTo((at.x - mOrigin.x) * mZoom - x, (at.y - mOrigin.y) * mZoom - y);
    mCanvas->Refresh(false);
}

void DiagramScreen::ZoomToFit() {
    const Diagram::Rect around = Diagram::Bounds(mScene.shapes, mScene.at, mScene.shown);
    const double w = around.width + 2 * kDiagramMargin, h = around.height + 2 * kDiagramMargin;
    // The tighter direction decides, and a small diagram is not enlarged beyond 1. A canvas of 800
    // by 600 and a diagram of 1600 by 900 with margins give the smaller of 0.5 and 0.67, which is
    // 0.5.
    mZoom = std::clamp(std::min(double(mCanvas->Width()) / w, double(mCanvas->Height()) / h),
                       kMinZoom, 1.0);
    UpdateScrollBars();
    ScrollTo(0, 0);
    mCanvas->Refresh(false);
}

// ---- boxes

int DiagramScreen::BoxAt(int x, int y) const {
    const Point p = ToDiagram(x, y);
    // Goes from the last box to the first, because DrawScene paints them in ascending order: where
    // boxes overlap, the one on top is found.
    for (size_t b = mScene.schema.boxes.size(); b-- > 0;) {
        if (!mScene.Shows(b))
            continue;
        const Diagram::Rect r = Diagram::BoxRect(mScene.shapes, mScene.at, b);
        // The right and bottom edges are outside, so a point on the border between two touching
        // boxes belongs to one of them.
        if (p.x >= r.x && p.x < r.Right() && p.y >= r.y && p.y < r.Bottom())
            return int(b);
    }
    return -1;
}

std::string DiagramScreen::SelectedBox() const {
    return mSelected >= 0 && size_t(mSelected) < mScene.schema.boxes.size()
               ? mScene.schema.boxes[size_t(mSelected)].name
               : std::string();
}

std::optional<Diagram::Rect> DiagramScreen::BoxOnCanvas(const std::string& name) const {
    // A box that is unknown or hidden has no place on the canvas, and neither has any box while a
    // message covers the diagram.
    const int b = mScene.schema.Find(name);
    if (b < 0 || !mScene.Shows(size_t(b)) || !mMessage.empty())
        return std::nullopt;
    const Diagram::Rect r = Diagram::BoxRect(mScene.shapes, mScene.at, size_t(b));
    const Point corner = ToCanvas({r.x, r.y});
    return Diagram::Rect{corner.x, corner.y, r.width * mZoom, r.height * mZoom};
}

void DiagramScreen::SelectBox(const std::string& name) {
    // An unknown name gives a negative number, which clears the selection.
    const int b = mScene.schema.Find(name);
    if (b == mSelected)
        return;
    mSelected = b;
    if (b >= 0 && mScene.Shows(size_t(b))) {
        // Scrolled into view when it is out of it.
        const Diagram::Rect r = *BoxOnCanvas(name);
        // Only a box wholly outside the view causes scrolling. Its position is relative to the
        // view, so the bar's value is added: with the bar at 200 and the box at 900, the bar goes
        // to 1060 and the box lands 40 pixels from the edge, if the range allows it.
        if (r.Right() < 0 || r.x > mCanvas->Width() || r.Bottom() < 0 || r.y > mCanvas->Height())
            ScrollTo(double(mHBar->Value()) + r.x - 40, double(mVBar->Value()) + r.y - 40);
    }
    mCanvas->Refresh(false);
}

void DiagramScreen::HideBox(const std::string& name) {
    const int b = mScene.schema.Find(name);
    if (b < 0)
        return;
    // An empty list stands for all boxes shown, as in a neighbourhood, so it is filled before one
    // entry can be cleared.
    if (mScene.shown.empty())
        mScene.shown.assign(mScene.schema.boxes.size(), true);
    mScene.shown[size_t(b)] = false;
    // A hidden box must not stay selected, since MouseDrag works on the selection without asking
    // whether it is shown.
    if (mSelected == b)
        mSelected = -1;
    SaveAllPlaces();
    Changed();
}

void DiagramScreen::ShowAllBoxes() {
    // Leaving a neighbourhood changes the box numbers, so the selection is looked up again by name
    // in the whole diagram.
    const std::string selected = SelectedBox();
    if (mFull) {
        mScene = std::move(*mFull);
        mFull.reset();
    }
    mScene.shown.assign(mScene.schema.boxes.size(), true);
    mSelected = selected.empty() ? -1 : mScene.schema.Find(selected);
    SaveAllPlaces();
    Changed();
}

void DiagramScreen::ShowNeighbourhood(const std::string& name) {
    // Starts from the whole diagram even when a neighbourhood is already showing; otherwise a
    // second one could only find boxes the first had kept.
    Diagram::Scene& whole = mFull ? *mFull : mScene;
    const int b = whole.schema.Find(name);
    if (b < 0)
        return;
    std::vector<int> old;
    Diagram::Scene near;
    // old receives, for each box of the subset in order, its number in the whole schema. The sizes
    // measured there are reused, so nothing is measured again.
    near.schema = Diagram::Subset(whole.schema, Diagram::Neighbourhood(whole.schema, b), &old);
    for (int o : old)
        near.shapes.push_back(whole.shapes[size_t(o)]);
    // No fixed places are passed: the few boxes are arranged afresh, whatever their places in the
    // whole diagram.
    Diagram::Placement placement = Diagram::Layout(near.schema, near.shapes);
    near.at = std::move(placement.at);
    near.bends = std::move(placement.bends);
    // whole may refer to mScene, which is emptied here, so it must not be used from this point on.
    // When a neighbourhood was already showing, mFull holds the whole diagram and is left alone.
    if (!mFull)
        mFull = std::move(mScene);
    mScene = std::move(near);
    mSelected = mScene.schema.Find(name);
    UpdateScrollBars();
    ScrollTo(0, 0);
    mCanvas->Refresh(false);
}

void DiagramScreen::LayOutAgain() {
    if (IsLoading())
        return;
    // The whole scene is taken, not the neighbourhood. Its flags for hidden boxes travel with it,
    // so they stay hidden after the new layout.
    Diagram::Scene scene = std::move(mFull ? *mFull : mScene);
    mFull.reset();
    // The page shows an empty scene while the thread owns the real one, so nothing here reads a
    // half-moved scene.
    mScene = Diagram::Scene();
    mMessage = "Laying out " + std::to_string(scene.schema.boxes.size()) + " tables and views…";
    // The new places differ from the stored ones, and FinishLoad copies this flag into mUnsaved.
    mSaveAfterLoad = true;
    mCancel->SetVisible(true);
    mCanvas->Refresh(false);
    // A big schema takes a while: on the page's thread, as a load.
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    mLoadThread = std::make_shared<Thread>();
    mLoadThread->RunEvent = [this, watch, scene = std::move(scene)]() mutable {
        Diagram::Placement placement = Diagram::Layout(scene.schema, scene.shapes);
        if (PageLife::Gone(watch))
            return;
        scene.at = std::move(placement.at);
        scene.bends = std::move(placement.bends);
        mLoaded = std::move(scene);
        mFinishTimer->SetMode(Timer::kModeSingle);
    };
    mLoadThread->Run();
}

// ---- drawing

void DiagramScreen::DrawScene(Graphics& g, double scale, Point origin, const Diagram::Rect& area,
                              int selected, const ColorScheme::Palette& colours) const {
    // Diagram units become pixels of the target, either the canvas or a picture; area stays in
    // diagram units and is used to skip what lies outside it.
    auto sx = [&](double x) { return (x - origin.x) * scale; };
    auto sy = [&](double y) { return (y - origin.y) * scale; };
    g.PenWidth = g.PenHeight = 1;
    g.ForeColor = colours.diagramLine;
    // Links are drawn before the boxes, so a box covers the lines that pass beneath it.
    for (size_t l = 0; l < mScene.schema.links.size(); ++l) {
        if (!mScene.ShowsLink(l))
            continue;
        const std::vector<Point> route = mScene.RouteOf(l, mMetrics);
        Diagram::Rect box{route[0].x, route[0].y, 0, 0};
        double right = box.x, bottom = box.y;
        for (const Point& p : route) {
            box.x = std::min(box.x, p.x);
            box.y = std::min(box.y, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        // The added 1 gives a level or upright line some extent: a route that stays at y 50 has a
        // height of 1 instead of 0 when it is tested against the area.
        box.width = right - box.x + 1;
        box.height = bottom - box.y + 1;
        if (!box.Intersects(area))
            continue;
        std::vector<std::pair<double, double>> line;
        line.reserve(route.size());
        for (const Point& p : route)
            line.emplace_back(sx(p.x), sy(p.y));
        g.DrawPolyline(line, mScene.schema.links[l].viewRead);
        // The arrowhead on the parent's side.
        const Point tip{sx(route.back().x), sy(route.back().y)};
        // The last stretch of the route gives the arrow its direction, so a route needs at least
        // two points.
        const Point from{sx(route[route.size() - 2].x), sy(route[route.size() - 2].y)};
        // The floor of 1 avoids a division by zero when the last two points coincide.
        const double length = std::max(1.0, std::hypot(tip.x - from.x, tip.y - from.y));
        const double ux = (tip.x - from.x) / length, uy = (tip.y - from.y) / length;
        const double size = std::max(3.0, 8 * scale);
        // The two back corners lie one size behind the tip and half a size to either side. For a
        // tip at (100, 50) reached from (60, 50) at a scale of 1, they are (92, 54) and (92, 46).
        g.FillPolygon(std::vector<std::pair<int, int>>{
            {int(std::lround(tip.x)), int(std::lround(tip.y))},
            {int(std::lround(tip.x - ux * size - uy * size / 2)),
             int(std::lround(tip.y - uy * size + ux * size / 2))},
            {int(std::lround(tip.x - ux * size + uy * size / 2)),
             int(std::lround(tip.y - uy * size - ux * size / 2))}});
    }
    // Below 4 units of font size the texts are left out, which also saves time when many boxes are
    // in view. At a scale of 0.4 the size is 3.6 and they go; at 0.5 it is 4.5 and they stay.
    const bool texts = scale * kFontSize >= 4;
    for (size_t b = 0; b < mScene.schema.boxes.size(); ++b) {
        if (!mScene.Shows(b))
            continue;
        const Diagram::Rect r = Diagram::BoxRect(mScene.shapes, mScene.at, b);
        if (!r.Intersects(area))
            continue;
        const Diagram::Box& box = mScene.schema.boxes[b];
        const Diagram::BoxShape& shape = mScene.shapes[b];
        const int x = int(std::lround(sx(r.x))), y = int(std::lround(sy(r.y)));
        // Boxes keep at least 2 pixels each way, so they remain visible at the smallest zoom.
        const int w = std::max(2, int(std::lround(r.width * scale)));
        const int h = std::max(2, int(std::lround(r.height * scale)));
        const int header = std::max(1, int(std::lround(mMetrics.headerHeight * scale)));
        g.ForeColor = colours.diagramBack;
        g.FillRect(x, y, w, h);
        g.ForeColor = box.isView ? colours.diagramViewHeading : colours.diagramTableHeading;
        g.FillRect(x, y, w, header);
        g.ForeColor = colours.diagramFrame;
        g.DrawRect(x, y, w, h);
        // A selection of -1 matches no box, which is how DiagramPicture leaves the mark out.
        if (int(b) == selected) {
            g.ForeColor = colours.diagramSelection;
            g.PenWidth = g.PenHeight = 2;
            g.DrawRect(x - 2, y - 2, w + 4, h + 4);
            // The thin pen is restored for the frames of the boxes that follow.
            g.PenWidth = g.PenHeight = 1;
        }
        if (!texts)
            continue;
        const double pad = mMetrics.padding * scale;
        const double lift = 4 * scale;
        g.TextFont = "System";
        g.TextSize = kFontSize * scale;
        g.Bold = true;
        g.ForeColor = colours.diagramHeadingText;
        const double titleRoom = std::max(1.0, w - 2 * pad);
        // A text the box was measured to hold is never cut by the zoom.
        const auto fitted = [&](const std::string& text, bool bold, double room) {
            // The width at a zoom of 1 decides: a text that fits there may be made slightly
            // smaller, while one too long for its room anyway keeps the full size and is limited
            // by the width given to DrawString.
            return mMetrics.TextWidth(text, bold) * scale <= room
                       ? FittedTextSize(g, text, kFontSize * scale, room)
                       : kFontSize * scale;
        };
        // The fitting measures with the font set in g, so Bold has to be set already.
        g.TextSize = fitted(box.name, true, titleRoom);
        g.DrawString(box.name, x + pad, y + mMetrics.headerHeight / 2 * scale + lift, titleRoom,
                     true);
        g.Bold = false;
        g.TextSize = kFontSize * scale;
        const double markRoom = shape.MarkRoom(mMetrics) * scale;
        for (size_t row = 0; row < shape.rows.size(); ++row) {
            // The rows hold column numbers, as a box may show only some of its columns; the rest
            // are counted in shape.more.
            const Diagram::Column& c = box.columns[size_t(shape.rows[row])];
            const double base = y + Diagram::RowMiddle(mMetrics, int(row)) * scale + lift;
            // A key that is also a foreign key shows both marks.
            double markX = x + pad;
            for (const auto& [on, mark, colour] :
                 {std::tuple{c.primaryKey, "PK", colours.diagramPrimaryMark},
                  {c.foreignKey, "FK", colours.diagramForeignMark}}) {
                if (!on)
                    continue;
                g.TextSize = 7 * scale;
                g.ForeColor = colour;
                g.DrawString(mark, markX, base);
                g.TextSize = kFontSize * scale;
                markX += mMetrics.markStep * scale;
            }
            // The type sits at the right edge and is measured first, because the name gets what is
            // left. With a box 200 wide at x 0, padding 8, a type 50 wide and the name starting at
            // 30, the room is 200 - 8 - 50 - 6 - 30 = 106.
            const double typeWidth = c.type.empty() ? 0 : g.StringWidth(c.type);
            if (!c.type.empty()) {
                g.ForeColor = colours.diagramType;
                g.DrawString(c.type, x + w - pad - typeWidth, base);
            }
            g.ForeColor = colours.diagramText;
            // Room for the marks is kept in rows without a key too, so the names line up.
            const double nameX = x + pad + markRoom;
            const double nameRoom = std::max(1.0, x + w - pad - typeWidth - 6 - nameX);
            g.TextSize = fitted(c.name, false, nameRoom);
            g.DrawString(c.name, nameX, base, nameRoom, true);
            g.TextSize = kFontSize * scale;
        }
        // The count takes the row after the last column shown.
        if (shape.more) {
            g.ForeColor = colours.diagramType;
            g.Italic = true;
            g.DrawString("+ " + std::to_string(shape.more) + " more", x + pad + markRoom,
                         y + Diagram::RowMiddle(mMetrics, int(shape.rows.size())) * scale + lift);
            g.Italic = false;
        }
    }
}

double DiagramScreen::FittedTextSize(Graphics& g, const std::string& text, double size,
                                     double room) {
    // A box is measured for its texts at the zoom of 1; a zoomed font's
    // whole pixels and hinting may make a text a little wider than the
    // zoom does, which a slightly smaller size takes back.
    const double wanted = size;
    g.TextSize = size;
    for (double width = g.StringWidth(text); width > room && size > wanted * 0.8;
         width = g.StringWidth(text)) {
        // Shrinks in proportion, but by at least a quarter unit unless the floor is reached. At
        // size 9, a text 103 wide in a room of 100 goes to about 8.74, and it can go no lower than
        // 7.2. The last size tried is left set in g.
        size = std::max(wanted * 0.8, std::min(size - 0.25, size * room / width));
        g.TextSize = size;
    }
    return size;
}

void DiagramScreen::Paint(Graphics& g) {
    // A resize is noticed here, before anything is drawn with the old ranges of the bars.
    if (mCanvas->Width() != mViewWidth || mCanvas->Height() != mViewHeight)
        UpdateScrollBars();
    const ColorScheme::Palette& colours = ColorScheme::Current();
    g.ForeColor = colours.diagramBack;
    g.FillRect(0, 0, mCanvas->Width(), mCanvas->Height());
    if (!mMessage.empty()) {
        // The button is centred below the text whether or not it is visible; the load methods
        // decide that.
        mCancel->SetBounds(std::max(0, (mCanvas->Width() - 100) / 2), mCanvas->Height() / 2 + 16,
                           100, 24);
        g.ForeColor = colours.diagramType;
        g.TextFont = "System";
        g.TextSize = 11;
        g.Bold = false;
        const double width = g.StringWidth(mMessage);
        g.DrawString(mMessage, std::max(8.0, (mCanvas->Width() - width) / 2),
                     mCanvas->Height() / 2.0, mCanvas->Width() - 16.0);
        return;
    }
    const Point corner = ToDiagram(0, 0);
    // The view in diagram units: 584 pixels at a zoom of 0.5 cover 1168 units.
    const Diagram::Rect area{corner.x, corner.y, mCanvas->Width() / mZoom,
                             mCanvas->Height() / mZoom};
    DrawScene(g, mZoom, corner, area, mSelected, colours);
}

PicturePtr DiagramScreen::DiagramPicture() const {
    const Diagram::Rect around = Diagram::Bounds(mScene.shapes, mScene.at, mScene.shown);
    const double w = around.width + 2 * kDiagramMargin, h = around.height + 2 * kDiagramMargin;
    double scale = std::min({1.0, kMaxPictureSide / w, kMaxPictureSide / h});
    // About 400 MB of pixels at most.
    scale = std::min(scale, std::sqrt(1e8 / (w * h)));
    auto picture = std::make_shared<Picture>(std::max(1, int(std::ceil(w * scale))),
                                             std::max(1, int(std::ceil(h * scale))));
    // A picture to keep or share: in the light colours, whatever the scheme.
    const ColorScheme::Palette& colours = ColorScheme::Light();
    Graphics& g = picture->GetGraphics();
    g.ForeColor = colours.diagramBack;
    g.FillRect(0, 0, picture->Width(), picture->Height());
    // The area is the whole diagram with its margins, so nothing is skipped, wherever the view is
    // scrolled to.
    DrawScene(g, scale, {around.x - kDiagramMargin, around.y - kDiagramMargin},
              {around.x - kDiagramMargin, around.y - kDiagramMargin, w, h}, -1, colours);
    return picture;
}

// Returns an empty string on success and otherwise a text for the user.
std::string DiagramScreen::Export(const FolderItem& file) const {
    if (!mMessage.empty() || mScene.schema.boxes.empty())
        return "There is no diagram to export.";
    const std::string name = Text::Lowercase(file.Name());
    // The length is tested first because compare throws when its start lies past the end. The name
    // is in lower case by now, so ".SVG" counts too; any other ending is written as PNG.
    const bool svg = name.size() >= 4 && name.compare(name.size() - 4, 4, ".svg") == 0;
    const bool written = svg ? Files::WriteAtomically(file, Diagram::Svg(mScene, mMetrics))
                             : DiagramPicture()->SaveAsPNG(file);
    return written ? "" : "The diagram could not be written to \"" + file.NativePath() + "\".";
}

// ---- input

bool DiagramScreen::MouseDown(int x, int y) {
    mCanvas->SetFocus();
    mDrag = Drag::None;
    if (!mMessage.empty())
        return false;
    const int b = BoxAt(x, y);
    if (b != mSelected) {
        mSelected = b;
        mCanvas->Refresh(false);
    }
    // Called on each click on a box, even when it was selected before.
    if (b >= 0 && BoxSelected)
        BoxSelected(mScene.schema.boxes[size_t(b)].name, mScene.schema.boxes[size_t(b)].isView);
    // A contextual click goes on to the context menu.
    if (mCanvas->IsContextualClick())
        return false;
    mMoved = false;
    if (b >= 0) {
        const Point p = ToDiagram(x, y);
        mDrag = Drag::Box;
        // For a box the grab is an offset in diagram units: a box at 100 taken at 110 keeps 10, so
        // the pointer at 150 puts it at 140. For a pan, the same fields hold canvas pixels.
        mGrabX = p.x - mScene.at[size_t(b)].x;
        mGrabY = p.y - mScene.at[size_t(b)].y;
    } else {
        mDrag = Drag::Pan;
        mGrabX = x;
        mGrabY = y;
        mPanH = mHBar->Value();
        mPanV = mVBar->Value();
    }
    return true;
}

void DiagramScreen::MouseDrag(int x, int y) {
    if (mDrag == Drag::Pan) {
        // Counted from where the pan began rather than from the last event, so rounding does not
        // add up. Moving the mouse 30 to the right takes the bar from 100 to 70, and the diagram
        // follows the hand.
        mHBar->SetValue(mPanH - int64_t(std::lround(x - mGrabX)));
        mVBar->SetValue(mPanV - int64_t(std::lround(y - mGrabY)));
        return;
    }
    if (mDrag != Drag::Box || mSelected < 0)
        return;
    const Point p = ToDiagram(x, y);
    Point& at = mScene.at[size_t(mSelected)];
    // Places are kept to whole units. A movement too small to change them does not count as one,
    // so a plain click saves nothing.
    const Point moved{std::round(p.x - mGrabX), std::round(p.y - mGrabY)};
    if (moved.x == at.x && moved.y == at.y)
        return;
    at = moved;
    mMoved = true;
    // Its links go straight from now on.
    for (size_t l = 0; l < mScene.schema.links.size(); ++l) {
        const Diagram::Link& link = mScene.schema.links[l];
        // The list of bends may be shorter than the list of links, hence the test of the number.
        if ((link.child == mSelected || link.parent == mSelected) && l < mScene.bends.size())
            mScene.bends[l].clear();
    }
    mCanvas->Refresh(false);
}

void DiagramScreen::MouseUp(int, int) {
    const bool moved = mDrag == Drag::Box && mMoved;
    mDrag = Drag::None;
    if (!moved)
        return;
    // Moving a box in a neighbourhood leaves the whole diagram's places unchanged, so there is
    // nothing to write.
    if (!mFull)
        SaveAllPlaces();
    // The bars were left alone during the drag; their range is fitted to the box's new place now.
    Changed();
}

void DiagramScreen::DoubleClick(int x, int y) {
    const int b = BoxAt(x, y);
    if (b >= 0 && BoxOpened)
        BoxOpened(mScene.schema.boxes[size_t(b)].name, mScene.schema.boxes[size_t(b)].isView);
}

bool DiagramScreen::MouseWheel(int x, int y, int deltaX, int deltaY) {
    if (Keyboard::ControlKey()) {
        // A negative deltaY enlarges: -1 gives a factor of 1.15 and 1 gives about 0.87, so
        // opposite steps cancel out within the zoom's limits. The point under the pointer stays
        // there.
        ZoomBy(std::pow(1.15, -deltaY), x, y);
        return true;
    }
    mHBar->SetValue(mHBar->Value() + deltaX * 40);
    mVBar->SetValue(mVBar->Value() + deltaY * 40);
    return true;
}

void DiagramScreen::ZoomAboutMiddle(double factor) {
    ZoomBy(factor, mCanvas->Width() / 2, mCanvas->Height() / 2);
}

bool DiagramScreen::KeyDown(const std::string& key) {
    // "=" shares a key with "+" on many keyboards, so zooming in works without Shift.
    if (key == "+" || key == "=") {
        ZoomAboutMiddle(kZoomStep);
        return true;
    }
    if (key == "-") {
        ZoomAboutMiddle(1 / kZoomStep);
        return true;
    }
    if (key == "0") {
        ZoomToFit();
        return true;
    }
    return false;
}

bool DiagramScreen::ContextMenu(const MenuItemPtr& base, int x, int y) {
    if (!mMessage.empty())
        return false;
    auto add = [&](const std::string& text, bool enabled, std::function<void()> action) {
        MenuItemPtr item = MenuItem::Create(text);
        item->AutoEnable = false;
        item->Enabled = enabled;
        // The item keeps its own copy of the action, because it runs after this method has
        // returned.
        item->Action = [action] {
            action();
            return true;
        };
        base->Append(item);
    };
    const int b = BoxAt(x, y);
    if (b >= 0) {
        // The name is copied instead of the number, since the scene may have changed by the time
        // an item is chosen.
        const std::string name = mScene.schema.boxes[size_t(b)].name;
        const bool isView = mScene.schema.boxes[size_t(b)].isView;
        add("Open", true, [this, name, isView] {
            if (BoxOpened)
                BoxOpened(name, isView);
        });
        add("Hide from Diagram", true, [this, name] { HideBox(name); });
        add("Show Neighbourhood", true, [this, name] { ShowNeighbourhood(name); });
        base->Append(MenuItem::Create("-"));
    }
    bool hidden = false;
    for (size_t i = 0; i < mScene.schema.boxes.size(); ++i)
        hidden = hidden || !mScene.Shows(i);
    // A neighbourhood may have no hidden box of its own, yet it leaves out part of the diagram, so
    // mFull enables the item too.
    add("Show All Tables", hidden || mFull, [this] { ShowAllBoxes(); });
    add("Zoom to Fit", true, [this] { ZoomToFit(); });
    add("Lay Out Again", true, [this] { LayOutAgain(); });
    return true;
}
