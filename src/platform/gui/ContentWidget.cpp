#include "platform/gui/ContentWidget.h"

#include "platform/gui/Control.h"
#include "platform/gui/Guard.h"

#include <QResizeEvent>

ContentWidget::ContentWidget(Control* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}

void ContentWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!mOwner)
        return;
    // The first resize a widget hears of after it was sized while hidden
    // has no old size: the owner knows the size its children are laid out at.
    const QSize n = e->size();
    Guard::RunGuarded([&] { mOwner->ChildrenFollowSize(n.width(), n.height()); });
}
