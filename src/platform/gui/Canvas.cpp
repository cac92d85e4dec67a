/*
 * Connects a Qt widget to the canvas's own events. CanvasWidget receives each Qt event and, while
 * it still has an owner, hands it to a Canvas::Native function, which converts coordinates, keys
 * or drag data and calls the matching Event_ method under a guard. The press fields carry state
 * from one mouse event to the next: Press opens a press, Move and Release consult it, and EndPress
 * or NativePressEndedByDrag closes it. Painting has a similar pair of flags, so a repaint asked
 * for during a paint is put off until that paint has ended. The remaining Canvas methods set
 * widget attributes, filter drops and start repaints.
 */
#include "platform/gui/Canvas.h"

#include "platform/Text.h"
#include "platform/Yield.h"

#include "platform/gui/GraphicsSurface.h"
#include "platform/gui/Guard.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace {
// Shared by all canvases; a negative value means no override, so Active asks the real window.
int gActiveForTesting = -1;
} // namespace

// The engine's side of a canvas: it turns the widget's events into the
// canvas's events, each one guarded.
struct Canvas::Native {
    static void Paint(Canvas& c, QPainter& painter, QWidget* w, const QRegion& region) {
        // A nested call paints nothing. The outer call resets mPainting and the pending flag, so
        // leaving here before touching either keeps them right.
        if (c.mPainting)
            return;
        c.mPainting = true;
        QColor fill = w->palette().color(QPalette::Window);
        // The fill covers the whole widget, not only the areas, and relies on the painter's clip
        // to keep the rest untouched. Transparent wins over EraseBackground when both are set.
        if (c.EraseBackground && !c.Transparent)
            painter.fillRect(w->rect(), fill);
        auto surface = std::make_shared<GraphicsSurface>();
        surface->AttachPainter(&painter, w->width(), w->height(), fill);
        Graphics g(surface);
        // The region arrives as separate rectangles and is passed on that way, so two distant
        // small areas are not widened into one large one.
        std::vector<Rect> areas;
        for (const QRect& r : region)
            areas.push_back(
                Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())});
        {
            // The engine cannot paint again while it paints.
            Cooperative::NoEventLoopTurns noTurns;
            // A handler's exception ends in the guard, so the steps below still run: the surface
            // is detached and mPainting does not stay set, which would block later paints.
            Guard::RunGuarded([&] { c.PaintControl(g, areas); });
        }
        // The painter belongs to paintEvent and dies when it returns, while the surface is shared
        // and a handler may still hold it. Detaching cuts the surface off from the painter before
        // that.
        surface->Detach();
        c.mPainting = false;
        // The flag is cleared before the new request, and update() only schedules, so the repaint
        // comes as a fresh paint event after this one returns. Several requests made during one
        // paint collapse into a single repaint of the whole widget.
        if (c.mRepaintPending) {
            c.mRepaintPending = false;
            w->update();
        }
    }

    // Ends the press in progress; a claimed one hears its MouseUp at (x, y).
    static void EndPress(Canvas& c, int x, int y) {
        // The claim is copied and both flags are cleared before the handler runs. If MouseUp opens
        // a menu or dialog, events arriving in its event loop then find no press in progress.
        const bool claimed = c.mPressClaimed;
        c.mPressActive = false;
        c.mPressClaimed = false;
        if (claimed)
            Guard::RunGuarded([&] { c.Event_MouseUp(x, y); });
    }

    static void Press(Canvas& c, QMouseEvent* e, bool doubleClick) {
        KeyTranslation::SetModifiers(e->modifiers());
        int x = int(e->position().x()), y = int(e->position().y());
        if (c.mPressActive) {
            // With the left button held, for example, a right press is dropped here, and its
            // release is dropped in Release, so the left press goes on undisturbed.
            if (int(e->button()) != c.mPressButton)
                return; // another button joins a press in progress
            // The same button cannot go down twice: the release of the press
            // before went elsewhere (a pop-up menu that its handler opened
            // took it). That press ends here, and this one begins.
            EndPress(c, x, y);
        }
        // Focus moves before MouseDown is raised, so the focus handlers run ahead of the press
        // handler.
        if (c.mAcceptFocus)
            c.SetFocus();
        // The press is recorded before the handler runs, because the handler may end it:
        // NativePressEndedByDrag clears the flag, and the check at the end of this function then
        // sends no MouseUp.
        c.mPressActive = true;
        c.mPressButton = int(e->button());
        c.mContextualClick = e->button() == Qt::RightButton;
        // The fallback of false makes a handler that throws count as one that declined the press.
        c.mPressClaimed =
            Guard::RunGuardedResult<bool>([&] { return c.Event_MouseDown(x, y); }, false);
        if (c.mContextualClick && !c.mPressClaimed) {
            // The menu takes the release: the press ends here.
            c.mPressActive = false;
            // The base menu starts empty and is shown only if the handler answers true and has
            // added at least one item. Its position is converted because pop-ups are placed in
            // screen coordinates.
            Guard::RunGuarded([&] {
                MenuItemPtr base = MenuItem::Create();
                if (c.Event_ConstructContextualMenu(base, x, y) && base->Count() > 0) {
                    int sx = 0, sy = 0;
                    c.LocalToScreen(x, y, sx, sy);
                    base->PopUp(sx, sy);
                }
            });
            // An unclaimed right press ends here, so it raises no DoubleClick even as the second
            // click of a pair.
            return;
        }
        if (doubleClick)
            Guard::RunGuarded([&] { c.Event_DoubleClick(x, y); });
        // A handler that showed a pop-up menu (the action bar's gear) ran
        // its event loop, where the release went to the menu: the button is
        // up by now, and the press ends as its release would have ended it.
        if (c.mPressActive && e->spontaneous() &&
            !(QGuiApplication::mouseButtons() & Qt::MouseButton(c.mPressButton)) &&
            !QApplication::activePopupWidget()) {
            // The widget is fetched again because the handlers have run since the event arrived.
            // The event's own point is out of date too, so the MouseUp is given the cursor's
            // present position in the widget's coordinates.
            if (QWidget* w = c.NativeWidget()) {
                const QPoint at = w->mapFromGlobal(QCursor::pos());
                EndPress(c, at.x(), at.y());
            }
        }
    }

    static void Move(Canvas& c, QMouseEvent* e) {
        KeyTranslation::SetModifiers(e->modifiers());
        int x = int(e->position().x()), y = int(e->position().y());
        // While a button is down, moves never become MouseMove: a claimed press turns them into
        // MouseDrag, and a declined one swallows them.
        if (c.mPressActive) {
            if (c.mPressClaimed)
                Guard::RunGuarded([&] { c.Event_MouseDrag(x, y); });
            return;
        }
        Guard::RunGuarded([&] { c.Event_MouseMove(x, y); });
    }

    static void Release(Canvas& c, QMouseEvent* e) {
        KeyTranslation::SetModifiers(e->modifiers());
        // Only the button that opened the press can close it. A release after the press was ended
        // by a menu or a drag finds mPressActive false and is dropped.
        if (!c.mPressActive || int(e->button()) != c.mPressButton)
            return;
        EndPress(c, int(e->position().x()), int(e->position().y()));
    }

    static bool Wheel(Canvas& c, QWheelEvent* e) {
        KeyTranslation::SetModifiers(e->modifiers());
        // Whole steps of 120 eighths of a degree; the rest is kept for the
        // next event (touchpads send small amounts).
        c.mWheelX += e->angleDelta().x();
        c.mWheelY += e->angleDelta().y();
        // Division truncates toward zero and the remainder keeps its sign. Three events of 50 add
        // up to 150, which gives one step and leaves 30; a total of -130 gives -1 and leaves -10.
        int stepsX = c.mWheelX / 120, stepsY = c.mWheelY / 120;
        c.mWheelX -= stepsX * 120;
        c.mWheelY -= stepsY * 120;
        // An amount too small for a step still counts as handled. Otherwise the event would go on
        // to the parent, which could scroll on movement this canvas is saving up.
        if (stepsX == 0 && stepsY == 0)
            return true;
        int x = int(e->position().x()), y = int(e->position().y());
        // The signs are flipped because Qt reports a positive angle for turning up or left, while
        // the canvas counts down and right as positive. The steps are already spent here, even if
        // the handler returns false.
        return Guard::RunGuardedResult<bool>(
            [&] { return c.Event_MouseWheel(x, y, -stepsX, -stepsY); }, false);
    }

    static bool Key(Canvas& c, QKeyEvent* e) {
        KeyTranslation::SetModifiers(e->modifiers());
        std::string key = KeyTranslation::KeyString(*e);
        // A key with no string raises nothing and reports false, so the widget ignores the event
        // and Qt offers it to the parent.
        if (key.empty())
            return false;
        return Guard::RunGuardedResult<bool>([&] { return c.Event_KeyDown(key); }, false);
    }

    static void KeyRelease(Canvas& c, QKeyEvent* e) {
        KeyTranslation::SetModifiers(e->modifiers());
        // Qt sends release and press pairs while a key is held; dropping the repeats leaves one
        // KeyUp for the real release.
        if (e->isAutoRepeat())
            return;
        std::string key = KeyTranslation::KeyString(*e);
        if (!key.empty())
            Guard::RunGuarded([&] { c.Event_KeyUp(key); });
    }

    // The item a drop event brings: the program's own drag item when the
    // drag is one of ours, else a view of the engine's data.
    struct Dropped {
        // Set only for a drag that is not the program's own. The view dies with this object at the
        // end of the event, so a handler must not keep a pointer to the item.
        std::unique_ptr<DragItem> borrowed;
        DragItem* item = nullptr;
        explicit Dropped(const QDropEvent* e) {
            DragItem* current = DragItem::Current();
            // The mime data's address identifies the drag: if the event carries the very object of
            // the current item, handlers receive that item itself and not a view of its data.
            if (current && current->NativeData() == e->mimeData()) {
                item = current;
            } else {
                borrowed = DragItem::Borrowing(e->mimeData());
                item = borrowed.get();
            }
            // The point is written into the program's own item as well, so DropLeft and DropTop
            // follow the latest drag event.
            item->DropLeft = int(e->position().x());
            item->DropTop = int(e->position().y());
        }
    };

    static int ActionOf(const QDropEvent* e) {
        switch (e->proposedAction()) {
        case Qt::CopyAction:
            return DragItem::kActionCopy;
        case Qt::MoveAction:
            return DragItem::kActionMove;
        // Whatever is neither copy nor move, a link for instance, is reported as the default
        // action.
        default:
            return DragItem::kActionDefault;
        }
    }

    static void DragEnter(Canvas& c, QDragEnterEvent* e) {
        Dropped d(e);
        if (!c.AcceptsDropOf(*d.item)) {
            e->ignore();
            return;
        }
        // The fallback is true because true means refuse here: a handler that throws turns the
        // drag away.
        bool refused = Guard::RunGuardedResult<bool>(
            [&] { return c.Event_DragEnter(*d.item, ActionOf(e)); }, true);
        if (refused)
            e->ignore();
        else
            e->acceptProposedAction();
    }

    static void DragMove(Canvas& c, QDragMoveEvent* e) {
        Dropped d(e);
        if (!c.AcceptsDropOf(*d.item)) {
            e->ignore();
            return;
        }
        // The answer is worked out afresh at each move, so a canvas can refuse at one point and
        // accept at the next.
        bool refused = Guard::RunGuardedResult<bool>(
            [&] {
                return c.Event_DragOver(d.item->DropLeft, d.item->DropTop, *d.item, ActionOf(e));
            },
            true);
        if (refused)
            e->ignore();
        else
            e->acceptProposedAction();
    }

    static void DragLeave(Canvas& c) {
        // The engine does not say what left; the program's own drag is known.
        DragItem* current = DragItem::Current();
        std::unique_ptr<DragItem> none;
        if (!current) {
            none = std::make_unique<DragItem>();
            current = none.get();
        }
        Guard::RunGuarded([&] { c.Event_DragExit(*current, DragItem::kActionDefault); });
    }

    static void Drop(Canvas& c, QDropEvent* e) {
        Dropped d(e);
        if (!c.AcceptsDropOf(*d.item)) {
            e->ignore();
            return;
        }
        // Accepted before the handler runs, so the drag source gets the same answer whether or not
        // the handler throws. DropObject has no result with which to refuse.
        e->acceptProposedAction();
        Guard::RunGuarded([&] { c.Event_DropObject(*d.item, ActionOf(e)); });
    }

    static void InputMethod(Canvas& c, QInputMethodEvent* e) {
        // Only committed text is used; an event that merely updates the text being composed has an
        // empty commit string and raises nothing.
        std::string text = QtSupport::FromQ(e->commitString());
        if (!text.empty())
            Guard::RunGuarded([&] { c.Event_KeyDown(text); });
    }
};

