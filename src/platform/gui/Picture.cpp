/*
 * Holds a picture as a QImage with an optional mask picture and combines the two into an image
 * with alpha. Drawing goes through a GraphicsSurface on that image, so both Image() accessors end
 * pending drawing before they give out pixels. The writable one also marks the picture changed,
 * and Composited compares versions to decide whether its kept result still holds. In a mask black
 * is opaque and white is clear; Open splits a file's alpha into such a mask.
 */
#include "platform/gui/Picture.h"

#include "platform/gui/Graphics.h"
#include "platform/gui/GraphicsSurface.h"

#include "platform/gui/Window.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <cmath>

struct Picture::Impl {
    QImage image;
    // The size in the picture's own units, for a scaled image (whose pixel
    // count is that size times the scale, rounded up).
    int width = 1, height = 1;
    // Null until GetGraphics is first called, so a picture that is never drawn on has nothing to
    // flush.
    std::shared_ptr<GraphicsSurface> surface;
    std::unique_ptr<Graphics> graphics;
    // The kept composite and what it was made from.
    mutable QImage composite;
    // These starting values stand for "nothing kept yet".
    mutable uint64_t compositeVersion = ~uint64_t(0);
    mutable uint64_t compositeMaskVersion = ~uint64_t(0);
    mutable const Picture* compositeMask = nullptr;
    mutable int compositeTransparent = -1;

    void Flush() const {
        if (surface)
            surface->End();
    }
};

Picture::Picture(int width, int height, double scale) : mImpl(std::make_unique<Impl>()) {
    mImpl->width = std::max(1, width);
    mImpl->height = std::max(1, height);
    // Written as a negation so that NaN, too, becomes 1. A width of 101 at scale 1.5 gives 152
    // pixels (151.5 rounded up), while the picture's own width stays 101.
    if (!(scale > 1))
        scale = 1;
    mImpl->image = QImage(int(std::ceil(mImpl->width * scale)),
                          int(std::ceil(mImpl->height * scale)), QImage::Format_RGB32);
    mImpl->image.setDevicePixelRatio(scale);
    mImpl->image.fill(Qt::white);
}

// The surface is shared and was given the address of the image, so it must let go before Impl is
// destroyed.
Picture::~Picture() {
    if (mImpl->surface)
        mImpl->surface->Detach();
}

// Encodes into memory first, so a failed encoding never reaches the file. The mask is not part of
// what is saved.
bool Picture::SaveAsPNG(const FolderItem& file) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !Image().save(&buffer, "PNG"))
        return false;
    return Files::WriteAtomically(file, std::string(bytes.constData(), size_t(bytes.size())));
}

PicturePtr Picture::Open(const FolderItem& file) {
    QImage img;
    if (!file.Exists() || !img.load(QString::fromStdString(file.NativePath())) || img.isNull())
        return nullptr;
    // The 1 by 1 size is a placeholder: the image is replaced below while Impl's width and height
    // stay 1.
    auto p = std::make_shared<Picture>(1, 1);
    if (img.hasAlphaChannel()) {
        // Keep the colours as they are and carry the alpha in a mask.
        QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        QImage rgb(argb.size(), QImage::Format_RGB32);
        auto mask = std::make_shared<Picture>(argb.width(), argb.height());
        QImage& m = mask->Image();
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(rgb.scanLine(y));
            QRgb* mdst = reinterpret_cast<QRgb*>(m.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                int a = qAlpha(src[x]);
                // A wholly transparent pixel has no visible colour and is stored as white.
                dst[x] =
                    a ? qRgb(qRed(src[x]), qGreen(src[x]), qBlue(src[x])) : qRgb(255, 255, 255);
                // Alpha 64 becomes grey 191, and Composited turns it back with 255 - 191 = 64.
                int grey = 255 - a;
                mdst[x] = qRgb(grey, grey, grey);
            }
        }
        p->mImpl->image = rgb;
        p->mMask = mask;
    } else {
        p->mImpl->image = img.convertToFormat(QImage::Format_RGB32);
    }
    return p;
}

// At ratio 1 the image itself gives the size, which is right for opened files whose Impl size was
// never updated. For a scaled image the stored size is used, as the pixel count was rounded up.
int Picture::Width() const {
    const QImage& image = mImpl->image;
    return image.devicePixelRatio() == 1 ? image.width() : mImpl->width;
}
int Picture::Height() const {
    const QImage& image = mImpl->image;
    return image.devicePixelRatio() == 1 ? image.height() : mImpl->height;
}
double Picture::Scale() const {
    return mImpl->image.devicePixelRatio();
}

Graphics& Picture::GetGraphics() {
    if (!mImpl->graphics) {
        mImpl->surface = std::make_shared<GraphicsSurface>();
        // The image lives in Impl, so its address stays the same even when another QImage is
        // assigned to it.
        mImpl->surface->AttachImage(&mImpl->image, this);
        mImpl->graphics = std::make_unique<Graphics>(mImpl->surface);
    }
    return *mImpl->graphics;
}

// The change is marked when the reference is handed out, not when it is written to. Writing
// through a kept reference after a later Composited call would leave the old composite in use, so
// fetch the image again or call MarkChanged.
QImage& Picture::Image() {
    mImpl->Flush();
    MarkChanged();
    return mImpl->image;
}

const QImage& Picture::Image() const {
    mImpl->Flush();
    return mImpl->image;
}

