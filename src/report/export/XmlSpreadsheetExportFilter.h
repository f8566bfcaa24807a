#pragma once

#include "report/export/TableExportFilter.h"

namespace qir::exports {

// Excel XML spreadsheet (SpreadsheetML): the same grid as the workbook
// export, written as text. `Split` chooses the worksheets: `ssNotSplit` one
// for the document, `ssRPages` one per page, `ssRowsCount` one per
// `RowsCount` rows. A sheet never passes the format's 65,536 rows; the rest
// continues on the next sheet.
class XmlSpreadsheetExportFilter : public TableExportFilter {
public:
    XmlSpreadsheetExportFilter();

    QString shortName() const override { return QStringLiteral("xml"); }
    QString description() const override { return QStringLiteral("Excel XML spreadsheet"); }
    QString defaultExtension() const override { return QStringLiteral(".xml"); }

protected:
    bool suppressHeadersFooters() const override;
    // The format has no place for pictures.
    bool carriesPictures() const override { return false; }
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

inline constexpr int kSpreadsheetMlMaxRows = 65536;

} // namespace qir::exports
