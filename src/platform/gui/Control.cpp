#include "platform/gui/Control.h"

#include "platform/Text.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ContentWidget.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

struct Control::Impl {
    QPointer<QWidget> widget;
    // The accessible name was set by SetAccessibleName, not taken from the
    // help tag.
    bool namedExplicitly = false;
    // The control this one labels.
    std::weak_ptr<Control> buddy;
};

namespace {
const char* const kOwnerProperty = "orvaneControl";
// Set on a widget whose accessible name was found from its label
// (CanvasAccessible.cpp); a name given is no longer one found.
const char* const kFoundNameProperty = "orvaneFoundName";
} // namespace

// CanvasAccessible.cpp: what assistive technology is told of controls.
void InstallAccessibleFactory();
// CanvasAccessible.cpp: names a control that has no name of its own by
// the label linked to it.
void NameFromItsLabel(Control& control);

Control::Control(QWidget* widget) : mImpl(std::make_unique<Impl>()) {
    InstallAccessibleFactory();
    mImpl->widget = widget;
    if (widget) {
        widget->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<void*>(this)));
        mLaidOutWidth = widget->width();
        mLaidOutHeight = widget->height();
    }
}

Control::~Control() {
    mChildren.clear();
    if (mImpl->widget) {
        mImpl->widget->setProperty(kOwnerProperty, QVariant());
        delete mImpl->widget.data();
    }
}

Control* Control::FromNativeWidget(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kOwnerProperty);
        if (v.isValid())
            if (void* p = v.value<void*>())
                return static_cast<Control*>(p);
    }
    return nullptr;
}

Control* Control::FocusedControl() {
    return FromNativeWidget(QApplication::focusWidget());
}

void Control::SetTabStop(bool v) {
    mTabStop = v;
    if (QWidget* w = NativeWidget())
        if (!v)
            w->setFocusPolicy(Qt::NoFocus);
}

bool Control::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Name")) {
        Name = Layout::AsString(value);
        if (QWidget* w = NativeWidget())
            w->setObjectName(QtSupport::ToQ(Name));
    } else if (is("Left"))
        SetLeft(int(Layout::AsInt(value)));
    else if (is("Top"))
        SetTop(int(Layout::AsInt(value)));
    else if (is("Width"))
        SetWidth(int(Layout::AsInt(value)));
    else if (is("Height"))
        SetHeight(int(Layout::AsInt(value)));
    else if (is("LockLeft"))
        LockLeft = Layout::AsBool(value);
    else if (is("LockTop"))
        LockTop = Layout::AsBool(value);
    else if (is("LockRight"))
        LockRight = Layout::AsBool(value);
    else if (is("LockBottom"))
        LockBottom = Layout::AsBool(value);
    else if (is("Visible"))
        SetVisible(Layout::AsBool(value));
    else if (is("Enabled"))
        SetEnabled(Layout::AsBool(value));
    else if (is("Tooltip"))
        SetHelpTag(Layout::AsString(value));
    else if (is("TabIndex"))
        SetTabIndex(int(Layout::AsInt(value)));
    else if (is("TabStop"))
        SetTabStop(Layout::AsBool(value));
    else if (is("TabPanelIndex"))
        TabPanelIndex = int(Layout::AsInt(value));
    else if (is("InitialParent"))
        InitialParent = Layout::AsString(value);
    else if (is("Index"))
        Layout::AsInt(value); // every control carries the same index
    else
        return false;
    return true;
}

bool Control::PartBounds(const std::string&, Rect&) {
    return false;
}

QWidget* Control::NativeWidget() const {
    return mImpl->widget.data();
}
QWidget* Control::ContainerWidget() const {
    return mImpl->widget.data();
}

