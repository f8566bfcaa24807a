#include "report/export/ObjectPainter.h"

#include "report/ReportUnits.h"
#include "report/TextMeasurer.h"
#include "report/export/MemoLayout.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qir::exports {
namespace {

QPen linePen(const FrameLines& frame) {
    QPen pen(frame.color);
    pen.setWidthF(frame.width); // page pixels: scales with the target
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintFrame(QPainter& painter, const ExportObject& memo) {
    const FrameLines& fr = memo.frame;
    if (!fr.any())
        return;
    painter.setPen(linePen(fr));
    const QRectF& r = memo.rect;
    if (fr.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (fr.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (fr.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (fr.right)
        painter.drawLine(r.topRight(), r.bottomRight());
}

// Draws one line of block-aligned text by spreading the spare width over its
// spaces; words are placed by the engine's advances, as the line was broken.
void drawJustified(QPainter& painter, const QString& line, double x, double baseline, double spare,
                   const report::MeasuredFont& font) {
    const QStringList words = line.split(QLatin1Char(' '));
    const double extra = words.size() > 1 ? spare / double(words.size() - 1) : 0.0;
    const double space = font.advance(u' ');
    for (const QString& word : words) {
        painter.drawText(QPointF(x, baseline), word);
        double w = 0;
        for (const QChar ch : word)
            w += font.advance(ch.unicode());
        x += w + space + extra;
    }
}

void paintMemoText(QPainter& painter, const ExportObject& memo) {
    const MemoLayout layout = layoutMemo(memo);
    if (layout.lines.isEmpty())
        return;
    const QFont font = layoutFont(memo.font);
    const QFontMetricsF metrics(font);
    const QRectF area = layout.textArea;
    const double textHeight = layout.lines.size() * layout.lineHeight;
    double top = area.top();
    if (memo.vAlign == VerticalAlignment::Bottom)
        top = area.bottom() - textHeight;
    else if (memo.vAlign == VerticalAlignment::Center)
        top = area.top() + (area.height() - textHeight) / 2.0;

    painter.save();
    painter.setClipRect(memo.rect, Qt::IntersectClip);
    painter.translate(area.left(), top);
    painter.scale(1.0 / report::kTextToScreen, 1.0 / report::kTextToScreen);
    painter.setFont(font);
    painter.setPen(memo.font.color);
    const double width = area.width() * report::kTextToScreen;
    const double lineHeight = layout.lineHeight * report::kTextToScreen;
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        const QString& line = layout.lines.at(i);
        const double lineWidth = layout.lineWidths.at(static_cast<std::size_t>(i));
        const double baseline = i * lineHeight + metrics.ascent();
        double x = 0;
        switch (memo.hAlign) {
        case HorizontalAlignment::Left:
            break;
        case HorizontalAlignment::Right:
            x = width - lineWidth;
            break;
        case HorizontalAlignment::Center:
            x = (width - lineWidth) / 2.0;
            break;
        case HorizontalAlignment::Block:
            if (!layout.paragraphEnds.at(static_cast<std::size_t>(i)) && lineWidth < width) {
                drawJustified(painter, line, 0, baseline, width - lineWidth,
                              measuredFont(memo.font));
                continue;
            }
            break;
        }
        painter.drawText(QPointF(x, baseline), line);
    }
    painter.restore();
}

} // namespace

void paintObject(QPainter& painter, const ExportObject& object) {
    if (object.kind == ObjectKind::Line) {
        painter.setPen(linePen(object.frame));
        const QPointF from = object.rect.topLeft();
        if (object.isHorizontalLine())
            painter.drawLine(from, QPointF(object.rect.right(), from.y()));
        else
            painter.drawLine(from, QPointF(from.x(), object.rect.bottom()));
        return;
    }
    if (object.fill.isValid() && object.fill.alpha() > 0)
        painter.fillRect(object.rect, object.fill);
    paintMemoText(painter, object);
    paintFrame(painter, object);
}

void paintPage(QPainter& painter, const ExportPage& page, const QRectF& target) {
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    for (const ExportObject& object : page.objects)
        paintObject(painter, object);
    painter.restore();
}

} // namespace qir::exports
