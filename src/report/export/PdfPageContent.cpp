/*
 * Writes one page's PDF content stream as operator text into a byte buffer, as the page canvas the
 * renderer draws on. The constructor's matrix lets every later call use pixels from the top-left
 * corner. Fill colour, stroke colour, line width and cap are cached so repeated values are not
 * written again. Text must arrive as beginText, any number of drawTextLine calls, then endText.
 * Fonts and images are registered through PdfFonts and PdfImages, which hand back the resource
 * names the operators refer to.
 */
#include "report/export/PdfPageContent.h"

#include "formats/PdfFileWriter.h"
#include "formats/PdfFonts.h"
#include "formats/PdfImages.h"
#include "report/text/TextMeasurer.h"

#include <cmath>

namespace qir::exports {
namespace {

// PDF caps are 0 butt, 1 round and 2 projecting square; any Qt style besides flat and round maps
// to 2.
int pdfLineCap(Qt::PenCapStyle cap) {
    switch (cap) {
    case Qt::FlatCap:
        return 0;
    case Qt::RoundCap:
        return 1;
    default:
        return 2; // Qt's square cap projects like PDF's
    }
}

// Writes the glyph id as four hex digits, two bytes of a hex string, e.g. glyph 300 gives "012C";
// only its low 16 bits are kept.
void appendGlyph(QByteArray& out, unsigned glyph) {
    static const char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(glyph >> 12) & 15], digits[(glyph >> 8) & 15],
                         digits[(glyph >> 4) & 15], digits[glyph & 15]};
    out.append(hex, 4);
}

} // namespace

PdfPageContent::PdfPageContent(PdfFonts& fonts, PdfImages& images, double paperHeight)
    : fonts_(fonts), images_(images) {
    out_.reserve(16 * 1024);
    // Pixels with y growing downwards, as the engine places objects.
    out_ += "0.75 0 0 -0.75 0 ";
    // 0.75 is 72/96, pixels to points; the negative y scale plus this translation puts pixel y 0
    // at the top edge, so pixel (0,0) lands at (0, paperHeight).
    number(paperHeight);
    out_ += " cm\n";
}

void PdfPageContent::number(double value) {
    appendNumber(out_, value);
}

// fillColor_ starts as an invalid QColor, so the first valid colour is always written; only the
// RGB parts are written.
void PdfPageContent::setFillColor(const QColor& color) {
    if (color == fillColor_)
        return;
    fillColor_ = color;
    number(color.redF());
    out_ += ' ';
    number(color.greenF());
    out_ += ' ';
    number(color.blueF());
    out_ += " rg\n";
}

void PdfPageContent::fillRect(const QRectF& rect, const QColor& color) {
    if (!color.isValid() || color.alpha() == 0)
        return;
    setFillColor(color);
    number(rect.x());
    out_ += ' ';
    number(rect.y());
    out_ += ' ';
    number(rect.width());
    out_ += ' ';
    number(rect.height());
    out_ += " re f\n";
}

void PdfPageContent::drawLine(const QLineF& line, double width, const QColor& color,
                              Qt::PenCapStyle cap) {
    if (!color.isValid() || color.alpha() == 0)
        return;
    if (color != strokeColor_) {
        strokeColor_ = color;
        number(color.redF());
        out_ += ' ';
        number(color.greenF());
        out_ += ' ';
        number(color.blueF());
        out_ += " RG\n";
    }
    // lineWidth_ and lineCap_ start at -1, so the first line always sets both.
    if (width != lineWidth_) {
        lineWidth_ = width;
        number(width);
        out_ += " w\n";
    }
    if (const int pdfCap = pdfLineCap(cap); pdfCap != lineCap_) {
        lineCap_ = pdfCap;
        out_ += QByteArray::number(pdfCap) + " J\n";
    }
    number(line.x1());
    out_ += ' ';
    number(line.y1());
    out_ += " m ";
    number(line.x2());
    out_ += ' ';
    number(line.y2());
    out_ += " l S\n";
}

// The q saves the state so the clip and the block's matrix are undone by the Q in endText; font_
// stays set until the next beginText and is what drawTextLine uses.
void PdfPageContent::beginText(const report::TextBlock& block) {
    Q_ASSERT(block.font);
    block_ = block;
    font_ = &fonts_.font(block.font, block.font->file(), block.font->faceIndex());
    fontSize_ = block.font->pixelHeight();
    decorations_.clear();
    out_ += "q\n";
    if (!block.clip.isNull()) {
        number(block.clip.x());
        out_ += ' ';
        number(block.clip.y());
        out_ += ' ';
        number(block.clip.width());
        out_ += ' ';
        number(block.clip.height());
        out_ += " re W n\n";
    }
    // 600-dpi units from the block's origin; the precision of three
    // decimals is kept for the glyph positions.
    out_ += QByteArray::number(block.scale, 'g', 9) + " 0 0 " +
            QByteArray::number(block.scale, 'g', 9) + ' ';
    number(block.origin.x());
    out_ += ' ';
    number(block.origin.y());
    out_ += " cm\n";
    setFillColor(block.color);
    // The size comes from the font's pixel height, in the block's units set by the cm above.
    out_ += "BT /" + font_->resourceName() + ' ';
    number(fontSize_);
    out_ += " Tf\n";
}

