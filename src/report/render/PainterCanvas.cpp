/*
 * Puts the page canvas onto a QPainter. Rectangles and lines go straight to the painter, and
 * pictures are drawn under a clip that is removed again afterwards. Text is drawn between
 * beginText and endText, which save and restore the painter so that a block's clip, transform and
 * pen do not carry into later drawing. drawTextLine reads the block that beginText stored, so
 * every text line must come between those two calls.
 */
#include "report/render/PainterCanvas.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

namespace qir::report {

void PainterCanvas::fillRect(const QRectF& rect, const QColor& color) {
    painter_.fillRect(rect, color);
}

void PainterCanvas::drawLine(const QLineF& line, double width, const QColor& color,
                             Qt::PenCapStyle cap) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    painter_.setPen(pen);
    painter_.drawLine(line);
}

void PainterCanvas::beginText(const TextBlock& block) {
    Q_ASSERT(block.rawFont);
    block_ = block;
    painter_.save();
    if (!block.clip.isNull())
        painter_.setClipRect(block.clip, Qt::IntersectClip);
    // Translating before scaling keeps each line's glyph positions relative to the block origin
    // and in block units, so the painter multiplies them by block.scale.
    painter_.translate(block.origin);
    painter_.scale(block.scale, block.scale);
    painter_.setPen(block.color);
}

void PainterCanvas::drawTextLine(QStringView chars, const QList<QPointF>& positions) {
    const QRawFont& raw = *block_.rawFont;
    QList<quint32> glyphs = raw.glyphIndexesForString(chars.toString());
    // The glyph and position counts can differ, and only the shorter of the two is drawn: three
    // glyphs with two positions draw two glyphs.
    const qsizetype count = std::min(glyphs.size(), positions.size());
    if (count == 0)
        return;
    glyphs.resize(count);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(count == positions.size() ? positions : positions.mid(0, count));
    run.setUnderline(block_.underline);
    run.setStrikeOut(block_.strikeOut);
    painter_.drawGlyphRun(QPointF(0, 0), run);
}

void PainterCanvas::endText() {
    painter_.restore();
}

void PainterCanvas::drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) {
    painter_.save();
    painter_.setClipRect(clip, Qt::IntersectClip);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(target, image);
    painter_.restore();
}

} // namespace qir::report
