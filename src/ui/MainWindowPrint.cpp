// "&Imprimir": the log report of the result set in the preview window.
#include "ui/MainWindow.h"

#include "data/Dados_Log.h"
#include "report/preview/LogReportPrinting.h"
#include "ui/MaskedEdit.h"

#include <QComboBox>
#include <QLineEdit>

namespace qir::ui {

preview::LogReportPrinting& TfrmPrincipal_Log::printing() {
    if (!printing_) {
        // The header reads the fields each time it is printed, exactly as
        // the controls hold them (masked fields with a blank per unfilled
        // position, nothing trimmed).
        printing_ = std::make_unique<preview::LogReportPrinting>(dmLog->cdsPesq, [this] {
            report::LogReportFilterTexts t;
            t.data1 = edData1->maskedText();
            t.data2 = edData2->maskedText();
            t.hora1 = edHora1->maskedText();
            t.hora2 = edHora2->maskedText();
            t.usuario = cbUsers->currentText();
            t.acao = cbAcao->currentText();
            t.tabela = cbTabelas->currentText();
            t.conteudo = edConteudo->text();
            return t;
        });
    }
    return *printing_;
}

void TfrmPrincipal_Log::BitBtn3Click() { printing().BitBtn3Click(this); }

} // namespace qir::ui
