// The log report over seeded entries: pages per second of the engine, peak
// memory with the page file cache on and off, and the floor — the same text
// measuring and wrapping done alone — measured in the same run.
//
// Usage: qirlog_report_bench [ROWS...]   (default 10000 100000)
#include "report/InMemoryDataSource.h"
#include "report/LogReport.h"
#include "report/MemoData.h"
#include "report/TbndReport.h"
#include "report/TextLayout.h"
#include "report/TextMeasurer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <random>

namespace {

using namespace qir;

// Peak resident memory of this process (Linux); resettable between runs.
void resetPeakMemory() {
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
            return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Mixed log texts: mostly one line, some paragraphs, a few long enough to be
// split over pages.
std::vector<test::LogRow> seededEntries(int count) {
    static const char* words[] = {"cliente", "alterou", "registro", "campo", "valor", "anterior", "novo",
                                  "tabela", "produto", "preço", "código", "município", "contribuinte",
                                  "lançamento", "exercício", "de", "para", "em", "o", "a", "NF-e", "12345"};
    std::mt19937 rng(20161209);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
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
        rows.push_back({double(i), QDate(2016, 1, 1).addDays(i % 365), QTime(8, 0).addSecs(i % 36000),
                        QStringLiteral("USUARIO%1").arg(i % 40), QString::fromLatin1(actions[i % 7]),
                        QStringLiteral("TABELA_%1").arg(i % 90), QStringLiteral("MODULO%1").arg(i % 12),
                        QVariant(text)});
    }
    return rows;
}

struct RunResult {
    int pages = 0;
    double seconds = 0;
    double peakMiB = 0;
    int pagesOnDisk = 0;
};

RunResult prepare(const std::vector<test::LogRow>& rows, bool fileCache) {
    auto source = test::makeLogSource(rows);
    report::TbndReport report;
    report::loadLogReportTemplate(report);
    report.bindDataSource(QStringLiteral("dsLog"), source.get());
    report.engineOptions.silentMode = report::SilentMode::Silent;
    report.engineOptions.useFileCache = fileCache;
    report.engineOptions.maxMemSize = 10;
    report::installRelatorioBeforePrint(report, [] {
        return report::LogReportFilterTexts{QStringLiteral("  /  /    "), QStringLiteral("  /  /    "),
                                            QStringLiteral("  :  "), QStringLiteral("  :  "), {}, {}, {}, {}};
    });
    report.measurer(); // fonts are opened outside the timing, as a second run would find them
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const bool ok = report.prepareReport(true);
    RunResult r;
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.peakMiB = memoryMiB("VmHWM:");
    r.pages = report.previewPages().count();
    r.pagesOnDisk = report.previewPages().pagesWrittenOut();
    if (!ok)
        std::fprintf(stderr, "run failed: %s\n", qPrintable(report.errors().join(QLatin1Char('\n'))));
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};

    std::printf("%-8s %-6s %7s %8s %9s %8s %9s %10s %9s\n", "rows", "cache", "pages", "seconds", "pages/s",
                "floor s", "x floor", "peak MiB", "on disk");
    for (int n : sizes) {
        const auto rows = seededEntries(n);
        const double baseMiB = memoryMiB("VmRSS:");
        const double floor = floorSeconds(rows);
        for (bool cache : {true, false}) {
            const RunResult r = prepare(rows, cache);
            std::printf("%-8d %-6s %7d %8.2f %9.0f %8.2f %9.2f %10.1f %9d\n", n, cache ? "on" : "off", r.pages,
                        r.seconds, r.pages / r.seconds, floor, r.seconds / floor, r.peakMiB, r.pagesOnDisk);
        }
        std::printf("         (rows held in memory before the runs: %.1f MiB resident)\n", baseMiB);
    }
    return 0;
}
