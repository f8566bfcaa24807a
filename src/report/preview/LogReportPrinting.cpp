/*
 * Wires the log report: the constructor binds the report's "dsLog" data source to the result set
 * through a DataLink of its own, installs the before-print handler and registers the standard
 * export filters. The print handler then checks for a current row and reloads the template. It
 * then rewinds the set, sets the preview and engine options and shows the preview with those
 * filters.
 */
#include "report/preview/LogReportPrinting.h"

#include "core/Dialogs.h"
#include "report/preview/ShowReport.h"
#include "resultset/ResultSet.h"

namespace qir::preview {

LogReportPrinting::LogReportPrinting(rs::ResultSet& cdsPesq,
                                     std::function<report::LogReportFilterTexts()> filterTexts)
    : cdsPesq_(cdsPesq), dsLog_(&cdsPesq), source_(dsLog_) {
    relatorio_.bindDataSource(QStringLiteral("dsLog"), &source_);
    report::installRelatorioBeforePrint(relatorio_, std::move(filterTexts));
    exports::registerStandardFilters(filters_);
}

void LogReportPrinting::BitBtn3Click(QWidget* window) {
    // A result set that is inactive, or has no current row, prints nothing and leaves the template
    // unread.
    if (!cdsPesq_.isActive() || cdsPesq_.recNo() == 0)
        return;
    // Read at every print, so that an installation's edited template shows
    // without a restart; a template that does not read stops here, before
    // anything is printed.
    report::loadLogReportTemplate(relatorio_);
    // Rewinding before the run makes the report start at the first row, whatever row the grid was
    // on.
    cdsPesq_.first();

    report::PreviewOptions& preview = relatorio_.previewOptions;
    preview.allowEdit = false;
    preview.doubleBuffered = false;
    preview.maximized = true;
    preview.mdiChild = false;
    preview.modal = true;
    preview.outlineExpand = true;
    preview.zoomMode = report::ZoomMode::WholePage;
    relatorio_.reportOptions.author = QStringLiteral("Auditel");
    relatorio_.engineOptions.useFileCache = true;
    // Report errors go to a message box parented to the calling window.
    relatorio_.showErrorBox = [window](const QString& title, const QString& text) {
        dialogs().showMessage(window, title, text, MessageIcon::Error);
    };

    ShowReport(relatorio_, PreviewHost{&filters_, window}, true);
}

} // namespace qir::preview
