#include "platform/gui/ContentWidget.h"

#include "platform/gui/Control.h"
#include "platform/gui/Guard.h"

#include <QResizeEvent>

ContentWidget::ContentWidget(Control* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}

void ContentWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!mOwner || !e->oldSize().isValid())
        return;
    QSize o = e->oldSize(), n = e->size();
    Guard::RunGuarded(
        [&] { mOwner->ChildrenFollowResize(o.width(), o.height(), n.width(), n.height()); });
}
