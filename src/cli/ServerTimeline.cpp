#include "cli/ServerTimeline.h"

#include "data/Dados_Log.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DayNumber.h"
#include "data/fb/Statement.h"
#include "search/ContentNarrowing.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace qir::cli {
namespace {

const QLatin1String kOrderById(" ORDER BY ID");

enum class Grouping { ByDay, ByHour };

QString groupedStatement(const QString& statement, Grouping grouping) {
    // The order of the rows is of no matter to a count, and costs a sort.
    QString rows = statement;
    if (rows.endsWith(kOrderById))
        rows.chop(kOrderById.size());
    // Grouped by an expression, not by the column: grouping by the column
    // makes the server walk the date index and fetch the rows in its order,
    // three times slower than reading the table and sorting the dates.
    return grouping == Grouping::ByDay
               ? QStringLiteral("SELECT T.DATA + 0, COUNT(*) FROM (%1) T GROUP BY 1").arg(rows)
               : QStringLiteral("SELECT T.DATA, EXTRACT(HOUR FROM T.HORA), COUNT(*) FROM (%1) T "
                                "GROUP BY 1, 2")
                     .arg(rows);
}

using Counts = std::map<std::pair<std::optional<QDate>, std::optional<int>>, qint64>;

void addCounts(fb::Cursor& cursor, Grouping grouping, Counts& counts) {
    while (cursor.fetch()) {
        std::optional<QDate> date;
        std::optional<int> hour;
        if (!cursor.isNull(0))
            date = fb::toQDate(cursor.dayNumber(0));
        int countColumn = 1;
        if (grouping == Grouping::ByHour) {
            if (!cursor.isNull(1))
                hour = int(cursor.toInt64(1));
            countColumn = 2;
        }
        counts[{date, hour}] += cursor.toInt64(countColumn);
    }
    cursor.close();
}

std::vector<timeline::GroupCount> countGroups(fb::Attachment& log, const QString& statement,
                                              const std::optional<std::vector<double>>& ids,
                                              Grouping grouping) {
    Counts counts;
    if (!ids) {
        addCounts(*log.openCursor(groupedStatement(statement, grouping)), grouping, counts);
    } else if (!ids->empty()) {
        // As the search does: the candidates a list at a time, the last
        // list filled up with its last value.
        const int listSize = std::min<int>(PesqProvider::kIdsPerStatement, int(ids->size()));
        auto grouped = log.prepare(groupedStatement(
            search::withIdCondition(statement, QStringList(listSize, QStringLiteral("?"))),
            grouping));
        for (std::size_t first = 0; first < ids->size(); first += std::size_t(listSize)) {
            for (int i = 0; i < listSize; ++i)
                grouped->setDouble(i, (*ids)[std::min(first + std::size_t(i), ids->size() - 1)]);
            addCounts(*grouped->open(), grouping, counts);
        }
    }
    std::vector<timeline::GroupCount> groups;
    for (const auto& [key, count] : counts)
        groups.push_back({key.first, key.second, count});
    return groups;
}

} // namespace

timeline::Timeline serverTimeline(TdmLog& dm, const QString& statement,
                                  std::optional<timeline::Period> period) {
    fb::Attachment& log = dm.BDLog.attachment();
    std::optional<std::vector<double>> ids;
    if (dm.contentIndex) {
        if (const std::optional<QString> pattern = search::contentPattern(statement))
            ids = dm.contentIndex->candidates(log, *pattern);
    }
    std::vector<timeline::GroupCount> perDay;
    if (period != timeline::Period::Hour) {
        perDay = countGroups(log, statement, ids, Grouping::ByDay);
        if (!period)
            period = timeline::periodForCounts(perDay);
    }
    if (period == timeline::Period::Hour)
        return timeline::timelineFromCounts(*period,
                                            countGroups(log, statement, ids, Grouping::ByHour));
    return timeline::timelineFromCounts(*period, perDay);
}

} // namespace qir::cli
