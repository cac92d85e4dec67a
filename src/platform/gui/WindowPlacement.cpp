#include "platform/gui/WindowPlacement.h"

#include "platform/gui/Screen.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace WindowPlacement {
namespace {

// Far beyond any screen, far below any sum that overflows an int.
constexpr int64_t kLimit = 1 << 20;

// The margins of the last window the window manager framed.
Margins gLearned;

bool IsX11() {
    return QGuiApplication::platformName() == "xcb";
}

// ---- the window manager's own word on a window's frame (X11) ----

struct X11 {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t frameExtents = 0, requestFrameExtents = 0, supported = 0;
};

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = r ? r->atom : 0;
    free(r);
    return atom;
}

std::optional<X11> TheX11() {
    if (!IsX11())
        return std::nullopt;
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->connection())
        return std::nullopt;
    static X11 x;
    if (x.connection != app->connection()) {
        x = X11{};
        x.connection = app->connection();
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data;
        x.root = s ? s->root : 0;
        x.frameExtents = Intern(x.connection, "_NET_FRAME_EXTENTS");
        x.requestFrameExtents = Intern(x.connection, "_NET_REQUEST_FRAME_EXTENTS");
        x.supported = Intern(x.connection, "_NET_SUPPORTED");
    }
    return x;
}

// A CARDINAL[4] property of a window: left, right, top, bottom.
std::optional<Margins> ReadExtents(const X11& x, xcb_window_t window) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x.connection,
        xcb_get_property(x.connection, 0, window, x.frameExtents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<Margins> out;
    if (r && r->type == XCB_ATOM_CARDINAL && r->format == 32 &&
        xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        // A window manager's border is a few pixels; anything huge is not one.
        if (v[0] < 1000 && v[1] < 1000 && v[2] < 1000 && v[3] < 1000)
            out = Margins{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
    }
    free(r);
    return out;
}

// Whether the running window manager answers requests for frame extents.
bool AnswersFrameRequests(const X11& x) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x.connection,
        xcb_get_property(x.connection, 0, x.root, x.supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / 4;
        found = std::find(atoms, atoms + n, x.requestFrameExtents) != atoms + n;
    }
    free(r);
    return found;
}

