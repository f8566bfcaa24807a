/*
 * Turns the data module's around-search into its statement text, and rewraps any failure as a
 * one-line error.
 */
#include "cli/AroundSearch.h"

#include "cli/CliCommand.h"
#include "core/Error.h"
#include "data/Dados_Log.h"

namespace qir::cli {

QString aroundSearchStatement(TdmLog& dm, double id, int minutes) {
    try {
        return dm.aroundSearch(id, minutes).statement;
    } catch (const Error& e) {
        // The ID prints without decimals: 42.0 becomes "42".
        failWith(
            QStringLiteral("Finding the entries around %1 failed").arg(QString::number(id, 'f', 0)),
            e.message());
    }
}

} // namespace qir::cli
