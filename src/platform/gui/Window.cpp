#include "platform/gui/Window.h"

#include "platform/Text.h"
#include "platform/gui/Application.h"
#include "platform/gui/ContentWidget.h"
#include "platform/gui/Guard.h"
#include "platform/gui/MenuBridge.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// Open windows, front to back, and the references that keep them alive.
std::vector<Window*>& Order() {
    static std::vector<Window*> v;
    return v;
}
std::vector<WindowPtr>& KeepAlive() {
    static std::vector<WindowPtr> v;
    return v;
}
// Pop-ups shown now, and every window that exists. Never destroyed: a
// window that a static object holds may go after them at exit.
std::vector<Window*>& Popups() {
    static auto* v = new std::vector<Window*>;
    return *v;
}
std::vector<Window*>& Existing() {
    static auto* v = new std::vector<Window*>;
    return *v;
}
template <class P> void Erase(std::vector<P*>& v, const P* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
std::function<void(Window&)> gModalHandler;

class WindowWidget : public QMainWindow {
public:
    explicit WindowWidget(Window* owner) : mOwner(owner) {}
    // Marked before the children go: what they ask of their window while
    // they are deleted (the accessibility of a control that loses the focus)
    // must not read siblings deleted before them.
    ~WindowWidget() override { setProperty(QtSupport::kWindowClosingProperty, true); }
    Window* mOwner;

protected:
    void closeEvent(QCloseEvent* e) override {
        bool accept = true;
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->NativeCloseRequested(accept); });
        if (accept)
            e->accept();
        else
            e->ignore();
    }
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->NativeResized(); });
    }
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (mOwner)
            mOwner->NativePainted();
    }
    void moveEvent(QMoveEvent* e) override {
        QMainWindow::moveEvent(e);
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->NativeMoved(); });
    }
    void changeEvent(QEvent* e) override {
        QMainWindow::changeEvent(e);
        if (mOwner && e->type() == QEvent::ActivationChange &&
            mOwner->FrameKind() != Window::Kind::Popup)
            Guard::RunGuarded([&] { mOwner->NativeActivated(isActiveWindow()); });
    }
    void keyPressEvent(QKeyEvent* e) override {
        bool taken = false;
        if (mOwner && !e->modifiers())
            Guard::RunGuarded([&] { taken = mOwner->NativeKeyPressed(e->key()); });
        if (taken)
            e->accept();
        else
            QMainWindow::keyPressEvent(e);
    }
};

// Where the content area's top-left lies relative to the frame's position
// (the frame border, the menu bar and the toolbars above it).
QPoint ContentOffset(QWidget* frame, QWidget* content) {
    if (QLayout* l = frame->layout())
        l->activate();
    QPoint inFrame = content->mapTo(frame, QPoint(0, 0));
    QPoint border = frame->geometry().topLeft() - frame->frameGeometry().topLeft();
    return inFrame + border;
}

template <class P> bool Contains(const std::vector<P>& v, const Window* w) {
    for (auto& p : v)
        if (&*p == w)
            return true;
    return false;
}
} // namespace

Window::Window(Kind kind) : Control(new WindowWidget(this)), mKind(kind) {
    auto* w = static_cast<WindowWidget*>(NativeWidget());
    auto* content = new ContentWidget(this, w);
    w->setCentralWidget(content);
    mContent = content;
    // The children are laid out against the content area's size from now on.
    ChildrenFollowSize(Width(), Height());
    SetVisible(false);
    if (kind == Kind::Popup) {
        // The tool-tip type is the one that every platform shows without
        // activating it (and without a frame, above other windows).
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setFocusPolicy(Qt::NoFocus);
    } else if (kind != Kind::Document) {
        w->setWindowModality(Qt::ApplicationModal);
    }
    Existing().push_back(this);
}

Window::~Window() {
    if (auto* w = static_cast<WindowWidget*>(NativeWidget()))
        w->mOwner = nullptr;
    if (auto* c = static_cast<ContentWidget*>(mContent))
        c->SetOwner(nullptr);
    Erase(Order(), this);
    Erase(Popups(), this);
    Erase(Existing(), this);
}

void Window::Constructor() {
    Layout();
    CreateControls();
    OpenOnce();
}

QWidget* Window::ContainerWidget() const {
    return mContent;
}

