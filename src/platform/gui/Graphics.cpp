/*
 * Draws shapes, pictures and text through the one painter of a shared surface, and measures text
 * in the same cached fonts. Drawing passes through Begin, which compares the surface's recorded
 * painter state with this context and changes only what differs, because several contexts may draw
 * on one surface in turn. Code that alters the painter behind that record has to mark it invalid.
 * For text, Font turns the style fields into a FontEntry from a process-wide cache, and pointers
 * to these entries are kept by contexts, surfaces and prepared runs. Measuring needs no surface;
 * drawing without one does nothing.
 */
#include "platform/gui/Graphics.h"

#include "platform/gui/Fonts.h"
#include "platform/gui/GraphicsSurface.h"
#include "platform/gui/Picture.h"
#include "platform/gui/QtSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QRegularExpression>
#include <QStaticText>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <unordered_map>

void GraphicsSurface::Changed() {
    if (mOwner)
        mOwner->MarkChanged();
}

int GraphicsSurface::Width() const {
    // Without an image the surface has only the size it was given. With an owner the owner's units
    // count, as its image may hold more pixels than that.
    if (!mImage)
        return mWidth;
    return mOwner ? mOwner->Width() : mImage->width();
}

int GraphicsSurface::Height() const {
    if (!mImage)
        return mHeight;
    return mOwner ? mOwner->Height() : mImage->height();
}

Graphics::Graphics() = default;
Graphics::Graphics(std::shared_ptr<GraphicsSurface> surface) : mSurface(std::move(surface)) {}
Graphics::Graphics(const Graphics&) = default;
Graphics& Graphics::operator=(const Graphics&) = default;
Graphics::~Graphics() = default;

namespace {
// Element 0 is ignored and coordinates start at index 1: {0, 10, 20, 30, 40} gives (10,20) and
// (30,40). An x left without its y at the end is dropped.
QPolygon ToPolygon(const std::vector<int>& points) {
    QPolygon poly;
    for (size_t i = 1; i + 1 < points.size(); i += 2)
        poly << QPoint(points[i], points[i + 1]);
    return poly;
}
QPolygon ToPolygon(const std::vector<std::pair<int, int>>& points) {
    QPolygon poly;
    for (auto& p : points)
        poly << QPoint(p.first, p.second);
    return poly;
}
} // namespace

double Graphics::Width() const {
    // A clipped context reports the size asked of Clip, even where the visible part is smaller, so
    // that a layout does not depend on what shows.
    if (mClipped)
        return mWidth;
    return mSurface ? mSurface->Width() : 0;
}

double Graphics::Height() const {
    if (mClipped)
        return mHeight;
    return mSurface ? mSurface->Height() : 0;
}

bool Graphics::IsValid() const {
    return mSurface && mSurface->IsValid();
}

// One font of one style with its metrics, made once and kept for the run
// (the program uses a handful of styles).
struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
    double height, ascent, lineSpacing;
    // The widths of short texts measured in this font: an editor measures
    // the same words over and over (each edit measures its line's words
    // anew, and a paint measures what the caret placing measured just
    // before), and every measure lays the text out. Bounded: emptied when
    // full. Main thread only, as all drawing and measuring is.
    static constexpr size_t kMaxWidths = 4096, kMaxWidthText = 64;
    mutable std::unordered_map<std::string, double> widths;
    // Short texts of printable ASCII laid out once for drawing (a repaint
    // draws the same words again), kept the same way; none for an
    // underlined font.
    mutable std::unordered_map<std::string, QStaticText> runs;
    // Null means the text has to be drawn the general way. The pointer holds only until a later
    // call empties the map.
    const QStaticText* Run(const std::string& text) const;
    // The caret positions of short texts, kept the same way: placing the
    // caret in a word measures it once before the edit's line is coloured
    // again and once after, when the words are new objects with the same
    // text.
    static constexpr size_t kMaxCarets = 1024;
    mutable std::unordered_map<std::string, std::vector<double>> carets;
    // The heights are read from metrics, so metrics has to stay declared before them.
    explicit FontEntry(const QFont& f)
        : font(f), metrics(f), height(metrics.height()), ascent(metrics.ascent()),
          lineSpacing(metrics.lineSpacing()) {}
};

