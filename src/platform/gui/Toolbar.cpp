/*
 * Builds a row of tool items on a QToolBar. Each ToolItem owns a QAction that carries its caption,
 * icon and state, so later changes to these reach the bar through the action. Append reads the
 * style and name once, so set them before it. A click travels from the action's triggered signal
 * to Event_Action with the item.
 */
#include "platform/gui/Toolbar.h"

#include "platform/Exceptions.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>

struct ToolItem::Impl {
    std::unique_ptr<QAction> action = std::make_unique<QAction>();
};

ToolItem::ToolItem() : mImpl(std::make_unique<Impl>()) {}
ToolItem::~ToolItem() = default;

QAction* ToolItem::NativeAction() const {
    return mImpl->action.get();
}

std::string ToolItem::Caption() const {
    return QtSupport::FromQ(mImpl->action->text());
}
void ToolItem::SetCaption(const std::string& caption) {
    mImpl->action->setText(QtSupport::ToQ(caption));
}
bool ToolItem::Enabled() const {
    return mImpl->action->isEnabled();
}
void ToolItem::SetEnabled(bool v) {
    mImpl->action->setEnabled(v);
}
std::string ToolItem::HelpTag() const {
    return mHelpTag;
}

// The tag is kept apart from the action, whose toolTip() falls back to the caption when none is
// set.
void ToolItem::SetHelpTag(const std::string& text) {
    mHelpTag = text;
    // With no help tag the engine shows the caption.
    mImpl->action->setToolTip(text.empty() ? QString() : QtSupport::ToQ(text));
}

void ToolItem::SetIcon(const PicturePtr& picture) {
    mIcon = picture;
    mImpl->action->setIcon(picture ? QIcon(QPixmap::fromImage(picture->Composited())) : QIcon());
}

bool ToolItem::Pushed() const {
    return mImpl->action->isChecked();
}
void ToolItem::SetPushed(bool v) {
    // An action that is not checkable ignores setChecked(true). Once made checkable the item stays
    // so, and each click then toggles it too; SetPushed(false) alone leaves a plain button plain.
    mImpl->action->setCheckable(v || mImpl->action->isCheckable());
    mImpl->action->setChecked(v);
}

Toolbar::Toolbar() : Control(new QToolBar) {
    auto* bar = static_cast<QToolBar*>(NativeWidget());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Keeps a right click from reaching the main window's own menu for hiding toolbars.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
}

ToolItemPtr Toolbar::Item(size_t index) const {
    if (index >= mItems.size())
        throw OutOfBoundsException();
    return mItems[index];
}

void Toolbar::Append(const ToolItemPtr& item) {
    if (!item)
        throw NilObjectException();
    // Separators and spaces are stored too, so they count in Count() and Item().
    mItems.push_back(item);
    auto* bar = static_cast<QToolBar*>(NativeWidget());
    QAction* a = item->NativeAction();
    a->setObjectName(QtSupport::ToQ(item->Name));
    if (item->Style() == 5) {
        a->setSeparator(true);
        bar->addAction(a);
        return;
    }
    if (item->Style() == 6) {
        // The bar takes ownership of the spacer; the item's own action is not added.
        auto* spacer = new QWidget;
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
        return;
    }
    if (PicturePtr icon = item->Icon())
        bar->setIconSize(bar->iconSize().expandedTo(QSize(icon->Width(), icon->Height())));
    bar->addAction(a);
    if (QWidget* button = bar->widgetForAction(a))
        button->setObjectName(QtSupport::ToQ(item->Name));
    // A strong pointer here would form a cycle, since the item owns the action whose connection
    // holds this lambda, and the item would never be freed.
    std::weak_ptr<ToolItem> weak = item;
    QObject::connect(a, &QAction::triggered, bar, [this, weak] {
        ToolItemPtr it = weak.lock();
        if (it)
            Guard::RunGuarded([&] { Event_Action(it); });
    });
}
