/*
 * Drives windows and controls from a test much as a user would, with menu choices, keys and
 * clicks, and measures whether captions and labels fit. InitForTests has to run first, because the
 * rest needs the QApplication it makes. The menu functions find a menu by its item name and emit
 * aboutToShow before they read or trigger entries, so they see what an opened menu would show.
 * Simulated input is sent as Qt events and followed by ProcessEvents, which gives queued work a
 * chance to run before the test looks at the result.
 */
#include "testkit/GuiTestSupport.h"

#include "platform/Text.h"
#include "platform/Ticks.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/Label.h"
#include "platform/gui/LaunchFile.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ShowURL.h"
#include "platform/gui/Ticks.h"
#include "testkit/TestHooks.h"
#include "testkit/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace GuiTest {

namespace {

QMenu* FindMenu(Window& window, const std::string& menuName) {
    auto* frame = qobject_cast<QMainWindow*>(window.NativeWidget());
    // menuBar() would create a bar in a window without one, so its presence is tested through
    // menuWidget().
    if (!frame || !frame->menuWidget())
        return nullptr;
    for (QAction* a : frame->menuBar()->actions())
        if (Text::EqualsIgnoreCase(QtSupport::FromQ(a->property("orvaneItemName").toString()),
                                   menuName))
            return a->menu();
    return nullptr;
}

// Searches depth first, and the first match wins: an entry that opens a submenu is compared by its
// own name before its submenu is searched. Submenus are searched as they stand, with no
// aboutToShow sent to them. The menu must not be null.
QAction* FindAction(QMenu* menu, const std::string& itemName) {
    for (QAction* a : menu->actions()) {
        if (Text::EqualsIgnoreCase(QtSupport::FromQ(a->property("orvaneItemName").toString()),
                                   itemName))
            return a;
        if (a->menu())
            if (QAction* found = FindAction(a->menu(), itemName))
                return found;
    }
    return nullptr;
}

std::string ShortcutColumn(const QString& text) {
    int tab = text.indexOf('\t');
    if (tab < 0)
        return std::string();
    // From "Zoom\tCtrl+Plus" this takes "Ctrl+Plus", which the loop turns into "Ctrl++", the form
    // QKeySequence can read. The name must follow a "+", so a bare "Plus" is left alone.
    QString keys = text.mid(tab + 1);
    // The plus and minus keys are shown by name.
    for (const char* name : {"Plus", "Minus"})
        if (keys.endsWith(QLatin1String("+") + QLatin1String(name)))
            keys = keys.left(keys.size() - int(qstrlen(name))) + (name[0] == 'P' ? "+" : "-");
    QKeySequence seq = QKeySequence::fromString(keys, QKeySequence::NativeText);
    return QtSupport::FromQ(seq.toString(QKeySequence::PortableText));
}

// The GUI platform's hooks, back to the program's own behaviour.
void ResetGuiHooks() {
    // Runs after each test. A new hook in the GUI platform needs a line here too, or one test's
    // setting would carry over into the next.
    Window::SetModalHandlerForTesting(nullptr);
    Screen::SetScreensForTesting({});
    Canvas::SetActiveForTesting(-1);
    Canvas::SetAccessibleRecorderForTesting(nullptr);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    SetLaunchFileHandlerForTesting(nullptr);
    DragItem::SetDragScriptForTesting(nullptr);
    Ticks::SetDoubleClickMillisecondsForTesting(-1);
    SetShowURLHandlerForTesting(nullptr);
    // The modifier state is the last input event's: a test that ended on a
    // Ctrl chord would leave Ctrl held for the next, which no user's next
    // key has.
    KeyTranslation::SetModifiers(Qt::NoModifier);
}

} // namespace

void InitForTests(int& argc, char** argv) {
    TestSupport::InitForTests(argc, argv);
    // The 0 keeps a platform already set in the environment, so a run can still choose a real
    // display. It has to be set before the QApplication is built, which reads it then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = nullptr;
    if (!app) {
        // Made once per process, however often this is called, and the reset is registered once
        // with it. QApplication keeps a reference to argc, so the caller's argc and argv must live
        // as long as it does.
        app = new QApplication(argc, argv);
        TestHooks::ResetAfterEachTest(ResetGuiHooks);
    }
}

std::vector<MenuEntry> OpenMenu(Window& window, const std::string& menuName) {
    std::vector<MenuEntry> out;
    QMenu* menu = FindMenu(window, menuName);
    if (!menu)
        return out;
    // Stands in for opening the menu: its handlers run, but no popup appears to wait for input.
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        MenuEntry e;
        e.name = QtSupport::FromQ(a->property("orvaneItemName").toString());
        QString text = a->text();
        int tab = text.indexOf('\t');
        // "Save\tCtrl+S" gives the text "Save". The part after the tab is kept twice: shown has it
        // as written, shortcut in portable form.
        e.text = QtSupport::FromQ(tab < 0 ? text : text.left(tab));
        e.shortcut = ShortcutColumn(text);
        e.shown = tab < 0 ? std::string() : QtSupport::FromQ(text.mid(tab + 1));
        e.enabled = a->isEnabled();
        e.separator = a->isSeparator();
        e.submenu = a->menu() != nullptr;
        if (e.separator)
            e.text = std::string(1, '-');
        out.push_back(e);
    }
    return out;
}

