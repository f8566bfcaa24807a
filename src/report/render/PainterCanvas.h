#pragma once

#include "report/render/PageCanvas.h"

class QPainter;

namespace qir::report {

// Draws onto a QPainter whose units are the canvas units. A text block
// needs its rawFont.
class PainterCanvas final : public PageCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : painter_(painter) {}

    void fillRect(const QRectF& rect, const QColor& color) override;
    void drawLine(const QLineF& line, double width, const QColor& color,
                  Qt::PenCapStyle cap) override;
    void beginText(const TextBlock& block) override;
    void drawTextLine(QStringView chars, const QList<QPointF>& positions) override;
    void endText() override;
    void drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) override;

private:
    QPainter& painter_;
    TextBlock block_;
};

} // namespace qir::report
