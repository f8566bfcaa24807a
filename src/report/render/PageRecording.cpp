/*
 * Records PageCanvas calls as a vector of variants and replays them in order onto another canvas.
 * A text block is stored without its pointer fields and carries a GlyphFace by value instead. When
 * play reaches the block, it rebuilds the raw font from the caller's GlyphFaces.
 */
#include "report/render/PageRecording.h"

#include "report/text/TextMeasurer.h"

namespace qir::report {

void PageRecording::fillRect(const QRectF& rect, const QColor& color) {
    calls_.emplace_back(Fill{rect, color});
}

void PageRecording::drawLine(const QLineF& line, double width, const QColor& color,
                             Qt::PenCapStyle cap) {
    calls_.emplace_back(Line{line, width, color, cap});
}

void PageRecording::beginText(const TextBlock& block) {
    // The measured font is needed to derive the face that replaces it.
    Q_ASSERT(block.font);
    BeginText begin{block, GlyphFace::of(*block.font)};
    // Both pointers are cleared so the recording keeps nothing pointing into the report or this
    // thread's raw font.
    begin.block.font = nullptr;
    begin.block.rawFont = nullptr;
    calls_.emplace_back(std::move(begin));
}

void PageRecording::drawTextLine(QStringView chars, const QList<QPointF>& positions) {
    // The positions are shared, not copied: the renderer's next line
    // detaches its own list.
    calls_.emplace_back(TextLine{chars.toString(), positions});
}

void PageRecording::endText() {
    calls_.emplace_back(EndText{});
}

void PageRecording::drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) {
    calls_.emplace_back(Picture{target, clip, image});
}

void PageRecording::play(PageCanvas& canvas, GlyphFaces& faces) const {
    for (const auto& call : calls_) {
        if (const auto* fill = std::get_if<Fill>(&call)) {
            canvas.fillRect(fill->rect, fill->color);
        } else if (const auto* line = std::get_if<Line>(&call)) {
            canvas.drawLine(line->line, line->width, line->color, line->cap);
        } else if (const auto* begin = std::get_if<BeginText>(&call)) {
            TextBlock block = begin->block;
            // The face is made on the playing thread; a FontError thrown here stops the replay
            // partway.
            block.rawFont = &faces.face(begin->face);
            canvas.beginText(block);
        } else if (const auto* text = std::get_if<TextLine>(&call)) {
            canvas.drawTextLine(text->chars, text->positions);
        } else if (const auto* picture = std::get_if<Picture>(&call)) {
            canvas.drawPicture(picture->target, picture->clip, picture->image);
        } else {
            canvas.endText();
        }
    }
}

} // namespace qir::report