namespace {
class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas* owner) : mOwner(owner) {
        // Without tracking, Qt reports moves only while a button is held, and MouseMove would not
        // be raised for plain hovering.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    // Cleared by the canvas's destructor, which is why the event handlers test it before use.
    Canvas* mOwner;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        if (mOwner)
            Canvas::Native::Paint(*mOwner, painter, this, e->region());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (mOwner)
            Canvas::Native::Press(*mOwner, e, false);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (mOwner)
            Canvas::Native::Press(*mOwner, e, true);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (mOwner)
            Canvas::Native::Move(*mOwner, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (mOwner)
            Canvas::Native::Release(*mOwner, e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!mOwner || !Canvas::Native::Wheel(*mOwner, e))
            e->ignore();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!mOwner || !Canvas::Native::Key(*mOwner, e))
            e->ignore();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (mOwner)
            Canvas::Native::KeyRelease(*mOwner, e);
        // Ignored even after KeyUp was raised, so the parent hears of the release too; unlike
        // KeyDown, KeyUp has no result that could consume it.
        e->ignore();
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (mOwner)
            Canvas::Native::DragEnter(*mOwner, e);
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (mOwner)
            Canvas::Native::DragMove(*mOwner, e);
        else
            e->ignore();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        if (mOwner)
            Canvas::Native::DragLeave(*mOwner);
    }
    void dropEvent(QDropEvent* e) override {
        if (mOwner)
            Canvas::Native::Drop(*mOwner, e);
        else
            e->ignore();
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        if (mOwner)
            Canvas::Native::InputMethod(*mOwner, e);
        e->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        // The input method's window goes below the control's caret.
        if (query == Qt::ImEnabled)
            return mOwner && mOwner->AcceptFocus();
        if (query == Qt::ImCursorRectangle) {
            if (!mOwner)
                return QRect(0, 0, 1, height());
            Rect r;
            Guard::RunGuarded([&] { r = mOwner->InputCaretRect(); });
            // Width and height are at least 1, so a caret rectangle of zero width still gives the
            // input method a place to attach to.
            return QRect(int(r.Left), int(r.Top), std::max(1, int(r.Width)),
                         std::max(1, int(r.Height)));
        }
        return QWidget::inputMethodQuery(query);
    }
    void enterEvent(QEnterEvent*) override {
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->Event_MouseEnter(); });
    }
    void leaveEvent(QEvent*) override {
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->Event_MouseExit(); });
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->Event_GotFocus(); });
        // The engine has announced the canvas; a screen reader also hears
        // which of its parts has the focus.
        if (mOwner)
            mOwner->AnnounceFocusedPart();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->Event_LostFocus(); });
    }
    bool event(QEvent* e) override {
        // The engine repaints on activation only when the palette changes
        // with it; a canvas may draw an inactive window's look of its own.
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)
            update();
        return QWidget::event(e);
    }
    bool focusNextPrevChild(bool next) override {
        // With false, Qt does not move the focus and delivers Tab as an ordinary key press, which
        // then reaches KeyDown.
        if (mOwner && mOwner->AcceptTabs)
            return false;
        return QWidget::focusNextPrevChild(next);
    }
};
} // namespace

