/*
 * Counts entries per hour, day or month for a timeline. Each period is a whole-number key (day
 * number times 24 plus the hour, the day number, or year times 12 plus the month index), so
 * neighbouring periods have neighbouring keys and fillCounts() lays the counts out as a dense
 * vector from firstKey. countTimeline() keys the rows of a result set, timelineFromCounts() keys
 * counts already grouped, and firstRecNoInPeriod() finds the first record in a key; the period
 * functions turn keys back into dates and labels.
 */
#include "timeline/Timeline.h"

#include "resultset/ResultSet.h"

#include <algorithm>
#include <map>

namespace qir::timeline {
namespace {

constexpr qint64 kMsPerHour = 3600 * 1000;

// Day numbers as the result set's: 1 January of year 1 is 1.
qint64 dayNumber(QDate date) {
    return rs::dayNumberFromDate(date).days;
}
QDate dateOf(qint64 days) {
    return rs::dateFromDayNumber(rs::DayNumber{static_cast<std::int32_t>(days)});
}

// Resolves the DATA and HORA columns once, so countTimeline()'s per-row reads need no name lookup.
struct RowReader {
    const rs::RowStore& rows;
    int data;
    int hora;

    explicit RowReader(const rs::ResultSet& set)
        : rows(set.rows()), data(set.fieldByName(QStringLiteral("DATA"))),
          hora(set.fieldByName(QStringLiteral("HORA"))) {}

