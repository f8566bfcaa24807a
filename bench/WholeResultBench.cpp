// Readers of a whole search result on a seeded log: the log texts read in
// order, the report's layout dump and every export, each from a fresh search,
// against today's one-text-per-row path measured in the same run; and the
// log report with a script handler per entry beside the same report without.
//
// The log database /var/lib/qirlog/bench-whole-ROWS.fdb is made and seeded
// (the CLI's synthetic entries) on the first run and reused afterwards.
//
// Usage: qirlog_whole_result_bench [ROWS] [--texts-only | --scripts-only] [FORMAT...]
//        (default 10000 rows, every export format)
#include "BenchMeasure.h"
#include "ScriptedReport.h"
#include "SeededLog.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/DatabaseError.h"
#include "formats/LibxlsxWorkbook.h"
#include "report/engine/DataLinkSource.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/ExportFilter.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/export/PreparedReportDocument.h"
#include "report/export/XlsxExportFilter.h"
#include "report/prepared/LayoutDump.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <vector>

namespace {

using namespace qir;
using namespace qir::bench;

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// The search of the whole log on one connection, as the CLI runs it.
struct Search {
    explicit Search(fb::Attachment& db)
        : dspPesq({[&db]() -> fb::Attachment& { return db; },
                   [] { return QStringLiteral("SELECT * FROM LOG ORDER BY ID"); },
                   [] { return QStringLiteral("0000"); }}) {
        cdsPesq.setProvider(&dspPesq);
    }
    PesqProvider dspPesq;
    rs::ResultSet cdsPesq{QStringLiteral("cdsPesq")};
    rs::DataLink dsLog{&cdsPesq};
};

// Today's path reads each text alone as its row is read.
constexpr int kOneTextPerRow = 0;

// The log report prepared over a fresh search, as `qirlog-cli report` does;
// `scripted`: with a small handler per entry (ScriptedReport.h).
struct PreparedLog {
    PreparedLog(fb::Attachment& db, int textReadAhead, bool scripted = false)
        : search(db), source(search.dsLog, textReadAhead) {
        report::loadLogReportTemplate(report);
        if (scripted)
            colourByAction(report);
        report.reportOptions.author = QStringLiteral("Auditel");
        report.engineOptions.useFileCache = true;
        report.engineOptions.silentMode = report::SilentMode::Silent;
        report.bindDataSource(QStringLiteral("dsLog"), &source);
        report::installRelatorioBeforePrint(report, [] {
            return report::LogReportFilterTexts{QStringLiteral("  /  /    "),
                                                QStringLiteral("  /  /    "),
                                                QStringLiteral("  :  "),
                                                QStringLiteral("  :  "),
                                                {},
                                                {},
                                                {},
                                                {}};
        });
        report.measurer();
        search.cdsPesq.open();
        if (!report.prepareReport(true))
            std::fprintf(stderr, "report failed: %s\n",
                         qPrintable(report.errors().join(QLatin1Char(' '))));
    }
    Search search;
    report::DataLinkSource source;
    report::TbndReport report;
};

// Best of `kRuns` runs: the machine is shared, and the best run is the one
// least disturbed by others.
constexpr int kRuns = 3;

void benchTexts(fb::Attachment& db) {
    std::printf("\n== log texts read in order from a fresh search (best of %d runs) ==\n", kRuns);
    std::printf("%-26s %8s %9s %10s\n", "path", "texts", "seconds", "texts/s");
    std::vector<rs::FieldValue> oneByOne;
    double baseline = 1e9;
    int n = 0;
    for (int run = 0; run < kRuns; ++run) {
        Search s(db);
        s.cdsPesq.open();
        n = s.cdsPesq.recordCount();
        oneByOne.clear();
        baseline = std::min(baseline, seconds([&] {
                                for (int recNo = 1; recNo <= n; ++recNo)
                                    oneByOne.push_back(s.cdsPesq.value(recNo, 7));
                            }));
    }
    std::printf("%-26s %8d %9.2f %10.0f\n", "one text per row (today)", n, baseline, n / baseline);
    double batched = 1e9;
    int differ = 0;
    for (int run = 0; run < kRuns; ++run) {
        Search s(db);
        s.cdsPesq.open();
        batched = std::min(batched, seconds([&] { s.cdsPesq.loadTexts(1, n); }));
        differ = 0;
        for (int recNo = 1; recNo <= n; ++recNo)
            differ += s.cdsPesq.value(recNo, 7) == oneByOne[recNo - 1] ? 0 : 1;
    }
    std::printf("%-26s %8d %9.2f %10.0f   %.1fx today; %d text(s) differ\n", "loadTexts(1, N)", n,
                batched, n / batched, baseline / batched, differ);
}

void benchLayout(fb::Attachment& db, const QString& dir) {
    std::printf("\n== report --layout from a fresh search ==\n");
    std::printf("%-34s %7s %9s %9s %9s\n", "path", "pages", "seconds", "pages/s", "peak MiB");
    const QString file = dir + QStringLiteral("/layout.json");
    double baseline = 0;
    for (const bool today : {true, false}) {
        resetPeakMemory();
        int pages = 0;
        const double s = seconds([&] {
            PreparedLog log(db, today ? kOneTextPerRow : report::DataLinkSource::kTextReadAhead);
            pages = log.report.previewPages().count();
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            if (today) {
                out.write(QJsonDocument(report::layoutDump(log.report.previewPages()))
                              .toJson(QJsonDocument::Indented));
            } else {
                report::writeLayoutDumpJson(log.report.previewPages(), [&](QByteArrayView bytes) {
                    out.write(bytes.data(), bytes.size());
                });
            }
        });
        const double peak = peakMiB();
        if (today)
            baseline = s;
        std::printf("%-34s %7d %9.2f %9.0f %9.1f",
                    today ? "one text per row, whole document" : "batched texts, page by page",
                    pages, s, pages / s, peak);
        if (!today)
            std::printf("   %.1fx today", baseline / s);
        std::printf("\n");
    }
}

// The report with a handler per entry and without, each run from a fresh
// search, the two taking turns; best of kRuns each. Processor time is this
// process's (the server's reading is the same for both).
void benchScripts(fb::Attachment& db) {
    std::printf("\n== the log report with a script handler per entry, from a fresh search (best of "
                "%d runs) ==\n",
                kRuns);
    std::printf("%-30s %7s %8s %8s %9s %11s %11s\n", "report", "pages", "cpu s", "wall s",
                "pages/s", "cpu x plain", "wall x plain");
    Timing best[2] = {{1e9, 1e9}, {1e9, 1e9}};
    int pages[2] = {};
    for (int run = 0; run < kRuns; ++run) {
        for (const bool scripted : {false, true}) {
            const Timing t = timed([&] {
                PreparedLog log(db, report::DataLinkSource::kTextReadAhead, scripted);
                pages[scripted] = log.report.previewPages().count();
            });
            best[scripted].cpu = std::min(best[scripted].cpu, t.cpu);
            best[scripted].wall = std::min(best[scripted].wall, t.wall);
        }
    }
    for (const bool scripted : {false, true}) {
        std::printf("%-30s %7d %8.2f %8.2f %9.0f",
                    scripted ? "scripted (colour by action)" : "plain", pages[scripted],
                    best[scripted].cpu, best[scripted].wall, pages[scripted] / best[scripted].wall);
        if (scripted)
            std::printf(" %11.2f %11.2f", best[1].cpu / best[0].cpu, best[1].wall / best[0].wall);
        std::printf("\n");
    }
}

struct Output {
    int files = 0;
    qint64 bytes = 0;
};

Output outputIn(const QString& dir) {
    Output out;
    for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files)) {
        ++out.files;
        out.bytes += file.size();
    }
    return out;
}

