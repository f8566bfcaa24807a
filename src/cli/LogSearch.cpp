/*
 * Builds and runs the viewer's log search for a command. prepareLogSearch sets the content index
 * on the data module, builds the statement (from the filters, or around one entry) and opens the
 * log connection. openSearchResult then runs that statement into cdsPesq with the sort fields, and
 * runLogSearch chains the two and prints the count. With filters, the statement is built before
 * connecting, so a refused filter set prints its message and opens no connection. Each failing
 * step goes through failWith with a heading that names the step, and the progress line announces
 * each step.
 */
#include "cli/LogSearch.h"

#include "cli/AroundSearch.h"
#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "data/Dados_Log.h"
#include "index/IndexedContent.h"
#include "resultset/ResultSetError.h"
#include "search/AroundStatement.h"
#include "search/SearchStatement.h"

namespace qir::cli {

void connectLogDatabase(TdmLog& dm, ProgressLine& progress) {
    progress.show(QStringLiteral("connecting to the log database..."));
    try {
        dm.BDLog.Open();
    } catch (const Error& e) {
        // The before-connect step has named the database unless the
        // resolver itself failed.
        const QString database = dm.BDLog.Params.value(QStringLiteral("Database"));
        // Example: with an empty "Database" parameter the heading is "Cannot connect to the log
        // database"; with a value, that value follows after a space. The exception's message is
        // passed on as the reason.
        failWith(database.isEmpty()
                     ? QStringLiteral("Cannot connect to the log database")
                     : QStringLiteral("Cannot connect to the log database ") + database,
                 e.message());
    }
}

void openSearchResult(TdmLog& dm, const QString& statement, const CommandOptions& options,
                      ProgressLine& progress) {
    progress.show(QStringLiteral("searching..."));
    try {
        dm.runSearch(statement, options.sortFields);
    } catch (const DataSetError& e) {
        // The statement ran; the result set refused the stored sort order.
        failWith(QStringLiteral("Sorting by %1 failed").arg(options.sortField.value_or(QString())),
                 e.message());
    } catch (const Error& e) {
        // A DataSetError has its own heading above; any other Error gets this generic one.
        failWith(QStringLiteral("The search failed"), e.message());
    }
    // Reached only when runSearch returned, so the "searching..." line is removed only after a
    // search that ran.
    progress.clear();
}

std::optional<QString> prepareLogSearch(TdmLog& dm, const CommandOptions& options,
                                        ProgressLine& progress) {
    // A content search asks the installation's content index first, if any.
    if (!options.noIndex)
        dm.contentIndex = std::make_unique<index::IndexedContent>(index::contentIndexFile());
    // With --around the filters are not used. The connection is opened first, and
    // aroundSearchStatement receives the connected module; the minutes default to
    // search::kDefaultAroundMinutes.
    if (options.aroundId) {
        connectLogDatabase(dm, progress);
        return aroundSearchStatement(dm, *options.aroundId,
                                     options.aroundMinutes.value_or(search::kDefaultAroundMinutes));
    }
    // The filters are checked against today's date from clock() before anything is connected. A
    // Refusal goes to stderr and yields nullopt, which runLogSearch turns into false.
    const search::SearchOutcome outcome = search::buildSearch(options.filters, clock().today());
    if (const auto* refusal = std::get_if<search::Refusal>(&outcome)) {
        printLine(stderr, refusal->message);
        return std::nullopt;
    }
    connectLogDatabase(dm, progress);
    return std::get<search::Search>(outcome).statement;
}

bool runLogSearch(TdmLog& dm, const CommandOptions& options, ProgressLine& progress,
                  CountText count) {
    const std::optional<QString> statement = prepareLogSearch(dm, options, progress);
    if (!statement)
        return false;
    openSearchResult(dm, *statement, options, progress);
    // CountText::Omit skips the count line, as when stdout carries the result itself.
    if (count == CountText::Print)
        printLine(stdout, search::recordCountText(dm.cdsPesq.recordCount()));
    return true;
}

} // namespace qir::cli
