/*
 * Turns Qt's accessibility objects into plain values that a test can compare. Walk follows child
 * indexes from a control's own object and Read copies what it reaches into a Node, while text and
 * table queries go through the matching interface of the same object. A lookup that reaches
 * nothing gives an empty or negative result, or a Node with found false. EventLog works apart from
 * this: it points gEvents at its own list and gives Canvas a recorder, which adds one line made by
 * Describe for each event until the log is destroyed.
 */
#include "testkit/AccessibleTree.h"

#include "platform/Text.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/QtSupport.h"
#include "testkit/GuiTestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace AccessibleTree {
namespace {

// A role outside the list becomes "Role " and its enum number, so it is still visible when a test
// compares or prints it.
std::string RoleName(QAccessible::Role r) {
    switch (r) {
    case QAccessible::Tree:
        return "Tree";
    case QAccessible::TreeItem:
        return "TreeItem";
    case QAccessible::PageTabList:
        return "PageTabList";
    case QAccessible::PageTab:
        return "PageTab";
    case QAccessible::Button:
        return "Button";
    case QAccessible::ButtonMenu:
        return "ButtonMenu";
    case QAccessible::ToolBar:
        return "ToolBar";
    case QAccessible::StatusBar:
        return "StatusBar";
    case QAccessible::StaticText:
        return "StaticText";
    case QAccessible::EditableText:
        return "EditableText";
    case QAccessible::Table:
        return "Table";
    case QAccessible::Cell:
        return "Cell";
    case QAccessible::ColumnHeader:
        return "ColumnHeader";
    case QAccessible::RowHeader:
        return "RowHeader";
    case QAccessible::Client:
        return "Client";
    case QAccessible::ScrollBar:
        return "ScrollBar";
    case QAccessible::CheckBox:
        return "CheckBox";
    case QAccessible::ComboBox:
        return "ComboBox";
    case QAccessible::List:
        return "List";
    case QAccessible::Window:
        return "Window";
    case QAccessible::MenuItem:
        return "MenuItem";
    default:
        return "Role " + std::to_string(int(r));
    }
}

// The order of the add calls is the order in the result, and tests may compare the whole string.
// An object that is focusable and focused gives "focusable focused"; one with none of these states
// gives an empty string.
std::string States(const QAccessible::State& s) {
    std::string out;
    auto add = [&](bool on, const char* name) {
        if (!on)
            return;
        if (!out.empty())
            out += ' ';
        out += name;
    };
    add(s.focusable, "focusable");
    add(s.focused, "focused");
    add(s.selectable, "selectable");
    add(s.selected, "selected");
    add(s.expandable, "expandable");
    add(s.expanded, "expanded");
    add(s.collapsed, "collapsed");
    add(s.checked, "checked");
    add(s.disabled, "disabled");
    add(s.offscreen, "offscreen");
    add(s.readOnly, "readOnly");
    add(s.editable, "editable");
    add(s.multiLine, "multiLine");
    return out;
}

// Copies values out, so a Node stays readable after its widget is gone. Null and invalid objects
// are accepted and give a default Node, which is why callers pass the results of Walk and child()
// on unchecked.
Node Read(QAccessibleInterface* iface) {
    Node n;
    if (!iface || !iface->isValid())
        return n;
    n.found = true;
    n.role = RoleName(iface->role());
    n.name = QtSupport::FromQ(iface->text(QAccessible::Name));
    n.value = QtSupport::FromQ(iface->text(QAccessible::Value));
    n.description = QtSupport::FromQ(iface->text(QAccessible::Description));
    n.accelerator = QtSupport::FromQ(iface->text(QAccessible::Accelerator));
    n.states = States(iface->state());
    n.children = iface->childCount();
    if (QAccessibleActionInterface* a = iface->actionInterface())
        for (const QString& name : a->actionNames())
            n.actions.push_back(QtSupport::FromQ(name));
    n.id = unsigned(QAccessible::uniqueId(iface));
    const QRect r = iface->rect();
    n.left = r.x();
    n.top = r.y();
    n.width = r.width();
    n.height = r.height();
    return n;
}

// Takes one step down per path entry: {2, 0} is the first child of the third child, and an empty
// path is the control's own object. Null is checked before each step but not after the last, so
// the caller must expect a null result.
QAccessibleInterface* Walk(Control& control, const std::vector<int>& path) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control.NativeWidget());
    for (int i : path) {
        if (!iface)
            return nullptr;
        iface = iface->child(i);
    }
    return iface;
}

