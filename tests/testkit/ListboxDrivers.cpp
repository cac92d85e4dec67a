#include "testkit/ListboxDrivers.h"

#include "platform/gui/Keys.h"
#include "platform/gui/Picture.h"
#include "platform/gui/QtSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace ListboxTest {
namespace {
QLineEdit* Editor(Listbox& list) {
    return qobject_cast<QLineEdit*>(list.NativeCellEditor());
}

// The engine key of a program key code; Key_unknown for a character.
Qt::Key QtKeyFor(char code) {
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

void SendKey(QWidget* w, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
} // namespace

bool TypeText(Listbox& list, const std::string& text) {
    QPointer<QLineEdit> e = Editor(list);
    if (!e)
        return false;
    e->selectAll();
    SendKey(e, Qt::Key_Delete, QString());
    for (QChar ch : QtSupport::ToQ(text)) {
        if (!e)
            return false;
        SendKey(e, Qt::Key_unknown, QString(ch));
    }
    return true;
}

bool PressKey(Listbox& list, const std::string& key) {
    QLineEdit* e = Editor(list);
    if (!e || key.empty())
        return false;
    Qt::Key k = key.size() == 1 ? QtKeyFor(key[0]) : Qt::Key_unknown;
    QString text = k == Qt::Key_unknown                        ? QtSupport::ToQ(key)
                   : k == Qt::Key_Tab                          ? QString("\t")
                   : k == Qt::Key_Return || k == Qt::Key_Enter ? QString("\r")
                   : k == Qt::Key_Escape                       ? QString(QChar(27))
                                                               : QString();
    SendKey(e, k, text);
    return true;
}

namespace {
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const bool up = type == QEvent::MouseButtonRelease;
    const bool move = type == QEvent::MouseMove;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), move ? Qt::NoButton : button,
                  up ? Qt::NoButton : Qt::MouseButtons(button), modifiers);
    QApplication::sendEvent(w, &e);
}

// Press, release, double-click, release: the sequence a real double click
// delivers. The widget may go away part way (an editor opening replaces it).
void DoubleClickAt(const QPointer<QWidget>& w, QPoint p) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        if (!w)
            return;
        SendMouse(w, type, p, Qt::LeftButton);
    }
}

QPoint CellPoint(Listbox& list, int64_t row, int column, int dx, int dy) {
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    view->scrollTo(view->model()->index(int(row), column));
    QRect r = view->visualRect(view->model()->index(int(row), column));
    return r.topLeft() + QPoint(dx, dy);
}
} // namespace

void ClickCell(Listbox& list, int64_t row, int column, int dx, int dy, bool rightButton) {
    list.SetScrollPosition(list.ScrollPosition()); // announces pending rows
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    QPoint p = CellPoint(list, row, column, dx, dy);
    Qt::MouseButton b = rightButton ? Qt::RightButton : Qt::LeftButton;
    QPointer<QWidget> vp = view->viewport();
    SendMouse(vp, QEvent::MouseButtonPress, p, b);
    if (vp)
        SendMouse(vp, QEvent::MouseButtonRelease, p, b);
}

void DoubleClickCell(Listbox& list, int64_t row, int column, int dx, int dy) {
    list.SetScrollPosition(list.ScrollPosition());
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    QPoint p = CellPoint(list, row, column, dx, dy);
    QPointer<QWidget> vp = view->viewport();
    DoubleClickAt(vp, p);
}

void ClickCellWith(Listbox& list, int64_t row, int column, bool shift, bool ctrl) {
    list.SetScrollPosition(list.ScrollPosition());
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    QPoint p = CellPoint(list, row, column, 3, 3);
    Qt::KeyboardModifiers m = Qt::NoModifier;
    if (shift)
        m |= Qt::ShiftModifier;
    if (ctrl)
        m |= Qt::ControlModifier;
    QPointer<QWidget> vp = view->viewport();
    SendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, m);
    if (vp)
        SendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, m);
}

void DragCells(Listbox& list, int64_t row1, int column1, int64_t row2, int column2) {
    list.SetScrollPosition(list.ScrollPosition());
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    QPoint from = CellPoint(list, row1, column1, 3, 3);
    QPoint to = CellPoint(list, row2, column2, 3, 3);
    QPointer<QWidget> vp = view->viewport();
    SendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    if (vp)
        SendMouse(vp, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    if (vp)
        SendMouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
    if (vp)
        SendMouse(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

bool TypeFilter(Listbox& list, int column, const std::string& text) {
    QPointer<QLineEdit> e = qobject_cast<QLineEdit*>(list.NativeFilterField(column));
    if (!e)
        return false;
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    SendKey(e, Qt::Key_Delete, QString());
    for (QChar ch : QtSupport::ToQ(text)) {
        if (!e)
            return false;
        SendKey(e, Qt::Key_unknown, QString(ch));
    }
    if (e)
        SendKey(e, Qt::Key_Return, QString("\r"));
    return true;
}

void ClickHeading(Listbox& list, int column) {
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    QHeaderView* h = view->horizontalHeader();
    QPoint p(h->sectionViewportPosition(column) + 5, h->height() / 2);
    QPointer<QWidget> vp = h->viewport();
    SendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton);
    if (vp)
        SendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton);
}

void DoubleClickHeadingEdge(Listbox& list, int column) {
    auto* view = static_cast<QTableView*>(list.NativeWidget());
    QHeaderView* h = view->horizontalHeader();
    QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
    QPointer<QWidget> vp = h->viewport();
    DoubleClickAt(vp, p);
}

PicturePtr Render(Listbox& list) {
    list.SetScrollPosition(list.ScrollPosition());
    QWidget* w = list.NativeWidget();
    auto pic = std::make_shared<Picture>(std::max(1, w->width()), std::max(1, w->height()));
    QImage& img = pic->Image();
    img.fill(Qt::white);
    {
        QPainter p(&img);
        w->render(&p);
    }
    pic->MarkChanged();
    return pic;
}

std::string EditorText(Listbox& list) {
    QLineEdit* e = Editor(list);
    return e ? QtSupport::FromQ(e->text()) : std::string();
}
} // namespace ListboxTest