// The floor of an export that writes `output`: as many files of the same
// sizes written whole (each to a temporary file renamed over its target, as
// the exports write), by one thread per core as the picture exports' workers
// do, with nothing to draw or encode.
double writingAlone(const QString& dir, const Output& output) {
    const QByteArray bytes(output.bytes / std::max(output.files, 1), '\xff');
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const int writers = std::max(1, QThread::idealThreadCount());
    return seconds([&] {
        std::vector<std::future<void>> done;
        for (int w = 0; w < writers; ++w) {
            done.push_back(std::async(std::launch::async, [&, w] {
                for (int i = w; i < output.files; i += writers) {
                    QSaveFile file(dir + QStringLiteral("/out_%1").arg(i + 1));
                    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                        !file.commit())
                        std::printf("cannot write %s\n", qPrintable(file.fileName()));
                }
            }));
        }
        for (std::future<void>& writer : done)
            writer.get();
    });
}

// The report's workbook written by libxlsxwriter (its default mode: the
// sheet kept until the end, texts shared) behind the same filter, to weigh
// against our own writer in the same run.
class LibraryXlsxExportFilter : public exports::XlsxExportFilter {
protected:
    std::unique_ptr<exports::WorkbookWriter> openWorkbook(QIODevice& device,
                                                          const QString& fileName,
                                                          const QString& sheetName) const override {
        return std::make_unique<exports::LibxlsxWorkbook>(
            device, fileName, sheetName, exports::LibxlsxWorkbook::Memory::Default);
    }
};

