#pragma once

#include "report/render/GlyphFaces.h"
#include "report/render/PageCanvas.h"

#include <QString>
#include <variant>
#include <vector>

// A page's drawing kept to be played later, on another thread if need be:
// the page is laid out where its report lives and drawn where there is a
// core to spare. The recording holds copies of all the calls carry and no
// pointer into the report; a text block names its face instead of holding
// the recording thread's raw font.
namespace qir::report {

class PageRecording final : public PageCanvas {
public:
    void fillRect(const QRectF& rect, const QColor& color) override;
    void drawLine(const QLineF& line, double width, const QColor& color,
                  Qt::PenCapStyle cap) override;
    // REQUIRES: block.font, the face the block is drawn with.
    void beginText(const TextBlock& block) override;
    void drawTextLine(QStringView chars, const QList<QPointF>& positions) override;
    void endText() override;
    void drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) override;

    // Makes the calls recorded onto `canvas`, each text block with its face
    // from `faces`, which belong to the calling thread. The blocks carry no
    // measured font: a canvas that places glyphs by the measured advances
    // (PDF) is drawn by the renderer itself.
    void play(PageCanvas& canvas, GlyphFaces& faces) const;

private:
    struct Fill {
        QRectF rect;
        QColor color;
    };
    struct Line {
        QLineF line;
        double width;
        QColor color;
        Qt::PenCapStyle cap;
    };
    struct BeginText {
        TextBlock block; // without its fonts
        GlyphFace face;
    };
    struct TextLine {
        QString chars;
        QList<QPointF> positions;
    };
    struct EndText {};
    struct Picture {
        QRectF target;
        QRectF clip;
        QImage image; // implicitly shared, safe to hand to another thread
    };
    std::vector<std::variant<Fill, Line, BeginText, TextLine, EndText, Picture>> calls_;
};

} // namespace qir::report
