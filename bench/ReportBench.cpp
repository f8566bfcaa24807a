// The log report over seeded entries: pages per second of the engine, peak
// memory with the page file cache on and off, and the floor — the same text
// measuring and wrapping done alone — measured in the same run; over rows in
// memory also the same report with a small script handler per entry.
//
// Two sources: rows held in memory with their texts already loaded (the
// engine alone), and a fresh search on the test server whose texts the
// result set fetches as the report reads them. The log database
// /var/lib/qirlog/bench-report-MAX.fdb is made and seeded on the first run
// and reused afterwards.
//
// Usage: qirlog_report_bench [--memory-only | --server-only] [--plain] [ROWS...]
//        (default 10000 100000; --plain: one run each, no scripted runs)
#include "ScriptedReport.h"
#include "SeededLog.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "report/InMemoryDataSource.h"
#include "report/engine/DataLinkSource.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/text/MemoData.h"
#include "report/text/TextLayout.h"
#include "report/text/TextMeasurer.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>

namespace {

using namespace qir;

// Peak resident memory of this process (Linux); resettable between runs.
void resetPeakMemory() {
#ifdef __GLIBC__
    malloc_trim(0); // give back what earlier runs freed, so it does not count as this run's peak
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double memoryMiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(qstrlen(key)))
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024.0;
    }
    return -1;
}

// Mixed log texts: mostly one line, some paragraphs, a few long enough to be
// split over pages.
std::vector<test::LogRow> seededEntries(int count) {
    static const char* words[] = {"cliente",      "alterou",    "registro",  "campo",
                                  "valor",        "anterior",   "novo",      "tabela",
                                  "produto",      "preço",      "código",    "município",
                                  "contribuinte", "lançamento", "exercício", "de",
                                  "para",         "em",         "o",         "a",
                                  "NF-e",         "12345"};
    std::mt19937 rng(20161209);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const auto sentence = [&](int chars) {
        QByteArray s;
        while (s.size() < chars) {
            if (!s.isEmpty())
                s += ' ';
            s += QString::fromUtf8(words[pick(0, 21)]).toLatin1();
        }
        return s;
    };
    std::vector<test::LogRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    const char* actions[] = {"INCLUIU", "ALTEROU", "EXCLUIU", "EXECUTOU", "ENTROU", "SAIU", "SQL"};
    for (int i = 1; i <= count; ++i) {
        const int kind = pick(0, 99);
        int lines = 1;
        if (kind >= 55 && kind < 85)
            lines = pick(2, 6);
        else if (kind >= 85 && kind < 97)
            lines = pick(10, 40);
        else if (kind >= 97)
            lines = pick(80, 150);
        QByteArray text;
        for (int l = 0; l < lines; ++l) {
            if (l > 0)
                text += "\r\n";
            text += sentence(lines == 1 ? pick(30, 90) : pick(40, 200));
        }
        rows.push_back({double(i), QDate(2016, 1, 1).addDays(i % 365),
                        QTime(8, 0).addSecs(i % 36000), QStringLiteral("USUARIO%1").arg(i % 40),
                        QString::fromLatin1(actions[i % 7]),
                        QStringLiteral("TABELA_%1").arg(i % 90),
                        QStringLiteral("MODULO%1").arg(i % 12), QVariant(text)});
    }
    return rows;
}

struct RunResult {
    int pages = 0;
    double seconds = 0;
    double cpuSeconds = 0; // the process's processor time: steadier on a busy machine
    double peakMiB = 0;
    int pagesOnDisk = 0;
};

// `search` runs the search anew (the previous run closed the result set).
RunResult prepare(report::ReportDataSource& source, bool fileCache,
                  const std::function<void()>& search, bool scripted = false) {
    report::TbndReport report;
    report::loadLogReportTemplate(report);
    if (scripted)
        bench::colourByAction(report);
    report.bindDataSource(QStringLiteral("dsLog"), &source);
    report.engineOptions.silentMode = report::SilentMode::Silent;
    report.engineOptions.useFileCache = fileCache;
    report.engineOptions.maxMemSize = 10;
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
    report.measurer(); // fonts are opened outside the timing, as a second run would find them
    search();
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    const bool ok = report.prepareReport(true);
    RunResult r;
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    r.peakMiB = memoryMiB("VmHWM:");
    r.pages = report.previewPages().count();
    r.pagesOnDisk = report.previewPages().pagesWrittenOut();
    if (!ok)
        std::fprintf(stderr, "run failed: %s\n",
                     qPrintable(report.errors().join(QLatin1Char('\n'))));
    return r;
}

