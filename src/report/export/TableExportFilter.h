#pragma once

#include "report/export/CellMatrix.h"
#include "report/export/ExportFilter.h"

namespace qir::exports {

// Base of the formats that lay pages out as tables (spreadsheets, HTML, RTF,
// CSV): the columns are shared by every exported page, so one column holds
// the same field on all of them.
class TableExportFilter : public ExportFilter {
protected:
    // Whether page headers and footers are kept on the first and last page
    // only; filters with a `SuppressPageHeadersFooters` setting use it.
    virtual bool suppressHeadersFooters() const { return false; }

    // First pass over the selected pages: the document's column boundaries.
    EdgeSet documentColumns(const ExportDocument& document, const std::vector<int>& pages) const;
    // `position` indexes `pages`.
    PageMatrix pageMatrix(const ExportDocument& document, const std::vector<int>& pages,
                          std::size_t position, const EdgeSet& columns) const;
    // The exported objects of that page.
    std::vector<ExportObject> pageObjects(const ExportDocument& document,
                                          const std::vector<int>& pages,
                                          std::size_t position) const;
    // The same with their kind, band and rectangle only.
    std::vector<ExportObject> pageGeometry(const ExportDocument& document,
                                           const std::vector<int>& pages,
                                           std::size_t position) const;
};

// A text that reads as a plain number (digits with an optional sign and
// decimal comma (the regional separator), no leading zeros, at most 15 digits), as spreadsheet
// cells take it when AsText is off.
bool plainNumber(const QString& text, double* value);

} // namespace qir::exports
