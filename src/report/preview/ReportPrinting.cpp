/*
 * Prints a report's prepared pages through the system print queues. printReport checks that a
 * printer exists and builds a high-resolution QPrinter from the report's print options: the
 * printer name comes from choosePrinter, along with copies, collation, document name and duplex.
 * It may let the user change these in the print dialog, and it checks the chosen queue before
 * printing. pagesToPrint turns the dialog's range or the options' page list into zero-based
 * indices, then filters and orders them. drawPagesOnPrinter paints each page through PageRenderer
 * on paper sized from the page settings. Every failure shows an "Error" message and returns 0.
 */
#include "report/preview/ReportPrinting.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "report/engine/TbndReport.h"
#include "report/export/PageRange.h"
#include "report/render/PageRenderer.h"
#include "report/template/ReportUnits.h"
#include "report/text/TextMeasurer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace qir::preview {
namespace {

const QString kErrorTitle = QStringLiteral("Error");

} // namespace

QStringList installedPrinters() {
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinter() {
    return QPrinterInfo::defaultPrinterName();
}

QString choosePrinter(const QString& wanted, const QStringList& installed,
                      const QString& fallback) {
    if (installed.isEmpty())
        return {};
    // A match in any letter case returns the installed spelling: wanted "hp laser" picks "HP
    // Laser" and returns "HP Laser".
    for (const QString& name : installed) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    // The fallback counts only when it is itself listed (exact case); otherwise the first listed
    // printer is used.
    return installed.contains(fallback) ? fallback : installed.first();
}

std::vector<int> pagesToPrint(const QPrinter& printer, const report::PrintOptions& options,
                              int pageCount) {
    std::vector<int> pages;
    // The dialog's range is one-based and inclusive, and fromPage 0 means no range was chosen.
    // Example: from 2 to 4 on a 3-page report clips toPage to 3 and yields indices 1, 2.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        for (int p = printer.fromPage(); p <= std::min(printer.toPage(), pageCount); ++p)
            pages.push_back(p - 1);
    } else {
        pages = exports::PageRange::parse(options.pageNumbers).select(pageCount);
    }
    if (options.printPages != report::PrintPages::All) {
        // Indices are zero-based, so odd page numbers sit at even indices. Example: pages 1..5 are
        // indices 0..4, and Odd keeps 0, 2, 4, which are pages 1, 3, 5.
        const int keep = options.printPages == report::PrintPages::Odd ? 0 : 1;
        std::erase_if(pages, [keep](int index) { return index % 2 != keep; });
    }
    // Reversal comes after filtering, so reversed odd pages print as 5, 3, 1.
    if (options.reverse)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

void drawPagesOnPrinter(QPrinter& printer, report::TbndReport& report,
                        const std::vector<int>& pages, const PrintPageSettings& settings) {
    // With full page, painter origin is the paper's corner, not the printable area's; the margins
    // are handled by the shift below.
    printer.setFullPage(true);
    // QPageSize is given portrait dimensions and the orientation carries the rest. Example: 297 x
    // 210 mm becomes a 210 x 297 size in Landscape.
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(std::min(settings.paperWidth, settings.paperHeight),
                         std::max(settings.paperWidth, settings.paperHeight)),
                  QPageSize::Millimeter),
        settings.paperWidth > settings.paperHeight ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
    QPainter painter;
    // A failed begin is thrown as Error, which printReport catches and shows.
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Printer selected is not valid"));
    // Device units per 96-dpi pixel: the page is drawn at the printer's own
    // resolution, text laid out at 600 dpi and scaled like everywhere else.
    const double scale = printer.resolution() / 96.0;
    report::PageRenderer renderer(report.measurer());
    bool first = true;
    for (int index : pages) {
        // The first page is opened by begin(), so newPage() is called only between pages.
        if (!first && !printer.newPage())
            throw Error(QStringLiteral("Printer selected is not valid"));
        first = false;
        const auto page = report.previewPages().page(index);
        // The renderer adds the page's own margins to this origin, so subtracting them places the
        // data area at the settings' margins. Example: a page margin of 10 mm and a setting of 15
        // mm shift the page 5 mm right.
        const QPointF shift(
            (settings.leftMargin - page->leftMargin) * report::kScreenPixelsPerMm * scale,
            (settings.topMargin - page->topMargin) * report::kScreenPixelsPerMm * scale);
        // Paper is not painted; the sheet stays as it is.
        renderer.drawPage(painter, report.previewPages(), index, shift, scale, false);
    }
    painter.end();
}

int printReport(QWidget* parent, report::TbndReport& report,
                const PrintPageSettings& pageSettings) {
    const QStringList printers = installedPrinters();
    if (printers.isEmpty()) {
        dialogs().showMessage(parent, kErrorTitle,
                              QStringLiteral("No printers installed on your system"),
                              MessageIcon::Error);
        return 0;
    }
    const report::PrintOptions& options = report.printOptions;
    QPrinter printer(QPrinter::HighResolution);
    // Choice order: the options' printer, then the system default, then the first installed.
    printer.setPrinterName(choosePrinter(options.printer, printers, defaultPrinter()));
    // A copy count below 1 is raised to 1.
    printer.setCopyCount(std::max(1, options.copies));
    printer.setCollateCopies(options.collate);
    printer.setDocName(report.reportOptions.name.isEmpty() ? report.name
                                                           : report.reportOptions.name);
    switch (options.duplex) {
    case report::Duplex::Simplex:
        printer.setDuplex(QPrinter::DuplexNone);
        break;
    case report::Duplex::Horizontal:
        printer.setDuplex(QPrinter::DuplexShortSide);
        break;
    case report::Duplex::Vertical:
        printer.setDuplex(QPrinter::DuplexLongSide);
        break;
    // Any other value leaves the printer's own duplex setting.
    default:
        break;
    }
    const int pageCount = report.previewPages().count();
    // Cancelling the dialog prints nothing and returns 0.
    if (options.showDialog && !previewDialogs().printDialog(parent, printer, pageCount))
        return 0;
    // The dialog may also have sent the pages to a PDF file instead.
    const bool toFile =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    // A queue that is stopped (or in error) would only hold the job.
    const bool usable =
        toFile || (printers.contains(printer.printerName()) &&
                   QPrinterInfo::printerInfo(printer.printerName()).state() != QPrinter::Error);
    // The check comes after the dialog, so the printer the user finally chose is the one tested.
    if (!printer.isValid() || !usable) {
        dialogs().showMessage(parent, kErrorTitle, QStringLiteral("Printer selected is not valid"),
                              MessageIcon::Error);
        return 0;
    }
    const std::vector<int> pages = pagesToPrint(printer, options, pageCount);
    // An empty selection prints nothing and shows no message.
    if (pages.empty())
        return 0;
    try {
        drawPagesOnPrinter(printer, report, pages, pageSettings);
    } catch (const Error& e) {
        dialogs().showMessage(parent, kErrorTitle, e.message(), MessageIcon::Error);
        return 0;
    }
    // The count is of distinct pages, not multiplied by copies.
    return static_cast<int>(pages.size());
}

} // namespace qir::preview
