#include "platform/gui/Graphics.h"

#include "platform/gui/Fonts.h"
#include "platform/gui/GraphicsSurface.h"
#include "platform/gui/QtSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

void GraphicsSurface::Changed() {
    if (mOwner)
        mOwner->MarkChanged();
}

Graphics::Graphics() = default;
Graphics::Graphics(std::shared_ptr<GraphicsSurface> surface) : mSurface(std::move(surface)) {}
Graphics::Graphics(const Graphics&) = default;
Graphics& Graphics::operator=(const Graphics&) = default;
Graphics::~Graphics() = default;

namespace {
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

QPainter* Graphics::Begin() const {
    if (!mSurface)
        return nullptr;
    QPainter* p = mSurface->Painter();
    if (!p)
        return nullptr;
    p->resetTransform();
    if (mClipped)
        p->setClipRect(QRect(mClipX, mClipY, mClipW, mClipH));
    else
        p->setClipping(false);
    p->translate(mOriginX, mOriginY);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setOpacity(1.0);
    p->setBrush(Qt::NoBrush);
    p->setPen(Qt::NoPen);
    mSurface->Changed();
    return p;
}

QFont Graphics::CurrentFont() const {
    QFont f(QtSupport::ToQ(Fonts::ResolveFamily(TextFont)));
    f.setPixelSize(Fonts::PixelSize(TextFont, TextSize));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    // Unhinted outlines measure the same on every machine.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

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
    if (width <= 2 * PenWidth || height <= 2 * PenHeight) {
        FillPixels(x, y, width, height, ForeColor);
        return;
    }
    FillPixels(x, y, width, PenHeight, ForeColor);
    FillPixels(x, y + height - PenHeight, width, PenHeight, ForeColor);
    FillPixels(x, y + PenHeight, PenWidth, height - 2 * PenHeight, ForeColor);
    FillPixels(x + width - PenWidth, y + PenHeight, PenWidth, height - 2 * PenHeight, ForeColor);
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    if (!mSurface)
        return;
    FillPixels(x, y, width, height, QtSupport::FromQ(mSurface->Background()));
}

void Graphics::PenLine(int x1, int y1, int x2, int y2) const {
    int pw = PenWidth, ph = PenHeight;
    if (pw <= 0 || ph <= 0)
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    QColor c = QtSupport::ToQ(ForeColor);
    if (x1 == x2 || y1 == y2) {
        p->fillRect(QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + pw,
                          std::abs(y2 - y1) + ph),
                    c);
        return;
    }
    // Bresenham: every pixel the line passes, both ends included.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    for (;;) {
        p->fillRect(QRect(x, y, pw, ph), c);
        if (x == x2 && y == y2)
            break;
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
        int pen = std::max(1, std::min(PenWidth, PenHeight));
        QPen qpen(QtSupport::ToQ(ForeColor), pen);
        qpen.setCosmetic(pen == 1);
        p->setPen(qpen);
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
        p->drawRoundedRect(QRectF(x, y, width, height), ovalWidth / 2.0, ovalHeight / 2.0);
    }
}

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
        QPoint a = poly[i], b = poly[(i + 1) % poly.size()];
        PenLine(a.x(), a.y(), b.x(), b.y());
    }
}

void Graphics::DrawPolygon(const std::vector<std::pair<int, int>>& points) {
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
    if (QPainter* p = Begin())
        p->drawImage(QRectF(x, y, width, height), img,
                     QRectF(sourceX, sourceY, sourceWidth, sourceHeight));
}

void Graphics::DrawRotatedPicture(const PicturePtr& picture, double radians, double centreX,
                                  double centreY) {
    if (!picture)
        return;
    QImage img = DrawableImage(*picture);
    if (QPainter* p = Begin()) {
        p->translate(centreX, centreY);
        p->rotate(radians * 180.0 / std::numbers::pi);
        p->drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
    }
}

namespace {
// Greedy word wrap into lines no wider than width (a word wider than the
// line stands on a line of its own).
QStringList WrapLines(const QString& text, const QFontMetricsF& fm, double width) {
    QStringList lines;
    for (const QString& para : text.split(QRegularExpression("\r\n|\r|\n"))) {
        QString line;
        for (const QString& word : para.split(' ')) {
            QString candidate = line.isEmpty() ? word : line + ' ' + word;
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines;
}
} // namespace

void Graphics::DrawString(const std::string& text, double x, double y, double wrapWidth,
                          bool condense) {
    if (text.empty())
        return;
    if (condense && wrapWidth <= 0)
        return;
    QFont font = CurrentFont();
    QFontMetricsF fm(font);
    QString q = QtSupport::ToQ(text);
    QPainter* p = Begin();
    if (!p)
        return;
    p->setFont(font);
    p->setPen(QtSupport::ToQ(ForeColor));
    if (condense) {
        p->drawText(QPointF(x, y), fm.elidedText(q, Qt::ElideRight, wrapWidth));
    } else if (wrapWidth > 0) {
        double baseline = y;
        for (const QString& line : WrapLines(q, fm, wrapWidth)) {
            p->drawText(QPointF(x, baseline), line);
            baseline += fm.lineSpacing();
        }
    } else {
        p->drawText(QPointF(x, y), q);
    }
}

double Graphics::StringWidth(const std::string& text) const {
    if (text.empty())
        return 0;
    return QFontMetricsF(CurrentFont()).horizontalAdvance(QtSupport::ToQ(text));
}

double Graphics::TextHeight() const {
    return QFontMetricsF(CurrentFont()).height();
}
double Graphics::TextAscent() const {
    return QFontMetricsF(CurrentFont()).ascent();
}

Graphics Graphics::Clip(int x, int y, int width, int height) const {
    Graphics g(*this);
    int ax = mOriginX + x, ay = mOriginY + y;
    QRect r(ax, ay, std::max(0, width), std::max(0, height));
    if (mClipped)
        r = r.intersected(QRect(mClipX, mClipY, mClipW, mClipH));
    g.mOriginX = ax;
    g.mOriginY = ay;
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
    if (!QGuiApplication::instance())
        return Color(0xEF, 0xEF, 0xEF);
    return QtSupport::FromQ(QGuiApplication::palette().color(QPalette::Window));
}

Color Graphics::StandardTextColor() {
    if (!QGuiApplication::instance())
        return Color(0, 0, 0);
    return QtSupport::FromQ(QGuiApplication::palette().color(QPalette::WindowText));
}