namespace {
// Made of the resolved family and pixel size, so different spellings share one entry: "" and
// "System" do, and so do sizes 0 and 9 of "System", both 12 pixels.
struct FontKey {
    std::string family;
    int pixels;
    bool bold, italic, underline;
    bool operator<(const FontKey& o) const {
        return std::tie(family, pixels, bold, italic, underline) <
               std::tie(o.family, o.pixels, o.bold, o.italic, o.underline);
    }
};

// The reference stays good for the whole run, as entries are held by pointer and not removed.
// Contexts and runs rely on this when they keep the address and compare it to tell fonts apart.
const FontEntry& LookUpFont(const std::string& name, double size, bool bold, bool italic,
                            bool underline) {
    // Never destroyed: contexts may measure text until the process ends.
    static auto* cache = new std::map<FontKey, std::unique_ptr<FontEntry>>;
    FontKey key{Fonts::ResolveFamily(name), Fonts::PixelSize(name, size), bold, italic, underline};
    auto it = cache->find(key);
    if (it != cache->end())
        return *it->second;
    QFont f(QtSupport::ToQ(key.family));
    f.setPixelSize(key.pixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Test mode: unhinted outlines measure the same on every machine.
    if (Fonts::Unhinted())
        f.setHintingPreference(QFont::PreferNoHinting);
    auto entry = std::make_unique<FontEntry>(f);
    // Taken before the entry is moved into the map; the object itself stays where it is.
    const FontEntry& ref = *entry;
    cache->emplace(std::move(key), std::move(entry));
    return ref;
}

// Caret positions of a laid-out text, one per code point boundary.
std::vector<double> CaretsOf(const QString& text, const QFont& font) {
    std::vector<double> out;
    out.reserve(size_t(text.size()) + 1);
    // The position before the first character, so a text of n code points gives n + 1 positions.
    out.push_back(0);
    if (text.isEmpty())
        return out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the whole text lies on the one line that is created.
    line.setLineWidth(1e9);
    layout.endLayout();
    // Steps over both halves of a surrogate pair at once, so that no caret falls inside a
    // character: a letter, an emoji and a letter are four UTF-16 units but give four positions,
    // not five.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            ++i;
        out.push_back(i + 1 == text.size() ? line.naturalTextWidth() : line.cursorToX(int(i + 1)));
    }
    return out;
}
} // namespace

// A run's prepared form for one font.
struct TextRun::Prepared {
    // The font that the static text, width and carets were made for; text alone outlives a change
    // of font.
    const FontEntry* font = nullptr;
    QString text;
    QStaticText staticText;
    double width = 0;
    bool hasCarets = false;
    std::vector<double> carets;
};

// Hands back the painter set up for this context, or null when there is nothing to draw on. With
// forText the pen and brush are left alone, and PrepareText then sets the font and pen.
QPainter* Graphics::Begin(bool forText) const {
    if (!mSurface)
        return nullptr;
    QPainter* p = mSurface->Painter();
    if (!p)
        return nullptr;
    GraphicsSurface::State& st = mSurface->mState;
    // Nothing is known of the painter here, so all of it is set anew. The fresh State also forgets
    // font and pen, which makes the next text set both again.
    if (!st.valid) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setOpacity(1.0);
        p->setClipping(false);
        p->setTransform(QTransform::fromTranslate(mOriginX, mOriginY));
        st = GraphicsSurface::State();
        st.valid = true;
        st.originX = mOriginX;
        st.originY = mOriginY;
    }
    QRect clip(mClipX, mClipY, mClipW, mClipH);
    if (st.clipped != mClipped || (mClipped && st.clip != clip)) {
        // The clip is set in the surface's coordinates.
        p->resetTransform();
        // Records that the transform is now the identity. A context whose origin is, say, (10,5)
        // then differs from the record, and the test below moves the painter back there.
        st.originX = st.originY = 0;
        if (mClipped)
            p->setClipRect(clip);
        else
            p->setClipping(false);
        st.clipped = mClipped;
        st.clip = clip;
    }
    if (st.originX != mOriginX || st.originY != mOriginY) {
        p->setTransform(QTransform::fromTranslate(mOriginX, mOriginY));
        st.originX = mOriginX;
        st.originY = mOriginY;
    }
    // Outlines and fills start from no pen and no brush; text keeps the pen
    // it set last when the colour is the same.
    if (!forText) {
        p->setBrush(Qt::NoBrush);
        p->setPen(Qt::NoPen);
        st.penValid = false;
    }
    // Runs for each drawing call that gets a painter, text included, and before the pixels are
    // written.
    mSurface->Changed();
    return p;
}

