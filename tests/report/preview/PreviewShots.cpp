// Makes the pictures of the preview shown in the README: the log report in
// its preview window (whole page and zoomed) and a PDF export of it. Run by
// scripts/preview-shots.sh under a virtual X display.
//
//   preview_shots OUTDIR
#include "report/LogReportFixture.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/export/PreparedReportDocument.h"
#include "report/preview/PreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <iostream>

using namespace qir;

namespace {

// Builds 40 rows whose fields cycle at different rates: the user with i % 4 and the action and
// table with i % 5, so the rows with i % 5 == 3 have an empty table. The date moves one day every
// nine rows (i / 9) and the time 611 seconds a row. For example, i = 14 gives users[2], actions[4]
// and tables[4], the start date plus one day, and 8:00 plus 8554 s.
std::vector<test::LogRow> demoRows() {
    std::vector<test::LogRow> rows;
    const char* users[] = {"ANA", "CARLOS", "MARIA", "JOSE"};
    const char* actions[] = {"ALTEROU", "INCLUIU", "EXCLUIU", "ENTROU", "SQL"};
    const char* tables[] = {"CONTRIBUINTES", "IMOVEIS", "LANCAMENTOS", "", "PARCELAS"};
    for (int i = 1; i <= 40; ++i) {
        QByteArray log = "Registro " + QByteArray::number(1000 + i) + " alterado: campo VALOR de " +
                         QByteArray::number(i * 13) + ",00 para " + QByteArray::number(i * 17) +
                         ",50";
        // Every seventh row (7, 14, 21, 28 and 35) gets a long extra tail, so a few entries span
        // several lines in the shots.
        if (i % 7 == 0)
            log += "; observa\xe7\xe3o: lan\xe7\x61mento revisto pelo setor de tributos a pedido "
                   "do contribuinte, "
                   "conforme processo administrativo n\xba 2016/" +
                   QByteArray::number(i);
        rows.push_back({double(i), QDate(2016, 12, 1).addDays(i / 9), QTime(8, 0).addSecs(i * 611),
                        QString::fromLatin1(users[i % 4]), QString::fromLatin1(actions[i % 5]),
                        QString::fromLatin1(tables[i % 5]), QStringLiteral("TRIBUTOS"),
                        QVariant(log)});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: preview_shots OUTDIR\n";
        // Wrong usage exits non-zero before any output is made.
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    test::LogReportRun r(demoRows());
    r.report.previewOptions.zoomMode = report::ZoomMode::WholePage;
    r.report.previewOptions.allowEdit = false;
    r.report.previewOptions.thumbnailVisible = true;
    r.report.reportOptions.author = QStringLiteral("Auditel");
    // run() fills errorBoxes when it fails; they are printed so a failed run under the script
    // shows why.
    if (!r.run()) {
        std::cerr << r.errorBoxes.join(QLatin1Char('\n')).toStdString() << '\n';
        return 1;
    }
    exports::ExportFilterRegistry filters;
    exports::registerStandardFilters(filters);

    preview::PreviewWindow window(r.report, &filters);
    // A fixed, unmaximized size keeps every shot the same size from run to run.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 800);
    window.show();
    int status = 0;
    // The delay lets the window show and lay out first. The lambda runs inside app.exec() and sets
    // status by reference.
    QTimer::singleShot(500, [&] {
        window.zoomWholePage();
        // Lets the new zoom be laid out and painted before grab() reads the window.
        QCoreApplication::processEvents();
        if (!window.grab().save(out.filePath(QStringLiteral("preview-whole-page.png"))))
            status = 1;
        window.showSidePanel(1); // hide the thumbnails for the close-up
        window.setZoom(1.5);
        window.find(QStringLiteral("observação"));
        QCoreApplication::processEvents();
        if (!window.grab().save(out.filePath(QStringLiteral("preview-zoomed.png"))))
            status = 1;
        exports::ExportFilter* pdf = filters.find(QStringLiteral("pdf"));
        // status only reflects the two PNG saves; the export's result is not looked at.
        pdf->exportDocument(exports::PreparedReportDocument(r.report),
                            out.filePath(QStringLiteral("log-report.pdf")));
        window.close();
        // Ends app.exec(), so main returns status.
        app.quit();
    });
    app.exec();
    return status;
}