int Control::Left() const {
    return NativeWidget() ? NativeWidget()->x() : 0;
}
int Control::Top() const {
    return NativeWidget() ? NativeWidget()->y() : 0;
}
int Control::Width() const {
    return NativeWidget() ? NativeWidget()->width() : 0;
}
int Control::Height() const {
    return NativeWidget() ? NativeWidget()->height() : 0;
}
void Control::SetLeft(int v) {
    SetBounds(v, Top(), Width(), Height());
}
void Control::SetTop(int v) {
    SetBounds(Left(), v, Width(), Height());
}
void Control::SetWidth(int v) {
    SetBounds(Left(), Top(), v, Height());
}
void Control::SetHeight(int v) {
    SetBounds(Left(), Top(), Width(), v);
}

void Control::SetBounds(int left, int top, int width, int height) {
    QWidget* w = NativeWidget();
    if (!w)
        return;
    w->setGeometry(left, top, std::max(0, width), std::max(0, height));
    // A widget that is not shown hears of its new size only when it shows
    // (a shown one has heard of it by now): its children follow here.
    ChildrenFollowSize(Width(), Height());
}

void Control::SetVisible(bool v) {
    mVisible = v;
    // A widget not yet placed in a container would show as a window of its
    // own; it takes the flag when it is added.
    if (QWidget* w = NativeWidget())
        if (!v || w->parentWidget())
            w->setVisible(v);
}

bool Control::Enabled() const {
    return NativeWidget() ? NativeWidget()->isEnabled() : false;
}
void Control::SetEnabled(bool v) {
    if (QWidget* w = NativeWidget())
        w->setEnabled(v);
}

std::string Control::HelpTag() const {
    return NativeWidget() ? QtSupport::FromQ(NativeWidget()->toolTip()) : std::string();
}
void Control::SetHelpTag(const std::string& text) {
    QWidget* w = NativeWidget();
    if (!w)
        return;
    w->setToolTip(QtSupport::ToQ(text));
    // A control with no caption of its own (a field, a list, a menu) is
    // named for assistive technology by its help tag; a button, a label, a
    // group and a window by their captions, and a canvas by what it
    // describes itself as (the help tag when it says nothing).
    const bool captioned = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                           qobject_cast<QGroupBox*>(w) || w->isWindow() ||
                           dynamic_cast<Canvas*>(this);
    if (!captioned && !mImpl->namedExplicitly) {
        w->setAccessibleName(QtSupport::ToQ(text));
        w->setProperty(kFoundNameProperty, QVariant());
    }
}

std::string Control::AccessibleName() const {
    return NativeWidget() ? QtSupport::FromQ(NativeWidget()->accessibleName()) : std::string();
}

void Control::SetAccessibleName(const std::string& name) {
    mImpl->namedExplicitly = !name.empty();
    if (QWidget* w = NativeWidget()) {
        w->setAccessibleName(QtSupport::ToQ(name));
        w->setProperty(kFoundNameProperty, QVariant());
    }
}

void Control::SetBuddy(const ControlPtr& labelled) {
    mImpl->buddy = labelled;
    // The engine's own link too: it tells assistive technology which label
    // a field is labelled by, and an access key in the label moves the
    // focus to the field.
    if (auto* label = qobject_cast<QLabel*>(NativeWidget()))
        label->setBuddy(labelled ? labelled->NativeWidget() : nullptr);
    // It may have been named already, by what labelled it before.
    if (labelled)
        NameFromItsLabel(*labelled);
}

ControlPtr Control::Buddy() const {
    return mImpl->buddy.lock();
}

void Control::SetMouseCursor(MouseCursor c) {
    QWidget* w = NativeWidget();
    if (!w)
        return;
    switch (c) {
    case MouseCursor::Standard:
        w->unsetCursor();
        break;
    case MouseCursor::Arrow:
        w->setCursor(Qt::ArrowCursor);
        break;
    case MouseCursor::IBeam:
        w->setCursor(Qt::IBeamCursor);
        break;
    case MouseCursor::SplitterEastWest:
        w->setCursor(Qt::SplitHCursor);
        break;
    case MouseCursor::SplitterNorthSouth:
        w->setCursor(Qt::SplitVCursor);
        break;
    case MouseCursor::Finger:
        w->setCursor(Qt::PointingHandCursor);
        break;
    case MouseCursor::Wait:
        w->setCursor(Qt::WaitCursor);
        break;
    }
}

