#include "platform/gui/MenuBar.h"

#include "platform/Text.h"
#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Control.h"
#include "platform/gui/Guard.h"
#include "platform/gui/MenuBridge.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/QuitMenuItem.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace {

// The focused control and the controls containing it, up to (not including)
// the window, when the focus lies in that window.
std::vector<Control*> FocusChain(Window* front) {
    std::vector<Control*> chain;
    Control* c = front ? Control::FromNativeWidget(front->NativeWidget()->focusWidget()) : nullptr;
    if (!front || !c || c->TrueWindow() != front)
        return chain;
    for (; c && c != front; c = c->Parent())
        chain.push_back(c);
    return chain;
}

// The engine's own text editor with the focus in the window: a plain text
// field, a table cell's editor, an editable combo box's field, a text area.
// The Edit menu acts on it, unless the control it is (a text area binds its
// own items) handles the item itself; it goes before the controls around it
// and the window, whose handlers would act on something else (a grid copies
// its cells).
class FocusedText {
public:
    enum class Command { None, Undo, Redo, Cut, Copy, Paste, Clear, SelectAll };

    explicit FocusedText(Window* front) {
        QWidget* w =
            front && front->NativeWidget() ? front->NativeWidget()->focusWidget() : nullptr;
        if (!w)
            return;
        mLine = qobject_cast<QLineEdit*>(w);
        mPlain = qobject_cast<QPlainTextEdit*>(w);
        mRich = qobject_cast<QTextEdit*>(w);
        mControl = Control::FromNativeWidget(w);
    }

    static Command CommandFor(const std::string& itemName) {
        static const std::pair<const char*, Command> kNames[] = {
            {"EditUndo", Command::Undo},
            {"EditRedo", Command::Redo},
            {"EditCut", Command::Cut},
            {"EditCopy", Command::Copy},
            {"EditPaste", Command::Paste},
            {"EditClear", Command::Clear},
            {"EditSelectAll", Command::SelectAll}};
        for (const auto& [name, command] : kNames)
            if (Text::EqualsIgnoreCase(itemName, name))
                return command;
        return Command::None;
    }

    // Whether the item is this editor's to enable and carry out.
    bool Takes(const std::string& itemName) const {
        if (!mLine && !mPlain && !mRich)
            return false;
        if (CommandFor(itemName) == Command::None)
            return false;
        return !(mControl && mControl->HasMenuHandler(itemName));
    }

    bool Editable() const { return !ReadOnly(); }

    bool Enabled(Command command) const {
        const bool readOnly = ReadOnly();
        const bool selected = Selected();
        switch (command) {
        case Command::Undo:
            return !readOnly && (mLine ? mLine->isUndoAvailable() : Document()->isUndoAvailable());
        case Command::Redo:
            return !readOnly && (mLine ? mLine->isRedoAvailable() : Document()->isRedoAvailable());
        case Command::Cut:
        case Command::Clear:
            return !readOnly && selected;
        case Command::Copy:
            return selected;
        case Command::Paste:
            return !readOnly && Clipboard::HasText();
        case Command::SelectAll:
            return mLine ? !mLine->text().isEmpty() : !Document()->isEmpty();
        case Command::None:
            break;
        }
        return false;
    }

    // Carries the command out where it applies; true when the editor took it.
    bool Perform(Command command) {
        if (!Enabled(command))
            return command != Command::None;
        if (mLine) {
            switch (command) {
            case Command::Undo:
                mLine->undo();
                break;
            case Command::Redo:
                mLine->redo();
                break;
            case Command::Cut:
                mLine->cut();
                break;
            case Command::Copy:
                mLine->copy();
                break;
            case Command::Paste:
                mLine->paste();
                break;
            case Command::Clear:
                mLine->del();
                break;
            case Command::SelectAll:
                mLine->selectAll();
                break;
            case Command::None:
                return false;
            }
            return true;
        }
        auto act = [&](auto* e) {
            switch (command) {
            case Command::Undo:
                e->undo();
                break;
            case Command::Redo:
                e->redo();
                break;
            case Command::Cut:
                e->cut();
                break;
            case Command::Copy:
                e->copy();
                break;
            case Command::Paste:
                e->paste();
                break;
            case Command::Clear: {
                QTextCursor cursor = e->textCursor();
                cursor.removeSelectedText();
                e->setTextCursor(cursor);
                break;
            }
            case Command::SelectAll:
                e->selectAll();
                break;
            case Command::None:
                break;
            }
        };
        if (mPlain)
            act(mPlain);
        else
            act(mRich);
        return true;
    }

private:
    bool ReadOnly() const {
        return mLine ? mLine->isReadOnly() : mPlain ? mPlain->isReadOnly() : mRich->isReadOnly();
    }
    bool Selected() const {
        // A password field gives nothing of its text away.
        if (mLine)
            return mLine->hasSelectedText() && mLine->echoMode() == QLineEdit::Normal;
        return mPlain ? mPlain->textCursor().hasSelection() : mRich->textCursor().hasSelection();
    }
    QTextDocument* Document() const { return mPlain ? mPlain->document() : mRich->document(); }

