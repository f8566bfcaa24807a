#pragma once

#include "report/export/TableExportFilter.h"

namespace qir::exports {

// RTF written by hand: each page a table on the document's columns with
// exact row heights (`Wysiwyg`), merged cells for memos that span grid
// cells, lines as cell borders, a page break after each page.
// `HeaderFooterMode` `hfText` keeps page headers and footers as text in their
// place on every page (so each page keeps its own "Página: n de N"); `hfNone`
// leaves them out.
class RtfExportFilter : public TableExportFilter {
public:
    RtfExportFilter();

    QString shortName() const override { return QStringLiteral("rtf"); }
    QString description() const override { return QStringLiteral("RTF file"); }
    QString defaultExtension() const override { return QStringLiteral(".rtf"); }

protected:
    bool suppressHeadersFooters() const override;
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

// Text as RTF: control characters escaped, Windows-1252 characters as \'hh,
// anything else as \uN?, line breaks as \line.
QByteArray rtfText(const QString& text);

} // namespace qir::exports
