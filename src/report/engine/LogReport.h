#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>

// The log report: its template (a resource of this library) and its
// before-print handler, which writes the search filters into the page header.
namespace qir::report {

class TbndComponent;
class TbndReport;

inline constexpr const char* kLogReportResource = ":/qirlog/report/LogReport.xml";

// The file an installation puts beside the executable to print its own log
// report: LogReport.xml in the installation folder.
QString installedLogReportFile();

// The built-in template's bytes (the starting point for an installation's own).
QByteArray builtInLogReportTemplate();

// Loads the log report template into `report` (its name is `Relatorio`): the
// installation's LogReport.xml when there is one, the built-in template
// otherwise. A file that cannot be read throws ReportError "Cannot read the
// report template "<file>": Template line N: <reason>" and leaves `report`
// as it was.
void loadLogReportTemplate(TbndReport& report);

// The search's filters as the page header sums them up: one label/value
// pair per line ("Data", "01/12/2016 à 31/12/2016"), the texts exactly as the
// window's fields hold them (untrimmed, masks with their separators and a
// space for every unfilled position). Whoever runs the report makes it from
// its own filters (the viewer and qirlog-cli from the search's filter table).
using FilterSummary = QList<std::pair<QString, QString>>;

// The eight texts of the viewer's filter fields, for a caller that holds
// them one by one (the report's own tests and benchmarks).
struct LogReportFilterTexts {
    QString data1;    // edData1
    QString data2;    // edData2
    QString hora1;    // edHora1
    QString hora2;    // edHora2
    QString usuario;  // cbUsers
    QString acao;     // cbAcao
    QString tabela;   // cbTabelas
    QString conteudo; // edConteudo

    FilterSummary summary() const;
};

// Sets the whole text of the page header's filter memos (matched by exact
// name: MData "Data", MHora "Hora", MUsuario "Usuário", MAcao "Ação",
// MTabela "Tabela", MLog "Conteúdo") to "<label>: <value>" of the summary's
// line with that label; every other object is left alone.
void RelatorioBeforePrint(TbndComponent& sender, const FilterSummary& filters);

// Makes RelatorioBeforePrint the report's before-print handler; the main
// window supplies the filter summary each time the header is printed.
void installRelatorioBeforePrint(TbndReport& report, std::function<FilterSummary()> filters);
void installRelatorioBeforePrint(TbndReport& report, std::function<LogReportFilterTexts()> filters);

} // namespace qir::report