    QLineEdit* mLine = nullptr;
    QPlainTextEdit* mPlain = nullptr;
    QTextEdit* mRich = nullptr;
    Control* mControl = nullptr;
};

void EnableFocusedTextItems(MenuItem& item, const FocusedText& text) {
    for (size_t i = 0; i < item.Count(); ++i) {
        MenuItemPtr c = item.Item(i);
        if (c->AutoEnable && text.Takes(c->Name)) {
            const FocusedText::Command command = FocusedText::CommandFor(c->Name);
            c->Enabled = text.Enabled(command);
            if (command == FocusedText::Command::Undo)
                c->Text = text.Editable() ? MenuBar::kEditorUndoCaption : MenuBar::kUndoCaption;
            else if (command == FocusedText::Command::Redo)
                c->Text = text.Editable() ? MenuBar::kEditorRedoCaption : MenuBar::kRedoCaption;
        }
        EnableFocusedTextItems(*c, text);
    }
}

bool SomeoneHandles(const std::string& name, const std::vector<Control*>& chain, Window* front) {
    if (name.empty())
        return false;
    for (Control* c : chain)
        if (c->HasMenuHandler(name))
            return true;
    if (front && front->HasMenuHandler(name))
        return true;
    Application* app = Application::Instance();
    return app && app->HasMenuHandler(name);
}

void ResetStates(MenuItem& item, const std::vector<Control*>& chain, Window* front) {
    for (size_t i = 0; i < item.Count(); ++i) {
        MenuItemPtr c = item.Item(i);
        if (!c->AutoEnable)
            c->Enabled = false;
        else
            c->Enabled =
                c->Count() > 0 || c->HasOwnAction() || SomeoneHandles(c->Name, chain, front);
        ResetStates(*c, chain, front);
    }
}

void Collect(MenuItem& item, const std::string& shortcut, std::vector<MenuItemPtr>& out) {
    for (size_t i = 0; i < item.Count(); ++i) {
        MenuItemPtr c = item.Item(i);
        if (!c->KeyboardShortcut.empty() &&
            MenuBar::NormalizeShortcut(c->KeyboardShortcut) == shortcut)
            out.push_back(c);
        Collect(*c, shortcut, out);
    }
}

bool ReachableAndEnabled(const MenuItemPtr& item) {
    // An item inside a disabled or hidden submenu cannot be chosen either.
    for (MenuItem* p = item.get(); p; p = p->ParentItem()) {
        if (!p->ParentItem())
            break; // the bar itself
        if (!p->Enabled || !p->Visible)
            return false;
    }
    return true;
}

// The application's quit item when it holds the key; none otherwise.
MenuItemPtr QuitItemFor(const std::string& shortcut) {
    Application* app = Application::Instance();
    MenuItemPtr bar = app ? app->MenuBar() : nullptr;
    const std::string wanted = MenuBar::NormalizeShortcut(shortcut);
    if (!bar || wanted.empty())
        return nullptr;
    std::vector<MenuItemPtr> candidates;
    Collect(*bar, wanted, candidates);
    for (const MenuItemPtr& c : candidates)
        if (dynamic_cast<QuitMenuItem*>(c.get()) && c->Visible)
            return c;
    return nullptr;
}

// Chooses the quit item once no modal session is up: a modal session runs
// a loop of its own inside the code that showed it, which goes on first.
void QuitOnceNoSessionIsModal(const std::weak_ptr<MenuItem>& item) {
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(10, QCoreApplication::instance(),
                           [item] { QuitOnceNoSessionIsModal(item); });
        return;
    }
    if (MenuItemPtr quit = item.lock())
        Guard::RunGuarded([&] { MenuBar::Dispatch(quit, Window::FrontWindow()); });
}

} // namespace

