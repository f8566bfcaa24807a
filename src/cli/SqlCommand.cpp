/*
 * Registers the sql command. It parses the filter options, builds the viewer's search statement
 * from them and prints it to stdout, or prints the search's refusal message to stderr.
 */
#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "core/Clock.h"
#include "search/SearchStatement.h"

#include <string>

namespace qir::cli {
namespace {

const std::string kHelp =
    std::string("Prints the statement the viewer's search would run for these\n"
                "filters, without connecting to anything. When the search refuses\n"
                "its input, its own message (such as \"Data inicial inválida!\")\n"
                "goes to stderr and the exit code is 2.\n\n") +
    filterOptionsHelp();

int run(const QStringList& args) {
    const CommandOptions options = parseCommandOptions(args, kFilterOptions);
    // Today's date from the clock goes in, so filters relative to the current day resolve against
    // it.
    const search::SearchOutcome outcome = search::buildSearch(options.filters, clock().today());
    // A refusal ends with kExitRefused, so below this point the outcome holds a Search.
    if (const auto* refusal = std::get_if<search::Refusal>(&outcome)) {
        printLine(stderr, refusal->message);
        return kExitRefused;
    }
    printLine(stdout, std::get<search::Search>(outcome).statement);
    return kExitOk;
}

} // namespace

Command sqlCommand() {
    return {.name = "sql",
            .summary = "print the statement the search would run",
            .usage = {"[--dir DIR] sql [FILTERS]"},
            .help = kHelp.c_str(),
            .run = run,
            .readsHelpOption = true};
}

} // namespace qir::cli
