/*
 * Draws the objects of an export page with a QPainter. paintPage scales the page's own size onto a
 * device rectangle and hands each object to paintObject. paintObject draws a line, a clipped
 * picture, or a memo as fill, then text, then frame, so the frame lies over the text. Memo text is
 * laid out by layoutMemo and placeLine and is drawn in a space scaled up by kTextToScreen, so
 * positions, widths and line heights stay in the units those functions measure in.
 */
#include "report/export/ObjectPainter.h"

#include "report/export/MemoLayout.h"
#include "report/template/ReportUnits.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qir::exports {
namespace {

QPen linePen(const FrameLines& frame) {
    QPen pen(frame.color);
    pen.setWidthF(frame.width); // page pixels: scales with the target
    // Flat caps end each line exactly at its end points, so frame edges meeting at a corner do not
    // stick out by half the pen width.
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

void paintMemoText(QPainter& painter, const ExportObject& memo) {
    if (memo.lines.empty())
        return;
    const MemoLayout layout = layoutMemo(memo);
    QFont font = layoutFont(memo.font);
    // The spacing the engine measured the lines with, in 600-dpi units.
    font.setLetterSpacing(QFont::AbsoluteSpacing, memo.charSpacing * report::kTextToScreen);
    const QFontMetricsF metrics(font);

    painter.save();
    painter.setClipRect(memo.rect, Qt::IntersectClip);
    // The origin moves to the first line's top-left in page units before the scale, so this
    // translation is not itself multiplied by kTextToScreen.
    painter.translate(layout.textArea.left(), linesTop(memo, layout));
    painter.scale(1.0 / report::kTextToScreen, 1.0 / report::kTextToScreen);
    painter.setPen(memo.font.color);
    // Width and line height are multiplied back up because the painter now draws in units
    // kTextToScreen times finer than page pixels.
    const double width = layout.textArea.width() * report::kTextToScreen;
    const double lineHeight = layout.lineHeight * report::kTextToScreen;
    for (std::size_t i = 0; i < memo.lines.size(); ++i) {
        const TextLine& line = memo.lines[i];
        const LinePlacement placement = placeLine(memo, line, width);
        font.setWordSpacing(placement.spaceStretch);
        painter.setFont(font);
        painter.drawText(QPointF(placement.x, double(i) * lineHeight + metrics.ascent()),
                         line.text);
    }
    painter.restore();
}

} // namespace

void paintObject(QPainter& painter, const ExportObject& object) {
    if (object.kind == ObjectKind::Line) {
        painter.setPen(linePen(object.frame));
        const QPointF from = object.rect.topLeft();
        // A horizontal line runs along the rect's top edge from left to right; otherwise it runs
        // down the left edge from top to bottom.
        if (object.isHorizontalLine())
            painter.drawLine(from, QPointF(object.rect.right(), from.y()));
        else
            painter.drawLine(from, QPointF(from.x(), object.rect.bottom()));
        return;
    }
    if (object.kind == ObjectKind::Picture) {
        painter.save();
        painter.setClipRect(object.rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(report::pictureTarget(object.rect, report::pictureSize(object.picture),
                                                object.pictureScale, 1.0),
                          QImage::fromData(object.picture));
        painter.restore();
        return;
    }
    // The fill is skipped for an invalid or fully transparent colour, so only the text and frame
    // are drawn then.
    if (object.fill.isValid() && object.fill.alpha() > 0)
        painter.fillRect(object.rect, object.fill);
    paintMemoText(painter, object);
    paintFrame(painter, object);
}

void paintPage(QPainter& painter, const ExportPage& page, const QRectF& target) {
    painter.save();
    painter.translate(target.topLeft());
    // The scale factors map page pixels to the target: a page 794 wide drawn into a target 1588
    // wide scales by 2.0.
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    for (const ExportObject& object : page.objects)
        paintObject(painter, object);
    painter.restore();
}

} // namespace qir::exports