// The widget is created before the canvas's own members exist, so its constructor may only store
// the pointer and must not call back through it.
Canvas::Canvas() : Control(new CanvasWidget(this)) {
    KeyTranslation::TrackModifiers();
}

Canvas::~Canvas() {
    // The part objects go first, while the canvas and its widget are still whole. Then the widget
    // is cut off, so an event that reaches it later finds no owner.
    DropAccessibleParts();
    if (auto* w = static_cast<CanvasWidget*>(NativeWidget()))
        w->mOwner = nullptr;
}

void Canvas::SetAcceptFocus(bool accept) {
    mAcceptFocus = accept;
    if (QWidget* w = NativeWidget()) {
        // StrongFocus admits focus by Tab as well as by click. The input method attribute follows
        // the same switch, since without it no committed text would arrive.
        w->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
        w->setAttribute(Qt::WA_InputMethodEnabled, accept);
    }
}

void Canvas::SetOpaquePaint(bool opaque) {
    if (QWidget* w = NativeWidget())
        w->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void Canvas::AcceptTextDrop() {
    mAcceptsText = true;
    if (QWidget* w = NativeWidget())
        w->setAcceptDrops(true);
}

void Canvas::AcceptRawDataDrop(const std::string& type) {
    // A type is kept once however often it is asked for; the list only grows, and accepting drops
    // is not switched off again here.
    if (std::find(mAcceptedRawTypes.begin(), mAcceptedRawTypes.end(), type) ==
        mAcceptedRawTypes.end())
        mAcceptedRawTypes.push_back(type);
    if (QWidget* w = NativeWidget())
        w->setAcceptDrops(true);
}

// One match is enough. A canvas that has declared neither text nor a raw type refuses every drag.
bool Canvas::AcceptsDropOf(const DragItem& item) const {
    if (mAcceptsText && item.TextAvailable())
        return true;
    for (const std::string& type : mAcceptedRawTypes)
        if (item.RawDataAvailable(type))
            return true;
    return false;
}

void Canvas::NativePressEndedByDrag() {
    // The flags are cleared directly and not through EndPress, because EndPress would raise
    // MouseUp for a claimed press.
    mPressActive = false;
    mPressClaimed = false;
}

bool Canvas::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("EraseBackground"))
        EraseBackground = Layout::AsBool(value);
    else if (is("Transparent"))
        Transparent = Layout::AsBool(value);
    else if (is("AllowFocus"))
        SetAcceptFocus(Layout::AsBool(value));
    else if (is("AllowTabs"))
        AcceptTabs = Layout::AsBool(value);
    else if (is("DoubleBuffer") || is("AllowFocusRing"))
        Layout::AsBool(value); // the engine buffers every widget already
    else
        return Control::ApplySetting(name, value);
    // True tells the caller that the name was known here; other names were left to Control to
    // judge.
    return true;
}

