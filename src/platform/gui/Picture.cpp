#include "platform/gui/Picture.h"

#include <QImage>

struct Picture::Impl {
    QImage image;
};

Picture::Picture(int width, int height) : mImpl(std::make_unique<Impl>()) {
    mImpl->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    mImpl->image.fill(Qt::white);
}

Picture::~Picture() = default;

PicturePtr Picture::Open(const FolderItem& file) {
    QImage img;
    if (!file.Exists() || !img.load(QString::fromStdString(file.NativePath())))
        return nullptr;
    auto p = std::make_shared<Picture>(1, 1);
    p->mImpl->image = img.convertToFormat(QImage::Format_RGB32);
    return p;
}

int Picture::Width() const { return mImpl->image.width(); }
int Picture::Height() const { return mImpl->image.height(); }

QImage& Picture::Image() { return mImpl->image; }
const QImage& Picture::Image() const { return mImpl->image; }

PicturePtr Picture::Mask(bool create) {
    if (!mMask && create) {
        mMask = std::make_shared<Picture>(Width(), Height());
        mMask->Image().fill(Qt::black);
    }
    return mMask;
}

void Picture::SetMask(const PicturePtr& mask) { mMask = mask; }

Color Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return Color();
    return Color::FromRGB(mImpl->image.pixel(x, y) & 0xFFFFFF);
}

QImage Picture::Composited() const {
    QImage out = mImpl->image.convertToFormat(QImage::Format_ARGB32);
    if (!mMask)
        return out;
    const QImage& m = mMask->Image();
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // White is transparent, black opaque.
            int grey = (x < m.width() && y < m.height()) ? qGray(m.pixel(x, y)) : 0;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - grey);
        }
    }
    return out;
}
