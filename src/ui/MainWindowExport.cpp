// "&Exportar XML": the result set as the data packet Log.xml beside the
// executable.
#include "core/Dialogs.h"
#include "core/StartupRules.h"
#include "data/Dados_Log.h"
#include "ui/LogXmlExport.h"
#include "ui/MainWindow.h"

namespace qir::ui {

void TfrmPrincipal_Log::BitBtn4Click() {
    // Nothing to say for a closed or empty result set; a pending log text
    // or a file that cannot be written is raised to the error report.
    if (const std::optional<QString> written = exportLogXml(dmLog->cdsPesq))
        dialogs().showMessage(this, startup::kApplicationTitle, logXmlGeneratedMessage(*written),
                              MessageIcon::Information);
}

} // namespace qir::ui
