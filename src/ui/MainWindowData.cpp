// The main window's show step: the log connection and the three lists.
#include "data/Dados_Log.h"
#include "ui/MainWindow.h"
#include "ui/WaitWindowGuard.h"

#include <QComboBox>

namespace qir::ui {
namespace {

// Empties `list` before its choices are read, so that a failed read leaves
// it empty rather than stale.
void clearList(QComboBox* list) {
    list->clear();
    list->setEditText(QString());
}

// Adds `names` to `list` in order. The typed text stays as it was: the first
// entry added must not become the list's text.
void addNames(QComboBox* list, const QStringList& names) {
    const QString typed = list->currentText();
    list->addItems(names);
    list->setCurrentIndex(-1);
    list->setEditText(typed);
}

} // namespace

void TfrmPrincipal_Log::FormShow() {
    {
        // The connect blocks the interface until the server answers or its
        // time runs out: the window says why nothing reacts meanwhile.
        const WaitWindowGuard wait(QStringLiteral("Conectando"));
        dmLog->BDLog.Open();
    }
    clearList(cbTabelas);
    addNames(cbTabelas, dmLog->tableNames());
    clearList(cbUsers);
    addNames(cbUsers, dmLog->userNames());
    clearList(cbAcao);
    addNames(cbAcao, dmLog->actionNames());
}

} // namespace qir::ui
