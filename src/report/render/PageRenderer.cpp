/*
 * Draws one prepared page onto a PageCanvas: optional white paper, then each band's objects as
 * memo text, pictures or lines. Page margins in millimetres are converted through
 * kScreenPixelsPerMm, and band and object offsets are multiplied by scale. Memo text is wrapped by
 * TextLayout, and glyphs are placed in 600-dpi units from the measured font's advances, so every
 * canvas puts each glyph at the same spot. Decoded pictures and raw faces stay cached for the
 * renderer's life.
 */
#include "report/render/PageRenderer.h"

#include "report/prepared/TbndPreviewPages.h"
#include "report/render/PainterCanvas.h"
#include "report/template/ReportUnits.h"
#include "report/text/MemoData.h"
#include "report/text/TextLayout.h"
#include "report/text/TextMeasurer.h"

#include <QPainter>

namespace qir::report {

PageRenderer::PageRenderer(TextMeasurer& measurer) : measurer_(measurer) {}

void PageRenderer::drawPage(QPainter& painter, const TbndPreviewPages& pages, int index,
                            QPointF origin, double scale, bool paintPaper) {
    // Saving and restoring returns the painter's pen, clip and other state to the caller.
    painter.save();
    PainterCanvas canvas(painter);
    drawPage(canvas, pages, index, origin, scale, paintPaper);
    painter.restore();
}

void PageRenderer::drawPage(PageCanvas& canvas, const TbndPreviewPages& pages, int index,
                            QPointF origin, double scale, bool paintPaper) {
    const auto page = pages.page(index);
    const int total = pages.count();
    if (paintPaper) {
        canvas.fillRect(QRectF(origin, QSizeF(page->paperWidth * kScreenPixelsPerMm * scale,
                                              page->paperHeight * kScreenPixelsPerMm * scale)),
                        Qt::white);
    }
    const QPointF dataArea = origin + QPointF(page->leftMargin * kScreenPixelsPerMm * scale,
                                              page->topMargin * kScreenPixelsPerMm * scale);
    for (const PreparedBand& band : page->bands) {
        const QPointF bandTopLeft = dataArea + QPointF(band.left * scale, band.top * scale);
        for (const PreparedObject& object : band.objects) {
            const QPointF topLeft = bandTopLeft + QPointF(object.left * scale, object.top * scale);
            // A style index of 0 or more marks a memo; other objects are pictures or lines.
            if (object.style >= 0)
                drawMemo(canvas, object, pages.style(object.style), topLeft, scale, total);
            else if (object.isPicture())
                drawPicture(canvas, object, topLeft, scale);
            else
                drawLine(canvas, object, topLeft, scale);
        }
    }
}

void PageRenderer::drawLine(PageCanvas& canvas, const PreparedObject& object, QPointF topLeft,
                            double scale) {
    const QPointF end = object.width > object.height ? topLeft + QPointF(object.width * scale, 0)
                                                     : topLeft + QPointF(0, object.height * scale);
    canvas.drawLine(QLineF(topLeft, end), object.lineWidth * scale, resolveColor(object.lineColor),
                    Qt::FlatCap);
}

// Pictures are cached by their bytes, so the same picture always returns the same QImage with an
// equal cacheKey. Null results are cached too, so undecodable data is decoded only once.
const QImage& PageRenderer::decoded(const QByteArray& picture) {
    auto found = pictures_.find(picture);
    if (found == pictures_.end()) {
        QImage image = QImage::fromData(picture, pictureFormat(picture).toLatin1().constData());
        // Pictures without transparency draw as plain colour everywhere.
        if (!image.isNull() && !image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_RGB32);
        found = pictures_.insert(picture, image);
    }
    return *found;
}

void PageRenderer::drawPicture(PageCanvas& canvas, const PreparedObject& object, QPointF topLeft,
                               double scale) {
    const QImage& image = decoded(object.picture);
    // An undecodable picture draws nothing.
    if (image.isNull())
        return;
    const QRectF box(topLeft, QSizeF(object.width * scale, object.height * scale));
    // The object's box is the clip; pictureTarget decides where inside or around it the image
    // lands.
    canvas.drawPicture(pictureTarget(box, image.size(), object.pictureScale, scale), box, image);
}

void PageRenderer::drawMemo(PageCanvas& canvas, const PreparedObject& object,
                            const MemoTextStyle& style, QPointF topLeft, double scale,
                            int totalPages) {
    const QRectF rect(topLeft, QSizeF(object.width * scale, object.height * scale));
    // An invalid colour means no fill.
    if (const QColor fill = resolveColor(style.fillColor); fill.isValid())
        canvas.fillRect(rect, fill);
    // Frame type 0 means no frame; otherwise each side is drawn only when its line is set.
    if (style.frame.typ != 0) {
        const QColor color = resolveColor(style.frame.color);
        const double width = style.frame.width * scale;
        const auto frameLine = [&](QPointF from, QPointF to) {
            canvas.drawLine(QLineF(from, to), width, color, Qt::SquareCap);
        };
        if (style.frame.has(FrameLine::Left))
            frameLine(rect.topLeft(), rect.bottomLeft());
        if (style.frame.has(FrameLine::Right))
            frameLine(rect.topRight(), rect.bottomRight());
        if (style.frame.has(FrameLine::Top))
            frameLine(rect.topLeft(), rect.topRight());
        if (style.frame.has(FrameLine::Bottom))
            frameLine(rect.bottomLeft(), rect.bottomRight());
    }

    // The page-count macro is replaced only when the style allows expressions.
    const QString text =
        style.allowExpressions ? replacePageCountMacro(object.text, totalPages) : object.text;
    const QStringList paragraphs = splitParagraphs(text);
    TextLayout layout(measurer_, style);
    const auto lines = layout.wrap(paragraphs, object.width);
    const MeasuredFont& font = layout.font();
    const QRawFont& raw = faces_.face(GlyphFace::of(font));
    const double lineHeight = layout.lineHeight();
    // On framed sides the text area starts half a frame width further in, because the frame line
    // straddles the edge.
    const double areaLeft =
        style.gapX + (style.frame.has(FrameLine::Left) ? style.frame.width / 2 : 0);
    const double areaTop =
        style.gapY + (style.frame.has(FrameLine::Top) ? style.frame.width / 2 : 0);
    const double areaWidth = layout.textAreaWidth(object.width);
    const double areaHeight = layout.textAreaHeight(object.height);
    double blockTop = areaTop;
    const double textHeight = layout.textHeight(static_cast<int>(lines.size()));
    // Example: area height 100 and text height 40 give blockTop = areaTop + 60 for Bottom and
    // areaTop + 30 for Center.
    if (style.vAlign == VAlign::Bottom)
        blockTop = areaTop + areaHeight - textHeight;
    else if (style.vAlign == VAlign::Center)
        blockTop = areaTop + (areaHeight - textHeight) / 2;

    // Glyphs are placed in 600-dpi units from the memo's top-left corner.
    TextBlock block;
    block.origin = topLeft;
    // Glyph positions are in 600-dpi units, and kTextToScreen is 600-dpi units per screen unit, so
    // this converts them to canvas units.
    block.scale = scale / kTextToScreen;
    if (style.clipped)
        block.clip = rect;
    block.color = resolveColor(style.font.color);
    block.font = &font;
    block.rawFont = &raw;
    block.underline = style.font.underline;
    block.strikeOut = style.font.strikeOut;
    canvas.beginText(block);
    const double ascent = raw.ascent();
    static const QString space(QLatin1Char(' '));
    QList<QPointF> positions;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineSpan& line = lines[i];
        // An empty paragraph is read as a single space.
        const QString& paragraph =
            paragraphs.at(line.paragraph).isEmpty() ? space : paragraphs.at(line.paragraph);
        const QStringView chars = QStringView(paragraph).mid(line.start, line.length);
        double x = areaLeft;
        // Example: area width 200 and line width 150 leave 50, which moves Right alignment by 50
        // and Center by 25.
        const double free = areaWidth - line.width600 / kTextToScreen;
        if (style.hAlign == HAlign::Right)
            x += free;
        else if (style.hAlign == HAlign::Center)
            x += free / 2;
        // The paragraph indent applies only to a paragraph's first line, and only with Left
        // alignment.
        if (line.start == 0 && line.paragraph >= 0 && style.hAlign == HAlign::Left)
            x += style.paragraphGap;
        const double y = blockTop + i * lineHeight;

        // Justified lines spread their free space over their spaces; the
        // last line of a paragraph stays left-aligned.
        double spaceStretch600 = 0;
        const bool endsParagraph =
            i + 1 == lines.size() || lines[i + 1].paragraph != line.paragraph;
        // Example: 12 free screen units over 3 spaces widen each space by 4 * kTextToScreen
        // 600-dpi units.
        if (style.hAlign == HAlign::Block && !endsParagraph && free > 0) {
            const qsizetype spaces = chars.count(QLatin1Char(' '));
            if (spaces > 0)
                spaceStretch600 = free * kTextToScreen / static_cast<double>(spaces);
        }

        positions.clear();
        positions.reserve(chars.size());
        double pen600 = x * kTextToScreen;
        const double charSpacing600 = style.charSpacing * kTextToScreen;
        for (const QChar ch : chars) {
            // The baseline is the line's top plus the raw face's ascent, both in 600-dpi units.
            positions.append(QPointF(pen600, y * kTextToScreen + ascent));
            // Advances come from the measured font the lines were wrapped with, not from the raw
            // face, which keeps wrapping and drawing in step.
            pen600 += font.advance(ch.unicode()) + charSpacing600;
            if (ch == QLatin1Char(' '))
                pen600 += spaceStretch600;
        }
        // Empty lines send no call.
        if (!positions.isEmpty())
            canvas.drawTextLine(chars, positions);
    }
    // endText is always sent, so every beginText has its pair even when no line was drawn.
    canvas.endText();
}

} // namespace qir::report
