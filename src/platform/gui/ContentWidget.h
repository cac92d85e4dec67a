#pragma once
// The engine widget behind container areas: it tells its control when it is
// resized, so that the children follow their edge locks.
#include <QWidget>

class Control;

class ContentWidget : public QWidget {
public:
    explicit ContentWidget(Control* owner, QWidget* parent = nullptr);
    void SetOwner(Control* owner) { mOwner = owner; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    Control* mOwner;
};
