#pragma once

#include "report/render/PageCanvas.h"

#include <QByteArray>
#include <vector>

// One page's content stream: canvas units are 96-dpi pixels from the page's
// top-left corner, mapped onto PDF points (three quarters of a pixel). Text is shown by glyph id at
// the positions given, each glyph's offset from its predecessor's natural advance written as a TJ
// adjustment, so readers place it where the engine did.
namespace qir::exports {

class PdfEmbeddedFont;
class PdfFonts;
class PdfImages;

class PdfPageContent final : public report::PageCanvas {
public:
    // `paperHeight` in points: where the top edge lies.
    PdfPageContent(PdfFonts& fonts, PdfImages& images, double paperHeight);

    // The operators so far.
    const QByteArray& bytes() const { return out_; }

    void fillRect(const QRectF& rect, const QColor& color) override;
    void drawLine(const QLineF& line, double width, const QColor& color,
                  Qt::PenCapStyle cap) override;
    void beginText(const report::TextBlock& block) override;
    void drawTextLine(QStringView chars, const QList<QPointF>& positions) override;
    void endText() override;
    void drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) override;

private:
    void number(double value);
    void setFillColor(const QColor& color);
    void drawDecorations();

    PdfFonts& fonts_;
    PdfImages& images_;
    QByteArray out_;
    // Graphics state already set, to skip repeating it.
    QColor fillColor_;
    QColor strokeColor_;
    double lineWidth_ = -1;
    int lineCap_ = -1;
    // The open text block.
    report::TextBlock block_;
    PdfEmbeddedFont* font_ = nullptr;
    double fontSize_ = 0;
    struct Decoration {
        double left, right, baseline;
    };
    std::vector<Decoration> decorations_;
};

} // namespace qir::exports
