/*
 * Registers the timeline command. It prepares the viewer's search, has the server count the
 * matching entries per hour, day or month, and optionally draws the chart as a PNG. It then prints
 * one "period;count" line per nonzero slot. Progress is shown only while the server counts. A
 * server Error goes to failWith, and a refused search exits with kExitRefused.
 */
#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/LogSearch.h"
#include "cli/ProgressLine.h"
#include "cli/ServerTimeline.h"
#include "core/Error.h"
#include "data/Dados_Log.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineChart.h"

#include <string>

namespace qir::cli {
namespace {

const std::string kHelp =
    std::string("Runs the viewer's search (see: qirlog-cli search --help) and prints how\n"
                "many entries it found per period, one \"period;count\" line each, oldest\n"
                "first, periods without entries left out: \"2024-03-01 08;12\" (hour),\n"
                "\"2024-03-01;140\" (day), \"2024-03;3012\" (month).\n\n"
                "  --by PERIOD  hour, day or month; by default hours when the result spans\n"
                "               two days or fewer, months when it spans more than two\n"
                "               years, days otherwise (as the viewer's timeline)\n"
                "  --png FILE   also draw the viewer's timeline chart to FILE (PNG)\n\n") +
    filterOptionsHelp() +
    "\nExit codes: 0 done; 1 failed (one line on stderr, no FILE written or\n"
    "replaced); 2 the search refused its filters (its message on stderr); 64\n"
    "wrong command line.\n";

int run(const QStringList& args) {
    const CommandOptions options = parseCommandOptions(args, kFilterOptions | kTimelineOptions);
    ProgressLine progress;
    TdmLog dm;
    // No statement means the search refused its filters, and its message has already been
    // reported.
    const std::optional<QString> statement = prepareLogSearch(dm, options, progress);
    if (!statement)
        return kExitRefused;
    std::optional<timeline::Period> period;
    // Without --by, period stays empty and serverTimeline picks one from the span of the per-day
    // counts.
    if (options.timelinePeriod)
        period = timeline::periodFromName(*options.timelinePeriod);
    // Counted by the server: the rows themselves never travel.
    progress.show(QStringLiteral("counting..."));
    timeline::Timeline counts;
    try {
        // Only the grouped counts come back from the server, never the rows.
        counts = serverTimeline(dm, *statement, period);
    } catch (const Error& e) {
        failWith(QStringLiteral("The search failed"), e.message());
    }
    progress.clear();
    // The PNG is written before any line is printed, from the same counts.
    if (options.pngFile)
        timeline::saveTimelinePng(counts, *options.pngFile);
    // counts holds one slot per period from firstKey onward, so slot i is period firstKey + i. For
    // example, {12, 0, 5} prints firstKey and firstKey + 2, skipping the empty period between
    // them.
    for (std::size_t i = 0; i < counts.counts.size(); ++i) {
        if (const int n = counts.counts[i])
            printLine(stdout, timeline::periodText(counts.period,
                                                   counts.firstKey + static_cast<qint64>(i)) +
                                  QLatin1Char(';') + QString::number(n));
    }
    return kExitOk;
}

} // namespace

// readsHelpOption leaves --help to run's own parser, so a free-text filter value can be "--help".
// drawsText starts the GUI application that the PNG chart's text needs.
Command timelineCommand() {
    return {.name = "timeline",
            .summary = "count the search's entries per hour, day or month; draw the chart",
            .usage = {"[--dir DIR] timeline [FILTERS] [--by hour|day|month]\n[--png FILE]"},
            .help = kHelp.c_str(),
            .run = run,
            .readsHelpOption = true,
            .drawsText = true};
}

} // namespace qir::cli