// The style fields can be assigned directly at any time, so each call compares them with the
// values the kept entry was found for, and looks the font up again only after a change.
const FontEntry& Graphics::Font() const {
    if (!mFont || mFontSize != TextSize || mFontBold != Bold || mFontItalic != Italic ||
        mFontUnderline != Underline || mFontName != TextFont) {
        mFont = &LookUpFont(TextFont, TextSize, Bold, Italic, Underline);
        mFontName = TextFont;
        mFontSize = TextSize;
        mFontBold = Bold;
        mFontItalic = Italic;
        mFontUnderline = Underline;
    }
    return *mFont;
}

// Call after Begin(true), which makes the recorded state true. The record belongs to the surface,
// so contexts that draw in turn with the same font and colour do not set them again.
void Graphics::PrepareText(QPainter* p, const FontEntry& font) const {
    GraphicsSurface::State& st = mSurface->mState;
    if (st.font != &font) {
        p->setFont(font.font);
        st.font = &font;
    }
    QColor c = QtSupport::ToQ(ForeColor);
    if (!st.penValid || st.pen != c) {
        p->setPen(c);
        st.pen = c;
        st.penValid = true;
    }
}

// Empty sizes return before Begin, so the surface is not reported as changed for nothing.
void Graphics::FillPixels(int x, int y, int width, int height, Color c) const {
    if (width <= 0 || height <= 0)
        return;
    if (QPainter* p = Begin())
        p->fillRect(QRect(x, y, width, height), QtSupport::ToQ(c));
}

void Graphics::FillRect(int x, int y, int width, int height) {
    FillPixels(x, y, width, height, ForeColor);
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || PenWidth <= 0 || PenHeight <= 0)
        return;
    // The two sides would meet or overlap, so the frame is the whole rectangle.
    if (width <= 2 * PenWidth || height <= 2 * PenHeight) {
        FillPixels(x, y, width, height, ForeColor);
        return;
    }
    // The frame lies inside the rectangle, and the sides leave out the corners so that no pixel is
    // painted twice. For 10 by 6 with a pen of 1, top and bottom are 10 by 1 and the sides are 1
    // by 4, starting one pixel down.
    FillPixels(x, y, width, PenHeight, ForeColor);
    FillPixels(x, y + height - PenHeight, width, PenHeight, ForeColor);
    FillPixels(x, y + PenHeight, PenWidth, height - 2 * PenHeight, ForeColor);
    FillPixels(x + width - PenWidth, y + PenHeight, PenWidth, height - 2 * PenHeight, ForeColor);
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    // The background colour is read from the surface before Begin could find it missing.
    if (!mSurface)
        return;
    FillPixels(x, y, width, height, QtSupport::FromQ(mSurface->Background()));
}

// The pen is a rectangle that reaches right and down from each point of the line, not one centred
// on it.
void Graphics::PenLine(int x1, int y1, int x2, int y2) const {
    int pw = PenWidth, ph = PenHeight;
    if (pw <= 0 || ph <= 0)
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    QColor c = QtSupport::ToQ(ForeColor);
    if (x1 == x2 || y1 == y2) {
        // Both ends are covered, in either direction: from x 2 to 5 with a pen of 1 the width is 3
        // + 1, pixels 2 to 5.
        p->fillRect(QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + pw,
                          std::abs(y2 - y1) + ph),
                    c);
        return;
    }
    // Bresenham: every pixel the line passes, both ends included.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    // dy is kept negative, so err weighs the steps in x against those in y by plain addition. From
    // (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    for (;;) {
        p->fillRect(QRect(x, y, pw, ph), c);
        if (x == x2 && y == y2)
            break;
        // Taken once for both tests, so that the step in x does not sway the one in y; when both
        // pass, the line moves diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    PenLine(x1, y1, x2, y2);
}

