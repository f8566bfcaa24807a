/*
 * Paints prepared pages with a QPainter. drawPage places the data area, the bands and then their
 * objects, sending styled objects to drawMemo and all others to drawLine. drawMemo wraps text
 * through TextLayout and places each glyph itself, using the advances of the measured font rather
 * than the toolkit's own. rawFont keeps one QRawFont per font file and pixel height. The renderer
 * holds a reference to the shared TextMeasurer, which must outlive it.
 */
#include "report/PageRenderer.h"

#include "report/MemoData.h"
#include "report/ReportError.h"
#include "report/ReportUnits.h"
#include "report/TbndPreviewPages.h"
#include "report/TextLayout.h"
#include "report/TextMeasurer.h"

#include <QGlyphRun>
#include <QPainter>

namespace qir::report {

PageRenderer::PageRenderer(TextMeasurer& measurer) : measurer_(measurer) {}

// The glyphs come from the font database's own face of the measured family
// (a face loaded from file data would reach PDF files as outlines without
// text). Positions are ours, so the toolkit's rounding of advances does not
// matter; the 600-dpi pixel height is a whole number.
const QRawFont& PageRenderer::rawFont(const MeasuredFont& measured, const TbndFont& font) {
    // The cache key is the measured font file and pixel height, so memos sharing those reuse one
    // raw font.
    auto key = std::make_pair(measured.file(), measured.pixelHeight());
    auto it = rawFonts_.find(key);
    if (it == rawFonts_.end()) {
        QFont qfont(measured.resolvedFamily());
        qfont.setPixelSize(measured.pixelHeight());
        qfont.setBold(font.bold);
        qfont.setItalic(font.italic);
        qfont.setHintingPreference(QFont::PreferNoHinting);
        qfont.setStyleStrategy(QFont::NoFontMerging);
        QRawFont raw = QRawFont::fromFont(qfont);
        // If the database face cannot be built, or resolves to another family, the face is loaded
        // straight from the measured file instead.
        if (!raw.isValid() || raw.familyName() != measured.resolvedFamily())
            raw = QRawFont(measured.file(), measured.pixelHeight(), QFont::PreferNoHinting);
        // A face that still cannot be loaded stops drawing with a FontError.
        if (!raw.isValid())
            throw FontError(QStringLiteral("Font file %1 cannot be drawn").arg(measured.file()));
        // emplace returns the stored entry, so the returned reference points into the cache.
        it = rawFonts_.emplace(key, raw).first;
    }
    return it->second;
}

// Origin and scale are in painter units. Paper size and margins are millimetres turned into screen
// pixels, then multiplied by scale.
void PageRenderer::drawPage(QPainter& painter, const TbndPreviewPages& pages, int index, QPointF origin,
                            double scale, bool paintPaper) {
    const auto page = pages.page(index);
    const int total = pages.count();
    // Saved and restored around the page, so pen and other painter state set for objects does not
    // leak to the caller.
    painter.save();
    if (paintPaper) {
        painter.fillRect(QRectF(origin, QSizeF(page->paperWidth * kScreenPixelsPerMm * scale,
                                               page->paperHeight * kScreenPixelsPerMm * scale)),
                         Qt::white);
    }
    const QPointF dataArea = origin + QPointF(page->leftMargin * kScreenPixelsPerMm * scale,
                                              page->topMargin * kScreenPixelsPerMm * scale);
    for (const PreparedBand& band : page->bands) {
        // Bands are positioned relative to the data area and objects relative to their band, so
        // offsets simply add after scaling.
        const QPointF bandTopLeft = dataArea + QPointF(band.left * scale, band.top * scale);
        for (const PreparedObject& object : band.objects) {
            const QPointF topLeft = bandTopLeft + QPointF(object.left * scale, object.top * scale);
            // A negative style index means the object is drawn as a line.
            if (object.style >= 0)
                drawMemo(painter, object, pages.style(object.style), topLeft, scale, total);
            else
                drawLine(painter, object, topLeft, scale);
        }
    }
    painter.restore();
}

void PageRenderer::drawLine(QPainter& painter, const PreparedObject& object, QPointF topLeft, double scale) {
    QPen pen(resolveColor(object.lineColor));
    pen.setWidthF(object.lineWidth * scale);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // The longer side picks the direction: a wider object draws a horizontal line along its top,
    // and a square or taller one draws a vertical line down its left edge.
    if (object.width > object.height)
        painter.drawLine(topLeft, topLeft + QPointF(object.width * scale, 0));
    else
        painter.drawLine(topLeft, topLeft + QPointF(0, object.height * scale));
}

void PageRenderer::drawMemo(QPainter& painter, const PreparedObject& object, const MemoTextStyle& style,
                            QPointF topLeft, double scale, int totalPages) {
    const QRectF rect(topLeft, QSizeF(object.width * scale, object.height * scale));
    painter.save();
    // An invalid resolved colour means no fill.
    if (const QColor fill = resolveColor(style.fillColor); fill.isValid())
        painter.fillRect(rect, fill);
    // A frame type of zero skips all four sides. Otherwise each side is drawn only if its flag is
    // set.
    if (style.frame.typ != 0) {
        QPen pen(resolveColor(style.frame.color));
        pen.setWidthF(style.frame.width * scale);
        painter.setPen(pen);
        if (style.frame.has(FrameLine::Left))
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (style.frame.has(FrameLine::Right))
            painter.drawLine(rect.topRight(), rect.bottomRight());
        if (style.frame.has(FrameLine::Top))
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (style.frame.has(FrameLine::Bottom))
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    // IntersectClip keeps any clip the caller set; the restore at the end removes this clip again.
    if (style.clipped)
        painter.setClipRect(rect, Qt::IntersectClip);

    const QString text = style.allowExpressions ? replacePageCountMacro(object.text, totalPages) : object.text;
    const QStringList paragraphs = splitParagraphs(text);
    TextLayout layout(measurer_, style);
    const auto lines = layout.wrap(paragraphs, object.width);
    const MeasuredFont& font = layout.font();
    const QRawFont& raw = rawFont(font, style.font);
    const double lineHeight = layout.lineHeight();
    // The text area starts inside the gap, plus half the frame width when a left or top frame line
    // is present.
    const double areaLeft = style.gapX + (style.frame.has(FrameLine::Left) ? style.frame.width / 2 : 0);
    const double areaTop = style.gapY + (style.frame.has(FrameLine::Top) ? style.frame.width / 2 : 0);
    const double areaWidth = layout.textAreaWidth(object.width);
    const double areaHeight = layout.textAreaHeight(object.height);
    // Top alignment keeps the block at areaTop. Text taller than the area gives a negative offset
    // for bottom and centre alignment, so the text rises above the area.
    double blockTop = areaTop;
    const double textHeight = layout.textHeight(static_cast<int>(lines.size()));
    if (style.vAlign == VAlign::Bottom)
        blockTop = areaTop + areaHeight - textHeight;
    else if (style.vAlign == VAlign::Center)
        blockTop = areaTop + (areaHeight - textHeight) / 2;

    // Glyphs are placed in 600-dpi units from the memo's top-left corner.
    painter.translate(topLeft);
    // From here on, coordinates are in the text layout's 600-dpi units, measured from the memo's
    // corner.
    painter.scale(scale / kTextToScreen, scale / kTextToScreen);
    painter.setPen(resolveColor(style.font.color));
    const double ascent = raw.ascent();
    static const QString space(QLatin1Char(' '));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineSpan& line = lines[i];
        // An empty paragraph is read as a single blank, so line spans over it still find
        // characters.
        const QString& paragraph = paragraphs.at(line.paragraph).isEmpty() ? space : paragraphs.at(line.paragraph);
        const QStringView chars = QStringView(paragraph).mid(line.start, line.length);
        double x = areaLeft;
        // Line widths are in 600-dpi units and are converted to screen pixels before the free
        // space is taken.
        const double free = areaWidth - line.width600 / kTextToScreen;
        if (style.hAlign == HAlign::Right)
            x += free;
        else if (style.hAlign == HAlign::Center)
            x += free / 2;
        // The paragraph indent applies only to the first line of a paragraph, and only with left
        // alignment.
        if (line.start == 0 && line.paragraph >= 0 && style.hAlign == HAlign::Left)
            x += style.paragraphGap;
        const double y = blockTop + i * lineHeight;

        // Justified lines spread their free space over their spaces; the
        // last line of a paragraph stays left-aligned.
        double spaceStretch600 = 0;
        // A line ends its paragraph when it is the last line or the next line belongs to another
        // paragraph.
        const bool endsParagraph = i + 1 == lines.size() || lines[i + 1].paragraph != line.paragraph;
        if (style.hAlign == HAlign::Block && !endsParagraph && free > 0) {
            const qsizetype spaces = chars.count(QLatin1Char(' '));
            if (spaces > 0)
                spaceStretch600 = free * kTextToScreen / static_cast<double>(spaces);
        }

        const QList<quint32> glyphs = raw.glyphIndexesForString(chars.toString());
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        double pen600 = x * kTextToScreen;
        const double charSpacing600 = style.charSpacing * kTextToScreen;
        // Stops at the shorter of the character and glyph lists, so every position has both a
        // glyph and a character advance.
        for (qsizetype k = 0; k < chars.size() && k < glyphs.size(); ++k) {
            // Glyph positions are baselines, so the line top is moved down by the raw font's
            // ascent.
            positions.append(QPointF(pen600, y * kTextToScreen + ascent));
            // Advances come from the measured font, so glyphs land where the wrapping measured
            // them. Character spacing is added after every character, and justified stretch after
            // each blank.
            pen600 += font.advance(chars.at(k).unicode()) + charSpacing600;
            if (chars.at(k) == QLatin1Char(' '))
                pen600 += spaceStretch600;
        }
        // A line that yields no glyph draws nothing.
        if (positions.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(raw);
        // The glyph list is trimmed to the number of positions built in the loop.
        run.setGlyphIndexes(glyphs.mid(0, positions.size()));
        run.setPositions(positions);
        run.setUnderline(style.font.underline);
        run.setStrikeOut(style.font.strikeOut);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.restore();
}

} // namespace qir::report
