#pragma once

#include "report/export/TableExportFilter.h"

#include <memory>

class QIODevice;

namespace qir::exports {

class WorkbookWriter;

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
    // What writes the workbook: our own writer, texts shared. The benchmark
    // that weighs a library's writer against it puts that one here.
    virtual std::unique_ptr<WorkbookWriter> openWorkbook(QIODevice& device, const QString& fileName,
                                                         const QString& sheetName) const;
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

// Excel's limit of manual page breaks in one worksheet.
inline constexpr int kMaxWorksheetPageBreaks = 1023;

// A worksheet name Excel accepts: at most 31 characters, none of []:*?/\ .
QString worksheetName(const QString& title);

} // namespace qir::exports
