#include "platform/gui/Canvas.h"

#include "platform/Text.h"
#include "platform/Yield.h"

#include "platform/gui/GraphicsSurface.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace {
Qt::KeyboardModifiers gModifiers;
int gActiveForTesting = -1;

// One-character key strings, as the program's key handlers expect them.
std::string KeyString(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
        return std::string(1, Keys::Left);
    case Qt::Key_Right:
        return std::string(1, Keys::Right);
    case Qt::Key_Up:
        return std::string(1, Keys::Up);
    case Qt::Key_Down:
        return std::string(1, Keys::Down);
    case Qt::Key_Home:
        return std::string(1, Keys::Home);
    case Qt::Key_End:
        return std::string(1, Keys::End);
    case Qt::Key_PageUp:
        return std::string(1, Keys::PageUp);
    case Qt::Key_PageDown:
        return std::string(1, Keys::PageDown);
    case Qt::Key_Return:
        return std::string(1, Keys::Return);
    case Qt::Key_Enter:
        return std::string(1, Keys::Enter);
    case Qt::Key_Backspace:
        return std::string(1, Keys::Backspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::string(1, Keys::Tab);
    case Qt::Key_Escape:
        return std::string(1, Keys::Escape);
    case Qt::Key_Delete:
        return std::string(1, Keys::Delete);
    default:
        break;
    }
    return QtSupport::FromQ(e->text());
}
} // namespace

namespace Keyboard {
bool ShiftKey() {
    return gModifiers & Qt::ShiftModifier;
}
bool ControlKey() {
    return gModifiers & Qt::ControlModifier;
}
bool AltKey() {
    return gModifiers & Qt::AltModifier;
}
} // namespace Keyboard

// The engine's side of a canvas: it turns the widget's events into the
// canvas's events, each one guarded.
struct Canvas::Native {
    static void Paint(Canvas& c, QPainter& painter, QWidget* w) {
        if (c.mPainting)
            return;
        c.mPainting = true;
        QColor fill = w->palette().color(QPalette::Window);
        if (c.EraseBackground && !c.Transparent)
            painter.fillRect(w->rect(), fill);
        auto surface = std::make_shared<GraphicsSurface>();
        surface->AttachPainter(&painter, w->width(), w->height(), fill);
        Graphics g(surface);
        {
            // The engine cannot paint again while it paints.
            Cooperative::NoEventLoopTurns noTurns;
            Guard::RunGuarded([&] { c.Event_Paint(g); });
        }
        surface->Detach();
        c.mPainting = false;
        if (c.mRepaintPending) {
            c.mRepaintPending = false;
            w->update();
        }
    }

    static void Press(Canvas& c, QMouseEvent* e, bool doubleClick) {
        gModifiers = e->modifiers();
        if (c.mPressActive)
            return; // another button joins a press in progress
        if (c.mAcceptFocus)
            c.SetFocus();
        int x = int(e->position().x()), y = int(e->position().y());
        c.mPressActive = true;
        c.mPressButton = int(e->button());
        c.mContextualClick = e->button() == Qt::RightButton;
        c.mPressClaimed =
            Guard::RunGuardedResult<bool>([&] { return c.Event_MouseDown(x, y); }, false);
        if (doubleClick)
            Guard::RunGuarded([&] { c.Event_DoubleClick(x, y); });
    }

    static void Move(Canvas& c, QMouseEvent* e) {
        gModifiers = e->modifiers();
        int x = int(e->position().x()), y = int(e->position().y());
        if (c.mPressActive) {
            if (c.mPressClaimed)
                Guard::RunGuarded([&] { c.Event_MouseDrag(x, y); });
            return;
        }
        Guard::RunGuarded([&] { c.Event_MouseMove(x, y); });
    }

    static void Release(Canvas& c, QMouseEvent* e) {
        gModifiers = e->modifiers();
        if (!c.mPressActive || int(e->button()) != c.mPressButton)
            return;
        int x = int(e->position().x()), y = int(e->position().y());
        bool claimed = c.mPressClaimed;
        c.mPressActive = false;
        c.mPressClaimed = false;
        if (claimed)
            Guard::RunGuarded([&] { c.Event_MouseUp(x, y); });
    }

    static bool Wheel(Canvas& c, QWheelEvent* e) {
        gModifiers = e->modifiers();
        // Whole steps of 120 eighths of a degree; the rest is kept for the
        // next event (touchpads send small amounts).
        c.mWheelX += e->angleDelta().x();
        c.mWheelY += e->angleDelta().y();
        int stepsX = c.mWheelX / 120, stepsY = c.mWheelY / 120;
        c.mWheelX -= stepsX * 120;
        c.mWheelY -= stepsY * 120;
        if (stepsX == 0 && stepsY == 0)
            return true;
        int x = int(e->position().x()), y = int(e->position().y());
        return Guard::RunGuardedResult<bool>(
            [&] { return c.Event_MouseWheel(x, y, -stepsX, -stepsY); }, false);
    }

    static bool Key(Canvas& c, QKeyEvent* e) {
        gModifiers = e->modifiers();
        std::string key = KeyString(e);
        if (key.empty())
            return false;
        return Guard::RunGuardedResult<bool>([&] { return c.Event_KeyDown(key); }, false);
    }
};

namespace {
class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas* owner) : mOwner(owner) {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    Canvas* mOwner;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (mOwner)
            Canvas::Native::Paint(*mOwner, painter, this);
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
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->Event_LostFocus(); });
    }
    bool focusNextPrevChild(bool next) override {
        if (mOwner && mOwner->AcceptTabs)
            return false;
        return QWidget::focusNextPrevChild(next);
    }
};
} // namespace

Canvas::Canvas() : Control(new CanvasWidget(this)) {}

Canvas::~Canvas() {
    if (auto* w = static_cast<CanvasWidget*>(NativeWidget()))
        w->mOwner = nullptr;
}

void Canvas::SetAcceptFocus(bool accept) {
    mAcceptFocus = accept;
    if (QWidget* w = NativeWidget())
        w->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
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
        mRepaintPending = true;
        return;
    }
    w->repaint(x, y, width, height);
}

void Canvas::LocalToScreen(int x, int y, int& screenX, int& screenY) const {
    QPoint p(x, y);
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
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    pic->MarkChanged();
    return pic;
}
