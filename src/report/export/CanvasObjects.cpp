#include "report/export/CanvasObjects.h"

#include "report/PageCanvas.h"
#include "report/ReportUnits.h"
#include "report/TextMeasurer.h"
#include "report/export/MemoLayout.h"

#include <QFontMetricsF>

namespace qir::exports {
namespace {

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

void drawMemoText(report::PageCanvas& canvas, const ExportObject& memo, report::TextMeasurer& measurer) {
    if (memo.lines.empty())
        return;
    const MemoLayout layout = layoutMemo(memo);
    const report::MeasuredFont& font = measurer.font(breakingStyle(memo).font);
    const double ascent = QFontMetricsF(layoutFont(memo.font)).ascent();
    const QRectF area = layout.textArea;
    const double textHeight = double(memo.lines.size()) * layout.lineHeight;
    double top = area.top();
    if (memo.vAlign == VerticalAlignment::Bottom)
        top = area.bottom() - textHeight;
    else if (memo.vAlign == VerticalAlignment::Center)
        top = area.top() + (area.height() - textHeight) / 2.0;

    report::TextBlock block;
    block.origin = QPointF(area.left(), top);
    block.scale = 1.0 / report::kTextToScreen;
    block.clip = memo.rect;
    block.color = memo.font.color;
    block.font = &font;
    block.underline = memo.font.underline;
    canvas.beginText(block);
    const double width = area.width() * report::kTextToScreen;
    const double lineHeight = layout.lineHeight * report::kTextToScreen;
    // The spacing the engine measured the lines with, in 600-dpi units.
    const double charSpacing = memo.charSpacing * report::kTextToScreen;
    QList<QPointF> positions;
    for (std::size_t i = 0; i < memo.lines.size(); ++i) {
        const TextLine& line = memo.lines[i];
        const double baseline = double(i) * lineHeight + ascent;
        const double spare = width - line.width600;
        double x = 0;
        double spaceStretch = 0;
        switch (memo.hAlign) {
        case HorizontalAlignment::Left:
            if (line.startsParagraph)
                x = memo.paragraphGap * report::kTextToScreen;
            break;
        case HorizontalAlignment::Right:
            x = spare;
            break;
        case HorizontalAlignment::Center:
            x = spare / 2.0;
            break;
        case HorizontalAlignment::Block:
            // The spare width spreads over the spaces; a paragraph's last
            // line stays left-aligned.
            if (const qsizetype spaces = line.text.count(QLatin1Char(' '));
                !line.endsParagraph && spare > 0 && spaces > 0)
                spaceStretch = spare / double(spaces);
            break;
        }
        positions.clear();
        for (const QChar ch : line.text) {
            positions.append(QPointF(x, baseline));
            x += font.advance(ch.unicode()) + charSpacing;
            if (ch == QLatin1Char(' '))
                x += spaceStretch;
        }
        if (!positions.isEmpty())
            canvas.drawTextLine(line.text, positions);
    }
    canvas.endText();
}

} // namespace

void drawPageObjects(report::PageCanvas& canvas, const ExportPage& page, report::TextMeasurer& measurer) {
    for (const ExportObject& object : page.objects) {
        if (object.kind == ObjectKind::Line) {
            const QPointF from = object.rect.topLeft();
            const QPointF to = object.isHorizontalLine() ? QPointF(object.rect.right(), from.y())
                                                         : QPointF(from.x(), object.rect.bottom());
            canvas.drawLine(QLineF(from, to), object.frame.width, object.frame.color, Qt::FlatCap);
            continue;
        }
        if (object.fill.isValid() && object.fill.alpha() > 0)
            canvas.fillRect(object.rect, object.fill);
        drawMemoText(canvas, object, measurer);
        if (object.frame.any())
            drawFrame(canvas, object);
    }
}

} // namespace qir::exports