bool MenuBar::DispatchQuitShortcut(const std::string& shortcut, Window* front) {
    MenuItemPtr quit = QuitItemFor(shortcut);
    if (!quit)
        return false;
    if (QApplication::activeModalWidget()) {
        // As its Cancel would: the dialog's answer is not taken.
        Window::EndModalSession();
        std::weak_ptr<MenuItem> weak = quit;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [weak] { QuitOnceNoSessionIsModal(weak); });
        return true;
    }
    Guard::RunGuarded([&] { Dispatch(quit, front); });
    return true;
}

void MenuBar::EnableMenuItems(MenuItem& bar, Window* front) {
    ResetStates(bar, FocusChain(front), front);
    if (auto* b = dynamic_cast<MenuBar*>(&bar))
        b->Event_EnablingPass();
    if (front)
        front->RaiseEnableMenuItems();
    // The focused text editor has the last word on the Edit items: the
    // window's handlers speak for what the focus is not on.
    EnableFocusedTextItems(bar, FocusedText(front));
}

bool MenuBar::Dispatch(const MenuItemPtr& item, Window* front) {
    if (!item)
        return false;
    MenuItemPtr keep = item;
    if (item->Event_Action())
        return true;
    const std::string name = item->Name;
    if (name.empty())
        return false;
    if (FocusedText text(front); text.Takes(name))
        return text.Perform(FocusedText::CommandFor(name));
    for (Control* c : FocusChain(front))
        if (c->HandleMenuAction(name))
            return true;
    if (front && front->HandleMenuAction(name))
        return true;
    Application* app = Application::Instance();
    return app && app->HandleMenuAction(name);
}

MenuItemPtr MenuBar::ItemForShortcut(MenuItem& bar, const std::string& shortcut, Window* front) {
    std::string wanted = NormalizeShortcut(shortcut);
    if (wanted.empty())
        return nullptr;
    // A key that no item holds needs no pass (the pass may move a key from
    // one item to another, but holds on to it); after the pass the items
    // are looked up again.
    std::vector<MenuItemPtr> candidates;
    Collect(bar, wanted, candidates);
    if (candidates.empty())
        return nullptr;
    EnableMenuItems(bar, front);
    candidates.clear();
    Collect(bar, wanted, candidates);
    MenuItemPtr byDefault;
    for (const MenuItemPtr& c : candidates) {
        if (!ReachableAndEnabled(c))
            continue;
        if (!c->AutoEnable)
            return c;
        if (!byDefault)
            byDefault = c;
    }
    return byDefault;
}

bool MenuBar::DispatchShortcut(const std::string& shortcut, Window* front) {
    if (!front || !front->MenuBar())
        return false;
    MenuItemPtr bar = front->MenuBar();
    MenuItemPtr item = ItemForShortcut(*bar, shortcut, front);
    if (!item)
        return false;
    // The key chose the item, whatever its handlers answer.
    Guard::RunGuarded([&] { Dispatch(item, front); });
    return true;
}

std::string MenuBar::NormalizeShortcut(const std::string& shortcut) {
    if (shortcut.empty())
        return std::string();
    std::string text = shortcut;
    if (Text::EqualsIgnoreCase(text.substr(0, 4), "Cmd+"))
        text = "Ctrl+" + text.substr(4);
    QKeySequence seq = QKeySequence::fromString(QtSupport::ToQ(text), QKeySequence::PortableText);
    if (seq.isEmpty())
        return std::string();
    return QtSupport::FromQ(seq.toString(QKeySequence::PortableText));
}

namespace MenuBridge {

namespace {

// Key presses reach a top-level window's engine window first and are then
// handed to its focus widget; watching them there sees each press once,
// before any control, as menu shortcuts take precedence over key handling.
class ShortcutDispatcher : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !target->isWindowType())
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        std::string shortcut = ShortcutOf(*key);
        if (shortcut.empty())
            return false;
        Window* window = nullptr;
        for (Window* w : Window::WindowList())
            if (w->NativeWidget() &&
                static_cast<QObject*>(w->NativeWidget()->windowHandle()) == target)
                window = w;
        if (!window)
            return false;
        bool taken = window->MenuBar() ? MenuBar::DispatchShortcut(shortcut, window)
                                       : MenuBar::DispatchQuitShortcut(shortcut, window);
        if (!taken)
            Guard::RunGuarded([&] { taken = window->Event_ShortcutKey(shortcut); });
        // Ctrl+Y redoes in the engine's text editors too, which take only
        // Ctrl+Shift+Z here; also in a window without menus (a dialog).
        if (!taken && shortcut == "Ctrl+Y") {
            FocusedText text(window);
            taken = text.Takes("EditRedo") && text.Perform(FocusedText::Command::Redo);
        }
        if (taken)
            key->accept();
        return taken;
    }
};

} // namespace

