/*
 * Builds the SQL text that looks up one log entry's date and time, and the text that selects every
 * entry within some minutes of a moment. Dates and times become quoted literals, and times keep
 * their milliseconds.
 */
#include "search/AroundStatement.h"

#include "search/SearchStatement.h"
#include "search/SqlText.h"

#include <QDateTime>

namespace qir::search {
namespace {

QString dateLiteral(QDate date) {
    return quoteLiteral(statementDate(date));
}

QString timeLiteral(QTime time) {
    return quoteLiteral(time.toString(QStringLiteral("HH:mm:ss.zzz")));
}

} // namespace

QString entryMomentStatement(double id) {
    // With no decimals, 1234.0 is written "1234".
    return QStringLiteral("SELECT DATA, HORA FROM LOG WHERE ID = %1").arg(id, 0, 'f', 0);
}

QString aroundStatement(QDate date, QTime time, int minutes) {
    // UTC: the range is plain clock arithmetic, no daylight-saving jumps.
    const QDateTime moment(date, time, Qt::UTC);
    // Both ends are inclusive and may fall on another date. For example, 23:58 with 5 minutes
    // gives 23:53 on that day to 00:03 on the next.
    const QDateTime from = moment.addSecs(-60LL * minutes);
    const QDateTime to = moment.addSecs(60LL * minutes);
    QString where;
    // When the dates differ, the middle "DATA > and DATA <" part selects nothing for adjacent
    // days.
    if (from.date() == to.date()) {
        where =
            QStringLiteral("(DATA = %1) and (HORA >= %2) and (HORA <= %3)")
                .arg(dateLiteral(from.date()), timeLiteral(from.time()), timeLiteral(to.time()));
    } else {
        where = QStringLiteral("((DATA = %1) and (HORA >= %2)) or ((DATA > %1) and (DATA < %3)) or "
                               "((DATA = %3) and (HORA <= %4))")
                    .arg(dateLiteral(from.date()), timeLiteral(from.time()), dateLiteral(to.date()),
                         timeLiteral(to.time()));
    }
    return QStringLiteral("SELECT * FROM LOG WHERE ") + where + QStringLiteral(" ORDER BY ID");
}

} // namespace qir::search
