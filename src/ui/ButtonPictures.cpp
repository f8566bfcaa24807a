#include "ui/ButtonPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace qir::ui {
namespace {

// Coordinates below are pixels inside the 26 x 26 picture; x.5 puts a one-
// pixel line on a pixel row instead of between two.

const QColor kCardBorder(88, 108, 140);
const QColor kCardLine(160, 172, 190);
const QColor kArrowBlue(32, 96, 196);
const QColor kArrowBlueDark(16, 56, 128);

void drawCard(QPainter& p, QRectF card) {
    p.setPen(QPen(kCardBorder, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 1.5, 1.5);
    // A folded corner at the top right.
    const QPointF corner = card.topRight();
    QPolygonF fold{corner + QPointF(-4, 0), corner + QPointF(0, 4), corner + QPointF(-4, 4)};
    p.setBrush(QColor(214, 222, 234));
    p.drawPolygon(fold);
    // Lines of text.
    p.setPen(QPen(kCardLine, 1));
    for (double y = card.top() + 4; y < card.bottom() - 2; y += 3)
        p.drawLine(QPointF(card.left() + 2.5, y), QPointF(card.right() - (y < card.top() + 5 ? 5 : 2.5), y));
}

void drawMagnifier(QPainter& p) {
    p.setPen(QPen(QColor(122, 72, 28), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(24, 24));
    p.setPen(QPen(QColor(40, 70, 120), 2));
    p.setBrush(QColor(170, 212, 250, 220));
    p.drawEllipse(QPointF(16.5, 16.5), 5, 5);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawArc(QRectF(13, 13, 5, 5), 90 * 16, 90 * 16);
}

QPolygonF starPolygon(QPointF centre, double outer, double inner) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

void drawStar(QPainter& p) {
    p.setPen(QPen(QColor(196, 112, 0), 1));
    p.setBrush(QColor(255, 204, 0));
    p.drawPolygon(starPolygon(QPointF(18, 17.5), 7.5, 3.2));
}

void drawPrinter(QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 80), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12.5, 9.5, 9, 6)); // paper going in
    p.setBrush(QColor(96, 116, 160));
    p.drawRoundedRect(QRectF(9.5, 14.5, 15, 7), 1.5, 1.5); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12.5, 19.5, 9, 5)); // paper coming out
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 60));
    p.drawRect(QRectF(21, 16, 2, 1.5)); // power light
}

QPainterPath gearPath(QPointF centre, double radius, int teeth) {
    QPainterPath path;
    const double tooth = radius * 0.38;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = 2 * std::numbers::pi * i / (teeth * 4);
        const double r = (i % 4 == 1 || i % 4 == 2) ? radius + tooth : radius;
        const QPointF point = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    path.addEllipse(centre, radius * 0.4, radius * 0.4);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void drawGears(QPainter& p) {
    p.setPen(QPen(QColor(48, 60, 84), 1));
    p.setBrush(QColor(120, 138, 170));
    p.drawPath(gearPath(QPointF(15.5, 17.5), 4.6, 8));
    p.setBrush(QColor(214, 170, 60));
    p.drawPath(gearPath(QPointF(21.5, 10.5), 2.8, 6));
}

void drawExitArrow(QPainter& p) {
    const QPolygonF arrow{{7, 11.5}, {15, 11.5}, {15, 6.5}, {24.5, 15}, {15, 23.5}, {15, 18.5}, {7, 18.5}};
    p.setPen(QPen(QColor(20, 104, 36), 1));
    p.setBrush(QColor(52, 168, 72));
    p.drawPolygon(arrow);
}

// A straight arrow in the lower quarter, pointing left or right.
void drawStraightArrow(QPainter& p, bool right) {
    QPolygonF arrow{{1.5, 19.5}, {7.5, 13.5}, {7.5, 17}, {14.5, 17}, {14.5, 22}, {7.5, 22}, {7.5, 25.5}};
    if (right) {
        for (QPointF& point : arrow)
            point.setX(kPictureSize - point.x());
    }
    p.setPen(QPen(kArrowBlueDark, 1));
    p.setBrush(kArrowBlue);
    p.drawPolygon(arrow);
}

// A curved arrow in a lower corner, bending up and pointing up: back to the
// start (left) or on to the end (right).
void drawCurvedArrow(QPainter& p, bool right) {
    QPainterPath bend;
    bend.moveTo(13, 23);
    bend.quadTo(4.5, 23, 4.5, 16.5);
    QPolygonF head{{0.5, 17.5}, {8.5, 17.5}, {4.5, 11.5}};
    QTransform mirror;
    if (right)
        mirror = QTransform(-1, 0, 0, 1, kPictureSize, 0);
    p.setPen(QPen(kArrowBlue, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mirror.map(bend));
    p.setPen(QPen(kArrowBlueDark, 1));
    p.setBrush(kArrowBlue);
    p.drawPolygon(mirror.map(head));
}

} // namespace

void paintButtonPicture(QPainter& p, ButtonPicture picture) {
    const QRectF cardLeft(2.5, 1.5, 14, 18);
    const QRectF cardRight(9.5, 1.5, 14, 18);
    switch (picture) {
    case ButtonPicture::Search:
        drawCard(p, cardLeft);
        drawMagnifier(p);
        break;
    case ButtonPicture::NewSearch:
        drawCard(p, cardLeft);
        drawStar(p);
        break;
    case ButtonPicture::Print:
        drawCard(p, cardLeft);
        drawPrinter(p);
        break;
    case ButtonPicture::ExportXml:
        drawCard(p, cardLeft);
        drawGears(p);
        break;
    case ButtonPicture::Exit:
        drawCard(p, QRectF(1.5, 2.5, 12, 20));
        drawExitArrow(p);
        break;
    case ButtonPicture::First:
        drawCard(p, cardRight);
        drawCurvedArrow(p, false);
        break;
    case ButtonPicture::Prior:
        drawCard(p, cardRight);
        drawStraightArrow(p, false);
        break;
    case ButtonPicture::Next:
        drawCard(p, cardLeft);
        drawStraightArrow(p, true);
        break;
    case ButtonPicture::Last:
        drawCard(p, cardLeft);
        drawCurvedArrow(p, true);
        break;
    }
}

QImage drawButtonPicture(ButtonPicture picture) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintButtonPicture(p, picture);
    return image;
}

QImage greyedTwin(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // Dark strokes become mid grey, white stays near white: the
            // drawing stays readable but plainly out of use.
            const int level = 128 + qGray(line[x]) * 100 / 255;
            line[x] = qRgba(level, level, level, alpha);
        }
    }
    return grey;
}

QPixmap buttonPicture(ButtonPicture picture, bool greyed) {
    static QHash<int, QPixmap> cache;
    const int key = static_cast<int>(picture) * 2 + (greyed ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QImage colour = drawButtonPicture(picture);
        it = cache.insert(key, QPixmap::fromImage(greyed ? greyedTwin(colour) : colour));
    }
    return *it;
}

} // namespace qir::ui
