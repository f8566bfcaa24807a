// The main window's show step: the log connection and the three lists.
#include "ui/MainWindow.h"

#include "data/Dados_Log.h"
#include "ui/WaitWindowGuard.h"

#include <QComboBox>

namespace qir::ui {
namespace {

// The standard action codes, in the order an empty ACAO receives them.
const char* const kStandardActions[] = {"INCLUIU", "ALTEROU", "EXCLUIU", "EXECUTOU", "ENTROU",
                                         "SAIU",    "SQL",     "ERRO",    "MSG"};

// Adds the first column of every row of the open query to `list`, in the
// order returned, and closes the query. The typed text stays as it was: the
// first entry added must not become the list's text.
void addFirstColumn(SqlDataSet& query, QComboBox* list) {
    const QString typed = list->currentText();
    while (!query.Eof()) {
        list->addItem(query.fieldText(0));
        query.Next();
    }
    query.Close();
    list->setCurrentIndex(-1);
    list->setEditText(typed);
}

void fillList(SqlDataSet& query, QComboBox* list, const QString& statement) {
    list->clear();
    list->setEditText(QString());
    query.setCommandText(statement);
    query.Open();
    addFirstColumn(query, list);
}

} // namespace

void TfrmPrincipal_Log::FormShow() {
    {
        // The connect blocks the interface until the server answers or its
        // time runs out: the window says why nothing reacts meanwhile.
        const WaitWindowGuard wait(QStringLiteral("Conectando"));
        dmLog->BDLog.Open();
    }
    SqlDataSet& aux = dmLog->sqlAux;
    fillList(aux, cbTabelas, QStringLiteral("SELECT TABELA FROM TABLES ORDER BY TABELA "));
    fillList(aux, cbUsers, QStringLiteral("SELECT USUARIO FROM USERS ORDER BY USUARIO "));

    cbAcao->clear();
    cbAcao->setEditText(QString());
    const QString actions = QStringLiteral("SELECT ACAO FROM ACAO");
    aux.setCommandText(actions);
    aux.Open();
    if (!aux.Eof()) {
        addFirstColumn(aux, cbAcao);
        return;
    }
    // A fresh log database: the list of actions is filled once, each insert
    // committed on its own.
    aux.Close();
    for (const char* action : kStandardActions) {
        aux.setCommandText(QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('%1')").arg(QLatin1String(action)));
        aux.ExecSQL();
    }
    aux.setCommandText(actions);
    aux.Open();
    addFirstColumn(aux, cbAcao);
}

} // namespace qir::ui
