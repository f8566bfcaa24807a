#include "cli/LogSearch.h"

#include "app/Clock.h"
#include "app/Error.h"
#include "app/search/SearchStatement.h"
#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "cli/ProgressLine.h"
#include "data/Dados_Log.h"
#include "index/IndexedContent.h"
#include "resultset/ResultSetError.h"

namespace qir::cli {

bool runLogSearch(TdmLog& dm, const CommandOptions& options, ProgressLine& progress) {
    const search::SearchOutcome outcome = search::buildSearch(options.filters, clock().today());
    if (const auto* refusal = std::get_if<search::Refusal>(&outcome)) {
        printLine(stderr, refusal->message);
        return false;
    }
    const search::Search& search = std::get<search::Search>(outcome);

    // A content search asks the installation's content index first, if any.
    if (!options.noIndex)
        dm.contentIndex = std::make_unique<index::IndexedContent>(index::contentIndexFile());

    if (options.sortField)
        dm.cdsPesq.setIndexFieldNames(*options.sortField); // closed: applies at the open

    progress.show(QStringLiteral("connecting to the log database..."));
    try {
        dm.BDLog.Open();
    } catch (const Error& e) {
        // The before-connect step has named the database unless the
        // resolver itself failed.
        const QString database = dm.BDLog.Params.value(QStringLiteral("Database"));
        failWith(database.isEmpty()
                     ? QStringLiteral("Cannot connect to the log database")
                     : QStringLiteral("Cannot connect to the log database ") + database,
                 e.message());
    }

    progress.show(QStringLiteral("searching..."));
    dm.cdsPesq.close();
    dm.sqlPesq.setCommandText(search.statement);
    try {
        dm.cdsPesq.open();
    } catch (const DataSetError& e) {
        // The statement ran; the result set refused the stored sort field.
        failWith(QStringLiteral("Sorting by %1 failed").arg(options.sortField.value_or(QString())),
                 e.message());
    } catch (const Error& e) {
        failWith(QStringLiteral("The search failed"), e.message());
    }
    progress.clear();
    printLine(stdout, search::recordCountText(dm.cdsPesq.recordCount()));
    return true;
}

} // namespace qir::cli
