/*
 * Registers the template command, which writes the built-in log report template to the single file
 * named on its command line. It writes through an AtomicFile, so the target appears whole or keeps
 * its previous content.
 */
#include "cli/CliCommand.h"
#include "core/AtomicFile.h"
#include "core/Error.h"
#include "report/engine/LogReport.h"

namespace qir::cli {
namespace {

const char* const kHelp =
    "Writes the built-in log report template to FILE: the starting point for an\n"
    "installation's own report. Saved as LogReport.xml in the installation folder\n"
    "(beside the viewer and qirlog-cli), it replaces the built-in template for the\n"
    "viewer's \"&Imprimir\" and for qirlog-cli report, so that the installation\n"
    "prints its own name as the report's title. The format is described in the\n"
    "project's src/report/template/README.md.\n\n"
    "Exit codes: 0 done; 1 failed (one line on stderr, FILE not written or\n"
    "replaced); 64 wrong command line.\n";

int run(const QStringList& args) {
    // Exactly one argument is accepted; the message tells a missing FILE apart from extra ones.
    if (args.size() != 1)
        throw UsageError{args.isEmpty() ? QStringLiteral("template needs a FILE")
                                        : QStringLiteral("template takes one FILE")};
    // An empty name is refused as a usage error before anything is opened.
    if (args.front().isEmpty())
        throw UsageError{QStringLiteral("template needs a FILE, not an empty name")};
    // The constructor opens the file and throws on failure; if write throws, the destructor
    // cancels and the target stays as it was.
    AtomicFile file(args.front());
    file.write(report::builtInLogReportTemplate());
    file.commit();
    return kExitOk;
}

} // namespace

// drawsText makes main start a QGuiApplication, offscreen when no platform is set, before run is
// called.
Command templateCommand() {
    return {.name = "template",
            .summary = "write the built-in log report template as a starting point",
            .usage = {"template FILE"},
            .help = kHelp,
            .run = run,
            .drawsText = true};
}

} // namespace qir::cli