const QString kLibraryXlsx = QStringLiteral("xlsx-libxlsxwriter");

void benchExports(fb::Attachment& db, const QString& dir, QStringList formats) {
    exports::ExportFilterRegistry registry;
    exports::registerStandardFilters(registry);
    LibraryXlsxExportFilter libraryXlsx;
    if (formats.isEmpty()) {
        formats = registry.shortNames();
        formats.insert(formats.indexOf(QStringLiteral("xlsx")) + 1, kLibraryXlsx);
    }
    std::printf("\n== report --export from a fresh search (search, texts, pages, file) ==\n");
    std::printf("%-28s %7s %9s %9s %10s %10s %9s\n", "path", "pages", "seconds", "pages/s",
                "x today", "x pdf now", "MB out");
    const auto run = [&](const QString& format, int textReadAhead) {
        exports::ExportFilter* filter =
            format == kLibraryXlsx ? &libraryXlsx : registry.find(format);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        int pages = 0;
        const double s = seconds([&] {
            PreparedLog log(db, textReadAhead);
            pages = log.report.previewPages().count();
            const exports::PreparedReportDocument document(log.report);
            filter->exportDocument(document,
                                   dir + QStringLiteral("/out") + filter->defaultExtension());
        });
        return std::pair(pages, s);
    };
    const auto [pages, today] = run(QStringLiteral("pdf"), kOneTextPerRow);
    std::printf("%-28s %7d %9.2f %9.0f\n", "pdf, one text per row", pages, today, pages / today);
    double pdfNow = 0;
    for (const QString& format : formats) {
        const auto [n, s] = run(format, report::DataLinkSource::kTextReadAhead);
        if (format == QLatin1String("pdf"))
            pdfNow = s;
        const Output output = outputIn(dir);
        std::printf("%-28s %7d %9.2f %9.0f %10.2f %10.2f %9.1f\n", qPrintable(format), n, s, n / s,
                    today / s, pdfNow > 0 ? pdfNow / s : 0.0, output.bytes / 1e6);
        if (output.files > 1) {
            // A file per page: how long writing the files takes by itself.
            const double floor = writingAlone(dir + QStringLiteral("-floor"), output);
            std::printf(
                "%-28s %7d %9.2f %9.0f %10s %10.2f\n",
                qPrintable(QStringLiteral("  its %1 files written alone").arg(output.files)), n,
                floor, n / floor, "", pdfNow > 0 ? pdfNow / floor : 0.0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // exports measure and draw with fonts
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rows = 10000;
    bool textsOnly = false;
    bool scriptsOnly = false;
    QStringList formats;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool isNumber = false;
        const int n = arg.toInt(&isNumber);
        if (isNumber)
            rows = n;
        else if (arg == QLatin1String("--texts-only"))
            textsOnly = true;
        else if (arg == QLatin1String("--scripts-only"))
            scriptsOnly = true;
        else
            formats << arg;
    }
    std::unique_ptr<fb::Attachment> db = openOrSeedLog(benchDatabase("whole", rows), rows);
    if (scriptsOnly) {
        benchScripts(*db);
        return 0;
    }
    benchTexts(*db);
    if (textsOnly)
        return 0;
    QTemporaryDir dir;
    benchLayout(*db, dir.path());
    benchScripts(*db);
    benchExports(*db, dir.path() + QStringLiteral("/export"), formats);
    return 0;
}