void Graphics::DrawPolyline(const std::vector<std::pair<double, double>>& points, bool dashed) {
    if (points.size() < 2 || PenWidth <= 0)
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    QPen pen(QtSupport::ToQ(ForeColor), std::max(1, PenWidth));
    // The width stays in device pixels whatever the transform.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);
    // Qt counts dash lengths in pen widths. Dividing keeps the pattern's pixel lengths the same
    // for thicker pens: at width 2 the entries are 2.5 and 2.
    if (dashed)
        pen.setDashPattern({5.0 / pen.widthF(), 4.0 / pen.widthF()});
    p->setPen(pen);
    QPolygonF line;
    line.reserve(qsizetype(points.size()));
    // Pixel centres: the line covers the pixels it passes, as DrawLine's.
    for (const auto& [x, y] : points)
        line.append(QPointF(x + 0.5, y + 0.5));
    p->drawPolyline(line);
}

void Graphics::FillOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    if (QPainter* p = Begin()) {
        p->setBrush(QtSupport::ToQ(ForeColor));
        p->drawEllipse(QRectF(x, y, width, height));
    }
}

void Graphics::DrawOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || PenWidth <= 0)
        return;
    if (QPainter* p = Begin()) {
        // The thinner side of the pen counts, but at least 1, so a PenHeight of 0 still gives an
        // outline.
        int pen = std::max(1, std::min(PenWidth, PenHeight));
        QPen qpen(QtSupport::ToQ(ForeColor), pen);
        qpen.setCosmetic(pen == 1);
        p->setPen(qpen);
        // Qt centres a stroke on its path. A thick pen is therefore set in by half: width 20 with
        // a pen of 4 puts the path at x + 2, 16 wide, and the stroke fills x to x + 20. A
        // one-pixel outline needs one less in width and height, or it would reach a pixel past the
        // rectangle.
        if (pen == 1)
            p->drawEllipse(QRect(x, y, width - 1, height - 1));
        else
            p->drawEllipse(QRectF(x + pen / 2.0, y + pen / 2.0, width - pen, height - pen));
    }
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight) {
    if (width <= 0 || height <= 0)
        return;
    if (QPainter* p = Begin()) {
        p->setBrush(QtSupport::ToQ(ForeColor));
        // The oval sizes are the full width and height of a corner's ellipse; Qt takes radii,
        // hence the halves.
        p->drawRoundedRect(QRectF(x, y, width, height), ovalWidth / 2.0, ovalHeight / 2.0);
    }
}

// The outline is one pixel thick for whatever PenWidth above zero, and the size is one less for
// the same reason as in DrawOval.
void Graphics::DrawRoundRect(int x, int y, int width, int height, int ovalWidth, int ovalHeight) {
    if (width <= 0 || height <= 0 || PenWidth <= 0)
        return;
    if (QPainter* p = Begin()) {
        QPen qpen(QtSupport::ToQ(ForeColor), 1);
        qpen.setCosmetic(true);
        p->setPen(qpen);
        p->drawRoundedRect(QRect(x, y, width - 1, height - 1), ovalWidth / 2.0, ovalHeight / 2.0);
    }
}

namespace {
// The outline in the fill's own colour adds the edge pixels that a fill alone leaves out on some
// sides. By the odd-even rule, a part enclosed twice stays empty, as the middle of a five-pointed
// star drawn in one stroke.
void FillQPolygon(QPainter* p, const QPolygon& poly, const QColor& c) {
    QPen pen(c, 1);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setBrush(c);
    p->drawPolygon(poly, Qt::OddEvenFill);
}
} // namespace