void Control::Refresh(bool) {
    if (QWidget* w = NativeWidget())
        w->update();
}

void Control::RefreshRect(int x, int y, int width, int height, bool) {
    if (QWidget* w = NativeWidget())
        w->update(x, y, width, height);
}

void Control::UpdateNow() {
    if (QWidget* w = NativeWidget())
        w->repaint();
}

void Control::SetFocus() {
    if (QWidget* w = NativeWidget())
        w->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const {
    return NativeWidget() && NativeWidget()->hasFocus();
}

Window* Control::TrueWindow() const {
    const Control* c = this;
    while (c->mParent)
        c = c->mParent;
    return const_cast<Window*>(dynamic_cast<const Window*>(c));
}

void Control::AddControl(const ControlPtr& child) {
    if (!child)
        return;
    child->mParent = this;
    mChildren.push_back(child);
    QWidget* w = child->NativeWidget();
    if (!w)
        return;
    // The engine's name of the widget is the control's name in its layout,
    // so that tools that walk the widgets (accessibility) find it by it.
    if (!child->Name.empty())
        w->setObjectName(QtSupport::ToQ(child->Name));
    // A toolbar sits in the window's frame, above the content area.
    auto* frame = qobject_cast<QMainWindow*>(NativeWidget());
    if (auto* bar = qobject_cast<QToolBar*>(w); bar && frame) {
        frame->addToolBar(bar);
        bar->setVisible(child->mVisible);
        return;
    }
    w->setParent(ContainerWidget());
    w->setVisible(child->mVisible);
}

void Control::RemoveControl(const ControlPtr& child) {
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (*it == child) {
            child->mParent = nullptr;
            if (QWidget* w = child->NativeWidget()) {
                if (auto* frame = qobject_cast<QMainWindow*>(NativeWidget()))
                    if (auto* bar = qobject_cast<QToolBar*>(w))
                        frame->removeToolBar(bar);
                w->hide();
                w->setParent(nullptr);
            }
            mChildren.erase(it);
            return;
        }
}

ControlPtr Control::FindControl(const std::string& name) const {
    for (auto& c : mChildren) {
        if (Text::EqualsIgnoreCase(c->Name, name))
            return c;
        if (ControlPtr found = c->FindControl(name))
            return found;
    }
    return nullptr;
}

void Control::BindMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    mMenuHandlers[Text::FoldCase(itemName)] = std::move(handler);
}

bool Control::HasMenuHandler(const std::string& itemName) const {
    return mMenuHandlers.count(Text::FoldCase(itemName)) != 0;
}

bool Control::HandleMenuAction(const std::string& itemName) {
    auto it = mMenuHandlers.find(Text::FoldCase(itemName));
    if (it == mMenuHandlers.end() || !it->second)
        return false;
    auto handler = it->second; // the handler may rebind or destroy the map entry
    return handler();
}

void Control::RaiseOpen() {
    std::vector<ControlPtr> kids = mChildren;
    for (auto& c : kids)
        c->RaiseOpen();
    BeforeOpen();
    Event_Open();
}

void Control::RaiseEnableMenuItems() {
    Event_EnableMenuItems();
    std::vector<ControlPtr> kids = mChildren;
    for (auto& c : kids)
        c->RaiseEnableMenuItems();
}

void Control::ChildrenFollowSize(int newW, int newH) {
    const int dw = newW - mLaidOutWidth, dh = newH - mLaidOutHeight;
    if (dw == 0 && dh == 0)
        return;
    // Set first: a child's resize may report this control's size again.
    mLaidOutWidth = newW;
    mLaidOutHeight = newH;
    for (auto& c : mChildren) {
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        if (c->LockRight) {
            if (c->LockLeft)
                w += dw;
            else
                l += dw;
        }
        if (c->LockBottom) {
            if (c->LockTop)
                h += dh;
            else
                t += dh;
        }
        if (l != c->Left() || t != c->Top() || w != c->Width() || h != c->Height())
            c->SetBounds(l, t, w, h);
    }
}

ContainerControl::ContainerControl() : Control(new ContentWidget(this)) {}
