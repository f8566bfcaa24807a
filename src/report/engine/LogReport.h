#pragma once

#include "search/FilterTexts.h"

#include <QString>
#include <functional>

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

// The texts of the main window's filter fields exactly as the controls hold
// them: untrimmed, masked fields with their separators and a space for every
// unfilled position ("  /  /    ", "  :  ").
struct LogReportFilterTexts {
    QString data1;    // edData1
    QString data2;    // edData2
    QString hora1;    // edHora1
    QString hora2;    // edHora2
    QString usuario;  // cbUsers
    QString acao;     // cbAcao
    QString tabela;   // cbTabelas
    QString conteudo; // edConteudo
};

// The same texts from the search's filters, which hold the same fields.
LogReportFilterTexts logReportFilterTexts(const search::FilterTexts& filters);

// Sets the whole text of the six filter memos of the page header (matched by
// exact name); every other object is left alone.
void RelatorioBeforePrint(TbndComponent& sender, const LogReportFilterTexts& filters);

// Makes RelatorioBeforePrint the report's before-print handler; the main
// window supplies the filter texts each time the header is printed.
void installRelatorioBeforePrint(TbndReport& report, std::function<LogReportFilterTexts()> filters);

} // namespace qir::report