    std::optional<QDate> date(qsizetype row) const {
        if (rows.isNull(row, data))
            return std::nullopt;
        return rs::dateFromDayNumber(rows.dateAt(row, data));
    }
    std::optional<int> msecs(qsizetype row) const {
        if (rows.isNull(row, hora))
            return std::nullopt;
        return static_cast<int>(rows.timeAt(row, hora).ms);
    }
    std::optional<PeriodKey> key(Period period, qsizetype row) const {
        return periodKey(period, date(row), msecs(row));
    }
};

// Every period from the first to the last key of `counts`, the empty ones 0.
void fillCounts(Timeline& timeline, const std::map<PeriodKey, int>& counts) {
    if (counts.empty())
        return;
    timeline.firstKey = counts.begin()->first;
    // The vector spans the first to the last key inclusive: counts {100: 5, 103: 2} give firstKey
    // 100 and counts 5, 0, 0, 2.
    timeline.counts.assign(static_cast<std::size_t>(counts.rbegin()->first - timeline.firstKey + 1),
                           0);
    for (const auto& [key, count] : counts)
        timeline.counts[static_cast<std::size_t>(key - timeline.firstKey)] = count;
}

} // namespace

QString periodName(Period period) {
    switch (period) {
    case Period::Hour:
        return QStringLiteral("hour");
    case Period::Day:
        return QStringLiteral("day");
    case Period::Month:
        return QStringLiteral("month");
    }
    return {};
}

std::optional<Period> periodFromName(const QString& name) {
    for (const Period p : {Period::Hour, Period::Day, Period::Month}) {
        if (name == periodName(p))
            return p;
    }
    return std::nullopt;
}

Period periodForSpan(QDate first, QDate last) {
    // At most one day between the dates gives hours, more than two years gives months, the rest
    // days: 1 to 2 March is Hour, 1 to 3 March Day; 1 January 2016 to 2 January 2018 is Month, to
    // 1 January 2018 still Day.
    if (first.daysTo(last) <= 1)
        return Period::Hour;
    if (last > first.addYears(2))
        return Period::Month;
    return Period::Day;
}

int Timeline::total() const {
    int sum = 0;
    for (const int c : counts)
        sum += c;
    return sum;
}

int Timeline::maxCount() const {
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

std::optional<PeriodKey> periodKey(Period period, std::optional<QDate> date,
                                   std::optional<int> msecsOfDay) {
    // A missing or invalid date gives no key, and so does an hour period without a time;
    // countTimeline() and timelineFromCounts() count such entries in undated.
    if (!date || !date->isValid())
        return std::nullopt;
    switch (period) {
    case Period::Hour:
        if (!msecsOfDay)
            return std::nullopt;
        // 13:45 is 49,500,000 ms, hour 13, so day number 736,000 gives key 17,664,013.
        return dayNumber(*date) * 24 + *msecsOfDay / kMsPerHour;
    case Period::Day:
        return dayNumber(*date);
    case Period::Month:
        // March 2016 gives 2016 * 12 + 2 = 24,194.
        return PeriodKey{date->year()} * 12 + date->month() - 1;
    }
    return std::nullopt;
}

QDate periodFirstDay(Period period, PeriodKey key) {
    switch (period) {
    case Period::Hour:
        // An hour key divided by 24 is its day number; key % 24 is the hour the text functions
        // append.
        return dateOf(key / 24);
    case Period::Day:
        return dateOf(key);
    case Period::Month:
        // Key 24,194 gives year 2016 and month index 2, that is 1 March 2016.
        return QDate(static_cast<int>(key / 12), static_cast<int>(key % 12) + 1, 1);
    }
    return {};
}

QDate periodLastDay(Period period, PeriodKey key) {
    const QDate first = periodFirstDay(period, key);
    // A month ends the day before the next month's first day; an hour or a day begins and ends on
    // the same date.
    return period == Period::Month ? first.addMonths(1).addDays(-1) : first;
}

QString periodText(Period period, PeriodKey key) {
    const QString day = periodFirstDay(period, key).toString(QStringLiteral("yyyy-MM-dd"));
    switch (period) {
    case Period::Hour:
        return day + QStringLiteral(" %1").arg(key % 24, 2, 10, QLatin1Char('0'));
    case Period::Day:
        return day;
    case Period::Month:
        return day.left(7);
    }
    return {};
}

QString periodCaption(Period period, PeriodKey key) {
    const QDate first = periodFirstDay(period, key);
    switch (period) {
    case Period::Hour:
        return first.toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral(" %1h").arg(key % 24, 2, 10, QLatin1Char('0'));
    case Period::Day:
        return first.toString(QStringLiteral("dd/MM/yyyy"));
    case Period::Month:
        return first.toString(QStringLiteral("MM/yyyy"));
    }
    return {};
}

Timeline countTimeline(const rs::ResultSet& set, std::optional<Period> period) {
    Timeline timeline;
    // An inactive set gives an empty timeline with the default period.
    if (!set.isActive())
        return timeline;
    const RowReader reader(set);
    const qsizetype n = set.rows().rowCount();
    // With no period asked, one pass finds the earliest and latest dates and periodForSpan() picks
    // it; a set with no dates falls back to Day.
    if (!period) {
        std::optional<QDate> first, last;
        for (qsizetype r = 0; r < n; ++r) {
            const std::optional<QDate> d = reader.date(r);
            if (!d)
                continue;
            if (!first || *d < *first)
                first = d;
            if (!last || *d > *last)
                last = d;
        }
        period = first ? periodForSpan(*first, *last) : Period::Day;
    }
    timeline.period = *period;

    // The ordered map keeps the keys sorted, which fillCounts() needs for the first and last key.
    std::map<PeriodKey, int> counts;
    for (qsizetype r = 0; r < n; ++r) {
        if (const std::optional<PeriodKey> key = reader.key(*period, r))
            ++counts[*key];
        else
            ++timeline.undated;
    }
    fillCounts(timeline, counts);
    return timeline;
}

Period periodForCounts(const std::vector<GroupCount>& perDay) {
    std::optional<QDate> first, last;
    for (const GroupCount& c : perDay) {
        if (!c.date || !c.date->isValid())
            continue;
        if (!first || *c.date < *first)
            first = c.date;
        if (!last || *c.date > *last)
            last = c.date;
    }
    return first ? periodForSpan(*first, *last) : Period::Day;
}

Timeline timelineFromCounts(Period period, const std::vector<GroupCount>& counts) {
    Timeline timeline;
    timeline.period = period;
    std::map<PeriodKey, int> perPeriod;
    for (const GroupCount& c : counts) {
        // A group's whole hour becomes milliseconds so that periodKey() gives it the same key as a
        // row at that hour.
        const std::optional<int> msecs =
            c.hour ? std::optional<int>(*c.hour * int(kMsPerHour)) : std::nullopt;
        // Days and months need no time: an entry without one still counts.
        const std::optional<PeriodKey> key =
            periodKey(period, c.date, period == Period::Hour ? msecs : std::optional<int>(0));
        if (key)
            perPeriod[*key] += int(c.count);
        else
            timeline.undated += int(c.count);
    }
    fillCounts(timeline, perPeriod);
    return timeline;
}

int firstRecNoInPeriod(rs::ResultSet& set, Period period, PeriodKey key) {
    if (!set.isActive())
        return 0;
    const int data = set.fieldByName(QStringLiteral("DATA"));
    const int hora = set.fieldByName(QStringLiteral("HORA"));
    // Records are numbered from 1 and scanned in order; a value that is not a date or time counts
    // as missing, and 0 means no record falls in the key.
    for (int recNo = 1; recNo <= set.recordCount(); ++recNo) {
        const rs::FieldValue d = set.value(recNo, data);
        const rs::FieldValue t = set.value(recNo, hora);
        std::optional<QDate> date;
        std::optional<int> msecs;
        if (const auto* day = std::get_if<rs::DayNumber>(&d))
            date = rs::dateFromDayNumber(*day);
        if (const auto* time = std::get_if<rs::TimeOfDay>(&t))
            msecs = static_cast<int>(time->ms);
        if (periodKey(period, date, msecs) == key)
            return recNo;
    }
    return 0;
}

} // namespace qir::timeline
