// The engine's accessibility objects of canvases: one for each canvas's
// widget (made by the factory installed with the first canvas), reading the
// canvas's AccessibleProvider, and one for each part the provider names,
// made on first use and kept in the canvas's table while the part lives.
#include "platform/gui/Accessible.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Label.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/TabPanel.h"

#include <unordered_map>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace AccessibleBridge {
namespace {

// Gives the canvas only when w is its own native widget. The second test rejects a widget that the
// lookup traces to a canvas without being that canvas's main widget, so such a widget is not
// described as the whole canvas.
Canvas* CanvasOf(QWidget* w) {
    if (!w)
        return nullptr;
    auto* c = dynamic_cast<Canvas*>(Control::FromNativeWidget(w));
    return c && c->NativeWidget() == w ? c : nullptr;
}

QAccessible::Role RoleOf(AccessibleRole r) {
    switch (r) {
    case AccessibleRole::Client:
        return QAccessible::Client;
    case AccessibleRole::Tree:
        return QAccessible::Tree;
    case AccessibleRole::TreeItem:
        return QAccessible::TreeItem;
    case AccessibleRole::PageTabList:
        return QAccessible::PageTabList;
    case AccessibleRole::PageTab:
        return QAccessible::PageTab;
    case AccessibleRole::ToolBar:
        return QAccessible::ToolBar;
    case AccessibleRole::Button:
        return QAccessible::Button;
    case AccessibleRole::ButtonMenu:
        return QAccessible::ButtonMenu;
    case AccessibleRole::StatusBar:
        return QAccessible::StatusBar;
    case AccessibleRole::StaticText:
        return QAccessible::StaticText;
    case AccessibleRole::EditableText:
        return QAccessible::EditableText;
    }
    return QAccessible::Client;
}

// States that the caller may already have set from the widget, such as focus and disabled, are
// only added to; the others are overwritten. A part that cannot expand reports neither expanded
// nor collapsed, since both depend on expandable.
void AddStates(QAccessible::State& s, const AccessibleInfo& info) {
    const AccessibleState& a = info.state;
    s.focusable = s.focusable || a.focusable;
    s.focused = s.focused || a.focused;
    s.selectable = a.selectable;
    s.selected = a.selected;
    s.expandable = a.expandable;
    s.expanded = a.expandable && a.expanded;
    s.collapsed = a.expandable && !a.expanded;
    s.checkable = a.checkable;
    s.checked = a.checked;
    s.disabled = s.disabled || a.disabled;
    s.offscreen = s.offscreen || a.offscreen;
    s.invisible = s.invisible || a.offscreen;
    s.readOnly = a.readOnly;
    s.multiLine = a.multiLine;
    s.editable = info.role == AccessibleRole::EditableText && !a.readOnly;
}

// Asks the provider about one part, or about the canvas itself when key is null. Without a
// provider the result is a default description; if the provider throws, whatever it had filled in
// by then is returned.
AccessibleInfo Describe(AccessibleProvider* p, const void* key) {
    AccessibleInfo info;
    if (p)
        Guard::RunGuarded([&] { p->AccessibleDescribe(key, info); });
    return info;
}

// Lists the parts directly under key, where null means the top level. Callers ask anew each time
// and keep no list, so an index is good only against the list it came with.
std::vector<AccessiblePart> ChildrenOf(AccessibleProvider* p, const void* key) {
    std::vector<AccessiblePart> parts;
    if (p)
        Guard::RunGuarded([&] { p->AccessibleChildren(key, parts); });
    return parts;
}

QRect GlobalRect(QWidget* w, const Rect& r) {
    // An empty area gives an empty rectangle at no particular place, so it cannot contain a point
    // in a hit test.
    if (!w || r.Width <= 0 || r.Height <= 0)
        return {};
    return QRect(w->mapToGlobal(QPoint(int(r.Left), int(r.Top))),
                 QSize(int(r.Width), int(r.Height)));
}

QStringList ActionsOf(const AccessibleInfo& info) {
    QStringList names;
    if (info.canPress)
        names << QAccessibleActionInterface::pressAction();
    if (info.canToggle)
        names << QAccessibleActionInterface::toggleAction();
    return names;
}

// Translates the names that ActionsOf offers back into provider actions; a new action has to be
// added in both places. An unknown name, a missing provider or a throwing handler gives false.
bool RunAction(AccessibleProvider* p, const void* key, const QString& name) {
    AccessibleAction a;
    if (name == QAccessibleActionInterface::pressAction())
        a = AccessibleAction::Press;
    else if (name == QAccessibleActionInterface::toggleAction())
        a = AccessibleAction::Toggle;
    else
        return false;
    return p && Guard::RunGuardedResult<bool>([&] { return p->AccessibleDo(key, a); }, false);
}

// Characters (code points) and the engine's UTF-16 units of a text.
int Utf16Length(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) {
        // Bytes of the form 10xxxxxx continue a character that was counted at its first byte.
        if ((c & 0xC0) == 0x80)
            continue;
        // A lead byte of F0 or above starts a four-byte character, which needs a surrogate pair in
        // UTF-16. "é" (C3 A9) therefore counts 1, and an emoji (F0 and three more bytes) counts 2.
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

} // namespace
// Declared ahead because the part class calls it for its parents and children, while its
// definition has to create that class. The engine's registry owns the result, so callers must not
// delete it.
QAccessibleInterface* PartInterface(Canvas& c, const AccessiblePart& part);

// The control under root whose buddy control is, if any.
const Control* LabelOf(const Control& root, const Control& control) {
    // Searches depth first in child order, so if several controls name the same buddy the first
    // one met wins.
    for (const ControlPtr& child : root.Controls()) {
        if (!child)
            continue;
        if (child->Buddy().get() == &control)
            return child.get();
        if (const Control* found = LabelOf(*child, control))
            return found;
    }
    return nullptr;
}

// The text a control shows as its own: a button's or check box's caption.
// Such a control is named by it, never by a label beside it.
bool ShowsOwnText(const Control& control) {
    // Qt's check boxes and push buttons are both QAbstractButton; one with an icon only has empty
    // text and still counts as unnamed.
    if (auto* button = qobject_cast<QAbstractButton*>(control.NativeWidget()))
        return !button->text().isEmpty();
    return false;
}

// The caption that labels a control which shows no text of its own: the
// text of the label (or check box) whose buddy it is, else, for a control
// that is the whole of a tab-panel page (a grid, a list), the caption of
// that page. Empty when there is none.
std::string NameFromSurroundings(const Control& control) {
    const Control* parent = control.Parent();
    if (!parent || ShowsOwnText(control))
        return {};
    // The label is nearly always beside it: the nearest containers first.
    const Control* label = nullptr;
    // Each round searches the whole subtree of the next container outward and stops at the first
    // hit, so a label in the same group is preferred to one elsewhere in the window.
    for (const Control* around = parent; around && !label; around = around->Parent())
        label = LabelOf(*around, control);
    std::string name;
    if (label) {
        if (auto* l = dynamic_cast<const Label*>(label))
            name = l->Text();
        else if (auto* box = dynamic_cast<const CheckBox*>(label))
            name = box->Caption();
    }
    // A caption's access-key mark is no part of the name, nor its trailing
    // colon or space.
    if (size_t amp = name.find('&'); amp != std::string::npos)
        name.erase(amp, 1);
    // Applied until neither is left: "&Kind : " first loses its mark and then ends as "Kind".
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.pop_back();
    // A button without text gets no further than this: the caption of a tab page would say nothing
    // about what the button does.
    if (!name.empty() || qobject_cast<QAbstractButton*>(control.NativeWidget()))
        return name;
    // Only a control sitting directly on the page qualifies, because its parent must be the page
    // itself; one nested deeper gets no name from the tab.
    if (auto* tabs = dynamic_cast<const TabPanel*>(parent->Parent()))
        for (int i = 0; i < tabs->PanelCount(); ++i)
            if (tabs->Page(i).get() == parent)
                return tabs->Caption(i);
    return {};
}

// A control that takes keys and has no name, or one named so before, gets
// the name of what labels it now. The name is marked as found so, and found
// again when its window shows, laid out (a control may be asked about while
// it is made).
const char* const kFoundNameProperty = "orvaneFoundName";

void NameFromLabel(Control& control) {
    QWidget* w = control.NativeWidget();
    // Canvases are left out because CanvasAccessible looks for a label itself whenever it is asked
    // for a name. Controls that take no focus are left unnamed.
    if (!w || w->focusPolicy() == Qt::NoFocus || dynamic_cast<Canvas*>(&control))
        return;
    // A name without the mark was given by the program and is never replaced. A marked one was
    // found here earlier and may be looked up again.
    if (!w->accessibleName().isEmpty() && !w->property(kFoundNameProperty).toBool())
        return;
    std::string name;
    Guard::RunGuarded([&] { name = NameFromSurroundings(control); });
    if (name.empty()) {
        // Labelled no longer (a caption now shown, the label's link gone).
        if (w->property(kFoundNameProperty).toBool()) {
            // Both are undone together: an invalid QVariant removes the property, so a name the
            // program sets later is not mistaken for a found one.
            w->setAccessibleName(QString());
            w->setProperty(kFoundNameProperty, QVariant());
        }
        return;
    }
    w->setAccessibleName(QtSupport::ToQ(name));
    w->setProperty(kFoundNameProperty, true);
}

// The child of iface at a screen point: the one whose own place holds it,
// else the one a part of whose subtree does (a tree's rows lie outside the
// band of the row that holds them).
bool SubtreeHolds(QAccessibleInterface* iface, int x, int y, int depth) {
    if (iface->rect().contains(x, y))
        return true;
    // Limits the descent, so a provider whose children lead back to their ancestors cannot make
    // the search recurse without end.
    if (depth > 32)
        return false;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* c = iface->child(i))
            if (SubtreeHolds(c, x, y, depth + 1))
                return true;
    return false;
}