QAccessibleTextInterface* TextInterface(Control& control) {
    QAccessibleInterface* iface = Walk(control, {});
    return iface ? iface->textInterface() : nullptr;
}

// Looks at the control's own object first, then at its direct children only, and takes the first
// child that offers a table.
QAccessibleTableInterface* TableInterface(Control& grid) {
    QAccessibleInterface* iface = Walk(grid, {});
    if (iface && !iface->tableInterface())
        // The list box's own widget may hold the view.
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* c = iface->child(i); c && c->tableInterface())
                return c->tableInterface();
    // Reached when the control's own object has the table, and also when neither it nor a child
    // has one; the result is then null.
    return iface ? iface->tableInterface() : nullptr;
}

// The same search as TableInterface, but it returns the object that holds the table. When no child
// has one it falls back to the control's own object, so a result that is not null does not prove
// there is a table.
QAccessibleInterface* TableObject(Control& grid) {
    QAccessibleInterface* iface = Walk(grid, {});
    if (iface && !iface->tableInterface())
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* c = iface->child(i); c && c->tableInterface())
                return c;
    return iface;
}

// The text events are sorted out first because their positions and texts live in event subclasses;
// each static_cast relies on the type just switched on. They return without a role or name. Other
// events fall through to the second switch, which picks the leading word.
std::string Describe(QAccessibleEvent* e) {
    switch (e->type()) {
    case QAccessible::TextCaretMoved:
        return "TextCaretMoved " +
               std::to_string(static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition());
    case QAccessible::TextSelectionChanged: {
        auto* s = static_cast<QAccessibleTextSelectionEvent*>(e);
        return "TextSelectionChanged " + std::to_string(s->selectionStart()) + "-" +
               std::to_string(s->selectionEnd());
    }
    case QAccessible::TextInserted: {
        auto* s = static_cast<QAccessibleTextInsertEvent*>(e);
        return "TextInserted " + std::to_string(s->changePosition()) + " " +
               QtSupport::FromQ(s->textInserted());
    }
    case QAccessible::TextRemoved: {
        auto* s = static_cast<QAccessibleTextRemoveEvent*>(e);
        return "TextRemoved " + std::to_string(s->changePosition()) + " " +
               QtSupport::FromQ(s->textRemoved());
    }
    default:
        break;
    }
    std::string kind;
    switch (e->type()) {
    case QAccessible::Focus:
        kind = "Focus";
        break;
    case QAccessible::Selection:
        kind = "Selection";
        break;
    case QAccessible::StateChanged:
        kind = "StateChanged";
        break;
    case QAccessible::NameChanged:
        kind = "NameChanged";
        break;
    case QAccessible::ValueChanged:
        kind = "ValueChanged";
        break;
    case QAccessible::ObjectReorder:
        kind = "Reorder";
        break;
    default:
        kind = "Event " + std::to_string(int(e->type()));
        break;
    }
    // An event with no object behind it is still logged, by its kind alone.
    QAccessibleInterface* iface = e->accessibleInterface();
    if (!iface)
        return kind;
    return kind + " " + RoleName(iface->role()) + " " +
           QtSupport::FromQ(iface->text(QAccessible::Name));
}

} // namespace

Node At(Control& control, const std::vector<int>& path) {
    return Read(Walk(control, path));
}

std::vector<std::string> Children(Control& control, const std::vector<int>& path) {
    std::vector<std::string> out;
    QAccessibleInterface* iface = Walk(control, path);
    if (!iface)
        return out;
    for (int i = 0; i < iface->childCount(); ++i) {
        // A null child still adds an entry, a single space, so that positions in the list stay
        // equal to child indexes.
        Node n = Read(iface->child(i));
        out.push_back(n.role + " " + n.name);
    }
    return out;
}

