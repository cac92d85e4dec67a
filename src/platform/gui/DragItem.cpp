#include "platform/gui/DragItem.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/QtSupport.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {
std::function<int(DragItem&)> gScript;
DragItem* gCurrent = nullptr;

int ToAction(Qt::DropAction a) {
    switch (a) {
    case Qt::CopyAction:
        return DragItem::kActionCopy;
    case Qt::MoveAction:
        return DragItem::kActionMove;
    default:
        return DragItem::kActionDefault;
    }
}
} // namespace

struct DragItem::Native {
    // Owned until a drag hands it to the engine; borrowed from a drop event.
    std::unique_ptr<QMimeData> owned;
    const QMimeData* borrowed = nullptr;
    QPointer<QWidget> sourceWidget;

    const QMimeData* Data() const { return owned ? owned.get() : borrowed; }
    QMimeData* Writable() {
        if (!owned) {
            owned = std::make_unique<QMimeData>();
            borrowed = nullptr;
        }
        return owned.get();
    }
};

DragItem::DragItem(Control& source, int left, int top, int width, int height,
                   const PicturePtr& picture)
    : DragPicture(picture), Left(left), Top(top), Width(width), Height(height),
      mNative(std::make_unique<Native>()), mSource(&source) {
    mNative->owned = std::make_unique<QMimeData>();
    mNative->sourceWidget = source.NativeWidget();
}

DragItem::DragItem() : mNative(std::make_unique<Native>()) {
    mNative->owned = std::make_unique<QMimeData>();
}

DragItem::~DragItem() {
    if (gCurrent == this)
        gCurrent = nullptr;
}

std::unique_ptr<DragItem> DragItem::Borrowing(const QMimeData* data) {
    auto item = std::make_unique<DragItem>();
    item->mNative->owned.reset();
    item->mNative->borrowed = data;
    return item;
}

std::string DragItem::NativeFormat(const std::string& type) {
    return "application/x-orvane-" + type;
}

QMimeData* DragItem::NativeData() const {
    return mNative->owned ? mNative->owned.get() : const_cast<QMimeData*>(mNative->borrowed);
}

bool DragItem::TextAvailable() const {
    const QMimeData* d = mNative->Data();
    return d && d->hasText();
}

std::string DragItem::Text() const {
    const QMimeData* d = mNative->Data();
    return d ? QtSupport::FromQ(d->text()) : std::string();
}

void DragItem::SetText(const std::string& text) {
    mNative->Writable()->setText(QtSupport::ToQ(text));
}

bool DragItem::RawDataAvailable(const std::string& type) const {
    const QMimeData* d = mNative->Data();
    return d && d->hasFormat(QtSupport::ToQ(NativeFormat(type)));
}

std::string DragItem::RawData(const std::string& type) const {
    const QMimeData* d = mNative->Data();
    if (!d)
        return {};
    QByteArray b = d->data(QtSupport::ToQ(NativeFormat(type)));
    return std::string(b.constData(), size_t(b.size()));
}

void DragItem::SetRawData(const std::string& type, const std::string& bytes) {
    mNative->Writable()->setData(QtSupport::ToQ(NativeFormat(type)),
                                 QByteArray(bytes.data(), qsizetype(bytes.size())));
}

int DragItem::Drag() {
    if (gCurrent)
        return kActionDefault; // one drag at a time
    gCurrent = this;
    int action = kActionDefault;
    if (gScript) {
        action = gScript(*this);
    } else if (QWidget* w = mNative->sourceWidget.data(); w && mNative->owned) {
        // The engine takes the data over; the item keeps a view of it for
        // the drop targets of this program, which the engine hands it back.
        auto* drag = new QDrag(w);
        QMimeData* data = mNative->owned.release();
        mNative->borrowed = data;
        drag->setMimeData(data);
        if (DragPicture) {
            drag->setPixmap(QPixmap::fromImage(DragPicture->Image()));
            drag->setHotSpot(QPoint(0, 0));
        }
        action = ToAction(drag->exec(Qt::CopyAction, Qt::CopyAction));
        // The data lives as long as the drag object; copy it back so that
        // the item stays readable after the drag.
        auto copy = std::make_unique<QMimeData>();
        for (const QString& f : data->formats())
            copy->setData(f, data->data(f));
        mNative->borrowed = nullptr;
        mNative->owned = std::move(copy);
        drag->deleteLater();
    }
    gCurrent = nullptr;
    // The press that started the drag is over: the drag took its release.
    if (mNative->sourceWidget) // else the control went during the drag
        if (auto* canvas = dynamic_cast<Canvas*>(mSource))
            canvas->NativePressEndedByDrag();
    return action;
}

void DragItem::SetDragScriptForTesting(std::function<int(DragItem&)> script) {
    gScript = std::move(script);
}

DragItem* DragItem::Current() {
    return gCurrent;
}
