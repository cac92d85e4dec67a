#include "testkit/SimulatedInput.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"
#include "testkit/GuiTestSupport.h"

#include <QApplication>
#include <QBackingStore>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace SimulatedInput {
namespace {
Qt::MouseButtons gHeld;
Qt::MouseButton gPressed = Qt::NoButton;
Qt::KeyboardModifiers gModifiers = Qt::NoModifier;
QPointer<QWidget> gDragOver; // the widget a simulated drag is over

void SendMouse(Control& c, QEvent::Type type, int x, int y, Qt::MouseButton button) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return;
    QPointF local(x, y);
    QPointF global = w->mapToGlobal(local);
    QMouseEvent e(type, local, global, button, gHeld, gModifiers);
    QApplication::sendEvent(w, &e);
}

// Where a key goes: through the engine window, as a real key does (menu
// shortcuts first, then the focus widget), when the control holds the focus
// of a shown window; straight to the control's widget otherwise.
QObject* KeyTarget(QWidget* w) {
    QWidget* top = w->window();
    if (top && top->isVisible() && top->focusWidget() == w && top->windowHandle())
        return top->windowHandle();
    return w;
}

bool SendKey(QWidget* w, const KeyTranslation::NativeKey& k) {
    QObject* target = KeyTarget(w);
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    press.setAccepted(true);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
    QApplication::sendEvent(target, &release);
    return press.isAccepted();
}
} // namespace

void MouseDown(Control& c, int x, int y, bool rightButton) {
    gPressed = rightButton ? Qt::RightButton : Qt::LeftButton;
    gHeld = gPressed;
    SendMouse(c, QEvent::MouseButtonPress, x, y, gPressed);
}

void MouseDrag(Control& c, int x, int y) {
    SendMouse(c, QEvent::MouseMove, x, y, Qt::NoButton);
}

void MouseUp(Control& c, int x, int y) {
    Qt::MouseButton b = gPressed == Qt::NoButton ? Qt::LeftButton : gPressed;
    gHeld = Qt::NoButton;
    gPressed = Qt::NoButton;
    SendMouse(c, QEvent::MouseButtonRelease, x, y, b);
}

void Click(Control& c, int x, int y) {
    MouseDown(c, x, y);
    MouseUp(c, x, y);
}

void DoubleClickPress(Control& c, int x, int y) {
    gPressed = Qt::LeftButton;
    gHeld = gPressed;
    SendMouse(c, QEvent::MouseButtonDblClick, x, y, gPressed);
}

void MouseMove(Control& c, int x, int y) {
    gHeld = Qt::NoButton;
    SendMouse(c, QEvent::MouseMove, x, y, Qt::NoButton);
}

void MouseEnter(Control& c, int x, int y) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return;
    QPointF local(x, y);
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &e);
}

void MouseExit(Control& c) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return;
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

bool Wheel(Control& c, int x, int y, int stepsX, int stepsY) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return false;
    QPointF local(x, y);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(-stepsX * 120, -stepsY * 120),
                  Qt::NoButton, gModifiers, Qt::NoScrollPhase, false);
    e.setAccepted(true);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

bool Key(Control& c, const std::string& key, bool shift, bool ctrl, bool alt) {
    QWidget* w = c.NativeWidget();
    if (!w || key.empty())
        return false;
    return SendKey(w, KeyTranslation::NativeKeyFor(key, shift, ctrl, alt));
}

bool KeyCombination(Control& c, const std::string& keys) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return false;
    KeyTranslation::NativeKey k = KeyTranslation::NativeKeyForCombination(keys);
    if (!k.key)
        return false;
    return SendKey(w, k);
}

void InputMethodText(Control& c, const std::string& text) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return;
    QInputMethodEvent e;
    e.setCommitString(QtSupport::ToQ(text));
    QApplication::sendEvent(w, &e);
}

HeldModifiers::HeldModifiers(bool shift, bool ctrl, bool alt) {
    gModifiers = Qt::NoModifier;
    if (shift)
        gModifiers |= Qt::ShiftModifier;
    if (ctrl)
        gModifiers |= Qt::ControlModifier;
    if (alt)
        gModifiers |= Qt::AltModifier;
}

HeldModifiers::~HeldModifiers() {
    gModifiers = Qt::NoModifier;
}

void DragAway() {
    if (QWidget* old = gDragOver.data()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(old, &leave);
    }
    gDragOver = nullptr;
}

bool DragTo(Control& c, int x, int y, DragItem& item) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return false;
    const QPoint p(x, y);
    if (gDragOver.data() != w) {
        DragAway();
        gDragOver = w;
        if (!w->acceptDrops())
            return false;
        QDragEnterEvent enter(p, Qt::CopyAction, item.NativeData(), Qt::LeftButton, gModifiers);
        enter.setAccepted(false);
        QApplication::sendEvent(w, &enter);
        if (!enter.isAccepted())
            return false;
    } else if (!w->acceptDrops()) {
        return false;
    }
    QDragMoveEvent move(p, Qt::CopyAction, item.NativeData(), Qt::LeftButton, gModifiers);
    move.setAccepted(false);
    QApplication::sendEvent(w, &move);
    return move.isAccepted();
}

bool DropAt(Control& c, int x, int y, DragItem& item) {
    bool accepted = DragTo(c, x, y, item);
    QWidget* w = c.NativeWidget();
    if (!w || !accepted) {
        DragAway();
        return false;
    }
    gDragOver = nullptr;
    QDropEvent drop(QPointF(x, y), Qt::CopyAction, item.NativeData(), Qt::LeftButton, gModifiers);
    drop.setAccepted(false);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

void ProcessEvents() {
    GuiTest::ProcessEvents();
}

PicturePtr ShownImage(Control& control) {
    QWidget* w = control.NativeWidget();
    QBackingStore* store = w ? w->window()->backingStore() : nullptr;
    auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
    if (!image || image->isNull())
        return nullptr;
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    auto pic = std::make_shared<Picture>(w->width(), w->height());
    pic->Image() = image->copy(QRect(at, w->size())).convertToFormat(pic->Image().format());
    pic->MarkChanged();
    return pic;
}
} // namespace SimulatedInput
