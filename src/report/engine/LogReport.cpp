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
    if (!QFileInfo::exists(installed)) {
        loadTemplate(report, builtInLogReportTemplate());
        return;
    }
    try {
        loadTemplateFile(report, installed);
    } catch (const ReportError& e) {
        throw ReportError(QStringLiteral("Cannot read the report template \"%1\": %2")
                              .arg(QDir::toNativeSeparators(installed), e.message()));
    }
}

LogReportFilterTexts logReportFilterTexts(const search::FilterTexts& f) {
    return {f.startDate, f.endDate, f.startTime, f.endTime, f.user, f.action, f.table, f.content};
}

void RelatorioBeforePrint(TbndComponent& sender, const LogReportFilterTexts& f) {
    auto* memo = dynamic_cast<TbndMemoView*>(&sender);
    if (!memo)
        return;
    const QString& name = sender.name;
    const auto set = [memo](const QString& text) { memo->memo = QStringList{text}; };
    if (name == QLatin1String("MData"))
        set(QStringLiteral("Data: ") + f.data1 + QStringLiteral(" à ") + f.data2);
    if (name == QLatin1String("MHora"))
        set(QStringLiteral("Hora: ") + f.hora1 + QStringLiteral(" à ") + f.hora2);
    if (name == QLatin1String("MUsuario"))
        set(QStringLiteral("Usuário: ") + f.usuario);
    if (name == QLatin1String("MAcao"))
        set(QStringLiteral("Ação: ") + f.acao);
    if (name == QLatin1String("MTabela"))
        set(QStringLiteral("Tabela: ") + f.tabela);
    if (name == QLatin1String("MLog"))
        set(QStringLiteral("Conteúdo: ") + f.conteudo);
}

void installRelatorioBeforePrint(TbndReport& report,
                                 std::function<LogReportFilterTexts()> filters) {
    report.onBeforePrint = [filters = std::move(filters)](TbndComponent& sender) {
        // Asked for every band and object: fetch the texts only for the six.
        static const QStringList kFilterMemos{QStringLiteral("MData"),    QStringLiteral("MHora"),
                                              QStringLiteral("MUsuario"), QStringLiteral("MAcao"),
                                              QStringLiteral("MTabela"),  QStringLiteral("MLog")};
        if (kFilterMemos.contains(sender.name))
            RelatorioBeforePrint(sender, filters());
    };
}

} // namespace qir::report
