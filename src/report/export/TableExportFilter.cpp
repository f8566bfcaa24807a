/*
 * Builds the per-page object lists and the shared column grid that the table formats start from.
 * documentColumns runs over all selected pages before any page matrix is built, since each matrix
 * is laid on those columns.
 */
#include "report/export/TableExportFilter.h"

#include <QRegularExpression>

namespace qir::exports {

std::vector<ExportObject> TableExportFilter::pageObjects(const ExportDocument& document,
                                                         const std::vector<int>& pages,
                                                         std::size_t position) const {
    // The first and last flags let exportedObjects keep headers and footers only on those pages
    // when suppressHeadersFooters() is true.
    return exportedObjects(document.pageWithoutLines(pages[position]), position == 0,
                           position + 1 == pages.size(), suppressHeadersFooters());
}

std::vector<ExportObject> TableExportFilter::pageGeometry(const ExportDocument& document,
                                                          const std::vector<int>& pages,
                                                          std::size_t position) const {
    // Geometry is enough for the column pass, which needs only the objects' edges.
    return exportedObjects(document.pageGeometry(pages[position]), position == 0,
                           position + 1 == pages.size(), suppressHeadersFooters());
}

EdgeSet TableExportFilter::documentColumns(const ExportDocument& document,
                                           const std::vector<int>& pages) const {
    EdgeSet columns;
    for (std::size_t i = 0; i < pages.size(); ++i)
        addColumnEdges(columns, pageGeometry(document, pages, i));
    columns.finish();
    return columns;
}

PageMatrix TableExportFilter::pageMatrix(const ExportDocument& document,
                                         const std::vector<int>& pages, std::size_t position,
                                         const EdgeSet& columns) const {
    return PageMatrix(pageObjects(document, pages, position), columns);
}

// Accepts a sign, up to 15 integer digits without leading zeros, and up to 14 decimals after a
// comma. "-1234,5" gives -1234.5, while "007", "1.5" and "" give false.
bool plainNumber(const QString& text, double* value) {
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]{0,14})(,[0-9]{1,14})?$"));
    // Most texts are words: the first character settles them without the
    // expression, which every cell of a workbook asks.
    const QChar first = text.isEmpty() ? QChar() : text.front();
    if (first != QLatin1Char('-') && !(first >= QLatin1Char('0') && first <= QLatin1Char('9')))
        return false;
    if (!number.match(text).hasMatch())
        return false;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}

} // namespace qir::exports
