#include "app/Error.h"
#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/LogSearch.h"
#include "cli/ProgressLine.h"
#include "data/Dados_Log.h"
#include "resultset/DataPacketXml.h"

#include <string>

namespace qir::cli {
namespace {

const std::string kHelp =
    std::string("usage: qirlog-cli [--dir DIR] search [FILTERS] [--sort FIELD] [--xml FILE]\n"
                "Runs the viewer's search on the installation's log database (code B of\n"
                "qir.ini followed by SYSTEM.DAT, reached with the account the viewer\n"
                "would use) and prints its count text, \"-> N registro(s) encontrado(s)\".\n\n"
                "  --sort FIELD  sort the result by FIELD (DATA, HORA, USUARIO, ACAO,\n"
                "                TABELA, MODULO, ID) as a click on that column title does;\n"
                "                it is set before the search\n"
                "  --xml FILE    load every entry's log text and write the result's data\n"
                "                packet to FILE: the bytes the viewer writes to Log.xml\n"
                "                (rows by ascending ID whatever the sort); a search that\n"
                "                finds nothing writes a packet without rows\n") +
    kNoIndexOptionHelp + "\n" + kFilterOptionsHelp +
    "\nExit codes: 0 done; 1 failed (one line on stderr, no FILE written or\n"
    "replaced); 2 the search refused its filters (its message on stderr); 64\n"
    "wrong command line.\n";

// The packet needs every text loaded; the viewer loads them one by one as
// rows are shown, here they are fetched in a row.
void loadEveryLogText(rs::ResultSet& set, ProgressLine& progress) {
    const int column = set.fieldByName(QStringLiteral("LOG"));
    const int count = set.recordCount();
    for (int recNo = 1; recNo <= count; ++recNo) {
        if (!set.isPending(recNo, column))
            continue;
        if (progress.enabled() && (recNo % 100 == 1 || recNo == count))
            progress.show(QStringLiteral("loading the log texts: %1 of %2").arg(recNo).arg(count));
        set.value(recNo, column);
    }
    progress.clear();
}

void writeXml(rs::ResultSet& set, const QString& fileName, ProgressLine& progress) {
    try {
        loadEveryLogText(set, progress);
    } catch (const Error& e) {
        failWith(QStringLiteral("Loading the log texts for %1 failed").arg(fileName), e.message());
    }
    rs::saveDataPacketXml(set, fileName); // its errors name the file
}

int run(const QStringList& args) {
    const CommandOptions options =
        parseCommandOptions(args, kFilterOptions | kSortOption | kXmlOption | kNoIndexOption);
    ProgressLine progress;
    TdmLog dm;
    if (!runLogSearch(dm, options, progress))
        return kExitRefused;
    if (options.xmlFile)
        writeXml(dm.cdsPesq, *options.xmlFile, progress);
    return kExitOk;
}

} // namespace

Command searchCommand() {
    return {"search", "run the viewer's search; print the count, write the data packet",
            kHelp.c_str(), run, true};
}

} // namespace qir::cli
