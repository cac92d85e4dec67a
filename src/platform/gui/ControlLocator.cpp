/*
 * Answers questions, read from a named pipe, about where a control or a part of it shows in its
 * top-level window. StartIfAsked ties the pipe to the Qt event loop and hands each whole line to
 * Answer, which splits it, calls Where and puts the reply in a file beside the pipe. Where finds
 * the control among the shown windows, has PartRect work out the rectangle and clips it to what is
 * visible. The helpers for cells, headings, tabs and buttons all return pixels of the control's
 * widget, or nothing when there is no such part.
 */
#include "platform/gui/ControlLocator.h"

#include "platform/Text.h"
#include "platform/gui/Control.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Rect.h"
#include "platform/gui/Window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace {

// A window without a name is found by its class name instead.
std::string WindowName(const Window& w) {
    return w.Name.empty() ? std::string(w.ClassName()) : w.Name;
}

bool Shows(const Control& c) {
    const QWidget* w = c.NativeWidget();
    return w && w->isVisible();
}

// The first shown control of the name inside c, depth first in the order
// the controls were added. A hidden control hides what it holds.
Control* ShownInside(const Control& c, const std::string& name) {
    for (const ControlPtr& child : c.Controls()) {
        // A child without a widget is not skipped: it cannot match itself, as Shows is false for
        // it, but controls inside it still can.
        if (child->NativeWidget() && !Shows(*child))
            continue;
        if (Text::EqualsIgnoreCase(child->Name, name) && Shows(*child))
            return child.get();
        if (Control* found = ShownInside(*child, name))
            return found;
    }
    return nullptr;
}

Control* FindShown(const std::string& name) {
    // Popups are searched before the other windows, so a name that shows in both is found in the
    // popup.
    std::vector<Window*> windows = Window::PopupList();
    for (Window* w : Window::WindowList())
        windows.push_back(w);
    for (Window* w : windows) {
        if (!w || !w->IsVisible())
            continue;
        if (Text::EqualsIgnoreCase(WindowName(*w), name))
            return w;
        if (Control* found = ShownInside(*w, name))
            return found;
    }
    return nullptr;
}

// A caption as it reads, without the "&" that marks its key letter.
std::string Plain(const QString& caption) {
    QString text = caption;
    // A doubled "&" stands for a real one, so it is parked as \x01 while the single ones are
    // removed: "Save && &Close" becomes "Save & Close".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1String("\x01"), QLatin1String("&"));
    return QtSupport::FromQ(text);
}

// The widget itself if it is a W, else a W found at any depth below it, or null. The widget must
// not be null.
template <class W> W* Within(QWidget* w) {
    if (auto* self = qobject_cast<W*>(w))
        return self;
    return w->findChild<W*>();
}

// A rectangle of a widget inside base, in base's pixels.
QRect InBase(QWidget* base, QWidget* inner, const QRect& r) {
    // The inner widget must be base or lie below it, as mapTo requires. Only the corner is moved;
    // the size stays the same.
    return QRect(inner->mapTo(base, r.topLeft()), r.size());
}

std::optional<QRect> Cell(QWidget* base, std::istringstream& words) {
    int row = -1, column = -1;
    auto* view = Within<QAbstractItemView>(base);
    if (!(words >> row >> column) || !view || !view->model())
        return std::nullopt;
    QModelIndex index = view->model()->index(row, column);
    if (!index.isValid())
        return std::nullopt;
    // visualRect is in viewport pixels. A cell scrolled out of view leaves an empty rectangle
    // here, which Where then reports as not showing.
    QRect r = view->visualRect(index) & view->viewport()->rect();
    return InBase(base, view->viewport(), r);
}

std::optional<QRect> Heading(QWidget* base, const std::string& which) {
    auto* view = Within<QAbstractItemView>(base);
    // The table's own header: one it was given in place of its first
    // stays among its children, hidden.
    QHeaderView* header = nullptr;
    // With no view the cast gives null too, so header stays null and the test below stops before
    // view is used.
    if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    if (!header || !header->isVisible() || !view->model())
        return std::nullopt;
    int column = -1;
    const int columns = view->model()->columnCount();
    for (int c = 0; c < columns && column < 0; ++c)
        if (QtSupport::FromQ(view->model()->headerData(c, Qt::Horizontal).toString()) == which)
            column = c;
    // A number is tried only after the captions: with the headings "Name" and "2020", both "2020"
    // and "1" mean column 1.
    if (column < 0 && !which.empty() && which.find_first_not_of("0123456789") == std::string::npos)
        column = std::atoi(which.c_str());
    if (column < 0 || column >= columns || header->isSectionHidden(column))
        return std::nullopt;
    // The heading's band: above the filter fields a header may hold.
    int band = header->height();
    for (auto* field : header->findChildren<QLineEdit*>())
        if (field->isVisible())
            band = std::min(band, field->y());
    QRect r(header->sectionViewportPosition(column), 0, header->sectionSize(column), band);
    return InBase(base, header->viewport(), r & header->viewport()->rect());
}

std::optional<QRect> Tab(QWidget* base, const std::string& caption) {
    auto* bar = Within<QTabBar>(base);
    if (!bar)
        return std::nullopt;
    for (int i = 0; i < bar->count(); ++i)
        if (Plain(bar->tabText(i)) == caption)
            return InBase(base, bar, bar->tabRect(i));
    return std::nullopt;
}

