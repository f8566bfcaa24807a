#pragma once

#include "report/export/TableExportFilter.h"

namespace qir::exports {

// One HTML file: each page a table of the page's width (`FixedWidth`), cells
// placed and merged as in the spreadsheet exports, lines as cell borders.
// Without `Background` no page or cell colours are written.
class HtmlExportFilter : public TableExportFilter {
public:
    HtmlExportFilter();

    QString shortName() const override { return QStringLiteral("html"); }
    QString description() const override { return QStringLiteral("HTML file"); }
    QString defaultExtension() const override { return QStringLiteral(".html"); }

protected:
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

} // namespace qir::exports