bool DoAction(Control& control, const std::vector<int>& path, const std::string& action) {
    QAccessibleInterface* iface = Walk(control, path);
    QAccessibleActionInterface* a = iface ? iface->actionInterface() : nullptr;
    // doAction returns nothing, so the name is looked up beforehand. True means that the action
    // was offered and requested, not that it had an effect.
    if (!a || !a->actionNames().contains(QtSupport::ToQ(action)))
        return false;
    a->doAction(QtSupport::ToQ(action));
    return true;
}

Node Focused() {
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return {};
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    while (iface) {
        QAccessibleInterface* inner = iface->focusChild();
        // An object may name itself as its focused child; without the second test the loop would
        // never end.
        if (!inner || inner == iface)
            break;
        iface = inner;
    }
    return Read(iface);
}

std::vector<int> PathAt(Control& control, int screenX, int screenY) {
    std::vector<int> path;
    QAccessibleInterface* iface = Walk(control, {});
    // Each round asks the object just reached, so the path gains one index per level until childAt
    // finds nothing deeper at the point. The same point is used throughout, since it is in screen
    // coordinates.
    while (iface) {
        QAccessibleInterface* inner = iface->childAt(screenX, screenY);
        if (!inner)
            break;
        path.push_back(iface->indexOfChild(inner));
        iface = inner;
    }
    return path;
}

// Checks the link in both directions. For {1, 3}, the object there must name the one at {1} as its
// parent, and that one must give 3 as the child's index. Objects are compared by pointer, which
// relies on Qt handing out the same interface for the same object.
bool ParentIsUp(Control& control, const std::vector<int>& path) {
    if (path.empty())
        return false;
    QAccessibleInterface* iface = Walk(control, path);
    QAccessibleInterface* up = Walk(control, {path.begin(), path.end() - 1});
    return iface && up && iface->parent() == up && up->indexOfChild(iface) == path.back();
}

std::vector<Node> MenuEntries(Window& window, const std::string& menuName) {
    std::vector<Node> out;
    // Must come before the entries are read: it emits aboutToShow, on which the menu's handlers
    // can fill or update it.
    GuiTest::OpenMenu(window, menuName);
    auto* frame = qobject_cast<QMainWindow*>(window.NativeWidget());
    // menuBar() would create a bar in a window that has none, so menuWidget() is asked first.
    if (!frame || !frame->menuWidget())
        return out;
    for (QAction* a : frame->menuBar()->actions()) {
        if (!a->menu() || !Text::EqualsIgnoreCase(
                              QtSupport::FromQ(a->property("orvaneItemName").toString()), menuName))
            continue;
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(a->menu());
        for (int i = 0; menu && i < menu->childCount(); ++i)
            out.push_back(Read(menu->child(i)));
    }
    return out;
}

// Goes depth first and lists a control before the controls inside it. The root itself is not
// checked.
std::vector<std::string> UnnamedControls(Control& root) {
    std::vector<std::string> out;
    for (const ControlPtr& child : root.Controls()) {
        QWidget* w = child->NativeWidget();
        // A control with no accessibility object also reads as an empty name and is listed. One
        // that takes no focus is passed over, but the recursion below still visits its children.
        if (w && w->focusPolicy() != Qt::NoFocus && At(*child).name.empty())
            out.push_back(std::string(child->ClassName()) + " " + child->Name);
        for (std::string& inner : UnnamedControls(*child))
            out.push_back(std::move(inner));
    }
    return out;
}