void Graphics::FillPolygon(const std::vector<int>& points) {
    QPolygon poly = ToPolygon(points);
    if (poly.isEmpty())
        return;
    if (QPainter* p = Begin())
        FillQPolygon(p, poly, QtSupport::ToQ(ForeColor));
}

void Graphics::FillPolygon(const std::vector<std::pair<int, int>>& points) {
    QPolygon poly = ToPolygon(points);
    if (poly.isEmpty())
        return;
    if (QPainter* p = Begin())
        FillQPolygon(p, poly, QtSupport::ToQ(ForeColor));
}

void Graphics::DrawPolygon(const std::vector<int>& points) {
    QPolygon poly = ToPolygon(points);
    for (int i = 0; i < poly.size(); ++i) {
        // The modulo closes the shape: three points give the edges 0-1, 1-2 and 2-0. A single
        // point is joined to itself and shows as one dot of the pen's size.
        QPoint a = poly[i], b = poly[(i + 1) % poly.size()];
        PenLine(a.x(), a.y(), b.x(), b.y());
    }
}

void Graphics::DrawPolygon(const std::vector<std::pair<int, int>>& points) {
    // The leading 0 fills the place that the flat form skips: (1,2) and (3,4) become {0, 1, 2, 3,
    // 4}.
    std::vector<int> framed{0};
    for (auto& p : points) {
        framed.push_back(p.first);
        framed.push_back(p.second);
    }
    DrawPolygon(framed);
}

namespace {
// The image to draw for a picture: its composite when a mask or the
// transparency mode is in play, else its own pixels.
QImage DrawableImage(const Picture& picture) {
    return picture.NeedsCompositing() ? picture.Composited() : picture.Image();
}
} // namespace

void Graphics::DrawPicture(const PicturePtr& picture, double x, double y) {
    if (!picture)
        return;
    QImage img = DrawableImage(*picture);
    if (QPainter* p = Begin())
        p->drawImage(QPointF(x, y), img);
}

void Graphics::DrawPicture(const PicturePtr& picture, double x, double y, double width,
                           double height) {
    if (!picture)
        return;
    DrawPicture(picture, x, y, width, height, 0, 0, picture->Width(), picture->Height());
}

