#pragma once

#include "report/export/ExportFilter.h"

class QIODevice;

namespace qir::exports {

class PdfFileWriter;
struct PdfProtection;

// PDF written page by page as the pages are drawn: vector text by glyph id
// with subsets of the fonts embedded, one PDF page per report page at the
// page's own size, document properties from the report (author, subject,
// creator), the viewer preferences switched on, the document's outline
// (`Outline`) and, with a password, encryption with the permissions
// `ProtectionFlags` names.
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
    void writePdf(const ExportDocument& document, const std::vector<int>& pages, QIODevice& device,
                  const QString& fileName);
    PdfProtection protection() const;
    QByteArray catalogDictionary(int pageTree, int outlines) const;
    // The outline's objects for the entries on exported pages; 0 when none.
    int writeOutline(PdfFileWriter& pdf, const ExportDocument& document,
                     const std::vector<int>& pages, const std::vector<int>& pageObjects,
                     const std::vector<double>& paperHeights) const;
    QByteArray infoDictionary(const DocumentInfo& info) const;
};

} // namespace qir::exports
