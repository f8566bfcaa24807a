/*
 * Registers the resolve command, which prints RetornaCaminho's result for a single CODE argument
 * on one line of stdout.
 */
#include "cli/CliCommand.h"
#include "core/PathResolver.h"

#include <cstdio>

namespace qir::cli {

Command resolveCommand() {
    return {.name = "resolve",
            .summary = "print the path resolver's result for CODE",
            .usage = {"[--dir DIR] resolve CODE"},
            .help = "Prints what the path resolver gives for CODE (e.g. B, DLLFB), read from\n"
                    "qir.ini in the installation folder, followed by a line break.\n",
            .run = [](const QStringList& args) {
                // Zero arguments, or more than one, is a usage error, never a lookup.
                if (args.size() != 1)
                    throw UsageError{QStringLiteral("resolve takes exactly one CODE")};
                const QString path = RetornaCaminho(args.front());
                std::fputs(path.toLocal8Bit().constData(), stdout);
                std::fputc('\n', stdout);
                return int(kExitOk);
            }};
}

} // namespace qir::cli