// The floor: what the engine must do at least — measure and wrap every log
// text at the log memo's width.
double floorSeconds(const std::vector<test::LogRow>& rows) {
    report::TextMeasurer measurer;
    report::TbndFont font;
    font.height = 11;
    report::MemoTextStyle style;
    style.font = font;
    report::TextLayout layout(measurer, style);
    QElapsedTimer timer;
    timer.start();
    double total = 0;
    for (const auto& row : rows)
        total += layout.neededHeight(report::blobLines(row.log), 665.19728);
    const double s = timer.nsecsElapsed() / 1e9;
    if (total < 0)
        std::puts("");
    return s;
}

void benchFreshSearch(const std::vector<int>& sizes) {
    const int most = *std::max_element(sizes.begin(), sizes.end());
    std::unique_ptr<fb::Attachment> db =
        bench::openOrSeedLog(bench::benchDatabase("report", most), most);
    std::printf("\n== from a fresh search on the test server (texts fetched as the report reads "
                "them) ==\n");
    std::printf("%-8s %-6s %7s %8s %9s %9s %9s %8s %10s\n", "rows", "cache", "pages", "seconds",
                "pages/s", "search s", "fetch s", "floor s", "peak MiB");
    for (int n : sizes) {
        const QString sql = QStringLiteral("SELECT * FROM LOG WHERE ID <= %1 ORDER BY ID").arg(n);
        PesqProvider dspPesq({[&]() -> fb::Attachment& { return *db; }, [&] { return sql; },
                              [] { return QStringLiteral("0000"); }});
        rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
        cdsPesq.setProvider(&dspPesq);
        rs::DataLink dsLog(&cdsPesq);
        report::DataLinkSource source(dsLog);

        // Baselines in the same run: the texts fetched alone (a fresh search,
        // every row's LOG read), and the floor — measuring and wrapping them.
        cdsPesq.open();
        std::vector<test::LogRow> texts;
        QElapsedTimer fetchTimer;
        fetchTimer.start();
        for (source.first(); !source.eof(); source.next()) {
            test::LogRow row;
            row.log = source.value(QStringLiteral("LOG"));
            texts.push_back(std::move(row));
        }
        const double fetchSeconds = fetchTimer.nsecsElapsed() / 1e9;
        cdsPesq.close();
        const double floor = floorSeconds(texts);
        texts.clear();

        for (bool cache : {true, false}) {
            double searchSeconds = 0;
            const RunResult r = prepare(source, cache, [&] {
                QElapsedTimer t;
                t.start();
                cdsPesq.open();
                searchSeconds = t.nsecsElapsed() / 1e9;
            });
            std::printf("%-8d %-6s %7d %8.2f %9.0f %9.2f %9.2f %8.2f %10.1f\n", n,
                        cache ? "on" : "off", r.pages, r.seconds, r.pages / r.seconds,
                        searchSeconds, fetchSeconds, floor, r.peakMiB);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> sizes;
    bool server = true;
    bool memory = true;
    bool plainOnly = false; // one run each without scripts, as before they existed
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--memory-only") == 0)
            server = false;
        else if (qstrcmp(argv[i], "--server-only") == 0)
            memory = false;
        else if (qstrcmp(argv[i], "--plain") == 0)
            plainOnly = true;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10000, 100000};

    if (memory) {
        std::printf("== rows in memory, texts loaded (the engine alone) ==\n");
        std::printf("%-8s %-6s %7s %8s %9s %8s %9s %10s %9s %7s\n", "rows", "cache", "pages",
                    "seconds", "pages/s", "floor s", "x floor", "peak MiB", "on disk", "cpu s");
        for (int n : sizes) {
            const auto rows = seededEntries(n);
            auto source = test::makeLogSource(rows);
            const double baseMiB = memoryMiB("VmRSS:");
            const double floor = floorSeconds(rows);
            // Each run beside the same report with a small handler per entry
            // on two objects.
            for (bool cache : {true, false}) {
                for (bool scripted : {false, true}) {
                    if (scripted && plainOnly)
                        continue;
                    const RunResult r = prepare(
                        *source, cache, [&] { source->open(); }, scripted);
                    std::printf("%-8d %-6s %7d %8.2f %9.0f %8.2f %9.2f %10.1f %9d %7.2f", n,
                                cache ? "on" : "off", r.pages, r.seconds, r.pages / r.seconds,
                                floor, r.seconds / floor, r.peakMiB, r.pagesOnDisk, r.cpuSeconds);
                    static RunResult plain;
                    if (scripted)
                        std::printf("   scripted: %.2fx the plain run (processor time %.2fx)\n",
                                    r.seconds / plain.seconds, r.cpuSeconds / plain.cpuSeconds);
                    else
                        std::printf("\n");
                    plain = r;
                }
            }
            std::printf(
                "         (the rows and their data source before the runs: %.1f MiB resident)\n",
                baseMiB);
        }
    }
    if (server)
        benchFreshSearch(sizes);
    return 0;
}
