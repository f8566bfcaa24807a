#include "cli/ServerTimeline.h"

#include "data/Dados_Log.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DayNumber.h"
#include "data/fb/Statement.h"
#include "index/EntryCounts.h"
#include "search/ContentNarrowing.h"
#include "search/EntryCountConditions.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>

namespace qir::cli {
namespace {

const QLatin1String kOrderBy(" ORDER BY ");

enum class Grouping { ByDay, ByHour };

QString groupedStatement(const QString& statement, Grouping grouping) {
    // The order of the rows is of no matter to a count, and costs a sort.
    // The clause is the statement's last, after every literal.
    QString rows = statement;
    if (const qsizetype order = rows.lastIndexOf(kOrderBy);
        order >= 0 && rows.indexOf(QLatin1Char('\''), order) < 0)
        rows.truncate(order);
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

std::vector<timeline::GroupCount> groupsOf(const Counts& counts) {
    std::vector<timeline::GroupCount> groups;
    for (const auto& [key, count] : counts)
        groups.push_back({key.first, key.second, count});
    return groups;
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
    return groupsOf(counts);
}

// The same groups summed from the entry counts the log keeps (see
// index/EntryCounts.h), read in `snapshot`: the hour's or the minute's rows
// and the changes not folded into them yet, a few rows per day whatever the
// number of entries.
std::vector<timeline::GroupCount> sumKeptCounts(fb::Attachment& log, fb::Transaction& snapshot,
                                                const search::EntryCountConditions& conditions,
                                                Grouping grouping) {
    const QString rows =
        QStringLiteral("SELECT DATA, MINUTE_OF_DAY, LATE, N FROM %1 UNION ALL "
                       "SELECT DATA, MINUTE_OF_DAY, LATE, N FROM QIRLOG_COUNT_CHANGES")
            .arg(conditions.wholeHours ? QLatin1String("QIRLOG_HOUR_COUNTS")
                                       : QLatin1String("QIRLOG_MINUTE_COUNTS"));
    const QString where =
        conditions.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.where;
    const QString sql =
        grouping == Grouping::ByDay
            ? QStringLiteral(
                  "SELECT C.DATA, SUM(C.N) FROM (%1) C%2 GROUP BY 1 HAVING SUM(C.N) <> 0")
                  .arg(rows, where)
            : QStringLiteral("SELECT C.DATA, C.MINUTE_OF_DAY / 60, SUM(C.N) FROM (%1) C%2 "
                             "GROUP BY 1, 2 HAVING SUM(C.N) <> 0")
                  .arg(rows, where);
    Counts counts;
    addCounts(*log.prepare(sql, snapshot)->open(snapshot), grouping, counts);
    return groupsOf(counts);
}

} // namespace

timeline::Timeline serverTimeline(TdmLog& dm, const QString& statement,
                                  std::optional<timeline::Period> period) {
    fb::Attachment& log = dm.BDLog.attachment();
    std::function<std::vector<timeline::GroupCount>(Grouping)> countIn;

    std::optional<search::EntryCountConditions> keptConditions =
        search::entryCountConditions(statement);
    std::unique_ptr<fb::Transaction> snapshot;
    if (keptConditions) {
        snapshot = log.startTransaction(fb::Transaction::Access::Snapshot);
        if (!index::entryCountsKept(log, *snapshot))
            keptConditions.reset();
    }
    std::optional<std::vector<double>> ids;
    if (keptConditions) {
        countIn = [&](Grouping grouping) {
            return sumKeptCounts(log, *snapshot, *keptConditions, grouping);
        };
    } else {
        if (dm.contentIndex) {
            if (const std::optional<QString> pattern = search::contentPattern(statement))
                ids = dm.contentIndex->candidates(log, *pattern);
        }
        countIn = [&](Grouping grouping) { return countGroups(log, statement, ids, grouping); };
    }

    std::vector<timeline::GroupCount> perDay;
    if (period != timeline::Period::Hour) {
        perDay = countIn(Grouping::ByDay);
        if (!period)
            period = timeline::periodForCounts(perDay);
    }
    if (period == timeline::Period::Hour)
        return timeline::timelineFromCounts(*period, countIn(Grouping::ByHour));
    return timeline::timelineFromCounts(*period, perDay);
}

} // namespace qir::cli