QString ActionText(const MenuItem& item) {
    QString text = QtSupport::ToQ(item.Text);
    std::string sc = MenuBar::NormalizeShortcut(item.KeyboardShortcut);
    if (!sc.empty()) {
        QKeySequence seq = QKeySequence::fromString(QtSupport::ToQ(sc), QKeySequence::PortableText);
        QString keys = seq.toString(QKeySequence::NativeText);
        // The engine writes the plus and minus keys as the bare signs
        // ("Ctrl++"); the desktop names them.
        const int key = seq[0].key();
        if ((key == Qt::Key_Plus || key == Qt::Key_Minus) && !keys.isEmpty()) {
            keys.chop(1);
            keys += key == Qt::Key_Plus ? "Plus" : "Minus";
        }
        text += "\t" + keys;
    }
    return text;
}

std::string ShortcutOf(const QKeyEvent& e) {
    int key = e.key();
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
    case 0:
        return std::string();
    default:
        break;
    }
    Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                  Qt::AltModifier | Qt::MetaModifier);
    bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !functionKey)
        return std::string();
    // A symbol typed with Shift ("?" on most layouts) is named by the symbol.
    bool letterOrDigit =
        (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (key < 0x100 && !letterOrDigit)
        mods &= ~Qt::ShiftModifier;
    QKeySequence seq(QKeyCombination(mods, Qt::Key(key)));
    return QtSupport::FromQ(seq.toString(QKeySequence::PortableText));
}

void InstallShortcutDispatcher() {
    static QPointer<ShortcutDispatcher> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new ShortcutDispatcher;
    installed->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void Fill(QMenu* menu, MenuItem& item, Window* window, std::vector<MenuItemPtr>* chosen) {
    for (size_t i = 0; i < item.Count(); ++i) {
        MenuItemPtr child = item.Item(i);
        Guard::RunGuarded([&] { child->Event_EnableMenu(); });
        if (!child->Visible)
            continue;
        if (child->IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (child->Count() > 0) {
            QMenu* sub = menu->addMenu(QtSupport::ToQ(child->Text));
            sub->setEnabled(child->Enabled);
            sub->menuAction()->setProperty("orvaneItemName", QtSupport::ToQ(child->Name));
            Fill(sub, *child, window, chosen);
            continue;
        }
        QAction* a = menu->addAction(ActionText(*child));
        a->setEnabled(child->Enabled);
        a->setCheckable(child->Checked);
        a->setChecked(child->Checked);
        a->setProperty("orvaneItemName", QtSupport::ToQ(child->Name));
        if (chosen) {
            a->setData(qlonglong(chosen->size()));
            chosen->push_back(child);
        }
        if (window) {
            std::weak_ptr<MenuItem> weak = child;
            QPointer<QWidget> frame = window->NativeWidget();
            // Run after the menu has closed: the command may close the
            // window that owns this menu.
            QObject::connect(a, &QAction::triggered, a, [weak, window, frame] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [weak, window, frame] {
                        MenuItemPtr it = weak.lock();
                        if (!it || !frame)
                            return;
                        Guard::RunGuarded([&] { MenuBar::Dispatch(it, window); });
                    },
                    Qt::QueuedConnection);
            });
        }
    }
}

void Install(Window& window, QMainWindow* frame) {
    InstallShortcutDispatcher();
    MenuItemPtr bar = window.MenuBar();
    auto* qbar = new QMenuBar;
    frame->setMenuBar(qbar);
    if (!bar) {
        qbar->hide();
        return;
    }
    Window* w = &window;
    for (size_t i = 0; i < bar->Count(); ++i) {
        MenuItemPtr top = bar->Item(i);
        if (!top->Visible)
            continue;
        QMenu* menu = qbar->addMenu(QtSupport::ToQ(top->Text));
        menu->menuAction()->setProperty("orvaneItemName", QtSupport::ToQ(top->Name));
        std::weak_ptr<MenuItem> weakTop = top, weakBar = bar;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, w, weakTop, weakBar] {
            MenuItemPtr t = weakTop.lock(), b = weakBar.lock();
            menu->clear();
            if (!t || !b)
                return;
            Guard::RunGuarded([&] { MenuBar::EnableMenuItems(*b, w); });
            Fill(menu, *t, w, nullptr);
        });
    }
}

} // namespace MenuBridge
