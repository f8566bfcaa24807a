/*
 * Runs the template being designed through the real preview. LogFilterDialog collects the viewer's
 * filter texts; previewReport serializes the document, turns the filters into a search, and either
 * shows the search's refusal or tries to open the log database and run it. On success the report
 * reads the search results; on any Error it falls back to made-up entries from SampleLogSource
 * bound as dsLog. Both paths load the same serialized template through showPrepared.
 */
#include "designer/LogPreview.h"

#include "core/Clock.h"
#include "core/Dialogs.h"
#include "data/Dados_Log.h"
#include "designer/SampleLogSource.h"
#include "designer/model/DesignDocument.h"
#include "report/engine/ResultSetLogReport.h"
#include "report/preview/ShowReport.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"
#include "search/FilterFields.h"
#include "search/SearchStatement.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace qir::designer {
namespace {

// As the viewer's own print: the template, author and a modal window that
// leaves its Edit button off.
void showPrepared(report::TbndReport& report, const QByteArray& xml, QWidget* parent) {
    // The report is built from the serialized XML, not from the document's objects, so the run
    // touches only this copy; author and preview options are set after loading.
    report::loadTemplate(report, xml);
    report.reportOptions.author = QStringLiteral("Auditel");
    report.previewOptions.allowEdit = false;
    report.previewOptions.modal = true;
    preview::ShowReport(report, preview::PreviewHost{nullptr, parent});
}

} // namespace

LogFilterDialog::LogFilterDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Visualizar o relatório"));
    auto* form = new QFormLayout(this);
    // Adds one labelled line edit, with an input mask when one is given; the label doubles as its
    // accessible name.
    const auto field = [&](const QString& label, const QString& mask = {}) {
        auto* edit = new QLineEdit(this);
        if (!mask.isEmpty())
            edit->setInputMask(mask);
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    // The mask takes digits in a dd/dd/dddd shape, with a space as the blank character.
    startDate_ = field(QStringLiteral("Data inicial"), QStringLiteral("99/99/9999; "));
    endDate_ = field(QStringLiteral("Data final"), QStringLiteral("99/99/9999; "));
    user_ = field(QStringLiteral("Usuário"));
    action_ = field(QStringLiteral("Ação"));
    table_ = field(QStringLiteral("Tabela"));
    content_ = field(QStringLiteral("Conteúdo"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

search::FilterTexts LogFilterDialog::filters() const {
    search::FilterTexts f;
    // The masked fields as the viewer's hold them: a blank for every
    // position not typed.
    f.startDate = startDate_->displayText();
    f.endDate = endDate_->displayText();
    f.user = user_->text();
    f.action = action_->text();
    f.table = table_->text();
    f.content = content_->text();
    return f;
}

QString previewReport(const DesignDocument& document, const search::FilterTexts& filters,
                      QWidget* parent) {
    // The template is serialized before anything else, so the report runs on this copy.
    const QByteArray xml = document.save();
    // buildSearch judges the filters against today's date; a refusal is shown in a box and also
    // returned for the status bar, and no report runs.
    const search::SearchOutcome outcome = search::buildSearch(filters, clock().today());
    if (const auto* refusal = std::get_if<search::Refusal>(&outcome)) {
        dialogs().showMessage(parent, QStringLiteral("Visualizar o relatório"), refusal->message,
                              MessageIcon::Error);
        return refusal->message;
    }
    TdmLog dm;
    QString why;
    // Opening the database or running the search may throw; the message is kept as the reason for
    // falling back.
    try {
        dm.BDLog.Open();
        dm.runSearch(std::get<search::Search>(outcome).statement);
    } catch (const Error& e) {
        why = e.message();
    }
    if (why.isEmpty()) {
        report::ResultSetLogReport logReport(
            dm.cdsPesq, [summary = search::filterSummary(filters)] { return summary; });
        showPrepared(logReport.Relatorio(), xml, parent);
        return QStringLiteral("Visualizado sobre o log da instalação");
    }
    // No log at hand: entries made up for the purpose.
    report::TbndReport report;
    // The fallback report binds the sample source under the dataset name dsLog and installs the
    // same filter summary hook.
    SampleLogSource source;
    report.bindDataSource(QStringLiteral("dsLog"), &source);
    report::installRelatorioBeforePrint(
        report, [summary = search::filterSummary(filters)] { return summary; });
    showPrepared(report, xml, parent);
    return QStringLiteral("Visualizado sobre registros de exemplo (%1)").arg(why);
}

} // namespace qir::designer
