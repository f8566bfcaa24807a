#pragma once

#include "report/export/ExportDocument.h"

#include <memory>

namespace qir::report {
class PageRenderer;
class TbndReport;
} // namespace qir::report

namespace qir::exports {

// A prepared report seen as an export document: its pages as the engine
// finished them (read back from the file cache when written out), objects at
// their places on the paper, "[TotalPages#]" replaced by the page count of
// the prepared report at the moment a page is asked for. Pictures and PDF
// are drawn by the engine's own renderer, so they match the preview.
//
// The report must outlive the document; the document reads its pages, it
// does not copy them.
class PreparedReportDocument : public ExportDocument {
public:
    explicit PreparedReportDocument(report::TbndReport& report);
    ~PreparedReportDocument() override;

    int pageCount() const override;
    QSizeF pageSize(int index) const override;
    ExportPage page(int index) const override;
    ExportPage pageWithoutLines(int index) const override;
    ExportPage pageGeometry(int index) const override;
    // Title: the report's name; author: its Author option; creator: ours.
    DocumentInfo info() const override;
    void render(int index, QPainter& painter, const QRectF& target) const override;
    void renderTo(int index, report::PageCanvas& canvas) const override;

private:
    enum class Detail { Full, WithoutLines, Geometry };
    ExportPage buildPage(int index, Detail detail) const;

    report::TbndReport& report_;
    // Not const in use: it caches the fonts it has drawn with.
    std::unique_ptr<report::PageRenderer> renderer_;
};

} // namespace qir::exports
