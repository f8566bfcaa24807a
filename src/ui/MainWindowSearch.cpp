// "&Pesquisar": from the filter fields to the result set.
#include "core/Clock.h"
#include "core/Dialogs.h"
#include "data/Dados_Log.h"
#include "resultset/LoadControl.h"
#include "search/FilterFields.h"
#include "search/SearchStatement.h"
#include "ui/MainWindow.h"
#include "ui/MaskedEdit.h"
#include "ui/SearchWait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableView>
#include <variant>

namespace qir::ui {

namespace {

// The text a filter field holds as the search reads it: a masked field's
// with its separators and blanks, a list's or a line's as typed.
QString fieldText(const QWidget* field) {
    if (const auto* masked = qobject_cast<const MaskedEdit*>(field))
        return masked->maskedText();
    if (const auto* list = qobject_cast<const QComboBox*>(field))
        return list->currentText();
    return qobject_cast<const QLineEdit*>(field)->text();
}

} // namespace

search::FilterTexts TfrmPrincipal_Log::filterTexts() const {
    search::FilterTexts f;
    for (const search::FilterFieldRow& row : search::filterFields())
        f.*row.text = fieldText(filterField(row.field));
    return f;
}

QWidget* TfrmPrincipal_Log::filterField(search::FilterField field) const {
    switch (field) {
    case search::FilterField::StartDate:
        return edData1;
    case search::FilterField::EndDate:
        return edData2;
    case search::FilterField::StartTime:
        return edHora1;
    case search::FilterField::EndTime:
        return edHora2;
    case search::FilterField::Action:
        return cbAcao;
    case search::FilterField::User:
        return cbUsers;
    case search::FilterField::Table:
        return cbTabelas;
    case search::FilterField::Content:
        return edConteudo;
    }
    return nullptr;
}

void TfrmPrincipal_Log::BitBtn1Click() {
    // The wait window lets the event loop run once; a second press waiting
    // there must not start a search inside this one.
    if (searching_)
        return;
    const QScopedValueRollback searching(searching_, true);
    const search::SearchOutcome outcome = search::buildSearch(filterTexts(), clock().today());
    if (const auto* refusal = std::get_if<search::Refusal>(&outcome)) {
        dialogs().showMessage(this, search::kAttentionTitle, refusal->message,
                              MessageIcon::Information);
        if (refusal->focus)
            filterField(*refusal->focus)->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString& statement = std::get<search::Search>(outcome).statement;

    std::optional<int> found;
    {
        // Up while the rows load; down again however the load ends. The
        // grid keeps showing the previous rows meanwhile.
        rs::LoadControl control;
        SearchWait wait(control);
        found = dmLog->runSearch(statement, control,
                                 [&wait](const std::function<void()>& load) { wait.run(load); });
    }
    const QString cancelled = QStringLiteral(" -> Pesquisa cancelada");
    if (!found) {
        // Stopped by the user: the previous result stands, count included.
        Panel8->setText(cancelled);
        return;
    }
    if (Panel8->text() == cancelled)
        Panel8->setText(QStringLiteral(" ->"));
    pnRecordCount->setText(search::recordCountText(*found));
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

} // namespace qir::ui
