#pragma once
// WindowPlacement: where a top-level window goes so that its whole frame,
// the window manager's title bar and borders included, lies in the available
// area of one screen.
//
// Until a window manager has framed a window, the engine knows only its
// client area. The frame's margins then come from the window manager itself
// (asked for the window's frame extents before it frames it), else from the
// last window it framed; without a window manager they are zero. When a
// window that was placed has been framed (within two seconds), it is placed
// once more by its real frame (a window manager that answered nothing, or
// that moved it as it framed it); after that it is left where the user
// moves it.
//
// Geometry read from outside (the preferences) goes through FitStored
// before any of it reaches a window, so values of any size, far outside
// the range of int, end up as a rectangle on a screen.
//
// A document window that opens where another one already is moves down
// and right, a title bar's height at a time, to the next free place where
// its frame fits the area (Cascade).
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace WindowPlacement {

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margins&) const = default;
};

// The frame moved, and shrunk where it is larger than the area, so that it
// lies wholly in the area. An empty area leaves the frame as it is.
Box FitInto(const Box& frame, const Box& area);

// The available area of the screen whose full area holds the point, else of
// the screen nearest to it; an empty box when there are no screens.
Box AvailableAreaAt(int64_t x, int64_t y);

// Content bounds from stored values: at most the size of the available area
// of the screen that holds (or is nearest to) the stored top-left, and
// moved so that they lie in that area. Without screens, the values are only
// brought into a range that no later sum overflows.
Box FitStored(int64_t left, int64_t top, int64_t width, int64_t height);

// How far each cascade step moves a frame down and to the right: about a
// title bar's height, so that the title of the window under it shows.
constexpr int kCascadeStep = 30;

// Where a frame that opens goes among the frames already there: where it
// is when no other frame's top-left corner is less than a step from its
// own, either way; else a step down and right from the frame that is, and
// so on, as long as the frame stays in the area; once it would not, the
// same from the area's top-left corner; where it is when that fails too.
Box Cascade(const Box& frame, const std::vector<Box>& others, const Box& area);

// Moves a top-level widget, by its frame, to its cascade place among the
// frames of the others that show, in the available area of the screen
// that holds its centre.
void CascadeAmong(QWidget* window, const std::vector<QWidget*>& others);

// The windows a window that opens keeps off (see Place), as they are when
// asked.
using Others = std::function<std::vector<QWidget*>()>;

// The margins of a top-level widget's frame as far as they are known now
// (see above).
Margins FrameMargins(QWidget* window);

// Places a shown top-level widget so that its frame lies in the area
// (moved, and its client shrunk where the frame is larger), and once more
// when it has been framed; given others, it moves on to its cascade place
// among them each time.
void Place(QWidget* window, const Box& area, const Others& others = {});

// Places a dialog that the engine itself shows (a message box, a file
// dialog) as Place does, each time it shows, over the given widget.
void PlaceWhenShown(QWidget* dialog, QWidget* over);

// The area for a window that opens over another (its owner, or the window
// in front): the available area of the screen that holds the other's
// centre, or the window's own centre when there is none.
Box AreaFor(QWidget* window, QWidget* over);

} // namespace WindowPlacement
