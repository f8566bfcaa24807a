#pragma once

#include "report/export/TableExportFilter.h"

namespace qir::exports {

// Excel workbook (.xlsx): one worksheet, the pages one
// under the other (with page breaks), each memo a cell merged over the grid
// cells it covers, lines as cell borders.
class XlsxExportFilter : public TableExportFilter {
public:
    XlsxExportFilter();

    QString shortName() const override { return QStringLiteral("xlsx"); }
    QString description() const override { return QStringLiteral("Excel workbook"); }
    QString defaultExtension() const override { return QStringLiteral(".xlsx"); }

protected:
    bool suppressHeadersFooters() const override;
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

// Excel's limit of manual page breaks in one worksheet.
inline constexpr int kMaxWorksheetPageBreaks = 1023;

// A worksheet name Excel accepts: at most 31 characters, none of []:*?/\ .
QString worksheetName(const QString& title);

} // namespace qir::exports