// Returns a direct child of iface even when the point lies in something deeper; the caller can
// then ask that child in turn. Where children overlap, the first in child order is chosen.
QAccessibleInterface* ChildAtPoint(const QAccessibleInterface* iface, int x, int y) {
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* c = iface->child(i))
            if (c->rect().contains(x, y))
                return c;
    // Runs only when no child's own rectangle held the point, because it walks whole subtrees and
    // may create engine objects on the way.
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* c = iface->child(i))
            if (SubtreeHolds(c, x, y, 0))
                return c;
    return nullptr;
}
} // namespace AccessibleBridge

// The parts of one canvas that have an engine object, by their keys.
struct Canvas::AccessibleParts {
    struct Entry {
        // Weak, so the table does not keep a part's object alive; expiry is how Sweep learns that
        // the part has gone.
        std::weak_ptr<const void> life;
        // Tells a part that never had a life object from one whose object has died; the weak
        // pointer is expired in both cases.
        bool hasLife = false;
        // An id and not a pointer, because the engine may delete the object on its own. Looking up
        // the id then gives null, where a stored pointer would dangle.
        QAccessible::Id id = 0;
    };
    std::unordered_map<const void*, Entry> entries;
    // The number of entries at which PartInterface sweeps before it adds another.
    size_t sweepAt = 64;

