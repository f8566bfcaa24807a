#include "report/engine/ResultSetLogReport.h"

namespace qir::report {

ResultSetLogReport::ResultSetLogReport(rs::ResultSet& cdsPesq,
                                       std::function<FilterSummary()> filterSummary)
    : dsLog_(&cdsPesq), source_(dsLog_) {
    relatorio_.bindDataSource(QStringLiteral("dsLog"), &source_);
    installRelatorioBeforePrint(relatorio_, std::move(filterSummary));
}

void ResultSetLogReport::setUpRun() {
    // The options live in the template: set them after it is read.
    loadLogReportTemplate(relatorio_);
    relatorio_.reportOptions.author = QStringLiteral("Auditel");
    relatorio_.engineOptions.useFileCache = true;
}

} // namespace qir::report
