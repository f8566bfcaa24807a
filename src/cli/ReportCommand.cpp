#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/LogSearch.h"
#include "cli/ProgressLine.h"
#include "core/AtomicFile.h"
#include "core/Error.h"
#include "data/Dados_Log.h"
#include "report/engine/ResultSetLogReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/export/PreparedReportDocument.h"
#include "report/prepared/LayoutDump.h"
#include "search/FilterFields.h"

#include <memory>
#include <string>

namespace qir::cli {
namespace {

const std::string kHelp =
    std::string("Runs the viewer's search (see: qirlog-cli search --help) and prepares the\n"
                "log report over its result, as \"&Imprimir\" does, without a window. The\n"
                "page header shows the filters as the search panel would hold them. Prints\n"
                "the count text and the number of pages. A search that finds nothing gives\n"
                "the one-page report without entries.\n\n"
                "  --sort FIELDS         print the entries in the order of FIELD, or of\n"
                "                        several: USUARIO,-DATA,HORA (minus: descending)\n"
                "  --layout FILE         write the prepared pages' layout as JSON (see the\n"
                "                        README): bands and objects with their positions in\n"
                "                        pixels at 96 dpi and their texts as drawn\n"
                "  --export FORMAT FILE  write the report through an export filter with the\n"
                "                        log report's settings. FORMAT: pdf, html, xlsx, xml\n"
                "                        (Excel XML spreadsheet), rtf, bmp, jpeg, tiff, gif,\n"
                "                        txt, csv. bmp, jpeg and gif write one picture per\n"
                "                        page: FILE for a single page, else FILE's name with\n"
                "                        _1, _2, ... before the extension\n") +
    kNoIndexOptionHelp + "\n" + filterOptionsHelp() +
    "\nExit codes: 0 done; 1 failed (one line on stderr, no FILE written or\n"
    "replaced); 2 the search refused its filters (its message on stderr); 64\n"
    "wrong command line.\n";

exports::ExportFilter& chosenFilter(const exports::ExportFilterRegistry& registry,
                                    const QString& format) {
    exports::ExportFilter* filter = registry.find(format);
    if (!filter) {
        throw UsageError{QStringLiteral("unknown export format: %1 (one of %2)")
                             .arg(format, registry.shortNames().join(QStringLiteral(", ")))};
    }
    return *filter;
}

// The page counter on the progress line while the report is prepared.
class PreparingProgress final : public report::RunObserver {
public:
    PreparingProgress(const report::TbndReport& report, ProgressLine& progress)
        : report_(report), progress_(progress) {}
    void pageFinished() override {
        progress_.show(
            QStringLiteral("preparing the report: page %1").arg(report_.previewPages().count()));
    }

private:
    const report::TbndReport& report_;
    ProgressLine& progress_;
};

// Runs the log report once it is set up, the page counter on the progress
// line.
void prepareLogReport(report::TbndReport& report, ProgressLine& progress) {
    // The errors are read from the report below; nothing to show them in.
    report.engineOptions.silentMode = report::SilentMode::Silent;
    PreparingProgress pageCounter(report, progress);
    const report::RunObserverScope observed(report, pageCounter);
    const bool prepared = report.prepareReport(true);
    progress.clear();
    if (!prepared)
        failWith(QStringLiteral("The report failed"), report.errors().join(QLatin1Char('\n')));
}

void exportReport(report::TbndReport& report, exports::ExportFilter& filter,
                  const QString& fileName, ProgressLine& progress) {
    const exports::PreparedReportDocument document(report);
    if (progress.enabled()) {
        filter.setProgressCallback([&](int done, int total) {
            progress.show(QStringLiteral("exporting: page %1 of %2").arg(done).arg(total));
            return true;
        });
    }
    try {
        filter.exportDocument(document, fileName);
    } catch (const FileWriteError&) {
        throw; // names the file already
    } catch (const Error& e) {
        failWith(QStringLiteral("The %1 export to %2 failed").arg(filter.shortName(), fileName),
                 e.message());
    }
    progress.clear();
}

int run(const QStringList& args) {
    const CommandOptions options = parseCommandOptions(
        args, kFilterOptions | kSortOption | kLayoutOption | kExportOption | kNoIndexOption);
    exports::ExportFilterRegistry registry;
    exports::registerStandardFilters(registry);
    exports::ExportFilter* filter =
        options.exportTo ? &chosenFilter(registry, options.exportTo->format) : nullptr;

    // Tried first so that an unwritable place fails before the search, but
    // held open only while it is written: an interrupted search leaves no
    // temporary file. Nothing replaces FILE unless every output succeeds.
    // A FIFO is left alone: its reader would take the probe's close for the
    // end of the layout.
    if (options.layoutFile && !isSpecialFile(*options.layoutFile)) {
        const AtomicFile probe(*options.layoutFile); // not committed: nothing changes
    }

    ProgressLine progress;
    TdmLog dm;
    // The page header shows the filters as the search panel would hold them.
    report::ResultSetLogReport logReport(
        dm.cdsPesq, [summary = search::filterSummary(options.filters)] { return summary; });
    // Set up (the template read) before the search, so that an
    // installation's template that does not read stops the run before
    // anything is printed.
    logReport.setUpRun();
    if (!runLogSearch(dm, options, progress))
        return kExitRefused;

    report::TbndReport& report = logReport.Relatorio();
    prepareLogReport(report, progress);
    const int pages = report.previewPages().count();

    std::unique_ptr<AtomicFile> layout;
    if (options.layoutFile) {
        layout = std::make_unique<AtomicFile>(*options.layoutFile);
        report::writeLayoutDumpJson(report.previewPages(),
                                    [&](QByteArrayView bytes) { layout->write(bytes); });
    }
    if (filter)
        exportReport(report, *filter, options.exportTo->fileName, progress);
    if (layout)
        layout->commit();
    printLine(stdout, QStringLiteral("%1 page(s)").arg(pages));
    return kExitOk;
}

} // namespace

Command reportCommand() {
    return {.name = "report",
            .summary = "prepare the log report; write its layout or export it",
            .usage = {"[--dir DIR] report [FILTERS] [--sort FIELDS] [--no-index] [--layout FILE]\n"
                      "[--export FORMAT FILE]"},
            .help = kHelp.c_str(),
            .run = run,
            .readsHelpOption = true,
            .drawsText = true};
}

} // namespace qir::cli
