#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace qir::rs {
class ResultSet;
}

// How many entries of a result fall in each hour, day or month.
namespace qir::timeline {

enum class Period { Hour, Day, Month };

// "hour", "day", "month"; the reverse gives nullopt for any other text.
QString periodName(Period period);
std::optional<Period> periodFromName(const QString& name);

// The period a result spanning `first` to `last` is shown in: hours when it
// covers two days or fewer, months when it covers more than two years, days
// otherwise.
Period periodForSpan(QDate first, QDate last);

// A period's number: hours and days counted from 1 January of year 1, months
// as year * 12 + month - 1. Consecutive periods have consecutive numbers.
using PeriodKey = qint64;

struct Timeline {
    Period period = Period::Day;
    PeriodKey firstKey = 0;
    // Entries per period from firstKey on, every period up to the last one
    // with entries (empty ones hold 0); empty when no entry has a date.
    std::vector<int> counts;
    // Entries left out: no date, or no time when counting hours.
    int undated = 0;

    PeriodKey lastKey() const { return firstKey + static_cast<PeriodKey>(counts.size()) - 1; }
    int total() const;
    int maxCount() const;
};

// The period key of an entry; nullopt when the entry lacks the date (or the
// time, for hours).
std::optional<PeriodKey> periodKey(Period period, std::optional<QDate> date,
                                   std::optional<int> msecsOfDay);

// "2024-03-01 08" (hour), "2024-03-01" (day), "2024-03" (month): for files
// and other programs.
QString periodText(Period period, PeriodKey key);
// "01/03/2024 08h" (hour), "01/03/2024" (day), "03/2024" (month): for people,
// as the program writes dates everywhere else.
QString periodCaption(Period period, PeriodKey key);
// The first and the last day a period covers.
QDate periodFirstDay(Period period, PeriodKey key);
QDate periodLastDay(Period period, PeriodKey key);

// Counts the rows of the open `set` (DATA and HORA) per period: `period`, or
// the one periodForSpan() picks for the result's first and last date.
Timeline countTimeline(const rs::ResultSet& set, std::optional<Period> period = std::nullopt);

// Entries counted elsewhere (by the server, grouped): those of one day, or
// of one hour of a day; without a date (or an hour, when counted by hours)
// when they lack it.
struct GroupCount {
    std::optional<QDate> date;
    std::optional<int> hour;
    qint64 count = 0;
};

// The period countTimeline() would pick for entries counted per day.
Period periodForCounts(const std::vector<GroupCount>& perDay);

// The timeline in `period` of entries counted per day (day and month) or
// per hour (hour).
Timeline timelineFromCounts(Period period, const std::vector<GroupCount>& counts);

// The record number of the first row in the set's presented order that
// falls in the period `key`, or 0 when none does.
int firstRecNoInPeriod(rs::ResultSet& set, Period period, PeriodKey key);

} // namespace qir::timeline
