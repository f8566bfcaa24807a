#include "ui/config/DialogPictures.h"

#include <QPainter>

namespace qir::ui::config {
namespace {

// Coordinates are pixels inside the 16 x 16 picture.
constexpr int kSize = 16;

QImage blank() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void drawCylinder(QPainter& p, QRectF body) {
    const QColor side(70, 110, 170);
    const QColor top(150, 190, 235);
    p.setPen(QPen(QColor(30, 50, 90), 1));
    p.setBrush(side);
    p.drawRect(body.adjusted(0, 1.5, 0, -1.5));
    p.drawEllipse(QRectF(body.left(), body.bottom() - 3, body.width(), 3));
    p.setPen(Qt::NoPen);
    p.drawRect(body.adjusted(0.5, 1.5, -0.5, -1.5));
    p.setPen(QPen(QColor(30, 50, 90), 1));
    p.setBrush(top);
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), 3));
}

} // namespace

QImage testConnectionPicture() {
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawCylinder(p, QRectF(0.5, 1.5, 6, 9));
    drawCylinder(p, QRectF(9.5, 5.5, 6, 9));
    // The link between them.
    p.setPen(QPen(QColor(220, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 12.5), QPointF(6.5, 14.5));
    p.drawLine(QPointF(6.5, 14.5), QPointF(11, 3.5));
    return image;
}

QImage savePicture() {
    QImage image = blank();
    QPainter p(&image);
    p.setPen(QPen(QColor(20, 30, 60), 1));
    p.setBrush(QColor(40, 70, 140));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    // The label and the metal shutter.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 6));
    p.setBrush(QColor(190, 195, 205));
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.fillRect(QRectF(9, 11, 2, 3), QColor(40, 70, 140));
    return image;
}

QImage closePicture() {
    QImage image = blank();
    QPainter p(&image);
    // The frame and the dark opening.
    p.setPen(QPen(QColor(90, 55, 20), 1));
    p.setBrush(QColor(40, 30, 20));
    p.drawRect(QRectF(4.5, 1.5, 9, 13));
    // The door, swung open towards the viewer.
    const QPolygonF door{QPointF(4.5, 1.5), QPointF(9.5, 3.5), QPointF(9.5, 15.5), QPointF(4.5, 14.5)};
    p.setBrush(QColor(196, 128, 60));
    p.drawPolygon(door);
    p.setPen(QPen(QColor(250, 220, 80), 1));
    p.drawPoint(QPointF(8, 9));
    return image;
}

} // namespace qir::ui::config