TextView TextOf(Control& control) {
    TextView v;
    QAccessibleTextInterface* t = TextInterface(control);
    if (!t)
        return v;
    v.found = true;
    v.characters = t->characterCount();
    v.text = QtSupport::FromQ(t->text(0, v.characters));
    v.caret = t->cursorPosition();
    v.selections = t->selectionCount();
    // Only the first selection is read, though selections holds the full count. Without one, both
    // offsets stay 0.
    if (v.selections > 0)
        t->selection(0, &v.selectionStart, &v.selectionEnd);
    int start = 0, end = 0;
    QString line = t->textAtOffset(v.caret, QAccessible::LineBoundary, &start, &end);
    // The line can come with its break attached: "abc\r\n" loses both characters and becomes
    // "abc". The start and end offsets are filled only because the call needs somewhere to put
    // them.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    v.caretLine = QtSupport::FromQ(line);
    return v;
}

void Select(Control& control, int start, int end) {
    QAccessibleTextInterface* t = TextInterface(control);
    if (!t)
        return;
    // An empty range is a caret position, so it is set as one rather than as a selection of no
    // length.
    if (start == end)
        t->setCursorPosition(start);
    else
        t->setSelection(0, start, end);
}

// Gives -1 when the control has no text interface.
int OffsetAt(Control& control, int screenX, int screenY) {
    QAccessibleTextInterface* t = TextInterface(control);
    return t ? t->offsetAtPoint(QPoint(screenX, screenY)) : -1;
}

void CharacterBox(Control& control, int offset, int& left, int& top, int& width, int& height) {
    QAccessibleTextInterface* t = TextInterface(control);
    // Without a text interface the default QRect makes all four outputs 0, so they are set on
    // every path.
    QRect r = t ? t->characterRect(offset) : QRect();
    left = r.x();
    top = r.y();
    width = r.width();
    height = r.height();
}

// -1 means that no table was found, which keeps it apart from a grid with 0 rows. TableColumns
// follows the same rule.
int TableRows(Control& grid) {
    QAccessibleTableInterface* t = TableInterface(grid);
    return t ? t->rowCount() : -1;
}

int TableColumns(Control& grid) {
    QAccessibleTableInterface* t = TableInterface(grid);
    return t ? t->columnCount() : -1;
}

Node Cell(Control& grid, int row, int column) {
    QAccessibleTableInterface* t = TableInterface(grid);
    return Read(t ? t->cellAt(row, column) : nullptr);
}

std::string ColumnHeading(Control& grid, int column) {
    QAccessibleInterface* table = TableObject(grid);
    if (!table)
        return {};
    // The heading's object among the table's children (the engine puts the
    // headings first).
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* c = table->child(i);
        if (c && c->role() == QAccessible::ColumnHeader) {
            // Counts down over headings only; other children do not use up a number. For column 1
            // the first heading lowers it to 0 and the second one is returned. A negative column
            // or one past the last heading gives an empty string.
            if (column-- == 0)
                return QtSupport::FromQ(c->text(QAccessible::Name));
        }
    }
    return {};
}

// Held through a pointer that the log never replaces, and the log cannot be copied, so the address
// stored in gEvents stays good for the log's whole life.
struct EventLog::State {
    std::vector<std::string> events;
};

namespace {
// The recorder is a plain function with no object of its own, so it finds the list through this
// pointer, which is null when no log lives. Keep to one log at a time: a second would take the
// pointer over, and the end of either would clear it.
std::vector<std::string>* gEvents = nullptr;

void Record(QAccessibleEvent* e) {
    if (gEvents)
        gEvents->push_back(Describe(e));
}
} // namespace

EventLog::EventLog() : mState(std::make_unique<State>()) {
    // Set before the recorder is installed, so that the first event already has a list to go to.
    gEvents = &mState->events;
    Canvas::SetAccessibleRecorderForTesting(Record);
}

EventLog::~EventLog() {
    // The recorder goes first and the pointer next; mState is freed only after this body, so no
    // event can be written to a list that is gone.
    Canvas::SetAccessibleRecorderForTesting(nullptr);
    gEvents = nullptr;
}

std::vector<std::string> EventLog::Take() {
    // Empties the list but keeps the same vector, so gEvents still points at it and recording goes
    // on. A second call straight after gives nothing.
    return std::exchange(mState->events, {});
}

std::vector<std::string> EventLog::Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test. Unlike Take, it leaves the events in the log.
    for (const std::string& e : mState->events)
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

} // namespace AccessibleTree
