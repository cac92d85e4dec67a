#pragma once
// Graphics: a drawing context on a picture or, during a paint, on a control.
// Coordinates are pixels from the context's top-left corner, x to the right
// and y down. The rules are those the program's drawing code is written to:
// - The pen is PenWidth x PenHeight pixels and hangs below and to the right
//   of the point it stands on; a line includes both of its end points.
// - FillRect(x, y, w, h) covers the columns x .. x+w-1 and the rows
//   y .. y+h-1; DrawRect draws the frame just inside that area.
// - Text is drawn at a baseline, in TextFont at TextSize (points at 96 dots
//   per inch; 0 is the font's default size). The names "System" and
//   "SmallSystem" mean the default face, "Monospace" the monospace one (see
//   Fonts.h). Widths are measured in the same font as the drawing. Fonts and
//   their metrics are made once per style and kept; a context changes the
//   painter's state only where it differs from what the last drawing set.
// - Pictures are drawn through their masks (white transparent, black opaque)
//   and, scaled, with the nearest pixel (no smoothing).
// A context on a control is valid only while that control paints; used
// later, it draws nothing and measures text all the same.
#include "platform/Variant.h"
#include "platform/gui/Picture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct GraphicsSurface;
struct FontEntry;
class QPainter;
class QFont;
class Graphics;

// A run of text kept ready for drawing many times, in one colour at a time:
// its shaping and measures are made once for the font it is drawn in (and
// again only when it is drawn or measured in another). Copies share that
// prepared form; a run is cheap to keep per line segment of an editor.
class TextRun {
public:
    TextRun() = default;
    explicit TextRun(std::string text) : mText(std::move(text)) {}
    const std::string& Text() const { return mText; }
    bool Empty() const { return mText.empty(); }

private:
    friend class Graphics;
    struct Prepared;
    std::string mText;
    mutable std::shared_ptr<Prepared> mPrepared;
};

class Graphics {
public:
    // A context that draws nowhere.
    Graphics();
    // For the platform's implementation: a context on a surface.
    explicit Graphics(std::shared_ptr<GraphicsSurface> surface);
    Graphics(const Graphics&);
    Graphics& operator=(const Graphics&);
    ~Graphics();

    Color ForeColor;
    int PenWidth = 1;
    int PenHeight = 1;
    std::string TextFont = "System";
    double TextSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    double Width() const;
    double Height() const;
    // False once the picture or the paint behind the context has gone.
    bool IsValid() const;

    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    // Fills with the surface's background: white on a picture, the window
    // colour on a control.
    void ClearRect(int x, int y, int width, int height);
    void DrawLine(int x1, int y1, int x2, int y2);
    void FillOval(int x, int y, int width, int height);
    void DrawOval(int x, int y, int width, int height);
    void FillRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight);
    void DrawRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight);
    // Points in the framework's layout: element 0 holds no coordinate, point
    // k (from 1) is at elements 2k-1 (x) and 2k (y); the last point joins the
    // first. The fill includes the outline.
    void FillPolygon(const std::vector<int>& points);
    void DrawPolygon(const std::vector<int>& points);
    // The same with a plain list of (x, y) points.
    void FillPolygon(const std::vector<std::pair<int, int>>& points);
    void DrawPolygon(const std::vector<std::pair<int, int>>& points);
    // An open line through the points in ForeColor, PenWidth wide (dashed:
    // 5 pixels drawn, 4 left out), drawn by the engine in one call and clipped
    // there, so a long line costs what shows of it. Its pixels may differ by
    // one at the ends from DrawLine's, which keeps the pen's rule exactly.
    void DrawPolyline(const std::vector<std::pair<double, double>>& points, bool dashed = false);

    // The picture at its own size with its top-left corner at (x, y).
    void DrawPicture(const PicturePtr& picture, double x, double y);
    // The whole picture scaled into the rectangle (x, y, width, height).
    void DrawPicture(const PicturePtr& picture, double x, double y, double width, double height);
    // The source rectangle of the picture scaled into the destination one.
    void DrawPicture(const PicturePtr& picture, double x, double y, double width, double height,
                     double sourceX, double sourceY, double sourceWidth, double sourceHeight);
    // The picture turned by radians about its centre (positive turns
    // clockwise on screen), drawn with its centre at (centreX, centreY).
    void DrawRotatedPicture(const PicturePtr& picture, double radians, double centreX,
                            double centreY);

    // Draws text with its baseline at y. wrapWidth > 0 wraps the text into
    // lines of that width, or with condense shortens it to one line of that
    // width ending in an ellipsis; wrapWidth <= 0 draws one line, except that
    // condensing into no width draws nothing.
    void DrawString(const std::string& text, double x, double y, double wrapWidth = 0,
                    bool condense = false);
    double StringWidth(const std::string& text) const;
    // The height of the text as DrawString lays it out wrapped at wrapWidth
    // (one line when wrapWidth <= 0): its lines times the line spacing.
    double StringHeight(const std::string& text, double wrapWidth) const;
    double TextHeight() const;
    double TextAscent() const;

    // A prepared run drawn with its baseline at y, in ForeColor and the
    // context's font; its width in that font.
    void DrawTextRun(const TextRun& run, double x, double y);
    double TextRunWidth(const TextRun& run) const;
    // Every caret position of the text in one call, for pixel-to-character
    // mapping: element i is the x (from the text's start) of the caret
    // before character i (a code point), the last element (index: the
    // number of characters) the caret after the last one, which is the
    // text's width. An empty text gives {0}.
    std::vector<double> CaretPositions(const std::string& text) const;
    // The same for a run, kept with it for its font.
    const std::vector<double>& CaretPositions(const TextRun& run) const;

    // A context on the rectangle (x, y, width, height) of this one: its own
    // origin at that corner, drawing clipped to that rectangle (and to this
    // context's own clip), with this context's pen and font.
    Graphics Clip(int x, int y, int width, int height) const;

    // The platform's colours.
    static Color WindowFillColor();
    static Color StandardTextColor();

private:
    // The painter set to this context's origin and clip; for shapes also
    // with no pen and no brush (text keeps the pen it set last).
    QPainter* Begin(bool forText = false) const;
    // The current style's font and metrics, from the shared cache; looked
    // up again only when the style fields change.
    const FontEntry& Font() const;
    // Sets the painter's font and pen for text when they differ.
    void PrepareText(QPainter* p, const FontEntry& font) const;
    TextRun::Prepared& Prepare(const TextRun& run) const;
    void FillPixels(int x, int y, int width, int height, Color c) const;
    void PenLine(int x1, int y1, int x2, int y2) const;

    std::shared_ptr<GraphicsSurface> mSurface;
    int mOriginX = 0, mOriginY = 0;
    // The clip in the surface's coordinates, when there is one.
    bool mClipped = false;
    int mClipX = 0, mClipY = 0, mClipW = 0, mClipH = 0;
    // A clipped context's own size.
    int mWidth = 0, mHeight = 0;
    // The style the cached font was looked up for.
    mutable const FontEntry* mFont = nullptr;
    mutable std::string mFontName;
    mutable double mFontSize = 0;
    mutable bool mFontBold = false, mFontItalic = false, mFontUnderline = false;
};
