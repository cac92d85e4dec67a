#pragma once
// DiagramScreen: the page of the "Schema Diagram" tab. Every table and view
// of the file as a box of its columns (primary and foreign keys marked,
// types shown, long lists folded), every foreign key as an arrow from the
// child's column to the parent's, a view's reads as dashed arrows to what
// it reads (Diagram::Scene, laid out by DiagramLayout).
//
// Load reads the schema on the page's cooperative thread, holding the
// connection for the read only (the window answers; a held connection is
// waited for), then measures the boxes and lays out those that have no
// kept place, on the same thread; the page shows its progress and a Cancel
// button meanwhile, and the diagram once it is done (on the main thread).
// Kept places come from LoadPlaces and go to SavePlaces whenever a box is
// moved, hidden or laid out again, and new ones before the next load or when
// the page goes, so a table added since is placed without moving the others.
//
// On the canvas: a drag on a box moves it, one on the background pans (so
// do the scroll bars and the wheel); Ctrl+wheel zooms about the pointer,
// + (or =) zooms in, - out and 0 fits the whole diagram (the window's menu
// gives Ctrl++, Ctrl+- and Ctrl+0 the same while the diagram is in front). A click selects a box
// (BoxSelected), a double click opens it (BoxOpened). The context menu hides a box, shows a box's
// neighbourhood alone (its parents and children, one level, laid out afresh and not kept), shows
// everything again, fits, and lays the whole diagram out again.
#include "db/DatabaseController.h"
#include "diagram/DiagramLayout.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScrollBar;
namespace ColorScheme {
struct Palette;
}
class PushButton;
class DiagramCanvas;

class DiagramScreen : public ContainerControl {
public:
    // A box's kept place and whether it is hidden.
    struct Place {
        std::string table;
        double x = 0, y = 0;
        bool hidden = false;
    };

    DiagramScreen();
    ~DiagramScreen() override;
    const char* ClassName() const override { return "DiagramScreen"; }
    void Constructor(DatabaseControllerPtr db);

    // Reads and lays out the tables and views among the objects (again:
    // moved boxes keep their places).
    void Load(const std::vector<DBObjectPtr>& objects);
    bool IsLoading() const { return mLoadThread != nullptr || mWaitingToLoad; }
    // Stops a load under way: the page says it was cancelled.
    void CancelLoad();
    // What the page says instead of a diagram (loading, cancelled, failed);
    // empty while it shows one.
    const std::string& Message() const { return mMessage; }

    std::function<std::vector<Place>()> LoadPlaces;
    std::function<void(const std::vector<Place>&)> SavePlaces;
    std::function<void(const std::string& name, bool isView)> BoxSelected;
    std::function<void(const std::string& name, bool isView)> BoxOpened;

    const Diagram::Scene& Scene() const { return mScene; }
    const Diagram::Metrics& Metrics() const { return mMetrics; }
    bool ShowsNeighbourhood() const { return mFull.has_value(); }

    double Zoom() const { return mZoom; }
    // Zooms to the factor's scale, keeping the canvas point (x, y) over the
    // same spot of the diagram.
    void ZoomBy(double factor, int x, int y);
    // The same about the middle of the view (the keys' and menus' zoom).
    void ZoomAboutMiddle(double factor);
    static constexpr double kZoomStep = 1.25;
    void ZoomToFit();
    void HideBox(const std::string& name);
    // Shows the hidden boxes again and leaves a neighbourhood.
    void ShowAllBoxes();
    void ShowNeighbourhood(const std::string& name);
    // Forgets every place and lays the diagram out afresh.
    void LayOutAgain();
    // Selects the box (none for an unknown name) and scrolls it into view.
    void SelectBox(const std::string& name);
    std::string SelectedBox() const;
    // A box's rectangle on the canvas (its pixels); none while not shown.
    std::optional<Diagram::Rect> BoxOnCanvas(const std::string& name) const;
    Canvas& DiagramCanvasControl() const;
    ScrollBar& HorizontalBar() const { return *mHBar; }
    ScrollBar& VerticalBar() const { return *mVBar; }

    // The shown boxes drawn whole at the zoom of 1 (smaller when that
    // would pass kMaxPictureSide pixels on a side).
    PicturePtr DiagramPicture() const;
    static constexpr int kMaxPictureSide = 16000;
    // Writes the diagram as PNG or SVG, by the file's extension (".svg":
    // SVG); the failure's text, or empty when it was written.
    std::string Export(const FolderItem& file) const;

    // The size (at most size) at which the text fits its room in the
    // graphics' font, going down to four fifths of size at the least (a
    // zoomed box's title and names); the graphics is left at that size.
    static double FittedTextSize(Graphics& g, const std::string& text, double size, double room);

    // The canvas's parts (DiagramScreen.cpp).
    void Paint(Graphics& g);
    bool MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void DoubleClick(int x, int y);
    bool MouseWheel(int x, int y, int deltaX, int deltaY);
    bool KeyDown(const std::string& key);
    bool ContextMenu(const MenuItemPtr& base, int x, int y);

private:
    void StartLoad(const std::vector<DBObjectPtr>& objects);
    void FinishLoad();
    void SaveAllPlaces();
    void Changed();
    void UpdateScrollBars();
    Diagram::Point ToCanvas(Diagram::Point p) const;
    Diagram::Point ToDiagram(int x, int y) const;
    int BoxAt(int x, int y) const;
    // Draws the scene at the scale, the diagram's point origin at (0, 0), in
    // the colours given.
    void DrawScene(Graphics& g, double scale, Diagram::Point origin, const Diagram::Rect& area,
                   int selected, const ColorScheme::Palette& colours) const;
    void ScrollTo(double x, double y);

    DatabaseControllerPtr mDB;
    std::shared_ptr<DiagramCanvas> mCanvas;
    std::shared_ptr<ScrollBar> mHBar, mVBar;
    std::shared_ptr<PushButton> mCancel;
    Diagram::Metrics mMetrics;
    Diagram::Scene mScene;
    // While a neighbourhood shows: the whole scene, and the box it is of.
    std::optional<Diagram::Scene> mFull;
    double mZoom = 1;
    // The diagram's corner (with a margin) that the scroll values count from.
    Diagram::Point mOrigin;
    int mSelected = -1;

    // The press in progress.
    enum class Drag { None, Box, Pan } mDrag = Drag::None;
    double mGrabX = 0, mGrabY = 0;
    int64_t mPanH = 0, mPanV = 0;
    bool mMoved = false;
    int mViewWidth = 0, mViewHeight = 0;

    ThreadPtr mLoadThread;
    bool mWaitingToLoad = false;
    DatabaseController::HoldingPtr mHolding;
    std::string mMessage;
    // The loaded scene, handed over on the main thread.
    std::optional<Diagram::Scene> mLoaded;
    // Whether the loaded scene has places not kept yet, and whether the
    // shown one has.
    bool mSaveAfterLoad = false;
    bool mUnsaved = false;
    std::shared_ptr<Timer> mFinishTimer;
};
using DiagramScreenPtr = std::shared_ptr<DiagramScreen>;
