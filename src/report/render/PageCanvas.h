#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringView>

class QRawFont;

// What drawing a prepared page needs from its target: filled rectangles,
// straight lines, pictures and lines of glyphs at positions the engine computed. The
// preview, the printer and the picture exports draw through a QPainter
// (PainterCanvas); the PDF export writes the same calls into page content of
// its own, so both place every glyph at the same spot.
namespace qir::report {

class MeasuredFont;

// One memo's text: its lines share the font, the colour and the clip.
struct TextBlock {
    QPointF origin;     // canvas units: where 600-dpi position (0, 0) lies
    double scale = 1.0; // canvas units per 600-dpi unit
    QRectF clip;        // canvas units; null: not clipped
    QColor color;
    const MeasuredFont* font = nullptr; // the advances the lines were laid out with
    const QRawFont* rawFont = nullptr;  // the same face for the toolkit; may be null
    bool underline = false;
    bool strikeOut = false;
};

class PageCanvas {
public:
    virtual ~PageCanvas() = default;

    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
    // `width` in canvas units; 0 is the thinnest line the target can show.
    virtual void drawLine(const QLineF& line, double width, const QColor& color,
                          Qt::PenCapStyle cap) = 0;

    // Lines of text come between beginText() and endText(). `positions`
    // holds one baseline point per character of `chars`, in 600-dpi units
    // from the block's origin.
    virtual void beginText(const TextBlock& block) = 0;
    virtual void drawTextLine(QStringView chars, const QList<QPointF>& positions) = 0;
    virtual void endText() = 0;

    // `image` scaled onto `target`, cut at `clip` (canvas units). The same
    // picture comes as the same QImage (equal cacheKey()) throughout a
    // renderer's life, so a target that keeps pictures once can tell.
    virtual void drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) = 0;
};

} // namespace qir::report
