#include "search/EntryCountConditions.h"

#include "search/SqlText.h"
#include "search/StatementConditions.h"

#include <QRegularExpression>
#include <QStringList>

namespace qir::search {
namespace {

// "hh:mm:ss" as the search writes it: the minute of the day and the second.
std::optional<std::pair<int, int>> minuteAndSecond(const QString& time) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = pattern.match(time);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return std::pair{hour * 60 + minute, m.captured(3).toInt()};
}

} // namespace

std::optional<EntryCountConditions> entryCountConditions(const QString& statement) {
    const auto conditions = searchConditions(statement);
    if (!conditions)
        return std::nullopt;
    QStringList counted;
    bool wholeHours = true;
    for (const Condition& c : *conditions) {
        if (c.code == QLatin1String("(DATA >= '')") || c.code == QLatin1String("(DATA <= '')")) {
            // The counts keep the date as the log does: the same comparison.
            counted << c.code.left(c.code.size() - 3) + quoteLiteral(c.literal) + QLatin1Char(')');
            continue;
        }
        const auto time = minuteAndSecond(c.literal);
        if (!time)
            return std::nullopt;
        const auto [minute, second] = *time;
        if (c.code == QLatin1String("(HORA >= '')") && second == 0) {
            counted << QStringLiteral("(MINUTE_OF_DAY >= %1)").arg(minute);
            wholeHours = wholeHours && minute % 60 == 0;
        } else if (c.code == QLatin1String("(HORA <= '')") && second == 59) {
            // Up to the 59th second itself: a time with a fraction past it
            // (12:00:59.5) lies after the bound.
            counted << QStringLiteral("(MINUTE_OF_DAY < %1 OR (MINUTE_OF_DAY = %1 AND LATE = 0))")
                           .arg(minute);
            wholeHours = wholeHours && minute % 60 == 59;
        } else {
            return std::nullopt;
        }
    }
    return EntryCountConditions{counted.join(QLatin1String(" AND ")), wholeHours};
}

} // namespace qir::search
