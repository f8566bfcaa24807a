#include "report/preview/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qir::preview {
namespace {

constexpr int kSize = 24;

void page(QPainter& p, QRectF r) {
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
}

void magnifier(QPainter& p) {
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(QColor(30, 30, 30), 1.6));
}

void triangle(QPainter& p, bool right, double x) {
    QPainterPath path;
    if (right) {
        path.moveTo(x, 6);
        path.lineTo(x + 8, 12);
        path.lineTo(x, 18);
    } else {
        path.moveTo(x + 8, 6);
        path.lineTo(x, 12);
        path.lineTo(x + 8, 18);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(40, 90, 170));
}

} // namespace

QIcon toolbarIcon(ToolbarIcon icon) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.6));
    const QColor accent(40, 90, 170);
    switch (icon) {
    case ToolbarIcon::Print:
        page(p, QRectF(7, 3, 10, 7));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.setBrush(Qt::NoBrush);
        page(p, QRectF(7, 14, 10, 7));
        break;
    case ToolbarIcon::Open:
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(3, 7, 18, 12));
        p.drawRect(QRectF(3, 5, 7, 2));
        break;
    case ToolbarIcon::Save:
        p.setBrush(accent);
        p.drawRect(QRectF(4, 4, 16, 16));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 4, 10, 6));
        break;
    case ToolbarIcon::Export:
        page(p, QRectF(4, 3, 11, 16));
        p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 13), QPointF(20, 13));
        p.drawLine(QPointF(17, 10), QPointF(20, 13));
        p.drawLine(QPointF(17, 16), QPointF(20, 13));
        break;
    case ToolbarIcon::Pdf: {
        page(p, QRectF(4, 2, 16, 20));
        p.fillRect(QRectF(4, 12, 16, 7), QColor(200, 30, 30));
        QFont f = p.font();
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(4, 12, 16, 7), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    case ToolbarIcon::ZoomIn:
    case ToolbarIcon::ZoomOut:
        magnifier(p);
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        if (icon == ToolbarIcon::ZoomIn)
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
        break;
    case ToolbarIcon::FullScreen:
        p.drawRect(QRectF(3, 5, 18, 14));
        p.drawLine(QPointF(6, 8), QPointF(10, 8));
        p.drawLine(QPointF(6, 8), QPointF(6, 12));
        p.drawLine(QPointF(18, 16), QPointF(14, 16));
        p.drawLine(QPointF(18, 16), QPointF(18, 12));
        break;
    case ToolbarIcon::Find:
        page(p, QRectF(3, 2, 12, 16));
        magnifier(p);
        break;
    case ToolbarIcon::Outline:
        for (int i = 0; i < 4; ++i) {
            const double y = 5 + i * 4.5;
            const double x = i % 2 ? 9 : 4;
            p.fillRect(QRectF(x, y - 1, 2.5, 2.5), accent);
            p.drawLine(QPointF(x + 4, y), QPointF(20, y));
        }
        break;
    case ToolbarIcon::Thumbnails:
        for (int i = 0; i < 4; ++i)
            page(p, QRectF(3 + (i % 2) * 10, 3 + (i / 2) * 10, 8, 8));
        break;
    case ToolbarIcon::PageSettings:
        page(p, QRectF(5, 2, 14, 20));
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.drawRect(QRectF(8, 5, 8, 14));
        break;
    case ToolbarIcon::Edit:
        p.setPen(QPen(QColor(30, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 19), QPointF(18, 6));
        p.setPen(QPen(QColor(230, 170, 40), 2));
        p.drawLine(QPointF(6, 18), QPointF(17, 7));
        break;
    case ToolbarIcon::First:
        p.fillRect(QRectF(5, 6, 2.5, 12), accent);
        triangle(p, false, 9);
        break;
    case ToolbarIcon::Prior:
        triangle(p, false, 8);
        break;
    case ToolbarIcon::Next:
        triangle(p, true, 8);
        break;
    case ToolbarIcon::Last:
        triangle(p, true, 7);
        p.fillRect(QRectF(16.5, 6, 2.5, 12), accent);
        break;
    case ToolbarIcon::Close:
        p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace qir::preview