void Graphics::DrawPicture(const PicturePtr& picture, double x, double y, double width,
                           double height, double sourceX, double sourceY, double sourceWidth,
                           double sourceHeight) {
    if (!picture || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    QImage img = DrawableImage(*picture);
    // The source is in the picture's units; its image may hold more pixels.
    const double scale = img.devicePixelRatio();
    if (QPainter* p = Begin())
        p->drawImage(
            QRectF(x, y, width, height), img,
            QRectF(sourceX * scale, sourceY * scale, sourceWidth * scale, sourceHeight * scale));
}

void Graphics::DrawRotatedPicture(const PicturePtr& picture, double radians, double centreX,
                                  double centreY) {
    if (!picture)
        return;
    QImage img = DrawableImage(*picture);
    if (QPainter* p = Begin()) {
        // Works on top of the origin that Begin set. Drawing from minus half the picture's size
        // puts its middle on the given centre, and since y grows downwards a positive angle turns
        // clockwise.
        p->translate(centreX, centreY);
        p->rotate(radians * 180.0 / std::numbers::pi);
        p->drawImage(QPointF(-picture->Width() / 2.0, -picture->Height() / 2.0), img);
        mSurface->mState.valid = false; // the transform is no longer the origin's
    }
}

namespace {
// Greedy word wrap into lines no wider than width (a word wider than the
// line stands on a line of its own).
QStringList WrapLines(const QString& text, const QFontMetricsF& fm, double width) {
    QStringList lines;
    // "\r\n" stands first in the pattern so that the pair counts as one break, not two.
    for (const QString& para : text.split(QRegularExpression("\r\n|\r|\n"))) {
        QString line;
        // Splitting keeps empty parts, so a double space inside a line survives, while spaces at
        // the start of a line are lost because an empty line takes the next word without a space.
        for (const QString& word : para.split(' ')) {
            QString candidate = line.isEmpty() ? word : line + ' ' + word;
            // The test for an empty line keeps a word that is too wide from leaving an empty line
            // before it.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        // An empty paragraph adds an empty line, so blank lines keep their height, and even an
        // empty text gives one line.
        lines << line;
    }
    return lines;
}
} // namespace

const QStaticText* FontEntry::Run(const std::string& text) const {
    if (text.size() > kMaxWidthText || font.underline())
        return nullptr;
    if (auto it = runs.find(text); it != runs.end())
        return &it->second;
    // Printable ASCII only: no line breaks, tabs, scripts of another
    // direction or fallback faces, for which the laid-out form could differ.
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F)
            return nullptr;
    // Emptying destroys the runs handed out earlier; DrawString draws with its pointer at once and
    // does not keep it.
    if (runs.size() >= kMaxWidths)
        runs.clear();
    QStaticText run(QtSupport::ToQ(text));
    run.setTextFormat(Qt::PlainText);
    // Prepared for no transform, which suits drawing through Begin, since that only moves the
    // origin.
    run.prepare(QTransform(), font);
    return &runs.emplace(text, std::move(run)).first->second;
}

// y is the baseline of the first line. With condense the text stays on one line and is cut to
// wrapWidth with an ellipsis; otherwise a wrapWidth above zero wraps it, and zero or less draws it
// on one line.
void Graphics::DrawString(const std::string& text, double x, double y, double wrapWidth,
                          bool condense) {
    if (text.empty())
        return;
    if (condense && wrapWidth <= 0)
        return;
    QPainter* p = Begin(true);
    if (!p)
        return;
    const FontEntry& font = Font();
    PrepareText(p, font);
    if (!condense && wrapWidth <= 0) {
        // A static text is placed by its top-left corner.
        if (const QStaticText* run = font.Run(text)) {
            // With the baseline at 50 and an ascent of 11, the top is 39.
            p->drawStaticText(QPointF(x, y - font.ascent), *run);
            return;
        }
    }
    QString q = QtSupport::ToQ(text);
    if (condense) {
        p->drawText(QPointF(x, y), font.metrics.elidedText(q, Qt::ElideRight, wrapWidth));
    } else if (wrapWidth > 0) {
        double baseline = y;
        for (const QString& line : WrapLines(q, font.metrics, wrapWidth)) {
            p->drawText(QPointF(x, baseline), line);
            baseline += font.lineSpacing;
        }
    } else {
        p->drawText(QPointF(x, y), q);
    }
}

double Graphics::StringWidth(const std::string& text) const {
    if (text.empty())
        return 0;
    const FontEntry& font = Font();
    // The limit counts bytes, so text beyond ASCII can reach it with fewer characters. Longer
    // texts are measured each time and not kept.
    if (text.size() > FontEntry::kMaxWidthText)
        return font.metrics.horizontalAdvance(QtSupport::ToQ(text));
    if (auto it = font.widths.find(text); it != font.widths.end())
        return it->second;
    if (font.widths.size() >= FontEntry::kMaxWidths)
        font.widths.clear();
    const double w = font.metrics.horizontalAdvance(QtSupport::ToQ(text));
    font.widths.emplace(text, w);
    return w;
}

double Graphics::StringHeight(const std::string& text, double wrapWidth) const {
    const FontEntry& font = Font();
    if (text.empty() || wrapWidth <= 0)
        return font.height;
    // Wraps as DrawString does, so the height fits the lines that it draws.
    const auto lines = WrapLines(QtSupport::ToQ(text), font.metrics, wrapWidth);
    const double n = double(std::max<qsizetype>(1, lines.size()));
    // The first line takes the font's height and each further one the line spacing: three lines at
    // height 14 and spacing 15 make 14 + 2 * 15 = 44.
    return font.height + (n - 1) * font.lineSpacing;
}

double Graphics::TextHeight() const {
    return Font().height;
}
double Graphics::TextAscent() const {
    return Font().ascent;
}

// Brings the run's stored form up to date for the current font and is shared by drawing, width and
// carets. Later calls check only the font, so the run's text is taken as fixed once it is
// prepared.
TextRun::Prepared& Graphics::Prepare(const TextRun& run) const {
    const FontEntry& font = Font();
    auto& prep = run.mPrepared;
    if (!prep) {
        prep = std::make_shared<TextRun::Prepared>();
        prep->text = QtSupport::ToQ(run.mText);
        prep->staticText.setTextFormat(Qt::PlainText);
        prep->staticText.setText(prep->text);
    }
    // Comparing addresses is enough, because LookUpFont gives one lasting entry for each style.
    if (prep->font != &font) {
        prep->font = &font;
        prep->staticText.prepare(QTransform(), font.font);
        prep->width = font.metrics.horizontalAdvance(prep->text);
        // Old carets belong to the former font. They are not remade here but in CaretPositions, so
        // a run that is only drawn does not pay for them.
        prep->hasCarets = false;
        prep->carets.clear();
    }
    return *prep;
}

void Graphics::DrawTextRun(const TextRun& run, double x, double y) {
    if (run.Empty())
        return;
    QPainter* p = Begin(true);
    if (!p)
        return;
    TextRun::Prepared& prep = Prepare(run);
    PrepareText(p, *prep.font);
    // A static text is placed by its top-left corner.
    p->drawStaticText(QPointF(x, y - prep.font->ascent), prep.staticText);
}

double Graphics::TextRunWidth(const TextRun& run) const {
    if (run.Empty())
        return 0;
    return Prepare(run).width;
}

// Returns a copy, since the kept positions go when the map is emptied.
std::vector<double> Graphics::CaretPositions(const std::string& text) const {
    const FontEntry& font = Font();
    if (text.size() > FontEntry::kMaxWidthText)
        return CaretsOf(QtSupport::ToQ(text), font.font);
    if (auto it = font.carets.find(text); it != font.carets.end())
        return it->second;
    if (font.carets.size() >= FontEntry::kMaxCarets)
        font.carets.clear();
    return font.carets.emplace(text, CaretsOf(QtSupport::ToQ(text), font.font)).first->second;
}

// The reference points into the run's stored form, so it holds only until the run is prepared in
// another font or that form goes.
const std::vector<double>& Graphics::CaretPositions(const TextRun& run) const {
    TextRun::Prepared& prep = Prepare(run);
    if (!prep.hasCarets) {
        prep.carets = CaretsOf(prep.text, prep.font->font);
        prep.hasCarets = true;
    }
    return prep.carets;
}

// The new context shares the surface and starts with this one's style. Its origin moves, and its
// clip is kept in surface coordinates, cut to the present clip: from origin and clip corner
// (10,10) with a clip of 50 by 50, Clip(5, 5, 100, 100) gives origin (15,15) and a clip of 45 by
// 45, while Width stays 100.
Graphics Graphics::Clip(int x, int y, int width, int height) const {
    Graphics g(*this);
    int ax = mOriginX + x, ay = mOriginY + y;
    QRect r(ax, ay, std::max(0, width), std::max(0, height));
    if (mClipped)
        r = r.intersected(QRect(mClipX, mClipY, mClipW, mClipH));
    g.mOriginX = ax;
    g.mOriginY = ay;
    // Set even when nothing is left of the clip: an empty clip lets no drawing through, whereas no
    // clip would let all of it through.
    g.mClipped = true;
    g.mClipX = r.x();
    g.mClipY = r.y();
    g.mClipW = r.width();
    g.mClipH = r.height();
    g.mWidth = std::max(0, width);
    g.mHeight = std::max(0, height);
    return g;
}

Color Graphics::WindowFillColor() {
    // The palette comes from the application object, so a fixed grey stands in before there is
    // one; StandardTextColor falls back to black likewise.
    if (!QGuiApplication::instance())
        return Color(0xEF, 0xEF, 0xEF);
    return QtSupport::FromQ(QGuiApplication::palette().color(QPalette::Window));
}

Color Graphics::StandardTextColor() {
    if (!QGuiApplication::instance())
        return Color(0, 0, 0);
    return QtSupport::FromQ(QGuiApplication::palette().color(QPalette::WindowText));
}
