#include "platform/gui/Window.h"

#include "platform/gui/ContentWidget.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

#include <algorithm>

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
std::function<void(Window&)> gModalHandler;

class WindowWidget : public QMainWindow {
public:
    explicit WindowWidget(Window* owner) : mOwner(owner) {}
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
    void moveEvent(QMoveEvent* e) override {
        QMainWindow::moveEvent(e);
        if (mOwner)
            Guard::RunGuarded([&] { mOwner->NativeMoved(); });
    }
    void changeEvent(QEvent* e) override {
        QMainWindow::changeEvent(e);
        if (mOwner && e->type() == QEvent::ActivationChange)
            Guard::RunGuarded([&] { mOwner->NativeActivated(isActiveWindow()); });
    }
};
} // namespace

Window::Window(Kind kind) : Control(new WindowWidget(this)), mKind(kind) {
    auto* w = static_cast<WindowWidget*>(NativeWidget());
    auto* content = new ContentWidget(this, w);
    w->setCentralWidget(content);
    mContent = content;
    SetVisible(false);
    if (kind != Kind::Document)
        w->setWindowModality(Qt::ApplicationModal);
}

Window::~Window() {
    if (auto* w = static_cast<WindowWidget*>(NativeWidget()))
        w->mOwner = nullptr;
    if (auto* c = static_cast<ContentWidget*>(mContent))
        c->SetOwner(nullptr);
    auto& o = Order();
    o.erase(std::remove(o.begin(), o.end(), this), o.end());
}

QWidget* Window::ContainerWidget() const { return mContent; }

std::string Window::Title() const { return QtSupport::FromQ(NativeWidget()->windowTitle()); }
void Window::SetTitle(const std::string& t) { NativeWidget()->setWindowTitle(QtSupport::ToQ(t)); }

int Window::Left() const { return NativeWidget()->x(); }
int Window::Top() const { return NativeWidget()->y(); }
int Window::Width() const { return mContent->width(); }
int Window::Height() const { return mContent->height(); }

void Window::SetBounds(int left, int top, int width, int height) {
    QWidget* w = NativeWidget();
    int extraW = w->width() - mContent->width();
    int extraH = w->height() - mContent->height();
    if (!w->isVisible() || extraW < 0 || extraH < 0)
        extraW = extraH = 0;
    w->move(left, top);
    w->resize(std::max(1, width + extraW), std::max(1, height + extraH));
    // Before the window is first shown the layout has not run; give the
    // content its size so that controls placed now see it.
    if (!w->isVisible())
        mContent->resize(std::max(1, width), std::max(1, height));
}

Rect Window::Bounds() const { return Rect{double(Left()), double(Top()), double(Width()), double(Height())}; }

void Window::SetBounds(const Rect& r) {
    SetBounds(int(r.Left), int(r.Top), int(r.Width), int(r.Height));
}

void Window::SetMinimumSize(int width, int height) { mContent->setMinimumSize(width, height); }

void Window::OpenOnce() {
    if (mOpened)
        return;
    mOpened = true;
    RaiseOpen();
}

void Window::BringToFront() {
    auto& o = Order();
    o.erase(std::remove(o.begin(), o.end(), this), o.end());
    o.insert(o.begin(), this);
    auto& k = KeepAlive();
    bool kept = false;
    for (auto& p : k)
        kept = kept || p.get() == this;
    if (!kept)
        k.push_back(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::Forget() {
    auto& o = Order();
    o.erase(std::remove(o.begin(), o.end(), this), o.end());
    auto& k = KeepAlive();
    for (auto it = k.begin(); it != k.end(); ++it)
        if (it->get() == this) {
            WindowPtr self = *it; // released after the list is consistent
            k.erase(it);
            return;
        }
}

void Window::Show() {
    OpenOnce();
    mOpen = true;
    BringToFront();
    SetVisible(true);
    NativeWidget()->show();
    NativeWidget()->raise();
    NativeWidget()->activateWindow();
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
    Hide();
    Forget();
    mClosing = false;
    return true;
}

void Window::NativeCloseRequested(bool& accept) {
    accept = CloseWindow(false);
}

void Window::NativeResized() { Event_Resized(); }
void Window::NativeMoved() { Event_Moved(); }

void Window::NativeActivated(bool active) {
    if (active) {
        if (mOpen)
            BringToFront();
        Event_Activate();
    } else {
        Event_Deactivate();
    }
}

void Window::ShowModal() { ShowModalWithin(nullptr); }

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

void Window::Minimize() { NativeWidget()->showMinimized(); }
void Window::Maximize() { NativeWidget()->showMaximized(); }
void Window::Restore() { NativeWidget()->showNormal(); }

void Window::SetMenuBar(const MenuItemPtr& bar) { mMenuBar = bar; }

std::vector<Window*> Window::WindowList() { return Order(); }

Window* Window::FrontWindow() { return Order().empty() ? nullptr : Order().front(); }

void Window::SetModalHandlerForTesting(std::function<void(Window&)> handler) {
    gModalHandler = std::move(handler);
}
