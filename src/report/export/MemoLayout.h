#pragma once

#include "report/export/ExportDocument.h"

#include <QFont>
#include <QStringList>

#include <vector>

// Lays a memo's text out the way the report engine does: characters measured
// at 600 dpi with the engine's own advances (the font file's, unrounded),
// lines broken at the last space that fits, and the result scaled to 96 dpi,
// so every target (preview, printer, PDF, pictures, text) breaks lines at the
// same places.
namespace qir::report {
class MeasuredFont;
}

namespace qir::exports {

// The memo's font at 600 dpi for drawing: pixel size = round(points * 600 /
// 72) (8 pt: 67, 9 pt: 75, 12 pt: 100), unhinted so advances scale linearly.
QFont layoutFont(const ObjectFont& font);

// The engine's measurements of the memo's font, from one measurer shared by
// every export. Throws report::FontError when the font is not installed.
const report::MeasuredFont& measuredFont(const ObjectFont& font);

struct MemoLayout {
    QRectF textArea;                 // 96-dpi pixels, page coordinates
    double lineHeight = 0;           // 96-dpi pixels, text height + line spacing
    QStringList lines;               // as drawn, paragraphs already broken
    std::vector<double> lineWidths;  // 600-dpi units, one per line
    std::vector<bool> paragraphEnds; // true where a line ends its paragraph
};

// The memo's rectangle less its gaps and half of each frame line.
QRectF memoTextArea(const ExportObject& memo);

// Breaks `paragraph` into lines no wider than `availableWidth` 600-dpi units.
// A paragraph that does not fit is cut at its last space (the space is
// dropped); a line without a space is cut before the character that
// overflows, and a single character wider than the line stands alone.
QStringList wrapParagraph(const QString& paragraph, const report::MeasuredFont& font,
                          double availableWidth, std::vector<double>* lineWidths = nullptr);

MemoLayout layoutMemo(const ExportObject& memo);

} // namespace qir::exports
