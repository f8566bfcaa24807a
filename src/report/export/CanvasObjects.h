#pragma once

#include "report/export/ExportDocument.h"

namespace qir::report {
class PageCanvas;
class TextMeasurer;
} // namespace qir::report

namespace qir::exports {

// Draws a page's objects onto a canvas in page pixels, as ObjectPainter
// draws them onto a QPainter: a memo's lines as the engine broke them, every
// glyph at the advance `measurer` gives its font.
void drawPageObjects(report::PageCanvas& canvas, const ExportPage& page,
                     report::TextMeasurer& measurer);

} // namespace qir::exports