void PdfPageContent::drawTextLine(QStringView chars, const QList<QPointF>& positions) {
    // Characters or positions beyond the shorter list are ignored.
    const qsizetype count = std::min(chars.size(), positions.size());
    bool open = false;
    double pen = 0; // where the reader's pen stands after the last glyph
    double baseline = 0;
    double left = 0;
    for (qsizetype k = 0; k < count; ++k) {
        char32_t codePoint = chars[k].unicode();
        const QPointF at = positions[k];
        // A pair of surrogates is one glyph at the first one's position.
        if (chars[k].isHighSurrogate() && k + 1 < count && chars[k + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(chars[k], chars[k + 1]);
            ++k;
        }
        const unsigned glyph = font_->use(codePoint);
        // A change of baseline closes the TJ array and starts a new one; the Tm y scale of -1
        // undoes the page's flip so glyphs stand upright.
        if (!open || at.y() != baseline) {
            if (open)
                out_ += ">] TJ\n";
            else
                left = at.x();
            out_ += "1 0 0 -1 ";
            number(at.x());
            out_ += ' ';
            number(at.y());
            out_ += " Tm [<";
            open = true;
            baseline = at.y();
            pen = at.x();
        } else {
            // TJ numbers move the pen back by thousandths of the font size.
            const double adjust = std::round((pen - at.x()) * 1000.0 / fontSize_ * 1000.0) / 1000.0;
            // Example: font size 40, pen at 100, glyph at 102 gives adjust (100-102)*1000/40 =
            // -50; pen then moves by 50*40/1000 = 2 to 102.
            if (adjust != 0) {
                out_ += '>';
                number(adjust);
                out_ += '<';
                pen -= adjust * fontSize_ / 1000.0;
            }
        }
        appendGlyph(out_, glyph);
        // Glyph widths are in thousandths of the font size, which the division by 1000 turns into
        // block units.
        pen += font_->width(glyph) * fontSize_ / 1000.0;
    }
    if (open) {
        out_ += ">] TJ\n";
        // One decoration per call, from the first glyph's x to the pen after the last glyph, on
        // the last baseline.
        if (block_.underline || block_.strikeOut)
            decorations_.push_back({left, pen, baseline});
    }
}

// Underline and strike-out bars under and through each line, from the
// font's own metrics (positive offsets lie above the baseline).
void PdfPageContent::drawDecorations() {
    const PdfFontMetrics& m = font_->metrics();
    // Example: size 100 and 2048 units per em make unit about 0.049; an offset of -200 places the
    // bar about 9.8 below the baseline, since y grows downwards here.
    const double unit = fontSize_ / m.unitsPerEm;
    for (const Decoration& d : decorations_) {
        const auto bar = [&](int offset, int size) {
            const double thickness = std::max(1, size) * unit;
            number(d.left);
            out_ += ' ';
            number(d.baseline - offset * unit);
            out_ += ' ';
            number(d.right - d.left);
            out_ += ' ';
            number(thickness);
            out_ += " re f\n";
        };
        if (block_.underline)
            bar(m.underlineOffset, m.underlineSize);
        if (block_.strikeOut)
            bar(m.strikeoutOffset, m.strikeoutSize);
    }
}

void PdfPageContent::endText() {
    // ET comes first because path operators are not allowed inside a text object; the bars still
    // use the block's matrix because Q follows them.
    out_ += "ET\n";
    drawDecorations();
    out_ += "Q\n";
    // The block's colour ends with its graphics state.
    fillColor_ = QColor();
}

// An image fills the unit square; the y axis runs downwards here, so the
// square is flipped to keep the picture upright.
void PdfPageContent::drawPicture(const QRectF& target, const QRectF& clip, const QImage& image) {
    // Unlike text, the clip is always written. Example: target (10,20,100,50) gives the matrix 100
    // 0 0 -50 10 70, mapping unit (0,0) to (10,70) and (0,1) to (10,20).
    const QByteArray name = images_.use(image);
    out_ += "q\n";
    number(clip.x());
    out_ += ' ';
    number(clip.y());
    out_ += ' ';
    number(clip.width());
    out_ += ' ';
    number(clip.height());
    out_ += " re W n\n";
    number(target.width());
    out_ += " 0 0 ";
    number(-target.height());
    out_ += ' ';
    number(target.x());
    out_ += ' ';
    number(target.y() + target.height());
    out_ += " cm /" + name + " Do\nQ\n";
}

} // namespace qir::exports
