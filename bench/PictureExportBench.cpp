// Picture exports of the prepared log report against the PDF export of the
// same pages in the same run, with drawing the pages into pictures (no file)
// as the floor every picture export pays, and each encoder alone. Figures
// are the process's CPU time (the machine may be shared) and the wall time;
// the pages exported one after the other must not make the peak memory
// grow.
//
// Usage: qirlog_picture_export_bench [PAGES] [--exports-only] [FORMAT...]
//        (default 500 pages; pdf bmp jpeg gif tiff; --exports-only leaves
//        out the drawing and encoding floors, for a profiler's sake)
#include "BenchMeasure.h"
#include "formats/PictureFiles.h"
#include "report/LogReportFixture.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PreparedReportDocument.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using namespace qir;
using namespace qir::bench;

// Entries of one to six lines, about ten to a page.
std::vector<test::LogRow> entries(int count) {
    std::vector<test::LogRow> rows = test::oneLineEntries(count);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].log = test::linesText(int(i % 6) + 1);
    return rows;
}

// The CPU time counts every thread of the process; an export that keeps one
// core busy has the two figures alike.
void printRow(const char* what, int pages, const Timing& t, double peak, const Timing& pdf) {
    std::printf("%-22s %9.2f %9.2f %9.0f %9.0f %9.1f", what, t.cpu, t.wall, pages / t.cpu,
                pages / t.wall, peak);
    if (pdf.cpu > 0)
        std::printf(" %9.2f %9.2f", pdf.cpu / t.cpu, pdf.wall / t.wall);
    std::printf("\n");
}

// Pictures kept for the encoders alone, used in turn.
constexpr int kDrawnPages = 20;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int wanted = 500;
    bool exportsOnly = false;
    QStringList formats;
    for (int i = 1; i < argc; ++i) {
        bool isNumber = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (isNumber)
            wanted = std::max(1, n);
        else if (qstrcmp(argv[i], "--exports-only") == 0)
            exportsOnly = true;
        else
            formats << QString::fromLocal8Bit(argv[i]);
    }
    if (formats.isEmpty())
        formats = {"pdf", "bmp", "jpeg", "gif", "tiff"};

    test::LogReportRun run(entries(wanted * 12));
    run.report.engineOptions.useFileCache = true;
    run.run();
    const exports::PreparedReportDocument document(run.report);
    exports::PageRange range;
    if (document.pageCount() > wanted)
        range = exports::PageRange::parse(QStringLiteral("1-%1").arg(wanted));
    const int pages = std::min(wanted, document.pageCount());

    exports::ExportFilterRegistry registry;
    exports::registerStandardFilters(registry);
    QTemporaryDir dir;
    std::printf("%d pages of the log report\n", pages);
    std::printf("%-22s %9s %9s %9s %9s %9s %9s %9s\n", "path", "CPU s", "wall s", "pages/CPUs",
                "pages/s", "peak MiB", "x pdf CPU", "x pdf wall");

    if (!exportsOnly) {
        // The floor: every picture export draws each page into a picture.
        exports::BmpExportFilter drawer;
        for (int i = 0; i < pages; ++i) // warms fonts and caches
            drawer.renderPage(document, i);
        resetPeakMemory();
        const Timing drawing = timed([&] {
            for (int i = 0; i < pages; ++i)
                drawer.renderPage(document, i);
        });
        printRow("draw pictures only", pages, drawing, peakMiB(), Timing{});

        // Each encoder alone on one thread, over pictures drawn beforehand: with
        // the drawing above, what a page costs in each stage, and so what
        // limits each export.
        std::vector<QImage> drawn;
        for (int i = 0; i < std::min(pages, kDrawnPages); ++i)
            drawn.push_back(drawer.renderPage(document, i));
        const auto encodeOnly = [&](const char* what,
                                    const std::function<void(const QImage&)>& encode) {
            const Timing t = timed([&] {
                for (int i = 0; i < pages; ++i)
                    encode(drawn[std::size_t(i) % drawn.size()]);
            });
            printRow(what, pages, t, peakMiB(), Timing{});
        };
        QByteArray bytes;
        const auto inMemory = [&bytes](const std::function<void(QIODevice&)>& write) {
            bytes.resize(0);
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            write(out);
        };
        if (formats.contains(QLatin1String("bmp")))
            encodeOnly("encode only: bmp", [&](const QImage& page) {
                inMemory([&](QIODevice& out) { exports::writeBmp(page, out, "x.bmp"); });
            });
        if (formats.contains(QLatin1String("jpeg")))
            encodeOnly("encode only: jpeg", [&](const QImage& page) {
                inMemory([&](QIODevice& out) { exports::writeJpeg(page, 90, out, "x.jpg"); });
            });
        if (formats.contains(QLatin1String("gif")))
            encodeOnly("encode only: gif", [&](const QImage& page) {
                inMemory([&](QIODevice& out) { exports::writeGif(page, out, "x.gif"); });
            });
        drawn.clear();
    }

    Timing pdf;
    for (const QString& format : formats) {
        exports::ExportFilter* filter = registry.find(format);
        if (!filter) {
            std::fprintf(stderr, "no export named %s\n", qPrintable(format));
            return 2;
        }
        filter->setPageRange(range);
        const QString folder = dir.filePath(format);
        QDir().mkpath(folder);
        resetPeakMemory();
        const Timing t = timed([&] {
            filter->exportDocument(document, folder + "/out" + filter->defaultExtension());
        });
        if (format == QLatin1String("pdf"))
            pdf = t;
        printRow(qPrintable(format), pages, t, peakMiB(), pdf);
        QDir(folder).removeRecursively();
    }
    return 0;
}
