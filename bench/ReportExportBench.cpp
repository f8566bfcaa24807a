// PDF export of a 1,000-page report, against drawing the same pages to
// nothing (a paint device whose engine drops every command) and against
// Qt's PDF writer drawing the same pages, in the same run: the ratios are
// what writing PDF costs on top of laying out and drawing, and how much
// faster the export's own writer is than the toolkit's.
// Times are the process's CPU time (the machine may be shared), wall time
// in brackets.
//  - a document shaped like the log report, drawn by the exports' own
//    painter (pages of 10 entries with 1-4 log lines);
//  - the real log report prepared by the engine (15 one-line entries a
//    page), drawn by the engine's renderer through the export adapter.
//
// Usage: qirlog_report_export_bench [PAGES]   (default 1000)
#include "../tests/report/export/LogReportSample.h"
#include "BenchMeasure.h"
#include "report/export/PdfExportFilter.h"
#include "report/export/PreparedReportDocument.h"

#ifdef QIRLOG_BENCH_REAL_REPORT
#include "report/LogReportFixture.h"
#endif

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using namespace qir::exports;
using namespace qir::bench;

// Accepts every command and does nothing with it.
class NullPaintEngine : public QPaintEngine {
public:
    NullPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    Type type() const override { return QPaintEngine::User; }
};

// A 600-dpi A4 sheet that draws nothing.
class NullDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 4961;
        case PdmHeight:
            return 7016;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable NullPaintEngine engine_;
};

// Lays out and draws every page, at PDF's resolution, onto nothing.
void drawToNothing(const ExportDocument& doc) {
    NullDevice device;
    for (int i = 0; i < doc.pageCount(); ++i) {
        QPainter painter(&device);
        const QSizeF size = doc.pageSize(i);
        doc.render(i, painter, QRectF(QPointF(0, 0), size * (600.0 / 96.0)));
    }
}

// The pages through Qt's PDF writer at 600 dpi, as the export wrote them
// before it wrote PDF itself.
void writeWithQtPdfWriter(const ExportDocument& doc, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto pageSize = [](const QSizeF& size) {
        return QPageSize(QSizeF(size.width() / qir::report::kScreenPixelsPerMm,
                                size.height() / qir::report::kScreenPixelsPerMm),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    };
    writer.setPageSize(pageSize(doc.pageSize(0)));
    QPainter painter(&writer);
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QSizeF size = doc.pageSize(i);
        if (i > 0) {
            writer.setPageSize(pageSize(size));
            writer.newPage();
        }
        doc.render(i, painter, QRectF(QPointF(0, 0), size * (600.0 / 96.0)));
    }
}

void measure(const char* what, const ExportDocument& doc, const QString& pdfPath) {
    const int pages = doc.pageCount();
    // A first pass warms fonts and caches for both.
    drawToNothing(doc);
    const Timing baseline = timed([&] { drawToNothing(doc); });
    PdfExportFilter filter;
    bool ok = false;
    const Timing pdf = timed([&] { ok = filter.exportDocument(doc, pdfPath); });
    const qint64 bytes = QFileInfo(pdfPath).size();
    const QString qtPath = pdfPath + QStringLiteral(".qt.pdf");
    const Timing qt = timed([&] { writeWithQtPdfWriter(doc, qtPath); });
    const qint64 qtBytes = QFileInfo(qtPath).size();
    std::printf("%s: %d pages\n", what, pages);
    std::printf("  draw to nothing: %7.3f s CPU (%7.3f s wall)  %7.1f pages/s\n", baseline.cpu,
                baseline.wall, pages / baseline.cpu);
    std::printf("  PDF export:      %7.3f s CPU (%7.3f s wall)  %7.1f pages/s%s\n", pdf.cpu,
                pdf.wall, pages / pdf.cpu, ok ? "" : "  (cancelled?)");
    std::printf("  Qt's PDF writer: %7.3f s CPU (%7.3f s wall)  %7.1f pages/s\n", qt.cpu, qt.wall,
                pages / qt.cpu);
    std::printf("  PDF file: %.2f MB, %.1f kB/page (Qt's: %.2f MB)\n", bytes / 1048576.0,
                bytes / 1024.0 / pages, qtBytes / 1048576.0);
    std::printf("  ratio PDF / drawing (CPU): %.2f\n", pdf.cpu / baseline.cpu);
    std::printf("  speed-up over Qt's PDF writer (CPU): %.2fx\n\n", qt.cpu / pdf.cpu);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;

    // About ten entries a page in the sample's layout; enough for `pages`.
    MemoryExportDocument sample;
    {
        const MemoryExportDocument all =
            testing::logReportDocument(testing::sampleEntries(pages * 13 + 13));
        for (int i = 0; i < pages && i < all.pageCount(); ++i)
            sample.addPage(all.page(i));
        sample.setInfo(all.info());
    }
    measure("Log-report-shaped document (exports' painter)", sample, dir.filePath("sample.pdf"));

#ifdef QIRLOG_BENCH_REAL_REPORT
    // Fifteen entries a page and the sixteenth's captions: 31 rows per two
    // pages.
    qir::test::LogReportRun run(qir::test::oneLineEntries(pages * 31 / 2));
    const Timing prepare = timed([&] { run.run(); });
    std::printf("Engine: %d pages prepared in %.3f s CPU\n\n", run.pageCount(), prepare.cpu);
    const PreparedReportDocument real(run.report);
    measure("Prepared log report (engine's renderer)", real, dir.filePath("real.pdf"));
#endif
    return 0;
}
