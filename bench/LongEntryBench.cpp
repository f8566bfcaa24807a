// The log report over one very long entry (1, 5 and 20 MB of text) next to
// a few short ones: seconds and pages per second, against the floor measured
// in the same run — measuring and wrapping the same text once — so the
// ratio shows whether the time grows with the text or with its square.
//
// Usage: qirlog_long_entry_bench [MEGABYTES...]   (default 1 5 20)
#include "report/InMemoryDataSource.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/text/MemoData.h"
#include "report/text/TextLayout.h"
#include "report/text/TextMeasurer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace qir;

// Lines of words of a dumped statement or error trace; some lines long
// enough to wrap.
QByteArray longText(qsizetype bytes) {
    static const char* words[] = {"SELECT",
                                  "campo",
                                  "valor",
                                  "anterior",
                                  "novo",
                                  "tabela",
                                  "c\xf3"
                                  "digo",
                                  "munic\xedpio",
                                  "lan\xe7"
                                  "amento",
                                  "=",
                                  "'12345'",
                                  "AND",
                                  "WHERE"};
    QByteArray text;
    // The loop stops only after a whole line, so the text ends a little past `bytes`; the extra
    // reserve covers part of that overshoot.
    text.reserve(bytes + 200);
    unsigned n = 0;
    while (text.size() < bytes) {
        // Line lengths cycle through 4 to 43 words as n goes from 0 to 39 modulo 40.
        const int wordsInLine = 4 + static_cast<int>(n % 40);
        for (int w = 0; w < wordsInLine; ++w) {
            if (w)
                text += ' ';
            text += words[(n * 7 + static_cast<unsigned>(w)) % std::size(words)];
        }
        text += "\r\n";
        ++n;
    }
    return text;
}

// Times one layout of the whole text with an 11-high font at the log memo's width, and returns
// only the seconds.
double floorSeconds(const QByteArray& text) {
    report::TextMeasurer measurer;
    report::MemoTextStyle style;
    style.font.height = 11;
    report::TextLayout layout(measurer, style);
    QElapsedTimer timer;
    timer.start();
    const double height = layout.neededHeight(report::blobLines(QVariant(text)), 665.19728);
    const double s = timer.nsecsElapsed() / 1e9;
    // Using the height gives the timed call an observable effect; it prints only on a negative
    // height.
    if (height < 0)
        std::puts("");
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line buffering shows each result row as soon as it is printed, even when output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1, 5, 20};
    std::printf("%-6s %7s %9s %9s %9s %9s %10s\n", "MB", "pages", "seconds", "pages/s", "s per MB",
                "floor s", "x floor");
    for (const int mb : sizes) {
        // Of the three short entries, the middle one takes the long text, so the long entry sits
        // between two short ones.
        auto rows = test::oneLineEntries(3);
        const QByteArray text = longText(qsizetype(mb) * 1024 * 1024);
        rows[1].log = QVariant(text);
        const double floor = floorSeconds(text);
        auto source = test::makeLogSource(rows);
        report::TbndReport report;
        report::loadLogReportTemplate(report);
        report.bindDataSource(QStringLiteral("dsLog"), source.get());
        report.engineOptions.silentMode = report::SilentMode::Silent;
        report.engineOptions.useFileCache = true;
        // Fixed texts for the report's filter captions, so the run never asks for them.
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
        // Fonts are opened here, outside the timing.
        report.measurer();
        QElapsedTimer timer;
        timer.start();
        // Only report preparation is timed; building the source and the template is not.
        const bool ok = report.prepareReport(true);
        const double s = timer.nsecsElapsed() / 1e9;
        const int pages = report.previewPages().count();
        // "x floor" is s / floor: 2 s against a 0.5 s floor prints 4.0; a ratio that grows with
        // the size points to time growing faster than the text.
        std::printf("%-6d %7d %9.2f %9.0f %9.3f %9.3f %10.1f%s\n", mb, pages, s, pages / s, s / mb,
                    floor, s / floor, ok ? "" : "  (failed)");
    }
    return 0;
}
