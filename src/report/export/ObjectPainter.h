#pragma once

#include "report/export/ExportDocument.h"

class QPainter;

namespace qir::exports {

// Draws objects in page coordinates (96-dpi pixels): the caller's painter
// transform maps the page onto its device. Memo text is clipped to the memo.
void paintObject(QPainter& painter, const ExportObject& object);

// Draws the whole page so that it fills `target` (device coordinates).
void paintPage(QPainter& painter, const ExportPage& page, const QRectF& target);

} // namespace qir::exports