// The frame extents the window manager gives the window: set on a framed
// window, and on one about to be framed once asked. The wait for the answer
// is short and dispatches nothing (a window manager answers at once).
std::optional<Margins> ReportedMargins(QWidget* window) {
    std::optional<X11> x = TheX11();
    QWindow* handle = window->windowHandle();
    if (!x || !x->frameExtents || !handle || !handle->handle())
        return std::nullopt;
    const auto id = xcb_window_t(handle->winId());
    if (std::optional<Margins> m = ReadExtents(*x, id))
        return m;
    if (!x->requestFrameExtents || !AnswersFrameRequests(*x))
        return std::nullopt;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = x->requestFrameExtents;
    xcb_send_event(x->connection, 0, x->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(x->connection);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) {
        if (std::optional<Margins> m = ReadExtents(*x, id))
            return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

bool Framed(QWidget* window) {
    return !(window->windowFlags() & Qt::FramelessWindowHint) &&
           window->windowType() != Qt::ToolTip && window->windowType() != Qt::Popup;
}

Box FrameOf(QWidget* window, const Margins& m) {
    const QRect g = window->geometry();
    return Box{g.x() - m.left, g.y() - m.top, g.width() + m.left + m.right,
               g.height() + m.top + m.bottom};
}

// A minimum size larger than the screen gives way: the window's own and
// that of a main window's content are lowered just enough for the size.
void AllowSize(QWidget* window, int width, int height) {
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const int overW = std::max(0, least.width() - width);
    const int overH = std::max(0, least.height() - height);
    if (overW == 0 && overH == 0)
        return;
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (QWidget* content = main->centralWidget())
            content->setMinimumSize(std::max(0, content->minimumWidth() - overW),
                                    std::max(0, content->minimumHeight() - overH));
    window->setMinimumSize(std::min(window->minimumWidth(), width),
                           std::min(window->minimumHeight(), height));
}

// Moves (and shrinks) the window so that its frame with these margins lies
// in the area; false when it already did.
bool PlaceNow(QWidget* window, const Box& area, const Margins& m) {
    const Box frame = FrameOf(window, m);
    const Box fit = FitInto(frame, area);
    if (fit == frame)
        return false;
    if (fit.width != frame.width || fit.height != frame.height) {
        const int width = std::max(1, window->width() - (frame.width - fit.width));
        const int height = std::max(1, window->height() - (frame.height - fit.height));
        AllowSize(window, width, height);
        window->resize(width, height);
    }
    // QWidget::move takes the frame's position as far as the engine knows
    // the frame (not at all before it is framed): move the client so that
    // it lands inside the margins of the fitted frame.
    const QRect g = window->geometry();
    const int knownLeft = g.x() - window->x(), knownTop = g.y() - window->y();
    window->move(fit.left + m.left - knownLeft, fit.top + m.top - knownTop);
    return true;
}

// Watches a placed window until the window manager has framed it (for two
// seconds at most), then places it once more by its real frame: a window
// manager that answered nothing, or that moved the window as it framed it.
// Then it lets go, so that it never undoes where the user moves the window.
class Settler : public QObject {
public:
    static constexpr const char* kName = "WindowPlacementSettler";

    Settler(QWidget* window, const Box& area, Others others)
        : QObject(window), mWindow(window), mArea(area), mOthers(std::move(others)) {
        setObjectName(kName);
        mTimer.setInterval(20);
        QObject::connect(&mTimer, &QTimer::timeout, this, [this] { Check(); });
        mTimer.start();
        mClock.start();
    }

private:
    void Check() {
        QWindow* handle = mWindow ? mWindow->windowHandle() : nullptr;
        const QMargins q = handle ? handle->frameMargins() : QMargins();
        if (mWindow && mWindow->isVisible() && q.isNull() && mClock.elapsed() < 2000)
            return;
        mTimer.stop();
        deleteLater();
        if (!mWindow || !mWindow->isVisible() || q.isNull())
            return;
        gLearned = Margins{q.left(), q.top(), q.right(), q.bottom()};
        PlaceNow(mWindow, mArea, gLearned);
        // The others' frames are known by now too (a window manager may
        // have moved them as it framed them, two windows that opened
        // together among them).
        if (mOthers)
            CascadeAmong(mWindow, mOthers());
    }

    QPointer<QWidget> mWindow;
    Box mArea;
    Others mOthers;
    QTimer mTimer;
    QElapsedTimer mClock;
};

class ShowPlacer : public QObject {
public:
    ShowPlacer(QWidget* dialog, QWidget* over) : QObject(dialog), mOver(over) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The show event comes before the window is mapped. The dialog
        // handles it first (it takes its size and its place over its
        // parent there), then it is placed by its frame, and opens where it
        // belongs.
        if (e->type() != QEvent::Show || !o->isWidgetType() || mInside)
            return false;
        auto* dialog = static_cast<QWidget*>(o);
        if (!dialog->isWindow())
            return false;
        mInside = true;
        // (QObject::event is public, and dispatches to the dialog's own.)
        static_cast<QObject*>(dialog)->event(e);
        mInside = false;
        Place(dialog, AreaFor(dialog, mOver));
        return true;
    }

private:
    QPointer<QWidget> mOver;
    bool mInside = false;
};

} // namespace

Box FitInto(const Box& frame, const Box& area) {
    if (area.width <= 0 || area.height <= 0)
        return frame;
    Box r;
    r.width = std::min(frame.width, area.width);
    r.height = std::min(frame.height, area.height);
    r.left = std::clamp(frame.left, area.left, area.left + area.width - r.width);
    r.top = std::clamp(frame.top, area.top, area.top + area.height - r.height);
    return r;
}

Box Cascade(const Box& frame, const std::vector<Box>& others, const Box& area) {
    // The other frame whose corner is less than a step from this corner.
    auto under = [&](int64_t left, int64_t top) -> const Box* {
        for (const Box& o : others)
            if (std::abs(o.left - left) < kCascadeStep && std::abs(o.top - top) < kCascadeStep)
                return &o;
        return nullptr;
    };
    // A frame larger than the area is shrunk to it when it is placed.
    const int64_t width = area.width > 0 ? std::min(frame.width, area.width) : frame.width;
    const int64_t height = area.height > 0 ? std::min(frame.height, area.height) : frame.height;
    auto fits = [&](int64_t left, int64_t top) {
        return area.width <= 0 || (left >= area.left && top >= area.top &&
                                   left + width <= int64_t(area.left) + area.width &&
                                   top + height <= int64_t(area.top) + area.height);
    };
    int64_t left = frame.left, top = frame.top;
    bool wrapped = false;
    // Each step goes a step down and right of the frame under the corner,
    // so the frames of a cascade lie a step apart.
    for (int steps = 0; steps < 1000; ++steps) {
        const Box* o = under(left, top);
        if (!o)
            return Box{int(left), int(top), frame.width, frame.height};
        left = int64_t(o->left) + kCascadeStep;
        top = int64_t(o->top) + kCascadeStep;
        if (!fits(left, top)) {
            if (wrapped || area.width <= 0 || area.height <= 0)
                break;
            wrapped = true;
            left = area.left;
            top = area.top;
        }
    }
    return frame;
}