PicturePtr Picture::Mask(bool create) {
    if (!mMask && create) {
        mMask = std::make_shared<Picture>(Width(), Height(), Scale());
        // A new picture starts white, which as a mask would hide everything; black leaves the
        // picture fully opaque.
        mMask->Image().fill(Qt::black);
    }
    return mMask;
}

void Picture::SetMask(const PicturePtr& mask) {
    mMask = mask;
    MarkChanged();
}

PicturePtr Picture::DarkCopy() const {
    auto copy = std::make_shared<Picture>(Width(), Height(), Scale());
    QImage& out = copy->Image();
    out = Image().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QColor c = QColor::fromRgb(row[x]);
            float h = 0, s = 0, l = 0;
            // Hue and saturation are kept and only the lightness is turned round, so a middle
            // lightness of 0.5 becomes 0.46.
            c.getHslF(&h, &s, &l);
            // White becomes a dark grey (0.16), black a light one (0.76).
            const float turned = 0.16F + (1.0F - l) * 0.6F;
            row[x] = QColor::fromHslF(h, s, turned).rgb();
        }
    }
    // The mask is shared, not copied: a later change to its pixels shows in both pictures.
    copy->SetMask(mMask);
    copy->Transparent = Transparent;
    // The pixels were written after Image() had marked the copy, so it is marked once more.
    copy->MarkChanged();
    return copy;
}

namespace {
// The image's pixel in the middle of the picture's unit at (x, y).
QPoint DevicePixel(const QImage& image, int x, int y) {
    const double scale = image.devicePixelRatio();
    if (scale == 1)
        return {x, y};
    // At scale 1.5, unit 2 has its middle at 2.5 * 1.5 = 3.75 and so reads pixel 3. The upper
    // limit keeps the last unit inside the image.
    return {std::min(image.width() - 1, int((x + 0.5) * scale)),
            std::min(image.height() - 1, int((y + 0.5) * scale))};
}
} // namespace

Color Picture::Pixel(int x, int y) const {
    const QImage& img = Image();
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return Color();
    return Color::FromRGB(img.pixel(DevicePixel(img, x, y)) & 0xFFFFFF);
}

// Gives 0 (clear) to 255 (opaque), with mask and Transparent taken into account; points outside
// the picture count as clear.
int Picture::Opacity(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    const QImage composite = Composited();
    return qAlpha(composite.pixel(DevicePixel(composite, x, y)));
}

QImage Picture::Composited() const {
    const Picture* mask = mMask.get();
    uint64_t maskVersion = mask ? mask->Version() : 0;
    // The kept image is reused only if the picture, the mask object, the mask's content and
    // Transparent are all as before. Transparent has no version of its own, so its value is
    // compared.
    if (mImpl->compositeVersion == mVersion && mImpl->compositeMask == mask &&
        mImpl->compositeMaskVersion == maskVersion && mImpl->compositeTransparent == Transparent)
        return mImpl->composite;

    QImage out = Image().convertToFormat(QImage::Format_ARGB32);
    const QImage* m = mask ? &mask->Image() : nullptr;
    const int width = out.width(), height = out.height();
    // Mask and picture are matched pixel by pixel from the top left, without scaling. A mask 10
    // pixels wide on a picture of 16 leaves columns 10 to 15 opaque.
    const int maskWidth = m ? std::min(m->width(), width) : 0;
    const int maskHeight = m ? m->height() : 0;
    const bool whiteIsClear = Transparent == 1;
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const QRgb* mline =
            (m && y < maskHeight) ? reinterpret_cast<const QRgb*>(m->constScanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            // White is transparent, black opaque; a mask smaller than the
            // picture leaves the rest opaque.
            uint32_t alpha = 255;
            if (mline && x < maskWidth)
                alpha = 255 - uint32_t(qGray(mline[x]));
            // Comes after the mask, so pure white turns clear even where the mask is opaque.
            if (whiteIsClear && (line[x] & 0xFFFFFF) == 0xFFFFFF)
                alpha = 0;
            line[x] = (line[x] & 0xFFFFFF) | (alpha << 24);
        }
    }
    mImpl->composite = out;
    mImpl->compositeVersion = mVersion;
    mImpl->compositeMask = mask;
    mImpl->compositeMaskVersion = maskVersion;
    mImpl->compositeTransparent = Transparent;
    return out;
}

// Makes a picture with the window's pixel scale, or none without a window, for an excessive size,
// or when the image could not be made. Callers must handle none.
PicturePtr BitmapForCaching(const Window* window, int width, int height) {
    if (!window)
        return nullptr;
    // A control not yet given its size still gets a (smallest) picture.
    width = std::max(1, width);
    // The limit applies to the area, not to each side: 20000 by 10000 passes, 20000 by 20000 does
    // not. The 64-bit product cannot overflow for int sizes.
    height = std::max(1, height);
    // Refuse sizes no screen shows rather than trying to allocate them.
    if (int64_t(width) * int64_t(height) > int64_t(16384) * 16384)
        return nullptr;
    const QWidget* widget = window->NativeWidget();
    const double scale = widget ? widget->devicePixelRatioF() : 1;
    auto p = std::make_shared<Picture>(width, height, scale);
    // Qt gives a null image when it cannot allocate one, so this has to be checked before the
    // picture is handed out.
    if (p->Image().isNull() || p->Width() != width || p->Height() != height)
        return nullptr;
    return p;
}
