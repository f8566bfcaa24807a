/*
 * Loads the log report template: a LogReport.xml in the installation directory is used when it
 * exists, and otherwise the copy built into the program's resources. It also supplies the filter
 * summary the template's six filter memos print. installRelatorioBeforePrint sets a before-print
 * handler on the report. For each of those memos, that handler builds the summary and replaces the
 * memo's text with one "label: value" line.
 */
#include "report/engine/LogReport.h"

#include "core/InstallationDir.h"
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// A static library's resources must be registered by name.
static void initLogReportResource() {
    Q_INIT_RESOURCE(templates);
}

namespace qir::report {

QString installedLogReportFile() {
    return QDir(installationDir()).filePath(QStringLiteral("LogReport.xml"));
}

QByteArray builtInLogReportTemplate() {
    initLogReportResource();
    QFile file(QString::fromLatin1(kLogReportResource));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The log report template is missing from the program"));
    return file.readAll();
}

void loadLogReportTemplate(TbndReport& report) {
    const QString installed = installedLogReportFile();
    // A missing installed file falls back to the built-in template; an installed file that exists
    // but fails to load is reported with its path instead.
    if (!QFileInfo::exists(installed)) {
        loadTemplate(report, builtInLogReportTemplate());
        return;
    }
    try {
        loadTemplateFile(report, installed);
    } catch (const ReportError& e) {
        // The inner message is kept and the path is shown with the platform's native separators.
        throw ReportError(QStringLiteral("Cannot read the report template \"%1\": %2")
                              .arg(QDir::toNativeSeparators(installed), e.message()));
    }
}

namespace {

// The template's filter memos and the summary line each shows.
struct FilterMemo {
    const char* memo;
    // Labels are UTF-8 because some have accented letters; they are decoded with fromUtf8 before
    // being compared with the summary labels.
    const char* label; // UTF-8
};
constexpr FilterMemo kFilterMemos[] = {
    {"MData", "Data"}, {"MHora", "Hora"},     {"MUsuario", "Usuário"},
    {"MAcao", "Ação"}, {"MTabela", "Tabela"}, {"MLog", "Conteúdo"},
};

const FilterMemo* filterMemo(const QString& name) {
    for (const FilterMemo& m : kFilterMemos) {
        if (name == QLatin1String(m.memo))
            return &m;
    }
    return nullptr;
}

} // namespace

FilterSummary LogReportFilterTexts::summary() const {
    // Joins the two ends of each range; hora1 "08:00" and hora2 "18:00" give "08:00 à 18:00".
    const QString to = QStringLiteral(" à ");
    return {
        {QStringLiteral("Data"), data1 + to + data2}, {QStringLiteral("Hora"), hora1 + to + hora2},
        {QStringLiteral("Usuário"), usuario},         {QStringLiteral("Ação"), acao},
        {QStringLiteral("Tabela"), tabela},           {QStringLiteral("Conteúdo"), conteudo}};
}

void RelatorioBeforePrint(TbndComponent& sender, const FilterSummary& filters) {
    auto* memo = dynamic_cast<TbndMemoView*>(&sender);
    const FilterMemo* shown = filterMemo(sender.name);
    if (!memo || !shown)
        return;
    const QString label = QString::fromUtf8(shown->label);
    QString value;
    // If several lines have the label, the last one wins; if none has it, the value stays empty
    // and the memo prints "Label: ".
    for (const auto& [lineLabel, lineValue] : filters) {
        if (lineLabel == label)
            value = lineValue;
    }
    // The memo's whole text is replaced with this single line.
    memo->memo = QStringList{label + QStringLiteral(": ") + value};
}

void installRelatorioBeforePrint(TbndReport& report, std::function<FilterSummary()> filters) {
    // Replaces any earlier onBeforePrint handler, and the summary function runs again for each
    // filter memo printed.
    report.onBeforePrint = [filters = std::move(filters)](TbndComponent& sender) {
        // Asked for every band and object: make the summary only for the
        // filter memos.
        if (filterMemo(sender.name))
            RelatorioBeforePrint(sender, filters());
    };
}

void installRelatorioBeforePrint(TbndReport& report,
                                 std::function<LogReportFilterTexts()> filters) {
    // Wraps the text provider so that its summary() feeds the general overload.
    installRelatorioBeforePrint(report,
                                std::function<FilterSummary()>([filters = std::move(filters)] {
                                    return filters().summary();
                                }));
}

} // namespace qir::report
