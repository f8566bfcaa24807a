#pragma once

#include "report/export/ExportDocument.h"
#include "report/text/TextLayout.h"

#include <QFont>
#include <vector>

// A memo's lines for the exports. Exports never break text themselves: the
// lines come from the report engine's breaker and measurer (character
// spacing and paragraph indent included), so every target breaks a memo's
// lines where the engine did.
namespace qir::report {
class TextMeasurer;
}

namespace qir::exports {

// The memo's font at 600 dpi for drawing: pixel size = round(points * 600 /
// 72) (8 pt: 67, 9 pt: 75, 12 pt: 100), unhinted so advances scale linearly.
QFont layoutFont(const ObjectFont& font);

// The engine's lines of `text` (paragraphs split at CR LF, CR or LF) in a
// memo of this style `memoWidth` pixels wide. Throws report::FontError when
// the font is not installed.
std::vector<TextLine> engineLines(report::TextMeasurer& measurer,
                                  const report::MemoTextStyle& style, const QString& text,
                                  double memoWidth);

// The engine's style of a memo known only as an export object (documents
// built in memory): the properties that decide where its lines break.
report::MemoTextStyle breakingStyle(const ExportObject& memo);

struct MemoLayout {
    QRectF textArea;       // 96-dpi pixels, page coordinates
    double lineHeight = 0; // 96-dpi pixels, text height + line spacing
};

// The memo's rectangle less its gaps and half of each frame line.
QRectF memoTextArea(const ExportObject& memo);

MemoLayout layoutMemo(const ExportObject& memo);

// The top of the memo's lines (96-dpi pixels, page coordinates) for its
// vertical alignment.
double linesTop(const ExportObject& memo, const MemoLayout& layout);

// Where one of the memo's lines starts and how much wider each of its spaces
// is drawn, in 600-dpi units from the text area's left edge: the paragraph
// indent for a left-aligned paragraph's first line, the spare width for right
// and centred lines, spread over the spaces of a justified line that does not
// end its paragraph.
struct LinePlacement {
    double x = 0;
    double spaceStretch = 0;
};
LinePlacement placeLine(const ExportObject& memo, const TextLine& line, double areaWidth600);

} // namespace qir::exports
