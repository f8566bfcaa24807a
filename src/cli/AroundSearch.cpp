#include "cli/AroundSearch.h"

#include "cli/CliCommand.h"
#include "core/Error.h"
#include "data/Dados_Log.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DayNumber.h"
#include "search/AroundStatement.h"

namespace qir::cli {

QString aroundSearchStatement(TdmLog& dm, double id, int minutes) {
    const QString idText = QString::number(id, 'f', 0);
    QDate date;
    QTime time;
    try {
        const std::unique_ptr<fb::Cursor> cursor =
            dm.BDLog.attachment().openCursor(search::entryMomentStatement(id));
        if (!cursor->fetch())
            throw Error(QStringLiteral("No log entry has ID %1").arg(idText));
        if (cursor->isNull(0) || cursor->isNull(1))
            throw Error(QStringLiteral("Log entry %1 has no date and time").arg(idText));
        date = fb::toQDate(cursor->dayNumber(0));
        time = fb::toQTime(cursor->msecs(1));
    } catch (const Error& e) {
        failWith(QStringLiteral("Finding the entries around %1 failed").arg(idText), e.message());
    }
    return search::aroundStatement(date, time, minutes);
}

} // namespace qir::cli
