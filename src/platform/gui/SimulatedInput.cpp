/*
 * Builds Qt mouse, wheel, key and input method events and sends them synchronously, so handlers
 * have run by the time a call returns. The mouse functions share one button state for all
 * controls: a press sets it, drags report it, and a release or a plain move clears the held
 * buttons. Keys are first translated to Qt's codes and then go to the window or the widget,
 * depending on the focus. A control without a native widget receives nothing.
 */
#include "platform/gui/SimulatedInput.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/QtSupport.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace SimulatedInput {
namespace {
// The buttons reported as down in each mouse event.
Qt::MouseButtons gHeld;
// The button of the last press, which MouseUp releases without being told which it was.
Qt::MouseButton gPressed = Qt::NoButton;

void SendMouse(Control& c, QEvent::Type type, int x, int y, Qt::MouseButton button) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return;
    QPointF local(x, y);
    QPointF global = w->mapToGlobal(local);
    QMouseEvent e(type, local, global, button, gHeld, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Where a key goes: through the engine window, as a real key does (menu
// shortcuts first, then the focus widget), when the control holds the focus
// of a shown window; straight to the control's widget otherwise.
QObject* KeyTarget(QWidget* w) {
    // Sending to the window needs all of these: a visible window, this widget as its focus widget,
    // and a native handle to send to.
    QWidget* top = w->window();
    if (top && top->isVisible() && top->focusWidget() == w && top->windowHandle())
        return top->windowHandle();
    return w;
}

bool SendKey(QWidget* w, const KeyTranslation::NativeKey& k) {
    QObject* target = KeyTarget(w);
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    // The event starts out accepted, and a receiver that does not want the key ignores it; what is
    // left of the flag is the answer. The release does not count.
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
    // Qt names no causing button for a move; the held one travels in gHeld.
    SendMouse(c, QEvent::MouseMove, x, y, Qt::NoButton);
}

void MouseUp(Control& c, int x, int y) {
    // A release without a press before it counts as the left button's.
    Qt::MouseButton b = gPressed == Qt::NoButton ? Qt::LeftButton : gPressed;
    // Cleared before sending, because Qt's release event no longer lists the released button among
    // those held.
    gHeld = Qt::NoButton;
    gPressed = Qt::NoButton;
    SendMouse(c, QEvent::MouseButtonRelease, x, y, b);
}

void Click(Control& c, int x, int y) {
    MouseDown(c, x, y);
    MouseUp(c, x, y);
}

// Stands for the second press only: a full double click is Click, then this, then MouseUp.
void DoubleClickPress(Control& c, int x, int y) {
    gPressed = Qt::LeftButton;
    gHeld = gPressed;
    SendMouse(c, QEvent::MouseButtonDblClick, x, y, gPressed);
}

void MouseMove(Control& c, int x, int y) {
    // Drops any held button, so a move in the middle of a drag must use MouseDrag instead.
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
    // Qt counts 120 units for one wheel notch and takes positive as up or left, the reverse of the
    // steps here: stepsY 2 gives -240.
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(-stepsX * 120, -stepsY * 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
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
    // A combination that yields no key code sends nothing and counts as not consumed.
    if (!k.key)
        return false;
    return SendKey(w, k);
}

void InputMethodText(Control& c, const std::string& text) {
    QWidget* w = c.NativeWidget();
    if (!w)
        return;
    QInputMethodEvent e;
    // Committed text arrives whole and without key events, as from an input method, and goes to
    // the widget whether or not it has the focus.
    e.setCommitString(QtSupport::ToQ(text));
    QApplication::sendEvent(w, &e);
}

void ProcessEvents() {
    GuiTest::ProcessEvents();
}
} // namespace SimulatedInput
