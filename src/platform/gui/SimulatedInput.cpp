#include "platform/gui/SimulatedInput.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/QtSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace SimulatedInput {
namespace {
Qt::MouseButtons gHeld;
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

Qt::Key QtKey(char code) {
    switch (code) {
    case Keys::Left:
        return Qt::Key_Left;
    case Keys::Right:
        return Qt::Key_Right;
    case Keys::Up:
        return Qt::Key_Up;
    case Keys::Down:
        return Qt::Key_Down;
    case Keys::Home:
        return Qt::Key_Home;
    case Keys::End:
        return Qt::Key_End;
    case Keys::PageUp:
        return Qt::Key_PageUp;
    case Keys::PageDown:
        return Qt::Key_PageDown;
    case Keys::Return:
        return Qt::Key_Return;
    case Keys::Enter:
        return Qt::Key_Enter;
    case Keys::Backspace:
        return Qt::Key_Backspace;
    case Keys::Tab:
        return Qt::Key_Tab;
    case Keys::Escape:
        return Qt::Key_Escape;
    case Keys::Delete:
        return Qt::Key_Delete;
    default:
        return Qt::Key_unknown;
    }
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
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    e.setAccepted(true);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

bool Key(Control& c, const std::string& key, bool shift, bool ctrl, bool alt) {
    QWidget* w = c.NativeWidget();
    if (!w || key.empty())
        return false;
    Qt::KeyboardModifiers mods;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (ctrl)
        mods |= Qt::ControlModifier;
    if (alt)
        mods |= Qt::AltModifier;
    Qt::Key k = key.size() == 1 ? QtKey(key[0]) : Qt::Key_unknown;
    QString text = k == Qt::Key_unknown ? QtSupport::ToQ(key) : QString();
    if (k == Qt::Key_unknown && !text.isEmpty())
        k = Qt::Key(QKeySequence(text.left(1).toUpper())[0].key());
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    e.setAccepted(true);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

void ProcessEvents() {
    GuiTest::ProcessEvents();
}
} // namespace SimulatedInput