Box AvailableAreaAt(int64_t x, int64_t y) {
    x = std::clamp(x, -kLimit, kLimit);
    y = std::clamp(y, -kLimit, kLimit);
    const size_t count = Screen::Count();
    std::optional<Screen> best;
    double bestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        const Screen s = Screen::At(i);
        // The distance from the point to the screen (0 inside it).
        const double dx = double(std::max<int64_t>({0, s.Left - x, x - (s.Left + s.Width - 1)}));
        const double dy = double(std::max<int64_t>({0, s.Top - y, y - (s.Top + s.Height - 1)}));
        const double d = std::hypot(dx, dy);
        if (!best || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    if (!best)
        return Box{};
    return Box{best->AvailableLeft, best->AvailableTop, best->AvailableWidth,
               best->AvailableHeight};
}

Box FitStored(int64_t left, int64_t top, int64_t width, int64_t height) {
    const Box area = AvailableAreaAt(left, top);
    Box r;
    if (area.width <= 0 || area.height <= 0) {
        r.left = int(std::clamp(left, -kLimit, kLimit));
        r.top = int(std::clamp(top, -kLimit, kLimit));
        r.width = int(std::clamp<int64_t>(width, 1, kLimit));
        r.height = int(std::clamp<int64_t>(height, 1, kLimit));
        return r;
    }
    r.width = int(std::clamp<int64_t>(width, 1, area.width));
    r.height = int(std::clamp<int64_t>(height, 1, area.height));
    r.left = int(std::clamp<int64_t>(left, area.left, area.left + area.width - r.width));
    r.top = int(std::clamp<int64_t>(top, area.top, area.top + area.height - r.height));
    return r;
}

Margins FrameMargins(QWidget* window) {
    if (!window || !window->isWindow() || !Framed(window))
        return Margins{};
    if (std::optional<Margins> m = ReportedMargins(window)) {
        gLearned = *m;
        return *m;
    }
    if (QWindow* handle = window->windowHandle()) {
        const QMargins q = handle->frameMargins();
        if (!q.isNull()) {
            gLearned = Margins{q.left(), q.top(), q.right(), q.bottom()};
            return gLearned;
        }
    }
    return gLearned;
}

void Place(QWidget* window, const Box& area, const Others& others) {
    if (!window || area.width <= 0 || area.height <= 0)
        return;
    PlaceNow(window, area, FrameMargins(window));
    if (others)
        CascadeAmong(window, others());
    if (!IsX11() || !Framed(window))
        return;
    for (QObject* old : window->findChildren<QObject*>(Settler::kName, Qt::FindDirectChildrenOnly))
        delete old;
    new Settler(window, area, others);
}

void CascadeAmong(QWidget* window, const std::vector<QWidget*>& others) {
    if (!window)
        return;
    std::vector<Box> frames;
    for (QWidget* other : others)
        if (other && other != window && other->isVisible())
            frames.push_back(FrameOf(other, FrameMargins(other)));
    const Margins m = FrameMargins(window);
    const Box frame = FrameOf(window, m);
    const Box at = Cascade(frame, frames, AreaFor(window, nullptr));
    if (at == frame)
        return;
    const QRect g = window->geometry();
    const int knownLeft = g.x() - window->x(), knownTop = g.y() - window->y();
    window->move(at.left + m.left - knownLeft, at.top + m.top - knownTop);
}

void PlaceWhenShown(QWidget* dialog, QWidget* over) {
    if (dialog)
        new ShowPlacer(dialog, over);
}

Box AreaFor(QWidget* window, QWidget* over) {
    const QPoint anchor =
        over ? over->window()->frameGeometry().center() : window->frameGeometry().center();
    return AvailableAreaAt(anchor.x(), anchor.y());
}

} // namespace WindowPlacement
