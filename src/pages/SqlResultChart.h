#pragma once
// SqlResultChart: the "Chart" tab beside the SQL page's result. It charts
// the rows the result grid already holds (the run's last result), never
// running the query again: a line, bars (grouped or stacked), a scatter or
// a histogram, X from one column (or the row number), Y from one or more
// numeric columns, each in its colour with a legend.
//
// The bar over the chart: the kind (ChartKind), X's column (ChartX) and how
// it is read (ChartXAs: automatic, numbers, categories, ISO dates, Julian
// days, Unix seconds), the Y columns (ChartY, a menu of checked columns)
// and Export... (PNG, or SVG for a name ending in .svg). The note under the
// chart says how many values were left out (NULL or no number).
//
// The rows are read when the tab comes to the front and the grid's rows
// changed since the last read (or the choices changed), on a cooperative
// thread of the chart's own with a yield point per row, so a million rows
// keep the window answering; a change of the rows meanwhile reads them
// again. The layout (Chart::Lay, decimated per pixel column) is made again
// when the size or the choices change, and drawn through the graphics
// layer. Hovering shows the values of the point, bar or bin under the
// pointer.
#include "chart/ChartData.h"
#include "chart/ChartScene.h"
#include "platform/FolderItem.h"
#include "platform/gui/Picture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Canvas;
class ChartCanvas;
class ContainerControl;
class Label;
class ListboxBase;
class PopupMenu;
class PushButton;
class SqlResultTabs;
class Thread;
class Timer;
namespace ColorScheme {
struct Palette;
}
class Graphics;

class SqlResultChart {
public:
    // Joins the tabs as "Chart", charting the grid's rows; running tells
    // whether the page's run (which loads them) goes on.
    SqlResultChart(SqlResultTabs& tabs, ListboxBase& grid, std::function<bool()> running);
    ~SqlResultChart();
    SqlResultChart(const SqlResultChart&) = delete;
    SqlResultChart& operator=(const SqlResultChart&) = delete;

    // The tab came to the front: reads the rows again when they changed.
    void Shown();
    bool IsReading() const { return mThread != nullptr; }
    // Whether the chart's tab is in front.
    bool IsFront() const;
    // Stops a read under way.
    void Stop();

    // The choices, as the bar sets them. X -1 is the row number.
    void SetKind(Chart::Kind kind);
    void SetXColumn(int column);
    void SetXAs(Chart::XAs as);
    void SetYColumns(const std::vector<int>& columns);
    Chart::Kind Kind() const { return mKind; }
    int XColumn() const { return mX; }
    const std::vector<int>& YColumns() const { return mY; }

    const Chart::Data& Data() const { return mData; }
    // The layout at the canvas's size.
    const Chart::Scene& Scene();
    std::string Note() const;
    // What the pointer is over (shown over the chart); none when nothing.
    const std::optional<Chart::Hover>& HoverShown() const { return mHover; }

    // The chart drawn whole at a size.
    PicturePtr ChartPicture(int width, int height);
    // Writes the chart as PNG, or as SVG for a name ending in ".svg"; the
    // failure's text, or empty when it was written.
    std::string Export(const FolderItem& file);

    Canvas& CanvasControl() const;
    PopupMenu& KindMenu() const { return *mKindMenu; }
    PopupMenu& XMenu() const { return *mXMenu; }
    PopupMenu& XAsMenu() const { return *mXAsMenu; }
    PushButton& YButton() const { return *mYButton; }
    PushButton& ExportButton() const { return *mExportButton; }

    // The canvas's parts.
    void Paint(Graphics& g);
    void MouseMove(int x, int y);
    void MouseExit();

private:
    void ColumnsChanged();
    void Read();
    void FinishRead();
    void Relayout();
    void ChooseY();
    void AskExport();
    void UpdateBar();
    void Draw(Graphics& g, const Chart::Scene& scene, const ColorScheme::Palette& colours) const;

    SqlResultTabs& mTabs;
    ListboxBase& mGrid;
    std::function<bool()> mRunning;
    std::shared_ptr<ContainerControl> mView;
    std::shared_ptr<PopupMenu> mKindMenu, mXMenu, mXAsMenu;
    std::shared_ptr<PushButton> mYButton, mExportButton;
    std::shared_ptr<ChartCanvas> mCanvas;
    std::shared_ptr<Label> mNote;

    Chart::Kind mKind = Chart::Kind::Line;
    Chart::XAs mXAs = Chart::XAs::Automatic;
    int mX = -1;
    std::vector<int> mY;
    // The grid's columns and rows as last read.
    std::vector<std::string> mColumns;
    uint64_t mReadChanges = ~uint64_t(0);
    size_t mReadRows = 0;
    bool mChoicesChanged = true;
    bool mSettingBar = false;

    std::shared_ptr<Thread> mThread;
    std::shared_ptr<Timer> mFinishTimer;
    // Polls for the end of a run that was loading when the tab came up.
    std::shared_ptr<Timer> mWaitTimer;
    bool mWaiting = false;
    std::optional<Chart::Data> mRead;
    Chart::Data mData;
    Chart::Scene mScene;
    bool mSceneValid = false;
    std::optional<Chart::Hover> mHover;
};
