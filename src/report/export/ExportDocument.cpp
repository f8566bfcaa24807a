#include "report/export/ExportDocument.h"

#include "report/export/CanvasObjects.h"
#include "report/export/ObjectPainter.h"

namespace qir::exports {

QString defaultCreator() { return QStringLiteral("AuditelQir Quintara"); }

void ExportDocument::render(int index, QPainter& painter, const QRectF& target) const {
    paintPage(painter, page(index), target);
}

void ExportDocument::renderTo(int index, report::PageCanvas& canvas) const {
    drawPageObjects(canvas, page(index));
}

} // namespace qir::exports