void Canvas::Refresh(bool eraseBackground) {
    Control::Refresh(eraseBackground);
}

void Canvas::RefreshRect(int x, int y, int width, int height, bool eraseBackground) {
    Control::RefreshRect(x, y, width, height, eraseBackground);
}

void Canvas::RepaintNow() {
    QWidget* w = NativeWidget();
    if (!w)
        return;
    if (mPainting) {
        // Nothing is painted before this returns. Native::Paint sees the flag when the current
        // paint ends and schedules the repaint then.
        mRepaintPending = true;
        return;
    }
    w->repaint();
}

void Canvas::RepaintRectNow(int x, int y, int width, int height) {
    QWidget* w = NativeWidget();
    if (!w || width <= 0 || height <= 0)
        return;
    if (mPainting) {
        // The rectangle is not remembered, so the repaint that follows covers the whole control.
        mRepaintPending = true;
        return;
    }
    w->repaint(x, y, width, height);
}

void Canvas::LocalToScreen(int x, int y, int& screenX, int& screenY) const {
    QPoint p(x, y);
    // Without a widget the point comes back unchanged, in the control's own coordinates.
    if (QWidget* w = NativeWidget())
        p = w->mapToGlobal(p);
    screenX = p.x();
    screenY = p.y();
}

bool Canvas::Active() const {
    if (gActiveForTesting >= 0)
        return gActiveForTesting == 1;
    Window* win = TrueWindow();
    if (!win || !win->NativeWidget())
        return false;
    return win->NativeWidget()->isActiveWindow();
}

void Canvas::SetActiveForTesting(int state) {
    gActiveForTesting = state;
}

PicturePtr Canvas::Snapshot() {
    QWidget* w = NativeWidget();
    if (!w || w->width() <= 0 || w->height() <= 0)
        return nullptr;
    auto pic = std::make_shared<Picture>(w->width(), w->height());
    {
        QImage& img = pic->Image();
        img.fill(Qt::white);
        mSnapshotting = true;
        // With DrawChildren alone, Qt leaves out the window background, so where the canvas draws
        // nothing the white fill remains. The render comes back through paintEvent, and the flag
        // around it lets handlers tell it from a screen paint.
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        mSnapshotting = false;
    }
    pic->MarkChanged();
    return pic;
}
