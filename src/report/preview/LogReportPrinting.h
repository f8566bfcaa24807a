#pragma once

#include "report/DataLinkSource.h"
#include "report/LogReport.h"
#include "report/TbndReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "resultset/DataLink.h"

#include <functional>

class QWidget;

namespace qir::rs {
class ResultSet;
}

// The log report of the main window: the report component `Relatorio` with
// its template, its dataset bound to the result set, the before-print
// handler and the eleven export filters; and the print button's handler.
// Lives as long as the main window.
namespace qir::preview {

class LogReportPrinting {
public:
    // `filterTexts` reads the main window's filter fields each time the
    // page header is printed.
    LogReportPrinting(rs::ResultSet& cdsPesq, std::function<report::LogReportFilterTexts()> filterTexts);

    report::TbndReport& Relatorio() { return relatorio_; }
    exports::ExportFilterRegistry& exportFilters() { return filters_; }

    // "&Imprimir": nothing without a current row; otherwise the first row,
    // the preview options, author "Auditel", the file cache, and the modal
    // preview while the report is prepared. Returns when the preview has
    // been closed. The run closes the result set (its dataset says so).
    void BitBtn3Click(QWidget* window);

private:
    rs::ResultSet& cdsPesq_;
    // The report's dataset reads the set through a link of its own, as the
    // grid and the detail pane do through theirs.
    rs::DataLink dsLog_;
    report::DataLinkSource source_;
    report::TbndReport relatorio_;
    exports::ExportFilterRegistry filters_;
};

} // namespace qir::preview
