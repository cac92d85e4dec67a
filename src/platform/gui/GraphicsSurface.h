#pragma once
// What a Graphics draws on, for the platform's implementation only: a
// picture's image, painted through a painter that is begun on first use and
// ended whenever the image is read; or a control's painter, valid only while
// the control paints. Contexts that outlive their surface draw nothing.
#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>

class Picture;
struct FontEntry;

struct GraphicsSurface {
    // What the painter was last set to by a drawing context, so that the
    // next one changes only what differs. Invalid until the painter's first
    // use and again after anything that set other state.
    struct State {
        bool valid = false;
        int originX = 0, originY = 0;
        bool clipped = false;
        QRect clip;
        const FontEntry* font = nullptr;
        bool penValid = false;
        QColor pen;
    };
    State mState;

    ~GraphicsSurface() { End(); }

    void AttachImage(QImage* image, Picture* owner) {
        mImage = image;
        mOwner = owner;
        mBackground = Qt::white;
    }
    // A control's painter for the length of one paint.
    void AttachPainter(QPainter* painter, int width, int height, QColor background) {
        mState = State();
        mScreen = painter;
        mWidth = width;
        mHeight = height;
        mBackground = background;
    }
    // The picture or the paint has gone: the surface draws nothing more.
    void Detach() {
        End();
        mImage = nullptr;
        mOwner = nullptr;
        mScreen = nullptr;
        mWidth = mHeight = 0;
    }

    QPainter* Painter() {
        if (mScreen)
            return mScreen;
        if (!mImage)
            return nullptr;
        if (!mImagePainter.isActive()) {
            mImagePainter.begin(mImage);
            mState = State();
        }
        return &mImagePainter;
    }
    // Ends the picture's painter so its image can be read or replaced.
    void End() {
        if (mImagePainter.isActive())
            mImagePainter.end();
    }
    void Changed();

    bool IsValid() const { return mScreen || mImage; }
    // In the picture's own units (a scaled picture's image holds more).
    int Width() const;
    int Height() const;
    QColor Background() const { return mBackground; }
    Picture* Owner() const { return mOwner; }

private:
    QImage* mImage = nullptr;
    Picture* mOwner = nullptr;
    QPainter* mScreen = nullptr;
    QPainter mImagePainter;
    int mWidth = 0, mHeight = 0;
    QColor mBackground = Qt::white;
};
