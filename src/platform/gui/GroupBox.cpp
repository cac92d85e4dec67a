/*
 * Pairs a native QGroupBox, which paints the frame and stores the caption, with an overlay widget
 * that ContainerWidget() hands out. Settings arriving by name are offered to the caption, then the
 * font, then Control.
 */
#include "platform/gui/GroupBox.h"

#include "platform/Text.h"
#include "platform/gui/ContentWidget.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/QtSupport.h"

#include <QGroupBox>

namespace {
// The frame is the control's widget; a content widget of the same size on
// top of it holds the children and reports the resizes they follow.
class GroupWidget : public QGroupBox {
public:
    QWidget* mContent = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QGroupBox::resizeEvent(e);
        // Null until the constructor has made the content, so an earlier resize reaches only the
        // frame.
        if (mContent)
            mContent->resize(size());
    }
};
} // namespace

GroupBox::GroupBox() : Control(new GroupWidget) {
    auto* frame = static_cast<GroupWidget*>(NativeWidget());
    auto* content = new ContentWidget(this, frame);
    // The content covers the whole frame, so an opaque background would hide the border and title.
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setAutoFillBackground(false);
    frame->mContent = content;
    // resizeEvent passes on later resizes only; the starting size is copied here.
    content->resize(frame->size());
    mContent = content;
    SetTabStop(false);
}

std::string GroupBox::Caption() const {
    return QtSupport::FromQ(static_cast<QGroupBox*>(NativeWidget())->title());
}
void GroupBox::SetCaption(const std::string& caption) {
    static_cast<QGroupBox*>(NativeWidget())->setTitle(QtSupport::ToQ(caption));
}

bool GroupBox::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "Caption"))
        SetCaption(Layout::AsString(value));
    else if (!ControlFont::Apply(NativeWidget(), name, value))
        return Control::ApplySetting(name, value);
    return true;
}
