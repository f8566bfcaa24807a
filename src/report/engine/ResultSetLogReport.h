#pragma once

#include "report/engine/DataLinkSource.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "resultset/DataLink.h"

#include <functional>

namespace qir::rs {
class ResultSet;
}

namespace qir::report {

// The log report `Relatorio` over the search's result set, set up alike for
// the main window's print button and the command line's report: its dataset
// reads the set through a data link of its own (as the grid and the detail
// pane do through theirs), and its before-print handler writes the filter
// texts into the page header. The set must outlive this object.
class ResultSetLogReport {
public:
    // `filterSummary` is asked each time the page header is printed.
    ResultSetLogReport(rs::ResultSet& cdsPesq, std::function<FilterSummary()> filterSummary);

    TbndReport& Relatorio() { return relatorio_; }
    const TbndReport& Relatorio() const { return relatorio_; }

    // What every run starts from: the template read anew (so that an
    // installation's edited LogReport.xml shows without a restart), author
    // "Auditel" and the file cache. A template that does not read throws
    // ReportError and leaves the report as it was.
    void setUpRun();

private:
    rs::DataLink dsLog_;
    DataLinkSource source_;
    TbndReport relatorio_;
};

} // namespace qir::report