std::string Window::Title() const {
    return QtSupport::FromQ(NativeWidget()->windowTitle());
}
void Window::SetTitle(const std::string& t) {
    NativeWidget()->setWindowTitle(QtSupport::ToQ(t));
}

// While the window is hidden the engine knows neither its frame nor its menu
// bar's height, so the asked content geometry is kept and applied again
// once the window shows.
int Window::Left() const {
    if (mHasPending && !IsVisible())
        return mPending[0];
    QWidget* w = NativeWidget();
    return w->frameGeometry().x() + ContentOffset(w, mContent).x();
}
int Window::Top() const {
    if (mHasPending && !IsVisible())
        return mPending[1];
    QWidget* w = NativeWidget();
    return w->frameGeometry().y() + ContentOffset(w, mContent).y();
}
int Window::Width() const {
    return mContent->width();
}
int Window::Height() const {
    return mContent->height();
}

void Window::SetBounds(int left, int top, int width, int height) {
    QWidget* w = NativeWidget();
    if (left != Left() || top != Top())
        mPlaced = true;
    // Within the engine's limits, so that adding the frame's parts below
    // cannot overflow.
    left = std::clamp(left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    top = std::clamp(top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    width = std::clamp(width, 1, QWIDGETSIZE_MAX);
    height = std::clamp(height, 1, QWIDGETSIZE_MAX);
    if (!IsVisible()) {
        mHasPending = true;
        mPending[0] = left;
        mPending[1] = top;
        mPending[2] = width;
        mPending[3] = height;
    }
    // The frame holds the menu bar and toolbars besides the content: size
    // it so that the content area gets the asked size.
    if (QLayout* l = w->layout())
        l->activate();
    int extraW = std::max(0, w->width() - mContent->width());
    int extraH = std::max(0, w->height() - mContent->height());
    w->resize(width + extraW, height + extraH);
    mContent->resize(width, height);
    QPoint off = ContentOffset(w, mContent);
    w->move(left - off.x(), top - off.y());
    // A hidden window hears of its content's new size only once it shows,
    // and then without the old one: the controls follow it now.
    ChildrenFollowSize(Width(), Height());
}

Rect Window::Bounds() const {
    return Rect{double(Left()), double(Top()), double(Width()), double(Height())};
}

void Window::SetBounds(const Rect& r) {
    // Far beyond any screen, and far from overflowing the sums in SetBounds.
    auto pixels = [](double v) {
        constexpr double kLimit = 1 << 20;
        return std::isnan(v) ? 0 : int(std::clamp(v, -kLimit, kLimit));
    };
    SetBounds(pixels(r.Left), pixels(r.Top), pixels(r.Width), pixels(r.Height));
}

void Window::SetSize(int width, int height) {
    SetBounds(Left(), Top(), width, height);
}

void Window::SetMinimumSize(int width, int height) {
    mMinWidth = width;
    mMinHeight = height;
    if (mResizeable)
        mContent->setMinimumSize(width, height);
}

void Window::SetMaximumSize(int width, int height) {
    mMaxWidth = width;
    mMaxHeight = height;
    if (mResizeable)
        mContent->setMaximumSize(std::min(width, QWIDGETSIZE_MAX),
                                 std::min(height, QWIDGETSIZE_MAX));
}

void Window::SetResizeable(bool v) {
    mResizeable = v;
    if (v) {
        mContent->setMinimumSize(mMinWidth, mMinHeight);
        mContent->setMaximumSize(std::min(mMaxWidth, QWIDGETSIZE_MAX),
                                 std::min(mMaxHeight, QWIDGETSIZE_MAX));
        NativeWidget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // A fixed window: its content keeps the size code gives it.
        mContent->setMinimumSize(0, 0);
        mContent->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Window::SetFrameButtons(bool close, bool minimize, bool maximize) {
    QWidget* w = NativeWidget();
    Qt::WindowFlags f =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (close)
        f |= Qt::WindowCloseButtonHint;
    if (minimize)
        f |= Qt::WindowMinimizeButtonHint;
    if (maximize)
        f |= Qt::WindowMaximizeButtonHint;
    bool shown = w->isVisible();
    w->setWindowFlags(f);
    if (shown)
        w->show();
}

void Window::SetMenuBarVisible(bool v) {
    mMenuBarVisible = v;
    if (auto* frame = qobject_cast<QMainWindow*>(NativeWidget()))
        if (QMenuBar* bar = frame->menuWidget() ? frame->menuBar() : nullptr)
            bar->setVisible(v && mMenuBar);
}

bool Window::IsVisible() const {
    return NativeWidget()->isVisible();
}
bool Window::IsMinimized() const {
    return NativeWidget()->isMinimized();
}
bool Window::IsMaximized() const {
    return NativeWidget()->isMaximized();
}

bool Window::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Width")) {
        SetSize(int(Layout::AsInt(value)), Height());
    } else if (is("Height")) {
        SetSize(Width(), int(Layout::AsInt(value)));
    } else if (is("MinimumWidth")) {
        SetMinimumSize(int(Layout::AsInt(value)), mMinHeight);
    } else if (is("MinimumHeight")) {
        SetMinimumSize(mMinWidth, int(Layout::AsInt(value)));
    } else if (is("MaximumWidth")) {
        SetMaximumSize(int(Layout::AsInt(value)), mMaxHeight);
    } else if (is("MaximumHeight")) {
        SetMaximumSize(mMaxWidth, int(Layout::AsInt(value)));
    } else if (is("Title")) {
        SetTitle(Layout::AsString(value));
    } else if (is("Resizeable")) {
        SetResizeable(Layout::AsBool(value));
    } else if (is("HasCloseButton") || is("HasMinimizeButton") || is("HasMaximizeButton")) {
        Qt::WindowFlags f = NativeWidget()->windowFlags();
        bool close = f.testFlag(Qt::WindowCloseButtonHint) || !f.testFlag(Qt::CustomizeWindowHint);
        bool minimize =
            f.testFlag(Qt::WindowMinimizeButtonHint) || !f.testFlag(Qt::CustomizeWindowHint);
        bool maximize =
            f.testFlag(Qt::WindowMaximizeButtonHint) || !f.testFlag(Qt::CustomizeWindowHint);
        bool v = Layout::AsBool(value);
        if (is("HasCloseButton"))
            close = v;
        else if (is("HasMinimizeButton"))
            minimize = v;
        else
            maximize = v;
        SetFrameButtons(close, minimize, maximize);
    } else if (is("MenuBarVisible")) {
        SetMenuBarVisible(Layout::AsBool(value));
    } else if (is("HasBackgroundColor") || is("BackgroundColor") || is("Type") ||
               is("DefaultLocation") || is("Visible")) {
        // The frame kind is fixed when the window is made, the owner places
        // and shows the window, and the background is the system's.
        return true;
    } else {
        return Control::ApplySetting(name, value);
    }
    return true;
}

void Window::OpenOnce() {
    if (mOpened)
        return;
    mOpened = true;
    RaiseOpen();
}

void Window::BringToFront() {
    if (mKind == Kind::Popup) {
        if (std::find(Popups().begin(), Popups().end(), this) == Popups().end())
            Popups().push_back(this);
    } else {
        auto& o = Order();
        o.erase(std::remove(o.begin(), o.end(), this), o.end());
        o.insert(o.begin(), this);
    }
    if (!Contains(KeepAlive(), this))
        KeepAlive().push_back(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::Forget() {
    Erase(Order(), this);
    Erase(Popups(), this);
    auto& k = KeepAlive();
    for (auto it = k.begin(); it != k.end(); ++it)
        if (it->get() == this) {
            WindowPtr self = std::move(*it);
            k.erase(it);
            // A window usually closes from inside one of its own handlers
            // (a button, its close box): let it go once the event loop is
            // back, so no widget is destroyed while it is handling an event.
            if (QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [held = std::move(self)]() mutable { held.reset(); }, Qt::QueuedConnection);
            return;
        }
}

// CanvasAccessible.cpp: names the controls under root that take keys and
// were given none.
void NameUnlabelledControls(Control& root);

void Window::Show() {
    QWidget* w = NativeWidget();
    const bool opening = !w->isVisible();
    // The engine's name of a window: its name in the layout, else its class.
    w->setObjectName(QtSupport::ToQ(Name.empty() ? std::string(ClassName()) : Name));
    const Window* parent = nullptr;
    if (QWidget* owner = w->parentWidget())
        if (Control* c = Control::FromNativeWidget(owner->window()))
            parent = c->TrueWindow();
    // Else the window in front of the others (a modal session may have put
    // this one in the list already).
    for (Window* other : Order())
        if (!parent && other != this)
            parent = other;
    OpenOnce();
    // Laid out now: the controls that have no name of their own are named
    // by what labels them.
    NameUnlabelledControls(*this);
    mOpen = true;
    mClosed = false;
    BringToFront();
    SetVisible(true);
    mShowing = true;
    w->show();
    if (mHasPending) {
        // The bounds asked while hidden, now that the frame is known; that
        // places the window no more than asking them did.
        mHasPending = false;
        const bool placed = mPlaced;
        SetBounds(mPending[0], mPending[1], mPending[2], mPending[3]);
        mPlaced = placed;
    }
    // The size the window's own code laid it out for.
    const int laidOutWidth = Width(), laidOutHeight = Height();
    if (opening && mKind != Kind::Popup) {
        static uint64_t openings = 0;
        mOpening = ++openings;
        PlaceOpening(parent);
        KeepOnScreen(parent);
    }
    mShowing = false;
    // The headless platform cannot raise windows (and says so each time).
    if (QGuiApplication::platformName() != "offscreen")
        w->raise();
    if (mKind != Kind::Popup)
        w->activateWindow();
    mReportedWidth = Width();
    mReportedHeight = Height();
    mReportedLeft = Left();
    mReportedTop = Top();
    // A window the screen could not hold was shrunk onto it as it opened:
    // it lays itself out for the size it has, as after any resize.
    if (Width() != laidOutWidth || Height() != laidOutHeight)
        Event_Resized();
}

void Window::PlaceOpening(const Window* parent) {
    QWidget* w = NativeWidget();
    if (!mPlaced) {
        int left = 0, top = 0;
        if (parent) {
            left = parent->Left() + (parent->Width() - Width()) / 2;
            top = parent->Top() + (parent->Height() - Height()) / 2;
        } else {
            const WindowPlacement::Box area = WindowPlacement::AreaFor(w, nullptr);
            left = area.left + (area.width - Width()) / 2;
            top = area.top + (area.height - Height()) / 2;
        }
        SetBounds(left, top, Width(), Height());
    }
}

void Window::KeepOnScreen(const Window* parent) {
    QWidget* w = NativeWidget();
    // Where it is kept on the screen, a document window may still be on
    // another: it moves on from there to a free place on the screen. Only
    // the windows that opened before it count, so that two that open
    // together do not move each other on. (The placement lives with the
    // native window, which goes with this window.)
    WindowPlacement::Others others;
    if (mKind == Kind::Document)
        others = [this] {
            std::vector<QWidget*> widgets;
            for (Window* other : Order())
                if (other != this && other->mKind == Kind::Document && other->mOpening < mOpening)
                    widgets.push_back(other->NativeWidget());
            return widgets;
        };
    WindowPlacement::Place(
        w, WindowPlacement::AreaFor(w, parent ? parent->NativeWidget() : nullptr), others);
}

void Window::Hide() {
    SetVisible(false);
    NativeWidget()->hide();
}

bool Window::CloseWindow(bool appQuitting) {
    if (mClosing)
        return false;
    WindowPtr self = std::static_pointer_cast<Window>(shared_from_this());
    if (Event_CancelClose(appQuitting))
        return false;
    mClosing = true;
    Event_Close();
    mOpen = false;
    mClosed = true;
    Hide();
    Forget();
    mClosing = false;
    if (Application* app = Application::Instance(); app && mKind == Kind::Document)
        app->WindowClosed();
    return true;
}

void Window::NativeCloseRequested(bool& accept) {
    accept = CloseWindow(false);
}

void Window::NativeResized() {
    // Only real changes of a shown window count (not the pending resize a
    // window gets when it is first shown).
    if (mShowing || !mOpen || !IsVisible() ||
        (Width() == mReportedWidth && Height() == mReportedHeight))
        return;
    mReportedWidth = Width();
    mReportedHeight = Height();
    Event_Resized();
}

void Window::NativeMoved() {
    if (mShowing || !mOpen || !IsVisible() || (Left() == mReportedLeft && Top() == mReportedTop))
        return;
    mReportedLeft = Left();
    mReportedTop = Top();
    Event_Moved();
}

void Window::NativeActivated(bool active) {
    if (active) {
        if (mOpen)
            BringToFront();
        Event_Activate();
    } else {
        Event_Deactivate();
    }
}

namespace {
PushButton* FindButton(const Control& c, bool wantDefault) {
    for (const ControlPtr& child : c.Controls()) {
        if (auto* b = dynamic_cast<PushButton*>(child.get()))
            if ((wantDefault ? b->Default() : b->Cancel()) && b->Visible() && b->Enabled())
                return b;
        if (PushButton* b = FindButton(*child, wantDefault))
            return b;
    }
    return nullptr;
}
} // namespace

bool Window::NativeKeyPressed(int key) {
    bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!isReturn && key != Qt::Key_Escape)
        return false;
    PushButton* b = FindButton(*this, isReturn);
    if (!b)
        return false;
    b->Push();
    return true;
}

void Window::ShowModal() {
    ShowModalWithin(nullptr);
}

void Window::ShowModalWithin(Window* parent) {
    if (gModalHandler) {
        OpenOnce();
        mOpen = true;
        BringToFront();
        WindowPtr self = std::static_pointer_cast<Window>(shared_from_this());
        gModalHandler(*this);
        if (mOpen) {
            mOpen = false;
            Forget();
        }
        return;
    }
    QWidget* w = NativeWidget();
    if (parent)
        w->setParent(parent->NativeWidget(), w->windowFlags() | Qt::Dialog);
    w->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    WindowPtr self = std::static_pointer_cast<Window>(shared_from_this());
    Show();
    QEventLoop loop;
    QPointer<QWidget> guard(w);
    while (guard && w->isVisible() && mOpen)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (mOpen) {
        mOpen = false;
        Forget();
    }
}

void Window::Minimize() {
    NativeWidget()->showMinimized();
}
void Window::Maximize() {
    NativeWidget()->showMaximized();
}
void Window::Restore() {
    NativeWidget()->showNormal();
}

void Window::SetMenuBar(const MenuItemPtr& bar) {
    mMenuBar = bar;
    if (auto* frame = qobject_cast<QMainWindow*>(NativeWidget())) {
        MenuBridge::Install(*this, frame);
        frame->menuBar()->setVisible(bar && mMenuBarVisible);
    }
}

std::vector<Window*> Window::WindowList() {
    return Order();
}

std::vector<Window*> Window::PopupList() {
    return Popups();
}

bool Window::CloseRemainingWindows() {
    // Closing one may release others: each is looked up again before it is
    // closed, and held while it closes.
    auto alive = [](Window* w) {
        auto& e = Existing();
        return std::find(e.begin(), e.end(), w) != e.end();
    };
    std::vector<Window*> candidates = Popups();
    for (Window* w : Existing())
        if (w->mKind != Kind::Popup)
            candidates.push_back(w);
    for (Window* w : candidates) {
        if (!alive(w) || !w->mOpened || w->mClosed || Contains(Order(), w))
            continue;
        WindowPtr held = std::static_pointer_cast<Window>(w->weak_from_this().lock());
        if (!held)
            continue;
        if (!w->CloseWindow(true))
            return false;
    }
    return true;
}

void Window::ReleaseWindows() {
    if (!QCoreApplication::instance())
        return;
    // The windows closed last are released from the event queue, which no
    // loop reads any more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    std::vector<WindowPtr> held;
    held.swap(KeepAlive());
    held.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // What program objects still hold (a window kept for the whole run by a
    // static reference) keeps its object but loses its native window now.
    for (Window* w : std::vector<Window*>(Existing())) {
        if (auto* widget = static_cast<WindowWidget*>(w->NativeWidget())) {
            widget->mOwner = nullptr;
            if (auto* c = static_cast<ContentWidget*>(w->mContent))
                c->SetOwner(nullptr);
            w->mContent = nullptr;
            delete widget;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Window::EndModalSession() {
    if (!QApplication::instance())
        return false;
    bool ended = false;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        ended = true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        ended = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else if (auto* w = dynamic_cast<Window*>(Control::FromNativeWidget(modal))) {
            // As its close box would: a dialog takes it as Cancel.
            WindowPtr held = std::static_pointer_cast<Window>(w->shared_from_this());
            if (!w->CloseWindow(true))
                w->Hide();
        } else {
            modal->hide();
        }
    }
    return ended;
}

Window* Window::FrontWindow() {
    return Order().empty() ? nullptr : Order().front();
}

void Window::SetModalHandlerForTesting(std::function<void(Window&)> handler) {
    gModalHandler = std::move(handler);
}
