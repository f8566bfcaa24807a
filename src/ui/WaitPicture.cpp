/*
 * Paints the wait window's background into an RGB32 image with antialiasing. It lays down a dark
 * fill, a gradient band and a lighter line along the top, then a white clock near the left and a
 * ringed emblem near the right. Each figure is drawn by a helper from a centre and a radius.
 */
#include "ui/WaitPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace qir::ui {
namespace {

void drawClock(QPainter& p, QPointF centre, double radius) {
    p.setPen(QPen(Qt::white, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    // Hour marks at 12, 3, 6 and 9.
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // Angles 0, π/2, π and 3π/2; with y growing downwards these point to 3, 6, 9 and 12
        // o'clock.
        const double a = i * std::numbers::pi / 2;
        const QPointF dir(std::cos(a), std::sin(a));
        // Each mark runs from 4 to 1.5 pixels inside the rim; at radius 17 that is from 13 to 15.5
        // pixels from the centre.
        p.drawLine(centre + dir * (radius - 4), centre + dir * (radius - 1.5));
    }
    // Hands at ten past ten.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Negative y points up. The hour hand is the shorter one, towards the upper left.
    p.drawLine(centre, centre + QPointF(-radius * 0.42, -radius * 0.25));
    p.drawLine(centre, centre + QPointF(radius * 0.45, -radius * 0.55));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 1.8, 1.8);
}

// A grey ring crossed by a tail, on a faint disc: the suite's mark.
void drawEmblem(QPainter& p, QPointF centre, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 58, 64));
    // The disc reaches 4 pixels past the radius. At radius 17 and centre x 411 it ends at x 432,
    // inside the 440-pixel width.
    p.drawEllipse(centre, radius + 4, radius + 4);
    p.setPen(QPen(QColor(150, 150, 156), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius - 3, radius - 3);
    p.drawLine(centre + QPointF(radius * 0.25, radius * 0.25), centre + QPointF(radius, radius));
}

} // namespace

QImage drawWaitPicture() {
    QImage image(kWaitPictureWidth, kWaitPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    p.fillRect(image.rect(), QColor(18, 18, 22));
    // The lighter band along the top edge, fading into the bar.
    QLinearGradient band(0, 0, 0, 24);
    band.setColorAt(0, QColor(78, 80, 88));
    band.setColorAt(1, QColor(30, 30, 36));
    p.fillRect(QRect(0, 0, kWaitPictureWidth, 24), band);
    p.setPen(QColor(104, 106, 114));
    p.drawLine(0, 0, kWaitPictureWidth - 1, 0);

    // At centre (27, 24) with radius 17, the clock's ring spans x 10 to 44 and y 7 to 41.
    drawClock(p, QPointF(27, 24), 17);
    drawEmblem(p, QPointF(411, 44), 17);
    return image;
}

} // namespace qir::ui
