/*
 * Draws one export page's objects onto a PageCanvas, handling each object by its kind: a line
 * object is one stroke, a picture is decoded from its bytes and scaled into its rectangle, and any
 * other object is a memo drawn as fill, then text, then frame. Memo text is drawn line by line as
 * the engine broke it. Each glyph is placed explicitly at the advance the measurer gives, so the
 * output matches the engine's layout rather than the canvas's own text shaping. Glyph positions
 * are computed in scaled text units and mapped back by the text block's scale.
 */
#include "report/export/CanvasObjects.h"

#include "report/export/MemoLayout.h"
#include "report/render/PageCanvas.h"
#include "report/template/ReportUnits.h"
#include "report/text/TextMeasurer.h"

#include <QFontMetricsF>

namespace qir::exports {
namespace {

// Each side flagged in the frame is a separate stroke along that edge of the memo rectangle, with
// flat caps so a side ends at the corner and does not run past it.
void drawFrame(report::PageCanvas& canvas, const ExportObject& memo) {
    const FrameLines& fr = memo.frame;
    const QRectF& r = memo.rect;
    const auto line = [&](QPointF from, QPointF to) {
        canvas.drawLine(QLineF(from, to), fr.width, fr.color, Qt::FlatCap);
    };
    if (fr.top)
        line(r.topLeft(), r.topRight());
    if (fr.bottom)
        line(r.bottomLeft(), r.bottomRight());
    if (fr.left)
        line(r.topLeft(), r.bottomLeft());
    if (fr.right)
        line(r.topRight(), r.bottomRight());
}

void drawMemoText(report::PageCanvas& canvas, const ExportObject& memo,
                  report::TextMeasurer& measurer) {
    if (memo.lines.empty())
        return;
    const MemoLayout layout = layoutMemo(memo);
    // The font comes from the style the lines were broken with, so the advances below are the ones
    // the line breaks were computed from.
    const report::MeasuredFont& font = measurer.font(breakingStyle(memo).font);
    const double ascent = QFontMetricsF(layoutFont(memo.font)).ascent();

    report::TextBlock block;
    block.origin = QPointF(layout.textArea.left(), linesTop(memo, layout));
    block.scale = 1.0 / report::kTextToScreen;
    block.clip = memo.rect;
    block.color = memo.font.color;
    block.font = &font;
    block.underline = memo.font.underline;
    canvas.beginText(block);
    const double width = layout.textArea.width() * report::kTextToScreen;
    const double lineHeight = layout.lineHeight * report::kTextToScreen;
    // The spacing the engine measured the lines with, in 600-dpi units.
    const double charSpacing = memo.charSpacing * report::kTextToScreen;
    QList<QPointF> positions;
    for (std::size_t i = 0; i < memo.lines.size(); ++i) {
        const TextLine& line = memo.lines[i];
        const LinePlacement placement = placeLine(memo, line, width);
        // Line i sits i line heights below the block's origin, plus the ascent. For example, with
        // ascent a, the third line (i = 2) has its baseline at 2 * lineHeight + a.
        const double baseline = double(i) * lineHeight + ascent;
        double x = placement.x;
        positions.clear();
        // Each glyph starts where the previous one ended. With placement.x 0, an advance of 50 and
        // no spacing, "ab" gets x positions 0 and 50; a space adds the placement's stretch on top.
        for (const QChar ch : line.text) {
            positions.append(QPointF(x, baseline));
            x += font.advance(ch.unicode()) + charSpacing;
            if (ch == QLatin1Char(' '))
                x += placement.spaceStretch;
        }
        // An empty line draws nothing but still uses up its line height, because the baseline
        // depends only on i.
        if (!positions.isEmpty())
            canvas.drawTextLine(line.text, positions);
    }
    canvas.endText();
}

} // namespace

void drawPageObjects(report::PageCanvas& canvas, const ExportPage& page,
                     report::TextMeasurer& measurer) {
    for (const ExportObject& object : page.objects) {
        if (object.kind == ObjectKind::Line) {
            const QPointF from = object.rect.topLeft();
            // A horizontal line keeps its top y and runs to the right edge; any other line keeps
            // its left x and runs down to the bottom edge.
            const QPointF to = object.isHorizontalLine() ? QPointF(object.rect.right(), from.y())
                                                         : QPointF(from.x(), object.rect.bottom());
            canvas.drawLine(QLineF(from, to), object.frame.width, object.frame.color, Qt::FlatCap);
            continue;
        }
        if (object.kind == ObjectKind::Picture) {
            const QImage image = QImage::fromData(object.picture);
            canvas.drawPicture(
                report::pictureTarget(object.rect, image.size(), object.pictureScale, 1.0),
                object.rect, image);
            continue;
        }
        // An invalid or fully transparent fill paints nothing. Drawing the fill first and the
        // frame last keeps the text above the background and the borders above the text.
        if (object.fill.isValid() && object.fill.alpha() > 0)
            canvas.fillRect(object.rect, object.fill);
        drawMemoText(canvas, object, measurer);
        if (object.frame.any())
            drawFrame(canvas, object);
    }
}

} // namespace qir::exports
