// "&Imprimir": the log report of the result set in the preview window.
#include "core/Dialogs.h"
#include "data/Dados_Log.h"
#include "report/engine/ResultSetLogReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/preview/ShowReport.h"
#include "resultset/ResultSet.h"
#include "search/FilterFields.h"
#include "ui/MainWindow.h"

namespace qir::ui {

report::ResultSetLogReport& TfrmPrincipal_Log::logReport() {
    if (!logReport_) {
        // The header reads the fields each time it is printed, exactly as
        // the controls hold them (masked fields with a blank per unfilled
        // position, nothing trimmed).
        logReport_ = std::make_unique<report::ResultSetLogReport>(
            dmLog->cdsPesq, [this] { return search::filterSummary(filterTexts()); });
        logReportExports_ = std::make_unique<exports::ExportFilterRegistry>();
        exports::registerStandardFilters(*logReportExports_);
    }
    return *logReport_;
}

// Returns when the preview has been closed. The run closes the result set
// (the report's dataset says so), which empties the grid.
void TfrmPrincipal_Log::BitBtn3Click() {
    rs::ResultSet& cdsPesq = dmLog->cdsPesq;
    if (!cdsPesq.isActive() || cdsPesq.recNo() == 0)
        return;
    report::ResultSetLogReport& log = logReport();
    // A template that does not read stops here, before anything is printed.
    log.setUpRun();
    cdsPesq.first();

    report::TbndReport& relatorio = log.Relatorio();
    report::PreviewOptions& shown = relatorio.previewOptions;
    shown.allowEdit = false;
    shown.doubleBuffered = false;
    shown.maximized = true;
    shown.mdiChild = false;
    shown.modal = true;
    shown.outlineExpand = true;
    shown.zoomMode = report::ZoomMode::WholePage;
    relatorio.showErrorBox = [this](const QString& title, const QString& text) {
        dialogs().showMessage(this, title, text, MessageIcon::Error);
    };

    preview::ShowReport(relatorio, preview::PreviewHost{logReportExports_.get(), this}, true);
}

} // namespace qir::ui
