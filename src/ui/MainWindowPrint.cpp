// "&Imprimir": the log report of the result set in the preview window.
#include "ui/MainWindow.h"

#include "data/Dados_Log.h"
#include "report/preview/LogReportPrinting.h"

namespace qir::ui {

preview::LogReportPrinting& TfrmPrincipal_Log::printing() {
    if (!printing_) {
        // The header reads the fields each time it is printed, exactly as
        // the controls hold them (masked fields with a blank per unfilled
        // position, nothing trimmed).
        printing_ = std::make_unique<preview::LogReportPrinting>(
            dmLog->cdsPesq, [this] { return report::logReportFilterTexts(filterTexts()); });
    }
    return *printing_;
}

void TfrmPrincipal_Log::BitBtn3Click() { printing().BitBtn3Click(this); }

} // namespace qir::ui
