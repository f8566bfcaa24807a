/*
 * Implements the search command. run parses the options, rejects more than one output file, and
 * runs the search through runLogSearch. The count text is left off when the CSV goes to stdout.
 * Afterwards the result in cdsPesq is written as an XML data packet or as CSV/xlsx tables. For the
 * packet, every row's log text is loaded first, in batches with progress, then row by row for any
 * row still pending.
 */
#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/LogSearch.h"
#include "cli/ProgressLine.h"
#include "cli/ResultTableOutput.h"
#include "core/Error.h"
#include "data/Dados_Log.h"
#include "resultset/DataPacketXml.h"

#include <string>

namespace qir::cli {
namespace {

const std::string kHelp =
    std::string(
        "Runs the viewer's search on the installation's log database (code B of\n"
        "qir.ini followed by SYSTEM.DAT, reached with the account the viewer\n"
        "would use) and prints its count text, \"-> N registro(s) encontrado(s)\".\n\n"
        "  --sort FIELDS  sort the result by FIELD (DATA, HORA, USUARIO, ACAO,\n"
        "                 TABELA, MODULO, ID) as a click on that column title does,\n"
        "                 or by several: USUARIO,-DATA,HORA (a minus for descending;\n"
        "                 rows equal under every key stay by ascending ID); it is\n"
        "                 set before the search\n"
        "  --around ID    instead of the filters: the entries of every user within\n"
        "                 N minutes (--minutes N, default 5) of entry ID\n"
        "  --xml FILE     load every entry's log text and write the result's data\n"
        "                 packet to FILE: the bytes the viewer writes to Log.xml\n"
        "                 (rows by ascending ID whatever the sort); a search that\n"
        "                 finds nothing writes a packet without rows\n"
        "  --csv FILE     every row in the order of the sort, columns DATA, HORA,\n"
        "                 USUARIO, ACAO, TABELA, MODULO, LOG (every text read), \";\"\n"
        "                 between fields; Windows-1252, or UTF-8 with a byte-order\n"
        "                 mark with --encoding utf-8. \"--csv -\" writes UTF-8 to\n"
        "                 standard output instead of the count text\n"
        "  --xlsx FILE    the same rows as an Excel workbook\n"
        "One output file per run (OUTPUT): --xml, --csv and --xlsx exclude each other.\n\n") +
    kNoIndexOptionHelp + "\n" + filterOptionsHelp() +
    "\nExit codes: 0 done; 1 failed (one line on stderr, no FILE written or\n"
    "replaced); 2 the search refused its filters (its message on stderr); 64\n"
    "wrong command line.\n";

// The packet needs every text loaded; the viewer loads them one by one as
// rows are shown, here they come in batches, the progress line between.
void loadEveryLogText(rs::ResultSet& set, ProgressLine& progress) {
    // Example: with 5000 rows the batches are loadTexts(1, 2048), (2049, 4096) and (4097, 6144).
    // The last range runs past the count, and the progress line shows each batch's first row. With
    // no rows, neither loop runs.
    constexpr int kRowsPerStep = 2048;
    const int count = set.recordCount();
    for (int first = 1; first <= count; first += kRowsPerStep) {
        if (progress.enabled())
            progress.show(QStringLiteral("loading the log texts: %1 of %2").arg(first).arg(count));
        set.loadTexts(first, first + kRowsPerStep - 1);
    }
    // A row the batches could not deliver (changed or deleted since the
    // search) gives its own error here.
    const int column = set.fieldByName(QStringLiteral("LOG"));
    for (int recNo = 1; recNo <= count; ++recNo) {
        if (set.isPending(recNo, column))
            set.value(recNo, column);
    }
    progress.clear();
}

void writeXml(rs::ResultSet& set, const QString& fileName, ProgressLine& progress) {
    try {
        loadEveryLogText(set, progress);
    } catch (const Error& e) {
        // Only loading failures are wrapped with the file name here. Errors from saveDataPacketXml
        // propagate as they are.
        failWith(QStringLiteral("Loading the log texts for %1 failed").arg(fileName), e.message());
    }
    rs::saveDataPacketXml(set, fileName); // its errors name the file
}

int run(const QStringList& args) {
    const CommandOptions options =
        parseCommandOptions(args, kFilterOptions | kSortOption | kXmlOption | kTableOptions |
                                      kAroundOptions | kNoIndexOption);
    // One output per run, so that a failure cannot leave one file new and
    // another old.
    if (int(options.xmlFile.has_value()) + int(options.csvFile.has_value()) +
            int(options.xlsxFile.has_value()) >
        1)
        throw UsageError{QStringLiteral("--xml, --csv and --xlsx exclude each other")};
    ProgressLine progress;
    TdmLog dm;
    // With "--csv -", stdout carries the CSV, so the count line is omitted. A refusal of the
    // filters gives kExitRefused without touching any output file.
    if (!runLogSearch(dm, options, progress,
                      resultGoesToStdout(options) ? CountText::Omit : CountText::Print))
        return kExitRefused;
    if (options.xmlFile)
        writeXml(dm.cdsPesq, *options.xmlFile, progress);
    // Always called: without --csv or --xlsx it only clears the progress line.
    writeResultTables(dm.cdsPesq, options, progress);
    return kExitOk;
}

} // namespace

Command searchCommand() {
    return {.name = "search",
            .summary = "run the viewer's search; print the count, write the data packet",
            .usage = {"[--dir DIR] search [FILTERS] [--sort FIELDS] [--no-index] [--xml FILE]\n"
                      "[--csv FILE|- [--encoding ENC]] [--xlsx FILE]",
                      "[--dir DIR] search --around ID [--minutes N] [--sort FIELDS] [OUTPUT]"},
            .help = kHelp.c_str(),
            .run = run,
            .readsHelpOption = true};
}

} // namespace qir::cli
