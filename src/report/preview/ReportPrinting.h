#pragma once

#include "report/preview/PreviewDialogs.h"
#include "report/template/ReportOptions.h"

#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;
class QWidget;

// Printing prepared pages through the system's print queues.
namespace qir::report {
class TbndReport;
}

namespace qir::preview {

// The installed printers and the system's default (Qt's print support: CUPS
// on Linux, the spooler on Windows).
QStringList installedPrinters();
QString defaultPrinter();

// The printer `wanted` names when an installed printer has that name in any
// letter case; otherwise the default printer, or the first when there is no
// default. Empty when `installed` is empty.
QString choosePrinter(const QString& wanted, const QStringList& installed, const QString& fallback);

// The page indices to print: the print dialog's range when one was chosen,
// else `PageNumbers`, else all; then odd or even pages by `PrintPages`, and
// reversed with `Reverse`.
std::vector<int> pagesToPrint(const QPrinter& printer, const report::PrintOptions& options,
                              int pageCount);

// The Print button: messages through qir::dialogs() ("No printers installed
// on your system", "Printer selected is not valid", both titled "Error"),
// the print dialog through previewDialogs(). Returns the number of pages
// sent to the printer (0 when nothing was printed).
int printReport(QWidget* parent, report::TbndReport& report, const PrintPageSettings& pageSettings);

// Draws `pages` of the report on an open printer at its resolution, each
// page placed with its data area at the settings' left and top margins.
void drawPagesOnPrinter(QPrinter& printer, report::TbndReport& report,
                        const std::vector<int>& pages, const PrintPageSettings& pageSettings);

} // namespace qir::preview
