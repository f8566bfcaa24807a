/*
 * Supplies the default drawing of a page onto a painter or canvas, the text measurer made on first
 * use, and the in-memory document that lays out memos as pages are added.
 */
#include "report/export/ExportDocument.h"

#include "report/export/CanvasObjects.h"
#include "report/export/MemoLayout.h"
#include "report/export/ObjectPainter.h"
#include "report/text/TextMeasurer.h"

namespace qir::exports {

QString defaultCreator() {
    return QStringLiteral("AuditelQir Quintara");
}

void ExportDocument::render(int index, QPainter& painter, const QRectF& target) const {
    paintPage(painter, page(index), target);
}

void MemoryExportDocument::addPage(ExportPage page) {
    for (ExportObject& o : page.objects) {
        // Only memos with text and no given lines are broken; lines the caller supplied are kept
        // as they are.
        if (o.kind != ObjectKind::Memo || !o.lines.empty() || o.text.isEmpty())
            continue;
        o.lines = engineLines(measurer(), breakingStyle(o), o.text, o.rect.width());
    }
    pages_.push_back(std::move(page));
}

void ExportDocument::renderTo(int index, report::PageCanvas& canvas) const {
    drawPageObjects(canvas, page(index), measurer());
}

report::TextMeasurer& ExportDocument::measurer() const {
    // Made lazily even from const methods; copies of a document share this pointer, so a font one
    // copy adds is known to all of them.
    if (!measurer_)
        measurer_ = std::make_shared<report::TextMeasurer>();
    return *measurer_;
}

} // namespace qir::exports
