#pragma once
// Picture: an off-screen image that can be drawn into and drawn from.
// A picture may carry a mask: white is transparent, black opaque, greys in
// between (one convention for the whole program).
#include "platform/FolderItem.h"
#include "platform/Variant.h"

#include <memory>
#include <string>

class Graphics;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;
class QImage;

class Picture : public Object {
public:
    // A new picture, white and opaque, of the given size.
    Picture(int width, int height);
    ~Picture() override;
    const char* ClassName() const override { return "Picture"; }

    // Loads a PNG or BMP file; none when the file is missing or unreadable.
    static PicturePtr Open(const FolderItem& file);

    int Width() const;
    int Height() const;

    // The drawing context on the picture (made on first use, kept).
    Graphics& GetGraphics();
    // The mask picture, made (all black: opaque) on first use; none until
    // then when create is false.
    PicturePtr Mask(bool create = true);
    void SetMask(const PicturePtr& mask);
    bool HasMask() const { return bool(mMask); }

    // The colour of one pixel (0 when outside the picture).
    Color Pixel(int x, int y) const;

    // For the platform's implementation only.
    QImage& Image();
    const QImage& Image() const;
    // The image with the mask applied as alpha, for drawing.
    QImage Composited() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    PicturePtr mMask;
};
