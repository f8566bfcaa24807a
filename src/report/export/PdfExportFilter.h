#pragma once

#include "report/export/ExportFilter.h"

namespace qir::exports {

// PDF written page by page as the pages are drawn: vector text by glyph id
// with subsets of the fonts embedded, one PDF page per report page at the
// page's own size, document properties from the report (author, subject,
// creator) and the viewer preferences switched on.
class PdfExportFilter : public ExportFilter {
public:
    PdfExportFilter();

    QString shortName() const override { return QStringLiteral("pdf"); }
    QString description() const override { return QStringLiteral("PDF file"); }
    QString defaultExtension() const override { return QStringLiteral(".pdf"); }

protected:
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;

private:
    QByteArray catalogDictionary(int pageTree) const;
    QByteArray infoDictionary(const DocumentInfo& info) const;
};

} // namespace qir::exports