std::optional<QRect> Button(QWidget* base, const std::string& name) {
    // An action matches by object name or caption. One whose widget is not visible is passed over,
    // and the search goes on to the ordinary buttons below.
    if (auto* bar = Within<QToolBar>(base))
        for (QAction* a : bar->actions())
            if (QtSupport::FromQ(a->objectName()) == name || Plain(a->text()) == name)
                if (QWidget* b = bar->widgetForAction(a); b && b->isVisible())
                    return InBase(base, b->parentWidget(), b->geometry());
    // Only buttons below base are looked at, not base itself. Geometry is relative to a button's
    // parent, hence the parent is what gets mapped.
    for (auto* b : base->findChildren<QAbstractButton*>())
        if (b->isVisible() &&
            (QtSupport::FromQ(b->objectName()) == name || Plain(b->text()) == name))
            return InBase(base, b->parentWidget(), b->geometry());
    return std::nullopt;
}

// The part's rectangle in the control's widget's pixels.
std::optional<QRect> PartRect(Control& c, QWidget* base, const std::string& part) {
    if (part.empty())
        return base->rect();
    Rect own;
    // The control is asked first, with the whole text, so a part it knows wins over the general
    // kinds below.
    if (c.PartBounds(part, own))
        return QRect(int(own.Left), int(own.Top), int(own.Width), int(own.Height));
    std::istringstream words(part);
    std::string kind;
    words >> kind;
    std::string rest;
    // The rest of the text is kept whole, inner spaces included: "heading Last name" gives the
    // kind "heading" and the rest "Last name".
    std::getline(words >> std::ws, rest);
    if (kind == "cell") {
        std::istringstream numbers(rest);
        return Cell(base, numbers);
    }
    if (kind == "heading")
        return Heading(base, rest);
    if (kind == "tab")
        return Tab(base, rest);
    if (kind == "button")
        return Button(base, rest);
    return std::nullopt;
}

// A question is an id, a control name and an optional part, split at the first two tabs: "7",
// "Orders" and "cell 2 0" ask for row 2, column 0 of Orders. The file holds one answer at a time,
// so of two questions read together the later answer replaces the earlier, and the id tells which
// one it belongs to.
void Answer(const std::string& answers, const std::string& line) {
    const size_t tab = line.find('\t');
    const std::string id = line.substr(0, tab);
    std::string control, part;
    if (tab != std::string::npos) {
        control = line.substr(tab + 1);
        const size_t second = control.find('\t');
        if (second != std::string::npos) {
            part = control.substr(second + 1);
            control.resize(second);
        }
    }
    std::string where;
    Guard::RunGuarded([&] { where = ControlLocator::Where(control, part); });
    // Where itself does not return an empty text, so an empty one here means that the call did not
    // finish.
    if (where.empty())
        where = "none the question failed";
    // Written beside, then renamed: a reader finds a whole answer or none.
    const std::string partial = answers + ".partial";
    if (FILE* f = std::fopen(partial.c_str(), "w")) {
        const std::string text = id + " " + where + "\n";
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose writes out what is still buffered, so its result counts as much as that of
        // fwrite. If either fails, the previous answer stays in place.
        if (std::fclose(f) == 0 && written)
            std::rename(partial.c_str(), answers.c_str());
    }
}

} // namespace

namespace ControlLocator {

// The answer is the window's id, then x, y, width and height in that window's pixels, or "none"
// followed by the reason.
std::string Where(const std::string& control, const std::string& part) {
    Control* c = FindShown(control);
    if (!c)
        return "none no control named \"" + control + "\" shows";
    QWidget* base = c->NativeWidget();
    std::optional<QRect> r = PartRect(*c, base, part);
    if (!r)
        return "none \"" + control + "\" has no part \"" + part + "\"";
    // Only what shows of it: inside the control and what holds it.
    const QRect shown = *r & base->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return "none \"" + control + "\" " + (part.empty() ? "" : "\"" + part + "\" ") +
               "does not show";
    QWidget* top = base->window();
    const QPoint at = base->mapTo(top, shown.topLeft());
    return std::to_string(top->winId()) + " " + std::to_string(at.x()) + " " +
           std::to_string(at.y()) + " " + std::to_string(shown.width()) + " " +
           std::to_string(shown.height());
}

// Does nothing unless the environment variable is set and the application object exists, so it has
// to be called after that object is made.
void StartIfAsked() {
    const char* pipe = std::getenv("ORVANE_LOCATE_PIPE");
    if (!pipe || !*pipe || !QCoreApplication::instance())
        return;
    // Opened for writing too, so that the pipe never reads as ended while
    // no asker has it open.
    const int fd = open(pipe, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st = {};
    // Opening succeeds for an ordinary file as well; anything but a pipe is closed again and
    // ignored.
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        close(fd);
        return;
    }
    const std::string answers = std::string(pipe) + ".answer";
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    // Shared with the handler so that an unfinished line survives between calls: "7" may arrive in
    // one read and the rest of its line in the next.
    auto pending = std::make_shared<std::string>();
    QObject::connect(notifier, &QSocketNotifier::activated, [fd, answers, pending] {
        char bytes[512];
        ssize_t n;
        // The descriptor does not block, so read fails once the pipe is drained and the loop ends
        // instead of stalling the event loop.
        while ((n = read(fd, bytes, sizeof bytes)) > 0)
            pending->append(bytes, size_t(n));
        size_t end;
        while ((end = pending->find('\n')) != std::string::npos) {
            const std::string line = pending->substr(0, end);
            pending->erase(0, end + 1);
            Answer(answers, line);
        }
    });
}

} // namespace ControlLocator