std::vector<std::string> MenuTitles(Window& window) {
    std::vector<std::string> out;
    auto* frame = qobject_cast<QMainWindow*>(window.NativeWidget());
    if (!frame || !frame->menuWidget())
        return out;
    // Titles are given as the actions hold them, so the ampersand that marks a mnemonic stays in.
    for (QAction* a : frame->menuBar()->actions())
        out.push_back(QtSupport::FromQ(a->text()));
    return out;
}

bool ChooseMenuItem(Window& window, const std::string& menuName, const std::string& itemName) {
    QMenu* menu = FindMenu(window, menuName);
    if (!menu)
        return false;
    // Comes before the lookup because a handler may rebuild the entries or change which are
    // enabled; an action found earlier could be out of date.
    Q_EMIT menu->aboutToShow();
    QAction* a = FindAction(menu, itemName);
    // Triggering a disabled action does nothing, so it is reported as not chosen.
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    ProcessEvents();
    return true;
}

bool PressKeys(Window& window, const std::string& keys) {
    KeyTranslation::NativeKey k = KeyTranslation::NativeKeyForCombination(keys);
    if (!k.key)
        return false;
    QWidget* frame = window.NativeWidget();
    frame->winId(); // makes the engine window
    QWindow* target = frame->windowHandle();
    if (!target)
        return false;
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
    // Sent to the engine window instead of a widget, so that Qt decides which widget receives the
    // key. The result is whether the press was accepted; the release follows either way, so no key
    // stays down.
    QApplication::sendEvent(target, &press);
    bool taken = press.isAccepted();
    QApplication::sendEvent(target, &release);
    ProcessEvents();
    return taken;
}

namespace {
// A left click at the centre of a widget, through the engine's dispatch.
void ClickCentre(QWidget* w) {
    QPointF local(w->width() / 2.0, w->height() / 2.0);
    QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The last button argument is the state after the event: left held for the press, none for the
    // release. A Qt button reports its click on the release, so both events are needed.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    ProcessEvents();
}
} // namespace

void Click(Control& control) {
    if (QWidget* w = control.NativeWidget())
        ClickCentre(w);
}

bool ClickToolItem(Toolbar& toolbar, const ToolItemPtr& item) {
    auto* bar = qobject_cast<QToolBar*>(toolbar.NativeWidget());
    if (!bar || !item)
        return false;
    // Null when the item is not in this toolbar.
    QWidget* button = bar->widgetForAction(item->NativeAction());
    if (!button || !button->isEnabled())
        return false;
    ClickCentre(button);
    return true;
}

std::vector<Control*> TabOrder(Window& window) {
    std::vector<Control*> out;
    QWidget* top = window.NativeWidget();
    if (!top)
        return out;
    // The focus chain is a ring, so the walk ends when it is back at the window.
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        // isVisibleTo asks whether the widget would show if the window did, so the order can be
        // read before the window is shown.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(top))
            continue;
        // The widgets of one control (an editable combo box and its line)
        // are one stop.
        Control* c = Control::FromNativeWidget(w);
        // Only the previous stop is compared, which is enough when the widgets of one control
        // follow each other in the chain.
        if (c && c != &window && (out.empty() || out.back() != c))
            out.push_back(c);
    }
    return out;
}

CaptionFit CaptionFitOf(Control& control) {
    CaptionFit fit;
    auto* button = qobject_cast<QAbstractButton*>(control.NativeWidget());
    if (!button)
        return fit;
    QStyle* style = button->style();
    // With this flag the mnemonic's ampersand does not count towards the width.
    fit.text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (qobject_cast<QCheckBox*>(button)) {
        fit.room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    } else if (qobject_cast<QPushButton*>(button)) {
        // The label is drawn in the contents, inside the button's margin.
        fit.room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
                   style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    } else {
        // A tool button draws its label inside its frame and margin.
        int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // The frame comes off both sides and the margin once: a button 80 wide with a frame of 1
        // and a margin of 4 has room for 74.
        fit.room = button->width() - 2 * frame - margin;
    }
    return fit;
}

// Handling an event can post further ones, which a later pass picks up. The fixed number of passes
// keeps events that repost themselves from looping forever; use WaitUntil for work that takes
// longer.
void ProcessEvents() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

int TextCutOff(const Label& label) {
    const auto* q = qobject_cast<const QLabel*>(label.NativeWidget());
    if (!q)
        return 0;
    const QRect room = q->contentsRect();
    const QFontMetrics metrics(q->font());
    // Without wrapping only the width counts: text 120 wide in a room of 100 gives 20.
    if (!q->wordWrap())
        return std::max(0, metrics.horizontalAdvance(q->text()) - room.width());
    // Wraps the text at the label's width in a very tall box, so that the height it needs is not
    // limited. Needing 100 by 45 in a room of 100 by 30 gives 15, the larger of the two overflows.
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                              int(q->alignment()) | Qt::TextWordWrap, q->text());
    return std::max({0, needed.width() - room.width(), needed.height() - room.height()});
}

bool WaitUntil(const std::function<bool()>& condition) {
    // Wall time, not Ticks: a test may have stopped the program's clocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // A condition that already holds returns at once, with no events processed. The deadline is
    // looked at only after the condition has failed, so one that comes true late still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Events must run here because the condition may depend on them; the 10 ms limit brings
        // the check round again soon, and the yield lets worker threads get on.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::yield();
    }
    return true;
}

} // namespace GuiTest