    static bool SameLife(const Entry& e, const AccessiblePart& part) {
        if (e.hasLife != part.hasLife)
            return false;
        // Two weak pointers share an owner when neither is ordered before the other. This works
        // even after the object has died, so a new object at a reused address is not taken for the
        // old one.
        return !e.hasLife || (!e.life.owner_before(part.life) && !part.life.owner_before(e.life));
    }
    // Lets the objects of parts that have gone go.
    void Sweep() {
        for (auto it = entries.begin(); it != entries.end();) {
            // Entries without a life object cannot expire, so they stay until their key is
            // replaced or the whole table is dropped.
            if (it->second.hasLife && it->second.life.expired()) {
                if (QAccessible::accessibleInterface(it->second.id))
                    QAccessible::deleteAccessibleInterface(it->second.id);
                // erase returns the next entry, so the iterator must not also be advanced on this
                // path.
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        // The threshold grows with what survived, so that a large table of living parts is not
        // scanned at every addition: 100 survivors put the next sweep at 200, while 20 leave it at
        // 64.
        sweepAt = std::max<size_t>(64, entries.size() * 2);
    }
    void DropAll() {
        for (auto& [key, e] : entries)
            if (QAccessible::accessibleInterface(e.id))
                QAccessible::deleteAccessibleInterface(e.id);
        entries.clear();
    }
};

// Creates the table at first use, so a canvas that nobody inspects has none. The canvas owns it
// through a plain pointer, which DropAccessibleParts frees.
Canvas::AccessibleParts& Canvas::AccessiblePartsTable() {
    if (!mAccessibleParts)
        mAccessibleParts = new AccessibleParts;
    return *mAccessibleParts;
}

void Canvas::DropAccessibleParts() {
    if (!mAccessibleParts)
        return;
    // The engine objects are deleted before the table, since its ids are the only record of them
    // here. The pointer is then reset, so a second call does nothing.
    mAccessibleParts->DropAll();
    delete mAccessibleParts;
    mAccessibleParts = nullptr;
}

namespace AccessibleBridge {
namespace {

// One part of a canvas.
class CanvasPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CanvasPartAccessible(QWidget* widget, const AccessiblePart& part)
        : mWidget(widget), mKey(part.key), mLife(part.life), mHasLife(part.hasLife) {}

    // Found again from the widget at each call and never stored, so a part that outlives its
    // canvas gets null and not a dangling pointer.
    Canvas* Owner() const { return CanvasOf(mWidget.data()); }
    AccessibleProvider* Provider() const {
        Canvas* c = Owner();
        return c ? c->Accessibility() : nullptr;
    }
    // The object behind the part, held while the provider is asked about
    // it; none when it has gone (the part's key may then name nothing).
    std::shared_ptr<const void> Hold(bool& alive) const {
        // Locking takes a strong reference, so the object cannot go between this check and the
        // provider's use of the key. The caller must keep the returned pointer until it has
        // finished with the provider.
        std::shared_ptr<const void> held = mLife.lock();
        // A part that came without a life object counts as alive for as long as its canvas exists.
        alive = Owner() && (!mHasLife || held);
        return held;
    }
    AccessibleInfo Info() const {
        bool alive = false;
        // Not read afterwards, but needed: it keeps the part's object alive while Describe runs.
        auto held = Hold(alive);
        return alive ? Describe(Provider(), mKey) : AccessibleInfo();
    }
    std::vector<AccessiblePart> Parts() const {
        bool alive = false;
        auto held = Hold(alive);
        return alive ? ChildrenOf(Provider(), mKey) : std::vector<AccessiblePart>();
    }

    // Lets the engine find out that this object has outlived its part, its canvas or its provider.
    bool isValid() const override {
        return Owner() && Provider() && (!mHasLife || !mLife.expired());
    }
    // Parts are not QObjects, so the engine cannot find them through one; PartInterface registers
    // them and they are reached by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return mWidget ? mWidget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildAtPoint(this, x, y); }
    QAccessibleInterface* parent() const override {
        Canvas* c = Owner();
        bool alive = false;
        auto held = Hold(alive);
        if (!c || !alive)
            return nullptr;
        AccessibleProvider* p = c->Accessibility();
        AccessiblePart up;
        // If there is no provider or it throws, up keeps its empty key and the canvas itself is
        // given as the parent.
        if (p)
            Guard::RunGuarded([&] { up = p->AccessibleParent(mKey); });
        // An empty key means that the part is at the top level, so its parent is the object of the
        // canvas's widget.
        if (!up.key)
            return QAccessible::queryAccessibleInterface(mWidget.data());
        return PartInterface(*c, up);
    }
    QAccessibleInterface* child(int index) const override {
        Canvas* c = Owner();
        if (!c || index < 0)
            return nullptr;
        std::vector<AccessiblePart> parts = Parts();
        // The index may come from an earlier list that was longer; past the end of the present one
        // it gives null.
        return size_t(index) < parts.size() ? PartInterface(*c, parts[size_t(index)]) : nullptr;
    }
    int childCount() const override { return int(Parts().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Matching goes by key, since the engine object of a part may have been replaced by
        // another. Anything that is not a canvas part cannot be a child here.
        auto* part = dynamic_cast<const CanvasPartAccessible*>(child);
        if (!part)
            return -1;
        std::vector<AccessiblePart> parts = Parts();
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].key == part->mKey)
                return int(i);
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        AccessibleInfo info = Info();
        switch (t) {
        case QAccessible::Name:
            return QtSupport::ToQ(info.name);
        case QAccessible::Value:
            return QtSupport::ToQ(info.value);
        case QAccessible::Description:
            return QtSupport::ToQ(info.description);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return GlobalRect(mWidget.data(), Info().bounds); }
    QAccessible::Role role() const override { return RoleOf(Info().role); }
    QAccessible::State state() const override {
        QAccessible::State s;
        AddStates(s, Info());
        // isEnabled is also false when a container of the canvas is disabled, which the provider
        // need not know.
        if (QWidget* w = mWidget.data())
            if (!w->isEnabled())
                s.disabled = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast is needed because the class has two bases: a void pointer made straight from
        // this would not point at the action base, which is what the engine takes it for.
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return ActionsOf(Info()); }
    void doAction(const QString& name) override {
        bool alive = false;
        // Held through the action, because pressing a part may remove it from the canvas while the
        // provider is still working on it.
        auto held = Hold(alive);
        if (alive)
            RunAction(Provider(), mKey, name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const void* Key() const { return mKey; }

private:
    // Becomes null by itself when Qt destroys the widget; Owner and everything built on it then
    // report nothing.
    QPointer<QWidget> mWidget;
    // Used here only as an identity: it is compared and handed to the provider, never
    // dereferenced.
    const void* mKey;
    std::weak_ptr<const void> mLife;
    bool mHasLife;
};

} // namespace

// Finds the engine object for a part or creates one. As long as the part lives and the engine
// keeps its object, repeated calls give the same object, so a screen reader sees one identity for
// one part.
QAccessibleInterface* PartInterface(Canvas& c, const AccessiblePart& part) {
    if (!part.key || !c.NativeWidget())
        return nullptr;
    Canvas::AccessibleParts& table = c.AccessiblePartsTable();
    auto it = table.entries.find(part.key);
    if (it != table.entries.end()) {
        // Both conditions are needed: the key must still mean the same object, and the engine must
        // still have the interface under that id. If either fails, a new object is made below.
        if (Canvas::AccessibleParts::SameLife(it->second, part))
            if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second.id))
                return iface;
        // Another object under the same key: the old one's object goes.
        if (QAccessible::accessibleInterface(it->second.id))
            QAccessible::deleteAccessibleInterface(it->second.id);
        table.entries.erase(it);
    }
    // Sweeping before the new entry goes in keeps the number of dead entries bounded without a
    // timer or a call at each part's end.
    if (table.entries.size() >= table.sweepAt)
        table.Sweep();
    auto* iface = new CanvasPartAccessible(c.NativeWidget(), part);
    Canvas::AccessibleParts::Entry e;
    e.life = part.life;
    e.hasLife = part.hasLife;
    // Registering hands ownership to the engine, which is why deletion goes through
    // deleteAccessibleInterface and never through delete.
    e.id = QAccessible::registerAccessibleInterface(iface);
    table.entries.emplace(part.key, e);
    return iface;
}

namespace {

// The canvas itself: its widget, described by its provider; its parts come
// before the child widgets (a list's scroll bar).
class CanvasAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CanvasAccessible(QWidget* w) : QAccessibleWidget(w) {}

    Canvas* Owner() const { return CanvasOf(widget()); }
    AccessibleProvider* Provider() const {
        Canvas* c = Owner();
        return c ? c->Accessibility() : nullptr;
    }
    AccessibleTextSource* TextSource() const {
        AccessibleProvider* p = Provider();
        return p ? p->AccessibleTextOf() : nullptr;
    }
    // The null key stands for the canvas, so these are its top-level parts.
    std::vector<AccessiblePart> Parts() const { return ChildrenOf(Provider(), nullptr); }

    QAccessible::Role role() const override {
        AccessibleProvider* p = Provider();
        return p ? RoleOf(Describe(p, nullptr).role) : QAccessible::Client;
    }
    QString text(QAccessible::Text t) const override {
        AccessibleProvider* p = Provider();
        AccessibleInfo info = Describe(p, nullptr);
        QWidget* w = widget();
        switch (t) {
        // The first of these that is not empty is used: the name set on the widget, the
        // provider's, the tool tip, then the caption of a label or tab page. A name set by the
        // program therefore overrides what the provider says.
        case QAccessible::Name:
            if (!w->accessibleName().isEmpty())
                return w->accessibleName();
            if (!info.name.empty())
                return QtSupport::ToQ(info.name);
            if (!w->toolTip().isEmpty())
                return w->toolTip();
            if (Canvas* c = Owner())
                return QtSupport::ToQ(NameFromSurroundings(*c));
            return {};
        case QAccessible::Value:
            return QtSupport::ToQ(info.value);
        case QAccessible::Description:
            // The order is the reverse of the name's: the provider's description comes before the
            // widget's.
            if (!info.description.empty())
                return QtSupport::ToQ(info.description);
            return w->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        // Starts from the widget's own states, to which AddStates adds; a canvas without a
        // provider reports just these.
        QAccessible::State s = QAccessibleWidget::state();
        if (AccessibleProvider* p = Provider())
            AddStates(s, Describe(p, nullptr));
        return s;
    }
    int childCount() const override {
        // The parts are counted first, and child and indexOfChild must keep to the same order, or
        // an index would lead to a different child than the one it was given for.
        return int(Parts().size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0)
            return nullptr;
        std::vector<AccessiblePart> parts = Parts();
        // Parts can only be non-empty when the owner was found, so the owner can be dereferenced
        // inside this branch.
        if (size_t(index) < parts.size())
            return PartInterface(*Owner(), parts[size_t(index)]);
        // With three parts, for example, index 4 is the widget's own child number 1.
        return QAccessibleWidget::child(index - int(parts.size()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        std::vector<AccessiblePart> parts = Parts();
        if (auto* part = dynamic_cast<const CanvasPartAccessible*>(child)) {
            for (size_t i = 0; i < parts.size(); ++i)
                if (parts[i].key == part->Key())
                    return int(i);
            return -1;
        }
        int i = QAccessibleWidget::indexOfChild(child);
        // The inverse of the shift in child: the widget's child 1 behind three parts is number 4.
        // A child unknown to the widget stays at -1 and is not shifted.
        return i < 0 ? -1 : i + int(parts.size());
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildAtPoint(this, x, y); }
    QAccessibleInterface* focusChild() const override {
        Canvas* c = Owner();
        AccessibleProvider* p = Provider();
        // The provider may name a focused part at any time, but it counts only while the widget
        // itself has the keyboard. Otherwise a child widget, if one has the focus, is found by the
        // base class.
        if (c && p && widget()->hasFocus()) {
            AccessiblePart focus;
            Guard::RunGuarded([&] { focus = p->AccessibleFocus(); });
            if (QAccessibleInterface* part = PartInterface(*c, focus))
                return part;
        }
        return QAccessibleWidget::focusChild();
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The text interface is offered only while the provider has text, so a canvas that shows a
        // tree or a tool bar is not presented as an empty text field.
        if (t == QAccessible::TextInterface && TextSource())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- The text, in the engine's UTF-16 offsets.
    QString WholeText() const {
        AccessibleTextSource* t = TextSource();
        if (!t)
            return {};
        std::string s;
        // Fetches the entire text at each call, so the methods built on it cost time in proportion
        // to its length.
        Guard::RunGuarded([&] { s = t->AccessibleText(0, t->AccessibleTextLength()); });
        return QtSupport::ToQ(s);
    }
    // A character offset as UTF-16 units and back.
    int ToUnits(int64_t chars) const {
        AccessibleTextSource* t = TextSource();
        if (!t || chars <= 0)
            return 0;
        std::string s;
        // Asks for just the characters before the offset and measures them. In a text of "a", an
        // emoji and "b", character offset 2 becomes unit offset 3.
        Guard::RunGuarded([&] { s = t->AccessibleText(0, chars); });
        return Utf16Length(s);
    }
    int64_t ToChars(int units) const {
        const QString text = WholeText();
        // Offsets come from outside the program, so they are clamped to the text before the loop
        // indexes it.
        units = std::clamp(units, 0, int(text.size()));
        int64_t chars = 0;
        // Counts the units that start a character. In "a", emoji, "b", unit 3 gives 2 characters;
        // unit 2, in the middle of the pair, also gives 2, so such an offset moves to the end of
        // the emoji.
        for (int i = 0; i < units; ++i)
            if (!text.at(i).isLowSurrogate())
                ++chars;
        return chars;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // There is at most one selection, number 0. For another number, for no text or for an
        // empty selection, both offsets stay 0.
        AccessibleTextSource* t = TextSource();
        if (!t || selectionIndex != 0)
            return;
        int64_t start = 0, length = 0;
        Guard::RunGuarded([&] { t->AccessibleSelection(start, length); });
        if (length <= 0)
            return;
        *startOffset = ToUnits(start);
        *endOffset = ToUnits(start + length);
    }
    int selectionCount() const override {
        AccessibleTextSource* t = TextSource();
        if (!t)
            return 0;
        int64_t start = 0, length = 0;
        Guard::RunGuarded([&] { t->AccessibleSelection(start, length); });
        return length > 0 ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        // Since only one selection can exist, adding one replaces the present one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        // Placing the caret where it already is selects zero characters there, which drops the
        // selection without moving the caret.
        if (selectionIndex == 0)
            setCursorPosition(cursorPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        AccessibleTextSource* t = TextSource();
        if (!t || selectionIndex != 0)
            return;
        // The ends may arrive in either order, while the provider takes a start and a length. Each
        // end is converted separately, because a length in units is not a length in characters.
        int64_t a = ToChars(std::min(startOffset, endOffset));
        int64_t b = ToChars(std::max(startOffset, endOffset));
        Guard::RunGuarded([&] { t->AccessibleSelect(a, b - a); });
    }
    int cursorPosition() const override {
        AccessibleTextSource* t = TextSource();
        if (!t)
            return 0;
        int64_t caret = 0;
        Guard::RunGuarded([&] { caret = t->AccessibleCaret(); });
        return ToUnits(caret);
    }
    void setCursorPosition(int position) override {
        AccessibleTextSource* t = TextSource();
        if (!t)
            return;
        int64_t at = ToChars(position);
        // An empty selection is how the caret is set: the provider is given a position and a
        // length of 0.
        Guard::RunGuarded([&] { t->AccessibleSelect(at, 0); });
    }
    QString text(int startOffset, int endOffset) const override {
        return WholeText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(WholeText().size()); }
    QRect characterRect(int offset) const override {
        AccessibleTextSource* t = TextSource();
        if (!t)
            return {};
        Rect r;
        const int64_t at = ToChars(offset);
        Guard::RunGuarded([&] { r = t->AccessibleCharacterBounds(at); });
        return GlobalRect(widget(), r);
    }
    int offsetAtPoint(const QPoint& point) const override {
        AccessibleTextSource* t = TextSource();
        if (!t)
            return -1;
        const QPoint local = widget()->mapFromGlobal(point);
        // Starts at -1, so a provider that throws is reported as having no character at the point,
        // and not as offset 0.
        int64_t at = -1;
        Guard::RunGuarded([&] { at = t->AccessibleOffsetAt(local.x(), local.y()); });
        return at < 0 ? -1 : ToUnits(at);
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The provider is not asked to scroll; the range is selected, so this replaces the user's
        // present selection.
        setSelection(0, startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// A drop-down list: named by its label (or the name it was given), its
// current choice its value. (The engine's own names a list by its current
// choice on this desktop, so a screen reader says "Line" for the list of
// chart kinds.)
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // An editable list reports what stands in its field, which need not be one of the choices;
        // otherwise the current choice is the value.
        if (t == QAccessible::Value)
            return Box()->isEditable() && Box()->lineEdit() ? Box()->lineEdit()->text()
                                                            : Box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Whether the list is open is read from its view, so expanded and collapsed are always
        // opposites.
        const bool open = Box()->view() && Box()->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        s.editable = Box()->isEditable();
        return s;
    }
    // The list of choices, then the field a list that takes typing has.
    int childCount() const override { return Box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        // The casts give both branches one type, as the conditional operator needs. The numbering
        // has to match childCount and indexOfChild: the view is 0 and the field, where there is
        // one, is 1.
        QObject* o = index == 0   ? static_cast<QObject*>(Box()->view())
                     : index == 1 ? static_cast<QObject*>(Box()->lineEdit())
                                  : nullptr;
        return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child->object() == Box()->view())
            return 0;
        if (Box()->lineEdit() && child->object() == Box()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override {
        return QStringList{QAccessibleActionInterface::showMenuAction(),
                           QAccessibleActionInterface::pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::showMenuAction() ||
            name == QAccessibleActionInterface::pressAction()) {
            // Both action names toggle the list: they close it when it is open and open it
            // otherwise.
            if (Box()->view() && Box()->view()->isVisible())
                Box()->hidePopup();
            else
                Box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// An entry of a menu whose text carries its shortcut after a tab (the
// column the menu shows it in): named by its caption alone, the shortcut
// its accelerator, as a screen reader says "New..., Ctrl+N".
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuEntryAccessible(QMenu* menu, QAction* action) : mMenu(menu), mAction(action) {}

    bool isValid() const override { return mMenu && mAction; }
    QObject* object() const override { return mAction; }
    QWindow* window() const override { return mMenu ? mMenu->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return mMenu ? QAccessible::queryAccessibleInterface(mMenu) : nullptr;
    }
    // The only child an entry can have is its submenu.
    int childCount() const override { return mAction && mAction->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() ? QAccessible::queryAccessibleInterface(mAction->menu())
                                          : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && childCount() && child->object() == mAction->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!mAction)
            return {};
        const QString whole = mAction->text();
        // Everything before the first tab is the caption and everything after it the shortcut;
        // "&New...\tCtrl+N" gives the name "New..." and the accelerator "Ctrl+N".
        const int tab = whole.indexOf(QLatin1Char('\t'));
        switch (t) {
        case QAccessible::Name: {
            QString name = tab < 0 ? whole : whole.left(tab);
            // An access-key mark is no part of the name ("&&" is one "&").
            for (int i = 0; i < name.size(); ++i)
                if (name.at(i) == QLatin1Char('&'))
                    name.remove(i, 1);
            return name;
        }
        case QAccessible::Accelerator:
            return tab < 0 ? QString() : whole.mid(tab + 1);
        case QAccessible::Description:
            // A tool tip equal to the name is left out, so that a screen reader does not say the
            // same words twice.
            return mAction->toolTip() == text(QAccessible::Name) ? QString() : mAction->toolTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!mMenu || !mAction)
            return {};
        const QRect r = mMenu->actionGeometry(mAction);
        // The menu gives the entry's place in its own coordinates; the corner is mapped to the
        // screen, which is what the engine expects.
        return QRect(mMenu->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!mMenu || !mAction)
            return s;
        if (!mAction->isEnabled())
            s.disabled = true;
        if (!mMenu->isVisible())
            s.invisible = true;
        s.focusable = true;
        // A menu keeps the keyboard itself, so its highlighted entry is what is reported as
        // focused.
        if (mMenu->activeAction() == mAction) {
            s.focused = true;
            s.hotTracked = true;
        }
        if (mAction->isCheckable()) {
            s.checkable = true;
            s.checked = mAction->isChecked();
        }
        if (mAction->menu())
            s.hasPopup = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override {
        if (!mAction || !mAction->isEnabled())
            return {};
        // An entry with a submenu is opened and any other is pressed, so each entry offers a
        // single action.
        return {mAction->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        // Tested again here, since the entry may have been disabled or destroyed after its actions
        // were listed.
        if (!mAction || !mAction->isEnabled() || !mMenu)
            return;
        if (name == showMenuAction())
            mMenu->setActiveAction(mAction);
        else if (name == pressAction())
            mAction->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override {
        const QString keys = text(QAccessible::Accelerator);
        return keys.isEmpty() ? QStringList() : QStringList{keys};
    }

private:
    // Both pointers clear themselves when Qt destroys the menu or the action, and the methods
    // above test them before use.
    QPointer<QMenu> mMenu;
    QPointer<QAction> mAction;
};

// Called by the engine when it needs an object for a QObject that has none yet. Null means that
// this factory has nothing to offer and the engine goes on to its own.
QAccessibleInterface* CanvasFactory(const QString&, QObject* object) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        // An entry without a shortcut column needs no special treatment and is left to the engine.
        if (!action->text().contains(QLatin1Char('\t')))
            return nullptr;
        // An action may be attached to several objects; the first menu among them becomes the
        // parent, and an action in no menu is left to the engine.
        for (QObject* o : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o))
                return new MenuEntryAccessible(menu, action);
        return nullptr;
    }
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // Comes before the naming below because a canvas is named by its own object, on request.
    if (CanvasOf(w))
        return new CanvasAccessible(w);
    // Another control: one that takes keys and was given no name is named
    // by what labels it; the engine's own object then says that name.
    // Not while its window is destroyed: the siblings that label it may be
    // gone already.
    if (w->window()->property(QtSupport::kWindowClosingProperty).toBool())
        return nullptr;
    Control* c = Control::FromNativeWidget(w);
    // The name is set on the widget itself, so it has to be there before any object, the engine's
    // or the combo box's below, is asked for it.
    if (c && c->NativeWidget() == w)
        AccessibleBridge::NameFromLabel(*c);
    if (auto* box = qobject_cast<QComboBox*>(w))
        return new ComboBoxAccessible(box);
    return nullptr;
}

} // namespace
} // namespace AccessibleBridge

using AccessibleBridge::CanvasAccessible;
using AccessibleBridge::PartInterface;

void NameFromItsLabel(Control& control) {
    AccessibleBridge::NameFromLabel(control);
}

void NameUnlabelledControls(Control& root) {
    // Names everything below root at any depth, but not root itself.
    for (const ControlPtr& child : root.Controls()) {
        AccessibleBridge::NameFromLabel(*child);
        NameUnlabelledControls(*child);
    }
}

void InstallAccessibleFactory() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(AccessibleBridge::CanvasFactory);
}

namespace {
// Shared by all canvases; null when no test is recording.
void (*gAccessibleRecorder)(QAccessibleEvent*) = nullptr;

void Announce(QAccessibleEvent* e) {
    // The recorder hears the event first, and the engine is still told. The events are local
    // variables of the callers, so a recorder must copy what it needs and not keep the pointer.
    if (gAccessibleRecorder)
        gAccessibleRecorder(e);
    QAccessible::updateAccessibility(e);
}
} // namespace

bool Canvas::AccessibilityActive() {
    // A recorder counts as a listener, so announcements are also made where no assistive
    // technology runs.
    return gAccessibleRecorder || QAccessible::isActive();
}

void Canvas::SetAccessibleRecorderForTesting(void (*recorder)(QAccessibleEvent*)) {
    gAccessibleRecorder = recorder;
}

void Canvas::AnnounceFocusedPart() {
    AccessibleProvider* p = Accessibility();
    if (!p || !AccessibilityActive())
        return;
    AccessiblePart focus;
    Guard::RunGuarded([&] { focus = p->AccessibleFocus(); });
    // When the provider names no part, nothing further is announced; an empty key would make
    // NotifyAccessible announce the canvas.
    if (focus.key)
        NotifyAccessible(AccessibleChange::Focus, focus);
}

void Canvas::NotifyAccessible(AccessibleChange change, const AccessiblePart& part) {
    QWidget* w = NativeWidget();
    // Tested before the object is looked up, so that changes to a canvas nobody listens to do not
    // create engine objects.
    if (!w || !AccessibilityActive())
        return;
    QAccessibleInterface* iface =
        part.key ? PartInterface(*this, part) : QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return;
    switch (change) {
    case AccessibleChange::Focus:
        // Without this check, a change of the focused part in a canvas in the background would
        // draw the screen reader away from the control that has the keyboard.
        if (w->hasFocus()) {
            QAccessibleEvent e(iface, QAccessible::Focus);
            Announce(&e);
        }
        break;
    case AccessibleChange::Selection: {
        QAccessibleEvent e(iface, QAccessible::Selection);
        Announce(&e);
        break;
    }
    case AccessibleChange::State: {
        QAccessible::State changed;
        // These flags say which states may have changed, not what they are now; a listener reads
        // the present values from the object's state.
        changed.selected = changed.expanded = changed.collapsed = changed.checked = true;
        QAccessibleStateChangeEvent e(iface, changed);
        Announce(&e);
        break;
    }
    case AccessibleChange::Name: {
        QAccessibleEvent e(iface, QAccessible::NameChanged);
        Announce(&e);
        break;
    }
    case AccessibleChange::Value: {
        // The event carries the new value, so the provider must already answer with it when this
        // is called.
        QAccessibleValueChangeEvent e(iface, iface->text(QAccessible::Value));
        Announce(&e);
        break;
    }
    case AccessibleChange::Children: {
        QAccessibleEvent e(iface, QAccessible::ObjectReorder);
        Announce(&e);
        break;
    }
    }
}

void Canvas::NotifyAccessibleText(AccessibleTextChange change, int64_t offset, int64_t length,
                                  const std::string& text) {
    QWidget* w = NativeWidget();
    if (!w || !AccessibilityActive())
        return;
    // The cast gives null when there is no object or when it is of another class; only a
    // CanvasAccessible can convert the offsets below.
    auto* iface = dynamic_cast<CanvasAccessible*>(QAccessible::queryAccessibleInterface(w));
    if (!iface || !iface->TextSource())
        return;
    // Only the text before offset is measured, and neither an insertion nor a removal at offset
    // alters that, so the result is the same on either side of the change.
    const int at = iface->ToUnits(offset);
    switch (change) {
    case AccessibleTextChange::Caret: {
        QAccessibleTextCursorEvent e(iface, at);
        Announce(&e);
        break;
    }
    case AccessibleTextChange::Selection: {
        // The end is converted from its own character offset; adding length to at would fall short
        // whenever the selection holds a surrogate pair.
        QAccessibleTextSelectionEvent e(iface, at, iface->ToUnits(offset + length));
        // The caret may stand at either end of the selection, so it is asked for and not assumed
        // to be at the end.
        e.setCursorPosition(iface->cursorPosition());
        Announce(&e);
        break;
    }
    case AccessibleTextChange::Inserted: {
        QAccessibleTextInsertEvent e(iface, at, QtSupport::ToQ(text));
        Announce(&e);
        break;
    }
    case AccessibleTextChange::Removed: {
        QAccessibleTextRemoveEvent e(iface, at, QtSupport::ToQ(text));
        Announce(&e);
        break;
    }
    }
}
