#pragma once

#include "report/export/ExportDocument.h"

namespace qir::report {
class PageCanvas;
}

namespace qir::exports {

// Draws a page's objects onto a canvas in page pixels, as ObjectPainter
// draws them onto a QPainter: memo text broken by layoutMemo(), every glyph
// at the advance the layout measured it with.
void drawPageObjects(report::PageCanvas& canvas, const ExportPage& page);

} // namespace qir::exports
