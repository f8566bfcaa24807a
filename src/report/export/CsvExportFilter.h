#pragma once

#include "report/export/TableExportFilter.h"

namespace qir::exports {

// CSV: one record per grid row in which a memo starts, one field per column
// in which any memo of the document starts, fields joined by `Separator`.
// `NoSysSymbols` turns line breaks and other control characters inside a
// text into spaces; a field is quoted only when it must be (separator,
// quote or line break in it) unless `ForcedQuotes`.
class CsvExportFilter : public TableExportFilter {
public:
    CsvExportFilter();

    QString shortName() const override { return QStringLiteral("csv"); }
    QString description() const override { return QStringLiteral("CSV file"); }
    QString defaultExtension() const override { return QStringLiteral(".csv"); }

protected:
    bool carriesPictures() const override { return false; }
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

} // namespace qir::exports
