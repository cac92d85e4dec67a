#pragma once
// Picture: an off-screen image that can be drawn into and drawn from. Its
// pixels are 32-bit RGB without alpha; a new picture is white.
//
// A picture may carry a mask, itself a picture: white is transparent, black
// opaque, greys in between (one convention for the whole program). A mask
// made on request starts all black, so a picture is opaque until something
// is drawn into its mask. A picture loaded from a file with an alpha channel
// gets a mask made from it.
//
// Transparent = 1 draws the picture's white pixels as transparent as well
// (the framework's transparency mode); 0 draws them as they are.
#include "platform/FolderItem.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

class Graphics;
class Picture;
class Window;
struct GraphicsSurface;
using PicturePtr = std::shared_ptr<Picture>;
class QImage;

class Picture : public Object {
public:
    // A new picture, white and opaque, of the given size (at least 1 x 1).
    // With a scale (a screen's device pixel ratio) above 1 it holds that
    // many pixels for each of its own, so that it is drawn sharp on such a
    // screen; its size, its drawing and its Pixel stay in its own units.
    Picture(int width, int height, double scale = 1);
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    const char* ClassName() const override { return "Picture"; }

    // Loads a PNG or BMP file; none when the file is missing or unreadable.
    static PicturePtr Open(const FolderItem& file);
    // Writes the picture (without its mask) as a PNG file, replacing the
    // file whole or not at all; False when it could not be written.
    bool SaveAsPNG(const FolderItem& file) const;

    int Width() const;
    int Height() const;
    // The device pixels of the picture's unit (1 for an ordinary picture).
    double Scale() const;

    // The drawing context on the picture (made on first use, kept).
    Graphics& GetGraphics();
    // The mask picture, made (all black: opaque) on first use; none until
    // then when create is false.
    PicturePtr Mask(bool create = true);
    void SetMask(const PicturePtr& mask);
    bool HasMask() const { return bool(mMask); }

    int Transparent = 0;

    // A copy for a dark scheme: each pixel's lightness turned over into the
    // dark range (light greys become dark ones, dark glyphs light), its hue
    // kept; the mask and transparency mode are the same.
    PicturePtr DarkCopy() const;

    // The colour of one pixel (0 when outside the picture).
    Color Pixel(int x, int y) const;
    // The opacity (0 transparent .. 255 opaque) that drawing gives the pixel,
    // from the mask and the transparency mode.
    int Opacity(int x, int y) const;

    // For the platform's implementation only.
    QImage& Image();
    const QImage& Image() const;
    // The image with the mask and transparency mode applied as alpha, for
    // drawing. Kept until the picture or its mask changes.
    QImage Composited() const;
    // True when drawing the picture needs its composited form.
    bool NeedsCompositing() const { return mMask || Transparent == 1; }
    // Counts changes of the pixels, so that kept composites can be renewed.
    uint64_t Version() const { return mVersion; }
    void MarkChanged() { ++mVersion; }

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    PicturePtr mMask;
    uint64_t mVersion = 0;
};

// An off-screen picture suited to caching the drawing of a control in that
// window, or none when it cannot be made (no window, no memory). It has the
// window's device pixel ratio as its scale, so that a control drawn through
// it is as sharp as one drawn on the screen.
PicturePtr BitmapForCaching(const Window* window, int width, int height);
